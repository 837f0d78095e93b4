// Memo texts and the memo exchange file; layout and conventions in memo.h.
#include "db/memo.h"

#include <algorithm>
#include <cstring>

#include "db/coding.h"
#include "db/engine.h"
#include "db/errors.h"

namespace db {

namespace {

static_assert(sizeof(MemoExchange::Transfer) == kMemoBlockSize);

MemoExchange& Exchange() { return TheEngine().Exchange; }

// Creates (empties) the exchange file under its current name. Out: the I/O
// code, 0 on success; the status word is left clear.
int CreateExchange() {
  MemoExchange& x = Exchange();
  x.File.Close();
  platform::TakeIoStatus();
  x.File.Assign(x.Name);
  x.File.Rewrite();
  return platform::TakeIoStatus();
}

// The first block number held by an M field's text, or 0 when it holds none
// (blank, not a whole number, or below block 1, which would be the header).
std::int64_t BlockOf(const std::string& text) {
  std::size_t i = text.find_first_not_of(' ');
  if (i == std::string::npos) return 0;
  std::int64_t b = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return 0;
    if (b > 100000000000LL) return 0;
    b = b * 10 + (text[i] - '0');
  }
  return b;
}

// 103 with the name of the data file (or of the memo file) that is not open.
bool CheckFilesOpen(DbfFile& data, DbFile* memo) {
  if (!data.IsOpen()) {
    SetDbIoError(kDbFileNotOpen, data.Name());
    return false;
  }
  if (memo == nullptr || !memo->IsOpen()) {
    SetDbIoError(kDbFileNotOpen, memo ? memo->Name() : MemoFileNameFor(data.Name()));
    return false;
  }
  return true;
}

// Streams the text starting at `block` of the memo file to sink (bytes, count,
// true for the last piece, which ends with the 0x1A when there is one). The
// text ends at its first 0x1A, at the end of the file, or after kMemoTextLimit
// bytes (then *cut is set), so a damaged file without its end mark costs no
// more than that. False on an I/O error.
template <typename Sink>
bool StreamMemo(DbFile& memo, std::int64_t block, char* buffer, Sink sink, bool* cut = nullptr) {
  if (cut != nullptr) *cut = false;
  platform::File& f = *memo.Handle();
  std::uint64_t size = f.Size();
  std::uint64_t position = static_cast<std::uint64_t>(block) * kMemoBlockSize;
  if (!memo.CheckIo()) return false;
  f.Seek(position);
  std::uint64_t passed = 0;  // text bytes handed to the sink so far
  while (position < size) {
    std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(kMemoBlockSize, size - position));
    std::size_t got = f.Read(buffer, want);
    if (!memo.CheckIo()) return false;
    if (got == 0) break;
    position += got;
    const void* end = std::memchr(buffer, kMemoEnd, got);
    std::size_t text =
        end != nullptr ? static_cast<std::size_t>(static_cast<const char*>(end) - buffer) : got;
    if (passed + text > kMemoTextLimit) {
      if (cut != nullptr) *cut = true;
      return sink(buffer, static_cast<std::size_t>(kMemoTextLimit - passed), true);
    }
    if (end != nullptr) return sink(buffer, text + 1, true);
    passed += got;
    if (!sink(buffer, got, position >= size)) return false;
  }
  return true;
}

}  // namespace

// --- The exchange file -----------------------------------------------------------

void UseDefaultMemoExchangeFile() { SetMemoExchangeFile(""); }

void SetMemoExchangeFile(const std::string& name) {
  if (!DbEntryCheck()) return;
  MemoExchange& x = Exchange();
  std::string previous = x.Name;
  x.Name = name.empty() ? MemoExchange::kDefaultName : name.substr(0, kDbMaxName);
  int code = CreateExchange();
  if (code == 0) return;
  std::string failed = x.Name;
  x.Name = previous;
  CreateExchange();
  SetDbIoError(static_cast<std::uint16_t>(code), failed);
}

const std::string& MemoExchangeFileName() { return Exchange().Name; }

void EmptyMemoExchangeFile() {
  if (!DbEntryCheck()) return;
  int code = CreateExchange();
  if (code != 0) SetDbIoError(static_cast<std::uint16_t>(code), Exchange().Name);
}

void CloseMemoExchangeFile() {
  int pending = platform::TakeIoStatus();
  Exchange().File.Close();
  platform::TakeIoStatus();
  platform::SetIoStatus(pending);
}

void RemoveMemoExchangeFile() {
  CloseMemoExchangeFile();
  int pending = platform::TakeIoStatus();
  const std::string& name = Exchange().Name;
  if (platform::FileExists(name)) platform::DeleteFile(name);
  platform::TakeIoStatus();
  platform::SetIoStatus(pending);
}

// --- The memo file --------------------------------------------------------------------

std::string MemoFileNameFor(const std::string& data_file_name) {
  std::string dir, base, ext;
  platform::SplitPath(data_file_name, &dir, &base, &ext);
  return dir + base + ".DBT";
}

bool IsMemoField(DbfFile& data, int n) {
  if (!data.HasMemo() || n < 1 || n > data.FieldCount()) return false;
  if (PeekDbError() != 0) return false;
  return data.FieldDescriptor(n).Type == 'M';
}

std::uint32_t MemoBlockCount(std::uint64_t size) {
  return static_cast<std::uint32_t>(size / kMemoBlockSize + (size % kMemoBlockSize != 0 ? 1 : 0));
}

// Reading a memo: empties the exchange file, then copies the text of the
// field's first block on, up to and including its 0x1A (or to the end of the
// memo file), into it. Returns the field's text; "" on error.
std::string GetMemoField(DbfFile& data, DbFile* memo, int n) {
  if (!DbEntryCheck()) return "";
  if (!IsMemoField(data, n)) return data.GetField(n);
  if (!CheckFilesOpen(data, memo)) return "";
  EmptyMemoExchangeFile();
  std::string text = data.GetField(n);
  if (PeekDbError() != 0) return "";
  std::int64_t block = BlockOf(text);
  if (block < 1) return text;
  MemoExchange& x = Exchange();
  bool ok = StreamMemo(*memo, block, x.Transfer, [&x](const char* bytes, std::size_t count, bool) {
    x.File.Write(bytes, count);
    return DbCheckIo(x.Name);
  });
  return ok ? text : "";
}

// Writing a memo: the exchange file's whole content becomes the text of field
// n, followed by the two end marks 0x1A 0x1A. It overwrites the old text when it
// needs no more blocks than that text holds (the blocks up to the one with the
// old text's first 0x1A); otherwise it is appended on a fresh block at the end
// of the memo file, and only then is the new block number written into the
// record (PutFieldDirect). The exchange file's real size counts, however large.
void PutMemoField(DbfFile& data, DbFile* memo, int n, const std::string& text) {
  if (!DbEntryCheck()) return;
  if (!IsMemoField(data, n)) {
    data.PutField(n, text);
    return;
  }
  if (!CheckFilesOpen(data, memo)) return;
  MemoExchange& x = Exchange();
  x.File.Close();
  platform::TakeIoStatus();
  x.File.Assign(x.Name);
  x.File.ResetReadOnly();
  std::uint64_t exchange_size = x.File.Size();
  if (!DbCheckIo(x.Name)) return;

  std::string field = data.GetField(n);
  if (PeekDbError() != 0) return;
  platform::File& m = *memo->Handle();
  std::int64_t old_block = field.size() >= 10 && field[9] != ' ' ? BlockOf(field) : 0;
  std::uint64_t old_blocks = 0;
  if (old_block >= 1) {
    bool counted =
        StreamMemo(*memo, old_block, x.Transfer, [&old_blocks](const char*, std::size_t, bool) {
          ++old_blocks;
          return true;
        });
    if (!counted) return;
  }
  std::uint64_t needed =
      (exchange_size + 2 + kMemoBlockSize - 1) / kMemoBlockSize;  // text and its two marks
  bool append = old_block < 1 || needed > old_blocks;
  std::uint64_t position;
  if (append) {
    std::uint64_t size = m.Size();
    if (!memo->CheckIo()) return;
    position = (size + kMemoBlockSize - 1) / kMemoBlockSize * kMemoBlockSize;
    if (position > size) {
      std::memset(x.Transfer, 0, kMemoBlockSize);
      m.Seek(size);
      m.Write(x.Transfer, static_cast<std::size_t>(position - size));
      if (!memo->CheckIo()) return;
    }
  } else {
    position = static_cast<std::uint64_t>(old_block) * kMemoBlockSize;
  }

  m.Seek(position);
  x.File.Seek(0);
  for (;;) {
    std::size_t got = x.File.Read(x.Transfer, kMemoBlockSize);
    if (!DbCheckIo(x.Name)) return;
    if (got == 0) break;
    m.Write(x.Transfer, got);
    if (!memo->CheckIo()) return;
    if (x.Transfer[0] == static_cast<char>(kMemoEnd)) break;
  }
  // The text ends with the pair of end marks dBASE III programs write; our own
  // reading stops at the first.
  const char ends[2] = {static_cast<char>(kMemoEnd), static_cast<char>(kMemoEnd)};
  m.Write(ends, 2);
  if (!memo->CheckIo()) return;

  if (append) {
    std::string number = std::to_string(position / kMemoBlockSize);
    std::size_t width = data.FieldDescriptor(n).Length;
    data.PutFieldDirect(
        n, std::string(width > number.size() ? width - number.size() : 0, ' ') + number);
    memo->Flush();
  }
}

// The header block: the block count (size div 512, plus one for a partial
// block) at offset 0 and zeros in the rest of block 0, which the engine does not
// use. Zeros clear what older files hold there (spaces, the staging records of
// PackMemo), which other readers would take for a block size or a version.
void WriteMemoHeader(DbFile& memo) {
  if (!DbEntryCheck()) return;
  if (!memo.IsOpen()) {
    SetDbIoError(kDbFileNotOpen, memo.Name());
    return;
  }
  platform::File& m = *memo.Handle();
  std::uint64_t size = m.Size();
  if (!memo.CheckIo()) return;
  std::uint32_t count = MemoBlockCount(size);
  std::uint8_t raw[kMemoBlockSize] = {};
  PutLe32(raw, count);
  // A file shorter than its header block (not one this engine made) is not
  // lengthened: only the bytes it has are cleared.
  const std::size_t length = size < sizeof raw ? std::max<std::size_t>(4, size) : sizeof raw;
  m.Seek(0);
  m.Write(raw, length);
  memo.CheckIo();
}

bool ReadMemoText(DbFile& memo, std::int64_t block, std::string* text, bool* cut) {
  text->clear();
  if (cut != nullptr) *cut = false;
  if (!DbEntryCheck()) return false;
  if (!memo.IsOpen()) {
    SetDbIoError(kDbFileNotOpen, memo.Name());
    return false;
  }
  if (block < 1) return true;
  char buffer[kMemoBlockSize];
  return StreamMemo(
      memo, block, buffer,
      [text](const char* bytes, std::size_t count, bool last) {
        if (last && count > 0 && bytes[count - 1] == static_cast<char>(kMemoEnd)) --count;
        text->append(bytes, count);
        return true;
      },
      cut);
}

}  // namespace db
