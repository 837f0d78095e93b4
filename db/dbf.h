// DbfFile: a dBASE III data file (".DBF"): the 32-byte header, the field
// descriptors, one record buffer and the current record number. It reads,
// checks, formats and writes records and fields.
//
// File layout (all integers little-endian, texts in code page 437)
//
//   Header, 32 bytes
//   OFFSET SIZE CONTENT
//   0      1    version: 0x03, or 0x83 when a memo field exists (reading checks bits 0..6 only)
//   1      3    date of last change: year mod 100, month, day
//   4      4    number of records (deleted ones included)
//   8      2    header length = 32 + 32 * fields + 2
//   10     2    record length = 1 + sum of field lengths
//   12     20   zero (a file read from disk keeps its own bytes here on every rewrite)
//
//   Field descriptor, 32 bytes each, in field order, right after the header
//   OFFSET SIZE CONTENT
//   0      11   field name, upper case, at most 10 characters, padded with zero bytes
//   11     1    type letter: C, N, D, L or M
//   12     4    offset of the field in the record (the deletion flag is byte 0);
//                not trusted when reading, recomputed on Open
//   16     1    length
//   17     1    decimals
//   18     14   zero
//
//   Terminator 0x0D 0x00 (a file with the single byte 0x0D reads the same:
//   the field count is (header length - 32) div 32).
//   Records of record-length bytes: byte 0 is " " (live) or "*" (deleted), then
//   the field texts in descriptor order with no separators.
//   One 0x1A byte after the last record.
//
// Field texts always have exactly the field's length:
//   C 1..254   characters, padded on the right with spaces
//   N 1..19    number right-aligned with exactly `decimals` digits after "."
//              (decimals 0..15; with decimals > 0 the length is at least decimals + 2)
//   D 8        YYYYMMDD
//   L 1        "T" or "F" (a space when blank)
//   M 10       first block of the memo text in the ".DBT" file, right-aligned
// A blank (all spaces) field is legal for every type.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "db/db_file.h"
#include "db/engine.h"

namespace db {

// One field's description as the engine keeps it in memory, 32 bytes: the disk
// form, except that bytes 0..10 hold the name as a length-prefixed string and
// bytes 12..15 the field's current offset in the record. Index headers store
// this form as it stands.
struct FieldDescriptor {
  std::uint8_t NameLength = 0;  // 0..10
  char NameBytes[10] = {};      // NameLength characters, rest zero
  char Type = ' ';              // C, N, D, L or M
  std::uint32_t Offset = 0;     // in the record; the first field is at 1
  std::uint8_t Length = 0;
  std::uint8_t Decimals = 0;
  std::uint8_t Reserved[14] = {};

  // The name as a string.
  std::string Name() const { return std::string(NameBytes, NameLength); }
  // Sets the name, cut to 10 characters (no other change).
  void SetName(const std::string& text);
  // A descriptor for AddField.
  static FieldDescriptor Make(const std::string& name, char type, int length, int decimals = 0);
};
static_assert(sizeof(FieldDescriptor) == 32, "FieldDescriptor must be 32 bytes");

// The header's date of last change.
// The header stores the year as years since 1900 (2026 -> 126), as dBASE and
// every other reader count it. Files written as year mod 100 are read right as
// well: a stored year below 80 counts from 2000 (26 -> 2026), 80 and above from
// 1900 (95 -> 1995, 126 -> 2026).
struct DbfDate {
  int Year = 0;  // full year, e.g. 2026 (0 in a file not yet written)
  int Month = 0;
  int Day = 0;
};

// The 32-byte data file header in memory.
struct DbfHeader {
  std::uint8_t Version = 3;
  DbfDate Date;
  std::uint32_t RecordCount = 0;
  std::uint16_t HeaderLength = 34;
  std::uint16_t RecordLength = 1;
  // Bytes 12..31: zero in a file this engine creates but for byte 29, the
  // language driver (code page). A file read from disk keeps its own, and every
  // header rewrite puts them back as read, except that a code page byte of 0
  // becomes kCodePage437: the program writes code page 437 text into the file.
  std::uint8_t Reserved[20] = {};
};

// The language driver byte (header byte 29) that declares code page 437.
inline constexpr std::uint8_t kCodePage437 = 0x01;
inline constexpr std::size_t kCodePageByte = 29;

// Header bytes 1..3 (the date) and the code page byte of a header: the date
// written as years since 1900, month, day; a code page byte of 0 set to
// kCodePage437, any other kept.
void StampDbfHeader(std::uint8_t* header, const DbfDate& date);
// The date of header bytes 1..3 (see DbfDate for the year).
DbfDate DecodeDbfDate(const std::uint8_t* date_bytes);

// Today's date for the header: by default the date of the virtual PC's clock
// (platform::PeekDateTime, local time of the program's zone through the current
// host); tests may install their own (DbTodayFunction, engine.h); nullptr goes
// back to that default.
void SetDbToday(DbTodayFunction today);
DbfDate DbToday();

// A dBASE III data file. States: defined (fields being added), fixed and
// closed (after CreateFile or OpenDbf), open (record buffer present), positioned
// (current record 1..count, or count + 1 for a blank new-record buffer).
class DbfFile : public DbFile {
 public:
  // A data file not yet written: ".DBF" is added when the name has no extension;
  // version 3, date 0, no records, header length 34, record length 1, no fields.
  // None when the name is refused (see DbFile::InitFile).
  static std::unique_ptr<DbfFile> InitDbf(const std::string& name);
  // Reads the header and descriptors of an existing file and closes it again.
  // None on failure: 303 for a file that is not a valid data file (the file name
  // is then not recorded), else the I/O code with the file's name.
  static std::unique_ptr<DbfFile> OpenDbf(const std::string& name);

  ~DbfFile() override;
  // Takes over another object's whole state (name, structure, open file,
  // buffer); the other is left empty. Packing uses this to swap in a new file.
  DbfFile(DbfFile&& other) noexcept;
  DbfFile& operator=(DbfFile&& other) noexcept;

  // The operations in their fixed order (the first four override DbFile's).
  void Open() override;   // 311 before the structure is fixed; allocates the buffer, current 0
  void Flush() override;  // commits the file (DbFile::Flush)
  void Close() override;  // closes, frees the buffer, current 0
  void Done() override;   // closes, frees name and descriptors
  virtual void AddField(const db::FieldDescriptor& field);
  virtual void CreateFile();
  // Copy of field n (1-based); 314 and an empty descriptor when out of range.
  virtual db::FieldDescriptor FieldDescriptor(int n);
  virtual bool HasMemo() const;
  virtual int RecordLength() const;
  virtual int FieldCount() const;
  virtual DbfDate FileDate() const;
  virtual int HeaderLength() const;
  virtual std::int32_t RecordCount() const;
  virtual std::int32_t RecNo() const;
  virtual void AppendBlank();
  virtual void BlankBuffer();
  virtual void GoTo(std::int32_t record);
  virtual void Delete();
  virtual void Recall();
  virtual bool IsDeleted() const;
  virtual std::string GetField(int n);
  virtual void PutField(int n, const std::string& text);
  virtual bool IsModified() const;
  virtual void WriteRecord();
  virtual void Zap();
  // Keeps records 1..count and removes those after them (0 <= count <= the
  // record count, else 313). The header with the new count is written and
  // committed first, then the file is cut after the last record kept and ends
  // in 0x1A again: a run that ends in between leaves a sound file whose header
  // counts only the records kept (the bytes after them are never read, and the
  // next append writes over them). Dates the header; no current record after.
  virtual void TruncateRecords(std::int32_t count);
  // Field n of any record, from the buffer or the file; n = 0 gives the
  // deletion flag. Record count + 1 is the pending new record (buffer only).
  virtual std::string FieldOfRecord(std::int32_t record, int n);
  // Writes a text of exactly the field's length straight into the current
  // record in the file, then into the buffer; the modified flag is untouched.
  virtual void PutFieldDirect(int n, const std::string& text);
  // The descriptor checks (306 name, 307 type, 308 length, 309 decimals).
  // Returns true when the descriptor is good; else sets the code.
  virtual bool ValidateDescriptor(const db::FieldDescriptor& field);

  // Not part of the fixed order: read-only views for the engine's other parts.
  bool IsFixed() const { return fixed_; }
  const DbfHeader& Header() const { return header_; }

  // The check behind ValidateDescriptor, without touching the engine error:
  // 0 when good, else 306..309.
  static std::uint16_t DescriptorError(const db::FieldDescriptor& field);

 protected:
  explicit DbfFile(std::string expanded_name) : DbFile(std::move(expanded_name)) {}

 private:
  bool ReadStructure();
  bool WriteHeader();
  std::uint64_t RecordPosition(std::int32_t record) const;
  bool CheckFieldNumber(int n);
  bool CheckRecordAccess();
  void MoveStateFrom(DbfFile& other);

  DbfHeader header_;
  std::vector<db::FieldDescriptor> fields_;
  bool fixed_ = false;
  std::int32_t current_ = 0;  // 0 none; count + 1 the blank new-record buffer
  std::string buffer_;        // record-length bytes while open
  std::string scratch_;       // read target, so a failed read leaves the buffer as it was
  bool modified_ = false;
};

}  // namespace db
