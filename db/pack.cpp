// The maintenance operations of DbTable: Reindex, Pack, PackMemo and Zap.
//
// PackMemo first copies the live memo texts into "PACK.TMP"; the new first
// block of each field can be stored only once that file has replaced the old
// memo file, so the pending field updates wait in staging blocks inside the
// new file itself. Staging record (504 bytes at the start of a block; the
// first is block 0, later ones are blocks reserved as the copy goes on):
//   OFFSET            SIZE CONTENT
//   0                 4    block of the next staging record, 0 = last
//   4 + 10 * (i - 1)  10   entry i = 1..8: record number (4), field number (2),
//                          new first block (4); record number 0 ends the list
//   84                420  zero
// Once applied the staging blocks stay in the new file as dead space; bytes
// 0..3 of block 0 become the block count at the table's next Flush or Close.
#include <array>
#include <cstring>

#include "db/coding.h"
#include "db/memo.h"
#include "db/table.h"
#include "platform/files.h"

namespace db {

namespace {

constexpr std::uint32_t kReindexSortBuffer = 65520;
constexpr int kStagedPerBlock = 8;
constexpr int kStagingSize = 504;
constexpr char kPackMemoName[] = "PACK.TMP";

// A memo field's text as a block number; false when it does not parse.
bool ParseBlock(const std::string& text, std::int64_t* block) {
  std::size_t a = text.find_first_not_of(' ');
  if (a == std::string::npos) return false;
  std::size_t b = text.find_last_not_of(' ');
  std::int64_t value = 0;
  for (std::size_t k = a; k <= b; ++k) {
    if (text[k] < '0' || text[k] > '9' || value > 100000000) return false;
    value = value * 10 + (text[k] - '0');
  }
  *block = value;
  return true;
}

std::string RightAligned(std::int64_t value, std::size_t width) {
  std::string s = std::to_string(value);
  return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}

}  // namespace

// Rebuilds every index with the large sort buffer; the indexes are open again
// afterwards (also after a failure) and the sort buffer back at its size.
void DbTable::Reindex() {
  if (!DbEntryCheck()) return;
  if (!data_->IsOpen()) {
    SetDbIoError(kDbFileNotOpen, data_->Name());
    return;
  }
  int n = IndexCount();
  if (n == 0) return;
  std::uint32_t old_size = SortBufferSize();
  SetSortBufferSize(kReindexSortBuffer);
  for (int i = 0; i < n; ++i) indexes_[static_cast<std::size_t>(i)]->Close();
  for (int i = n - 1; i >= 0 && PeekDbError() == 0; --i) {
    TbxIndex& index = *indexes_[static_cast<std::size_t>(i)];
    index.Open();
    index.Rebuild();
    index.Close();
  }
  {
    DbErrorSetAside aside;
    for (int i = n - 1; i >= 0; --i) indexes_[static_cast<std::size_t>(i)]->Open();
  }
  SetSortBufferSize(old_size);
}

// Rewrites the data file without its deleted records through "name.TMP", then
// rebuilds the indexes. A failure leaves the old file in place.
void DbTable::Pack() {
  if (!DbEntryCheck()) return;
  if (!data_->IsOpen()) {
    SetDbIoError(kDbFileNotOpen, data_->Name());
    return;
  }
  std::int32_t count = data_->RecordCount();
  if (count == 0) return;
  if (data_->HasMemo() && memo_) memo_->Close();
  for (int i = 0; i < IndexCount(); ++i) indexes_[static_cast<std::size_t>(i)]->Close();

  std::string dir, base, ext;
  platform::SplitPath(data_->Name(), &dir, &base, &ext);
  const std::string temp_name = dir + base + ".TMP";
  const std::string data_name = data_->Name();
  // The new file gets the same fields in the same order. Its structure is
  // written as a copy of the old header with no records: CreateFile would also
  // make a memo file for it, which is the table's own ".DBT" by name, and the
  // new file's memo fields must go on pointing into that one.
  std::unique_ptr<DbfFile> fresh;
  if (PeekDbError() == 0) {
    std::vector<std::uint8_t> head(static_cast<std::size_t>(data_->HeaderLength()));
    platform::File* old_file = data_->Handle();
    old_file->Seek(0);
    old_file->ReadExact(head.data(), head.size());
    if (data_->CheckIo() && head.size() >= 32) {
      std::memset(head.data() + 4, 0, 4);
      StampDbfHeader(head.data(), DbToday());  // a new file: dated today, as CreateFile dates it
      head.push_back(0x1A);
      platform::File out(temp_name);
      out.Rewrite();
      out.Write(head.data(), head.size());
      out.Close();
      if (DbCheckIo(temp_name)) fresh = DbfFile::OpenDbf(temp_name);
    }
  }
  if (fresh) {
    fresh->Open();
    for (std::int32_t r = 1; r <= count && PeekDbError() == 0; ++r) {
      data_->GoTo(r);
      if (PeekDbError() != 0 || data_->IsDeleted()) continue;
      fresh->AppendBlank();
      for (int n = 1; n <= data_->FieldCount() && PeekDbError() == 0; ++n)
        fresh->PutField(n, data_->GetField(n));
      fresh->WriteRecord();
    }
    data_->Close();
    fresh->Close();
  }
  // The new file replaces the old one in one rename, so that a failure leaves
  // the old file whole (deleting it first would lose the table when the
  // rename then failed).
  if (PeekDbError() == 0 && fresh) {
    fresh->Rename(data_name);
    if (PeekDbError() == 0) {
      *data_ = std::move(*fresh);
      fresh.reset();
    }
  }
  {
    DbErrorSetAside aside;
    if (fresh) {
      fresh->Close();
      fresh.reset();
      platform::DeleteFile(temp_name);
      platform::TakeIoStatus();
    }
    data_->Open();
    if (data_->HasMemo() && memo_) memo_->Open();
    for (int i = 0; i < IndexCount(); ++i) indexes_[static_cast<std::size_t>(i)]->Open();
  }
  natural_.SetDataFile(data_.get());
  natural_.SetRecord(0);
  Reindex();
  if (PeekDbError() == 0 && data_->RecordCount() > 0) GoTo(1);
}

// Rewrites the memo file without dead space: every text that a record's memo
// field names is copied, in record order, to "PACK.TMP", which then replaces
// the memo file; the fields get their new block numbers from the staging
// records. True when the table has memo.
bool DbTable::PackMemo() {
  if (!DbEntryCheck()) return false;
  if (!data_->IsOpen()) {
    SetDbIoError(kDbFileNotOpen, data_->Name());
    return false;
  }
  if (!data_->HasMemo()) return false;
  if (!memo_ || !memo_->IsOpen()) {
    SetDbIoError(kDbFileNotOpen, memo_ ? memo_->Name() : MemoFileNameFor(data_->Name()));
    return true;
  }
  CloseMemoExchangeFile();
  const std::string pack_name = platform::ExpandFileName(kPackMemoName);
  platform::File pack(pack_name);
  std::array<std::uint8_t, kMemoBlockSize> block{};
  pack.Rewrite();
  pack.Write(block.data(), block.size());
  if (!DbCheckIo(pack_name)) {
    pack.Close();
    platform::DeleteFile(pack_name);
    platform::TakeIoStatus();
    return true;
  }
  std::int32_t remembered = data_->RecNo();
  std::array<std::uint8_t, kStagingSize> staging{};
  std::uint32_t staging_block = 0;
  int i = 1;
  platform::File& memo = *memo_->Handle();
  auto pad_to_block = [&pack] {
    std::uint64_t size = pack.Size();
    if (size % kMemoBlockSize != 0) {
      std::array<std::uint8_t, kMemoBlockSize> zeros{};
      pack.Seek(size);
      pack.Write(zeros.data(), kMemoBlockSize - size % kMemoBlockSize);
    }
  };
  for (std::int32_t r = 1; r <= data_->RecordCount() && PeekDbError() == 0; ++r) {
    for (int n = 1; n <= data_->FieldCount() && PeekDbError() == 0; ++n) {
      if (data_->FieldDescriptor(n).Type != 'M') continue;
      std::string text = data_->FieldOfRecord(r, n);
      std::int64_t b = 0;
      if (PeekDbError() != 0 || !ParseBlock(text, &b)) continue;
      pad_to_block();
      std::uint8_t* entry = staging.data() + 4 + 10 * (i - 1);
      PutLe32(entry, static_cast<std::uint32_t>(r));
      PutLe16(entry + 4, static_cast<std::uint32_t>(n));
      PutLe32(entry + 6, static_cast<std::uint32_t>(pack.Size() / kMemoBlockSize));
      memo.Seek(static_cast<std::uint64_t>(b) * kMemoBlockSize);
      for (;;) {
        std::size_t got = memo.Read(block.data(), block.size());
        if (got == 0) break;
        pack.Write(block.data(), got);
        if (std::memchr(block.data(), kMemoEnd, got) != nullptr || got < block.size()) break;
        if (platform::IoStatus() != 0) break;
      }
      if (!memo_->CheckIo() || !DbCheckIo(pack_name)) break;
      if (i == kStagedPerBlock) {
        pad_to_block();
        std::uint32_t reserved = static_cast<std::uint32_t>(pack.Size() / kMemoBlockSize);
        std::array<std::uint8_t, kMemoBlockSize> zeros{};
        pack.Write(zeros.data(), zeros.size());
        PutLe32(staging.data(), reserved);
        pack.Seek(static_cast<std::uint64_t>(staging_block) * kMemoBlockSize);
        pack.Write(staging.data(), staging.size());
        staging_block = reserved;
        pack.Seek(pack.Size());
        staging.fill(0);
        i = 1;
        DbCheckIo(pack_name);
      } else {
        ++i;
      }
    }
  }
  if (PeekDbError() == 0 && i > 1) {
    PutLe32(staging.data(), 0);
    pack.Seek(static_cast<std::uint64_t>(staging_block) * kMemoBlockSize);
    pack.Write(staging.data(), staging.size());
    DbCheckIo(pack_name);
  }
  if (PeekDbError() != 0) {
    DbErrorSetAside aside;
    pack.Close();
    platform::DeleteFile(pack_name);
    platform::TakeIoStatus();
    EmptyMemoExchangeFile();
    return true;
  }
  pack.Close();
  DbCheckIo(pack_name);
  const std::string memo_name = memo_->Name();
  memo_->Close();
  // "PACK.TMP" replaces the memo file in one rename; when that fails the old
  // memo file stays as it was and the new one is removed.
  if (PeekDbError() == 0) {
    platform::RenameFile(pack_name, memo_name);
    DbCheckIo(memo_name);
  }
  if (PeekDbError() != 0) {
    DbErrorSetAside aside;
    platform::DeleteFile(pack_name);
    platform::TakeIoStatus();
    memo_->Open();
    EmptyMemoExchangeFile();
    return true;
  }
  EmptyMemoExchangeFile();
  memo_->Open();

  // Apply the staged updates, following the links from block 0.
  std::uint32_t at = 0;
  for (;;) {
    if (PeekDbError() != 0) break;
    memo_->Handle()->Seek(static_cast<std::uint64_t>(at) * kMemoBlockSize);
    memo_->Handle()->ReadExact(staging.data(), staging.size());
    if (!memo_->CheckIo()) break;
    for (int k = 1; k <= kStagedPerBlock && PeekDbError() == 0; ++k) {
      const std::uint8_t* entry = staging.data() + 4 + 10 * (k - 1);
      std::int32_t record = static_cast<std::int32_t>(GetLe32(entry));
      if (record == 0) break;
      int field = GetLe16(entry + 4);
      data_->GoTo(record);
      data_->PutFieldDirect(field, RightAligned(GetLe32(entry + 6), 10));
    }
    std::uint32_t link = GetLe32(staging.data());
    if (link <= at) break;  // the links only ever lead further into the file
    at = link;
  }
  memo_->Flush();
  data_->Flush();
  if (PeekDbError() == 0 && remembered >= 1 && remembered <= data_->RecordCount())
    data_->GoTo(remembered);
  return true;
}

// Empties the table: the data file keeps its header only, every index is emptied.
void DbTable::Zap() {
  if (!DbEntryCheck()) return;
  if (!data_->IsOpen()) {
    SetDbIoError(kDbFileNotOpen, data_->Name());
    return;
  }
  data_->Zap();
  for (int i = 0; i < IndexCount() && PeekDbError() == 0; ++i)
    indexes_[static_cast<std::size_t>(i)]->Zap();
  natural_.SetRecord(0);
}

}  // namespace db
