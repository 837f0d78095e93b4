// DbfFile: dBASE III data files; layout and field texts in dbf.h.
#include "db/dbf.h"

#include <cstring>
#include <limits>
#include <new>

#include "db/coding.h"
#include "db/errors.h"
#include "platform/clock.h"

namespace db {

namespace {

constexpr std::uint8_t kDeletedFlag = '*';
constexpr std::uint8_t kLiveFlag = ' ';
constexpr char kEndOfFile = 0x1A;
constexpr std::size_t kHeaderSize = 32;
constexpr std::size_t kDescriptorSize = 32;

// The virtual PC's date: local time of the program's zone by the current host's
// clock, the same clock the program itself reads.
DbfDate MachineToday() {
  const platform::DateTime now = platform::PeekDateTime();
  return DbfDate{now.Year, now.Month, now.Day};
}

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return c >= 'A' && c <= 'Z'; }

// The 32 header bytes of a header record.
void EncodeHeader(const DbfHeader& h, std::uint8_t* out) {
  std::memset(out, 0, kHeaderSize);
  out[0] = h.Version;
  PutLe32(out + 4, h.RecordCount);
  PutLe16(out + 8, h.HeaderLength);
  PutLe16(out + 10, h.RecordLength);
  std::memcpy(out + 12, h.Reserved, sizeof h.Reserved);
  StampDbfHeader(out, h.Date);
}

DbfHeader DecodeHeader(const std::uint8_t* in) {
  DbfHeader h;
  h.Version = in[0];
  h.Date = DecodeDbfDate(in + 1);
  h.RecordCount = GetLe32(in + 4);
  h.HeaderLength = static_cast<std::uint16_t>(GetLe16(in + 8));
  h.RecordLength = static_cast<std::uint16_t>(GetLe16(in + 10));
  std::memcpy(h.Reserved, in + 12, sizeof h.Reserved);
  return h;
}

// A descriptor's 32 disk bytes: the name zero-padded in 11 bytes.
void EncodeDescriptor(const FieldDescriptor& f, std::uint8_t* out) {
  std::memset(out, 0, kDescriptorSize);
  std::memcpy(out, f.NameBytes, f.NameLength);
  out[11] = static_cast<std::uint8_t>(f.Type);
  PutLe32(out + 12, f.Offset);
  out[16] = f.Length;
  out[17] = f.Decimals;
}

// The in-memory form of 32 disk bytes: the name up to its first zero byte, cut to 10.
FieldDescriptor DecodeDescriptor(const std::uint8_t* in) {
  FieldDescriptor f;
  std::size_t n = 0;
  while (n < 11 && in[n] != 0) ++n;
  f.SetName(std::string(reinterpret_cast<const char*>(in), n));
  f.Type = static_cast<char>(in[11]);
  f.Offset = GetLe32(in + 12);
  f.Length = in[16];
  f.Decimals = in[17];
  return f;
}

// Formats a decimal number text for an N field: leading spaces, an optional
// sign, digits with an optional fraction (at least one digit), an optional
// exponent, nothing after. The value is rounded in decimal, half away from
// zero, to `decimals` digits after "." and right-aligned in `length`
// characters; a zero result has no sign. False when the text is no number or
// the integer part does not fit ("." beyond length - decimals).
bool FormatNumber(const std::string& text, int length, int decimals, std::string* out) {
  std::size_t i = 0, n = text.size();
  while (i < n && text[i] == ' ') ++i;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::string digits;  // mantissa digits without the point
  long point = 0;      // digits before the point
  while (i < n && IsDigit(text[i])) digits += text[i++], ++point;
  if (i < n && text[i] == '.') {
    ++i;
    while (i < n && IsDigit(text[i])) digits += text[i++];
  }
  if (digits.empty()) return false;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool exp_negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) exp_negative = text[i++] == '-';
    long exponent = 0;
    std::size_t first = i;
    while (i < n && IsDigit(text[i])) {
      if (exponent < 100000) exponent = exponent * 10 + (text[i] - '0');
      ++i;
    }
    if (i == first) return false;
    point += exp_negative ? -exponent : exponent;
  }
  if (i != n) return false;
  std::size_t lead = digits.find_first_not_of('0');
  if (lead == std::string::npos) {
    digits.clear();
  } else {
    digits.erase(0, lead);
    point -= static_cast<long>(lead);
  }
  if (digits.empty() || point < -400) {
    digits.clear();
    point = 0;
  }
  if (point > 400) return false;  // far wider than any field
  std::string whole, fraction;
  if (point <= 0) {
    whole = "0";
    fraction = std::string(static_cast<std::size_t>(-point), '0') + digits;
  } else if (static_cast<std::size_t>(point) >= digits.size()) {
    whole = digits + std::string(static_cast<std::size_t>(point) - digits.size(), '0');
  } else {
    whole = digits.substr(0, static_cast<std::size_t>(point));
    fraction = digits.substr(static_cast<std::size_t>(point));
  }
  std::size_t keep = static_cast<std::size_t>(decimals);
  bool round_up = fraction.size() > keep && fraction[keep] >= '5';
  fraction.resize(keep, '0');
  if (round_up) {
    std::string all = whole + fraction;
    std::size_t k = all.size();
    while (k > 0 && all[k - 1] == '9') all[--k] = '0';
    if (k == 0)
      all.insert(all.begin(), '1');
    else
      ++all[k - 1];
    whole = all.substr(0, all.size() - keep);
    fraction = all.substr(all.size() - keep);
  }
  std::size_t nz = whole.find_first_not_of('0');
  whole = nz == std::string::npos ? "0" : whole.substr(nz);
  bool zero = whole == "0" && fraction.find_first_not_of('0') == std::string::npos;
  std::string result = (negative && !zero ? "-" : "") + whole + (keep > 0 ? "." + fraction : "");
  if (result.size() > static_cast<std::size_t>(length)) return false;
  *out = std::string(static_cast<std::size_t>(length) - result.size(), ' ') + result;
  return true;
}

// Parses a whole number: leading spaces, an optional sign, at least one digit.
bool ParseWhole(const std::string& text, std::int64_t* value) {
  std::size_t i = 0, n = text.size();
  while (i < n && text[i] == ' ') ++i;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == n) return false;
  std::int64_t v = 0;
  for (; i < n; ++i) {
    if (!IsDigit(text[i])) return false;
    if (v > (std::numeric_limits<std::int64_t>::max() - 9) / 10) return false;
    v = v * 10 + (text[i] - '0');
  }
  *value = negative ? -v : v;
  return true;
}

bool AllSpaces(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

// Right-aligns text in width characters (text no longer than width).
std::string RightAlign(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// Checks and formats a field text by type. In: the text padded to the field's
// length. Out: the text to store. False (315) when it does not fit the type.
bool FormatFieldText(const FieldDescriptor& f, std::string* text) {
  switch (f.Type) {
    case 'N': return FormatNumber(*text, f.Length, f.Decimals, text);
    case 'L': {
      (*text)[0] = Upper((*text)[0]);
      return *text == "T" || *text == "F";
    }
    case 'D': {
      for (char& c : *text)
        if (c == ' ') c = '0';
      for (char c : *text)
        if (!IsDigit(c)) return false;
      int month = ((*text)[4] - '0') * 10 + ((*text)[5] - '0');
      int day = ((*text)[6] - '0') * 10 + ((*text)[7] - '0');
      return month >= 1 && month <= 12 && day >= 1 && day <= 31;
    }
    case 'M': {
      std::int64_t b = 0;
      if (!ParseWhole(*text, &b) || b < 1) return false;
      std::string digits = std::to_string(b);
      if (digits.size() > f.Length) return false;
      *text = RightAlign(digits, f.Length);
      return true;
    }
    default: return true;  // C: any characters
  }
}

}  // namespace

// --- Small types -------------------------------------------------------------------

void FieldDescriptor::SetName(const std::string& text) {
  std::memset(NameBytes, 0, sizeof NameBytes);
  NameLength = static_cast<std::uint8_t>(text.size() > 10 ? 10 : text.size());
  std::memcpy(NameBytes, text.data(), NameLength);
}

FieldDescriptor FieldDescriptor::Make(const std::string& name, char type, int length,
                                      int decimals) {
  FieldDescriptor f;
  f.SetName(name);
  f.Type = type;
  f.Length = static_cast<std::uint8_t>(length < 0 ? 0 : (length > 255 ? 255 : length));
  f.Decimals = static_cast<std::uint8_t>(decimals < 0 ? 0 : (decimals > 255 ? 255 : decimals));
  return f;
}

void StampDbfHeader(std::uint8_t* header, const DbfDate& date) {
  const int since_1900 = date.Year - 1900;
  header[1] = static_cast<std::uint8_t>(since_1900 < 0 ? 0 : (since_1900 > 255 ? 255 : since_1900));
  header[2] = static_cast<std::uint8_t>(date.Month);
  header[3] = static_cast<std::uint8_t>(date.Day);
  if (header[kCodePageByte] == 0) header[kCodePageByte] = kCodePage437;
}

DbfDate DecodeDbfDate(const std::uint8_t* date_bytes) {
  const int stored = date_bytes[0];
  return DbfDate{stored < 80 ? 2000 + stored : 1900 + stored, date_bytes[1], date_bytes[2]};
}

void SetDbToday(DbTodayFunction today) { TheEngine().Today = today; }
DbfDate DbToday() {
  const DbTodayFunction today = TheEngine().Today;
  return today ? today() : MachineToday();
}

// --- Construction ----------------------------------------------------------------

std::unique_ptr<DbfFile> DbfFile::InitDbf(const std::string& name) {
  std::string dir, base, ext;
  platform::SplitPath(name, &dir, &base, &ext);
  std::string full = ext.empty() ? name + ".DBF" : name;
  std::string expanded;
  if (!PrepareName(full, &expanded)) return nullptr;
  return std::unique_ptr<DbfFile>(new DbfFile(std::move(expanded)));
}

std::unique_ptr<DbfFile> DbfFile::OpenDbf(const std::string& name) {
  std::unique_ptr<DbfFile> dbf = InitDbf(name);
  if (!dbf) return nullptr;
  dbf->DbFile::Open();
  if (PeekDbError() == 0) dbf->ReadStructure();
  if (PeekDbError() != 0) return nullptr;  // the handle is released quietly
  dbf->DbFile::Close();
  if (PeekDbError() != 0) return nullptr;
  dbf->fixed_ = true;
  return dbf;
}

// Reads and checks the header and descriptors of the open file. Anything that
// does not describe a sound data file is 303 (its name is not recorded):
// shorter than 32 bytes, version not 3, shorter than the header, a header
// length below 32, a record count beyond a longint, a bad descriptor, or fields
// that run past the record length.
bool DbfFile::ReadStructure() {
  platform::File& f = *handle_;
  std::uint64_t size = f.Size();
  if (!CheckIo()) return false;
  if (size < kHeaderSize) {
    SetDbError(kDbNotDataFile);
    return false;
  }
  std::uint8_t raw[kHeaderSize];
  f.Seek(0);
  f.ReadExact(raw, sizeof raw);
  if (!CheckIo()) return false;
  DbfHeader h = DecodeHeader(raw);
  if ((h.Version & 0x7F) != 3 || size < h.HeaderLength || h.HeaderLength < kHeaderSize ||
      h.RecordCount > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())) {
    SetDbError(kDbNotDataFile);
    return false;
  }
  std::size_t count = (h.HeaderLength - kHeaderSize) / kDescriptorSize;
  std::vector<std::uint8_t> disk(count * kDescriptorSize);
  if (count > 0) f.ReadExact(disk.data(), disk.size());
  if (platform::TakeIoStatus() != 0) {
    SetDbError(kDbNotDataFile);
    return false;
  }
  std::vector<db::FieldDescriptor> fields;
  fields.reserve(count);
  std::uint32_t offset = 1;
  for (std::size_t i = 0; i < count; ++i) {
    db::FieldDescriptor d = DecodeDescriptor(disk.data() + i * kDescriptorSize);
    if (DescriptorError(d) != 0) {
      SetDbError(kDbNotDataFile);
      return false;
    }
    d.Offset = offset;
    offset += d.Length;
    fields.push_back(d);
  }
  if (offset > h.RecordLength) {  // a field would run past the record
    SetDbError(kDbNotDataFile);
    return false;
  }
  // The records the header counts must be in the file: a cut file would make
  // reads fail and an append leave a gap of garbage records.
  if (h.HeaderLength + std::uint64_t{h.RecordCount} * h.RecordLength > size) {
    SetDbError(kDbNotDataFile);
    return false;
  }
  header_ = h;
  fields_ = std::move(fields);
  return true;
}

DbfFile::~DbfFile() = default;

DbfFile::DbfFile(DbfFile&& other) noexcept : DbFile(std::move(other)) { MoveStateFrom(other); }

DbfFile& DbfFile::operator=(DbfFile&& other) noexcept {
  if (this != &other) {
    DbFile::operator=(std::move(other));
    MoveStateFrom(other);
  }
  return *this;
}

void DbfFile::MoveStateFrom(DbfFile& other) {
  header_ = other.header_;
  fields_ = std::move(other.fields_);
  fixed_ = other.fixed_;
  current_ = other.current_;
  buffer_ = std::move(other.buffer_);
  scratch_ = std::move(other.scratch_);
  modified_ = other.modified_;
  other.header_ = DbfHeader{};
  other.fields_.clear();
  other.fixed_ = false;
  other.current_ = 0;
  other.buffer_.clear();
  other.modified_ = false;
}

// --- Open and close -----------------------------------------------------------------

// Opens the fixed file and allocates the record buffer (spaces); current 0;
// the field offsets are recomputed from the lengths.
void DbfFile::Open() {
  if (!DbEntryCheck() || IsOpen()) return;
  if (!fixed_) {
    SetDbError(kDbStructureNotFixed);
    return;
  }
  DbFile::Open();
  if (!IsOpen()) return;
  try {
    buffer_.assign(header_.RecordLength, ' ');
    scratch_.assign(header_.RecordLength, ' ');
  } catch (const std::bad_alloc&) {
    buffer_.clear();
    scratch_.clear();
    DbErrorSetAside keep;
    DbFile::Close();
    SetDbError(kDbNoMemory);
    return;
  }
  std::uint32_t offset = 1;
  for (auto& f : fields_) {
    f.Offset = offset;
    offset += f.Length;
  }
  current_ = 0;
  modified_ = false;
}

void DbfFile::Flush() { DbFile::Flush(); }

// Closes the file and frees the buffer (kept while the file could not be closed).
void DbfFile::Close() {
  DbFile::Close();
  if (IsOpen()) return;
  buffer_.clear();
  buffer_.shrink_to_fit();
  scratch_.clear();
  scratch_.shrink_to_fit();
  current_ = 0;
  modified_ = false;
}

void DbfFile::Done() {
  Close();
  if (IsOpen()) return;
  name_.clear();
  fields_.clear();
}

// --- Structure ------------------------------------------------------------------------

std::uint16_t DbfFile::DescriptorError(const db::FieldDescriptor& f) {
  int n = f.NameLength;
  bool name_ok = n >= 1 && n <= 10 && IsLetter(f.NameBytes[0]);
  for (int i = 1; name_ok && i < n; ++i) {
    char c = f.NameBytes[i];
    name_ok = IsLetter(c) || IsDigit(c) || c == '_';
  }
  if (!name_ok) return kDbBadFieldName;
  if (f.Type != 'C' && f.Type != 'D' && f.Type != 'L' && f.Type != 'M' && f.Type != 'N')
    return kDbBadFieldType;
  int len = f.Length;
  if (len == 0 || (f.Type == 'C' && len >= 255) || (f.Type == 'D' && len != 8) ||
      (f.Type == 'L' && len != 1) || (f.Type == 'M' && len != 10) || (f.Type == 'N' && len >= 20))
    return kDbBadFieldLength;
  if (f.Type == 'N' && (f.Decimals > 15 || (f.Decimals > 0 && len < f.Decimals + 2)))
    return kDbBadDecimals;
  return kDbOk;
}

bool DbfFile::ValidateDescriptor(const db::FieldDescriptor& field) {
  std::uint16_t code = DescriptorError(field);
  if (code != 0) SetDbError(code);
  return code == 0;
}

// Adds a field to a structure not yet fixed. Name and type are upper-cased, the
// lengths of D, L and M and the decimals of all but N are set by the type; the
// field goes at the end of the record.
void DbfFile::AddField(const db::FieldDescriptor& field) {
  if (!DbEntryCheck()) return;
  if (fixed_) {
    SetDbError(kDbStructureFixed);
    return;
  }
  db::FieldDescriptor f = field;
  for (int i = 0; i < f.NameLength; ++i) f.NameBytes[i] = Upper(f.NameBytes[i]);
  f.Type = Upper(f.Type);
  switch (f.Type) {
    case 'C': f.Decimals = 0; break;
    case 'L':
      f.Length = 1;
      f.Decimals = 0;
      break;
    case 'D':
      f.Length = 8;
      f.Decimals = 0;
      break;
    case 'M':
      f.Length = 10;
      f.Decimals = 0;
      break;
    default: break;
  }
  std::memset(f.Reserved, 0, sizeof f.Reserved);
  // The header length is a 16-bit word: at most 2046 fields.
  if (header_.HeaderLength + kDescriptorSize > 0xFFFF) {
    SetDbError(kDbNoMemory);
    return;
  }
  for (const auto& g : fields_) {
    if (g.Name() == f.Name()) {
      SetDbError(kDbDuplicateField);
      return;
    }
  }
  if (!ValidateDescriptor(f)) return;
  // The record length is a 16-bit word too.
  if (std::uint32_t{header_.RecordLength} + f.Length > 0xFFFF) {
    SetDbError(kDbBadFieldLength);
    return;
  }
  if (f.Type == 'M') header_.Version = 0x83;
  f.Offset = header_.RecordLength;
  header_.RecordLength = static_cast<std::uint16_t>(header_.RecordLength + f.Length);
  header_.HeaderLength = static_cast<std::uint16_t>(header_.HeaderLength + kDescriptorSize);
  fields_.push_back(f);
}

// Writes the new file: header, descriptors, 0x0D 0x00, 0x1A; and the memo file
// (first block: 1 then 511 spaces) when a memo field exists. On failure the file
// is deleted and its name recorded; the structure stays open for another try.
void DbfFile::CreateFile() {
  if (!DbEntryCheck()) return;
  if (fields_.empty()) {
    SetDbError(kDbNoFields);
    return;
  }
  if (fixed_) {
    SetDbError(kDbStructureFixed);
    return;
  }
  header_.Date = DbToday();
  header_.RecordCount = 0;
  std::vector<std::uint8_t> bytes(kHeaderSize + fields_.size() * kDescriptorSize + 3);
  EncodeHeader(header_, bytes.data());
  for (std::size_t i = 0; i < fields_.size(); ++i)
    EncodeDescriptor(fields_[i], bytes.data() + kHeaderSize + i * kDescriptorSize);
  std::size_t end = kHeaderSize + fields_.size() * kDescriptorSize;
  bytes[end] = 0x0D;
  bytes[end + 1] = 0x00;
  bytes[end + 2] = kEndOfFile;
  {
    platform::File f(name_);
    f.Rewrite();
    f.Write(bytes.data(), bytes.size());
    f.Close();
  }
  if (platform::IoStatus() != 0) {
    int code = platform::TakeIoStatus();
    platform::DeleteFile(name_);
    platform::TakeIoStatus();
    SetDbIoError(static_cast<std::uint16_t>(code), name_);
    return;
  }
  fixed_ = true;
  if (HasMemo()) {
    std::string dir, base, ext;
    platform::SplitPath(name_, &dir, &base, &ext);
    std::string memo_name = dir + base + ".DBT";
    // The header block: the block count 1, the rest zero (other readers take
    // bytes beyond the count, e.g. a block size at 20..21, as meaningful).
    std::uint8_t block[512] = {};
    block[0] = 1;
    {
      platform::File m(memo_name);
      m.Rewrite();
      m.Write(block, sizeof block);
      m.Close();
    }
    if (platform::IoStatus() != 0) {
      int code = platform::TakeIoStatus();
      platform::DeleteFile(memo_name);
      platform::TakeIoStatus();
      SetDbIoError(static_cast<std::uint16_t>(code), memo_name);
    }
  }
}

db::FieldDescriptor DbfFile::FieldDescriptor(int n) {
  if (!DbEntryCheck()) return db::FieldDescriptor{};
  if (n < 1 || n > static_cast<int>(fields_.size())) {
    SetDbError(kDbFieldOutOfRange);
    return db::FieldDescriptor{};
  }
  return fields_[static_cast<std::size_t>(n - 1)];
}

bool DbfFile::HasMemo() const { return (header_.Version & 0x80) != 0; }
int DbfFile::RecordLength() const { return header_.RecordLength; }
int DbfFile::FieldCount() const { return static_cast<int>(fields_.size()); }
DbfDate DbfFile::FileDate() const { return header_.Date; }
int DbfFile::HeaderLength() const { return header_.HeaderLength; }
std::int32_t DbfFile::RecordCount() const { return static_cast<std::int32_t>(header_.RecordCount); }
std::int32_t DbfFile::RecNo() const { return current_; }
bool DbfFile::IsModified() const { return modified_; }

// --- Records ----------------------------------------------------------------------------

std::uint64_t DbfFile::RecordPosition(std::int32_t record) const {
  return header_.HeaderLength + static_cast<std::uint64_t>(record - 1) * header_.RecordLength;
}

// Writes the 32-byte header at offset 0; true when it went well.
bool DbfFile::WriteHeader() {
  std::uint8_t raw[kHeaderSize];
  EncodeHeader(header_, raw);
  handle_->Seek(0);
  handle_->Write(raw, sizeof raw);
  return CheckIo();
}

// 103 when not open; 312 without records or without a current record.
bool DbfFile::CheckRecordAccess() {
  if (!IsOpen()) {
    SetDbIoError(kDbFileNotOpen, name_);
    return false;
  }
  if (header_.RecordCount == 0 || current_ == 0) {
    SetDbError(kDbNoRecords);
    return false;
  }
  return true;
}

bool DbfFile::CheckFieldNumber(int n) {
  if (n < 1 || n > static_cast<int>(fields_.size())) {
    SetDbError(kDbFieldOutOfRange);
    return false;
  }
  return true;
}

// Appends a live blank record after the last one (and the 0x1A after it); it
// becomes current. A failed header write restores the header, the current
// record and the buffer.
void DbfFile::AppendBlank() {
  if (!DbEntryCheck()) return;
  if (!IsOpen()) {
    SetDbIoError(kDbFileNotOpen, name_);
    return;
  }
  std::string record(header_.RecordLength, ' ');
  record.push_back(kEndOfFile);
  handle_->Seek(RecordPosition(static_cast<std::int32_t>(header_.RecordCount) + 1));
  handle_->Write(record.data(), record.size());
  if (!CheckIo()) return;
  DbfHeader old_header = header_;
  std::int32_t old_current = current_;
  bool old_modified = modified_;
  std::string old_buffer = buffer_;
  buffer_.assign(header_.RecordLength, ' ');
  header_.RecordCount += 1;
  current_ = static_cast<std::int32_t>(header_.RecordCount);
  header_.Date = DbToday();
  if (!WriteHeader()) {
    header_ = old_header;
    current_ = old_current;
    buffer_ = std::move(old_buffer);
    modified_ = old_modified;
    return;
  }
  modified_ = false;
}

// A blank buffer for a new record (current = count + 1); nothing is written.
void DbfFile::BlankBuffer() {
  if (!IsOpen()) return;
  buffer_.assign(header_.RecordLength, ' ');
  current_ = static_cast<std::int32_t>(header_.RecordCount) + 1;
  modified_ = false;
}

// Reads record 1..count into the buffer (no I/O when it is current and
// unchanged); a modified buffer is discarded. A failed read leaves the buffer
// and the current record as they were.
void DbfFile::GoTo(std::int32_t record) {
  if (!DbEntryCheck()) return;
  if (!IsOpen()) {
    SetDbIoError(kDbFileNotOpen, name_);
    return;
  }
  if (record < 1 || static_cast<std::uint32_t>(record) > header_.RecordCount) {
    SetDbError(kDbRecordOutOfRange);
    return;
  }
  if (record == current_ && !modified_) return;
  handle_->Seek(RecordPosition(record));
  handle_->ReadExact(scratch_.data(), scratch_.size());
  if (!CheckIo()) return;
  buffer_.swap(scratch_);
  current_ = record;
  modified_ = false;
}

void DbfFile::Delete() {
  if (!DbEntryCheck() || !CheckRecordAccess()) return;
  buffer_[0] = static_cast<char>(kDeletedFlag);
  modified_ = true;
}

void DbfFile::Recall() {
  if (!DbEntryCheck() || !CheckRecordAccess()) return;
  buffer_[0] = static_cast<char>(kLiveFlag);
  modified_ = true;
}

bool DbfFile::IsDeleted() const {
  return !buffer_.empty() && buffer_[0] == static_cast<char>(kDeletedFlag);
}

// Field n's text from the buffer ("" on error).
std::string DbfFile::GetField(int n) {
  if (!DbEntryCheck() || !CheckRecordAccess() || !CheckFieldNumber(n)) return "";
  const auto& f = fields_[static_cast<std::size_t>(n - 1)];
  return buffer_.substr(f.Offset, f.Length);
}

// Checks and formats the text for field n (see FormatFieldText) and stores it
// in the buffer. 315, with the buffer unchanged, when it does not fit.
void DbfFile::PutField(int n, const std::string& text) {
  if (!DbEntryCheck() || !CheckRecordAccess() || !CheckFieldNumber(n)) return;
  const auto& f = fields_[static_cast<std::size_t>(n - 1)];
  if (text.size() > f.Length) {
    SetDbError(kDbFieldDoesNotFit);
    return;
  }
  std::string padded =
      f.Type == 'C' ? text + std::string(f.Length - text.size(), ' ') : RightAlign(text, f.Length);
  if (!AllSpaces(padded) && !FormatFieldText(f, &padded)) {
    SetDbError(kDbFieldDoesNotFit);
    return;
  }
  buffer_.replace(f.Offset, f.Length, padded);
  modified_ = true;
}

// Writes a modified buffer over the current record and dates the header.
// The pending new record (count + 1) is not a record of the file: 313.
void DbfFile::WriteRecord() {
  if (!DbEntryCheck() || !CheckRecordAccess()) return;
  if (static_cast<std::uint32_t>(current_) > header_.RecordCount) {
    SetDbError(kDbRecordOutOfRange);
    return;
  }
  if (!modified_) return;
  handle_->Seek(RecordPosition(current_));
  handle_->Write(buffer_.data(), buffer_.size());
  if (!CheckIo()) return;
  header_.Date = DbToday();
  if (!WriteHeader()) return;
  modified_ = false;
}

// Removes every record: cuts the file after the header, writes 0x1A, dates and
// rewrites the header, commits.
void DbfFile::Zap() {
  if (!DbEntryCheck()) return;
  if (!IsOpen()) {
    SetDbIoError(kDbFileNotOpen, name_);
    return;
  }
  handle_->Seek(header_.HeaderLength);
  handle_->Truncate();
  const char end = kEndOfFile;
  handle_->Write(&end, 1);
  if (!CheckIo()) return;
  header_.RecordCount = 0;
  header_.Date = DbToday();
  current_ = 0;
  modified_ = false;
  buffer_.assign(header_.RecordLength, ' ');
  if (!WriteHeader()) return;
  Flush();
}

// Header first, then the cut (see dbf.h): a header that counts more records
// than the file holds would make the file unreadable.
void DbfFile::TruncateRecords(std::int32_t count) {
  if (!DbEntryCheck()) return;
  if (!IsOpen()) {
    SetDbIoError(kDbFileNotOpen, name_);
    return;
  }
  if (count < 0 || static_cast<std::uint32_t>(count) > header_.RecordCount) {
    SetDbError(kDbRecordOutOfRange);
    return;
  }
  if (static_cast<std::uint32_t>(count) == header_.RecordCount) return;
  const DbfHeader old_header = header_;
  header_.RecordCount = static_cast<std::uint32_t>(count);
  header_.Date = DbToday();
  if (!WriteHeader()) {
    header_ = old_header;
    return;
  }
  current_ = 0;
  modified_ = false;
  buffer_.assign(header_.RecordLength, ' ');
  Flush();
  if (PeekDbError() != 0) return;
  handle_->Seek(RecordPosition(count + 1));
  handle_->Truncate();
  const char end = kEndOfFile;
  handle_->Write(&end, 1);
  if (!CheckIo()) return;
  Flush();
}

// Field n (0: the deletion flag) of record 1..count + 1. The buffer serves when
// the record is current and unchanged, and always for the pending new record;
// otherwise only that field is read from the file.
std::string DbfFile::FieldOfRecord(std::int32_t record, int n) {
  if (!DbEntryCheck()) return "";
  if (!IsOpen()) {
    SetDbIoError(kDbFileNotOpen, name_);
    return "";
  }
  if (n < 0 || n > static_cast<int>(fields_.size())) {
    SetDbError(kDbFieldOutOfRange);
    return "";
  }
  std::uint32_t count = header_.RecordCount;
  bool pending_new = static_cast<std::uint32_t>(record) == count + 1;
  if (record < 1 || static_cast<std::uint32_t>(record) > count + 1 ||
      (pending_new && record != current_)) {
    SetDbError(kDbRecordOutOfRange);
    return "";
  }
  std::uint32_t offset = 0, length = 1;
  if (n > 0) {
    offset = fields_[static_cast<std::size_t>(n - 1)].Offset;
    length = fields_[static_cast<std::size_t>(n - 1)].Length;
  }
  if (record == current_ && (!modified_ || pending_new)) return buffer_.substr(offset, length);
  std::string text(length, ' ');
  handle_->Seek(RecordPosition(record) + offset);
  handle_->ReadExact(text.data(), length);
  if (!CheckIo()) return "";
  return text;
}

// Writes a text of exactly field n's length into the current record in the
// file (1..count), then into the buffer.
void DbfFile::PutFieldDirect(int n, const std::string& text) {
  if (!DbEntryCheck()) return;
  if (!IsOpen()) {
    SetDbIoError(kDbFileNotOpen, name_);
    return;
  }
  if (!CheckRecordAccess() || !CheckFieldNumber(n)) return;
  if (static_cast<std::uint32_t>(current_) > header_.RecordCount) {
    SetDbError(kDbRecordOutOfRange);
    return;
  }
  const auto& f = fields_[static_cast<std::size_t>(n - 1)];
  if (text.size() != f.Length) {
    SetDbError(kDbFieldDoesNotFit);
    return;
  }
  handle_->Seek(RecordPosition(current_) + f.Offset);
  handle_->Write(text.data(), text.size());
  if (!CheckIo()) return;
  buffer_.replace(f.Offset, f.Length, text);
}

}  // namespace db
