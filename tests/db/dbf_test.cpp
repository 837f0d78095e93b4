// Data files: the bytes written, the descriptor and field checks per type,
// refusal of bad files, and the append / go-to / write / zap round trips.
#include "db/dbf.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "db/errors.h"
#include "platform/files.h"
#include "platform/headless.h"
#include "platform/host.h"

namespace db {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Pins the date that header writes record. The year is stored as years since 1900, so 2026 comes
// out as byte 126, followed by month 12 and day 20.
DbfDate FixedToday() { return DbfDate{2026, 12, 20}; }

// Gives each test an empty in-memory file system, a pinned date and cleared error state, so the
// expected header bytes and error codes don't depend on the machine or on the test that ran
// before.
class DbfTest : public ::testing::Test {
 protected:
  // Error state is held outside the fixture, so whatever an earlier test left pending is dropped
  // before the first check for code 0.
  void SetUp() override {
    Clear();
    SetDbToday(FixedToday);
  }
  // A test's local data files are already destroyed here, so errors from their closing are cleared
  // too. The null date source hands dating back to the platform clock.
  void TearDown() override {
    SetDbToday(nullptr);
    Clear();
  }
  // The Take calls return a pending value and reset it; here they are called for the reset alone.
  // The I/O status, the engine's error code and the error's file name are separate and need a call
  // each.
  static void Clear() {
    platform::TakeIoStatus();
    TakeDbError();
    TakeDbErrorFile();
  }
  // PEOPLE.DBF: NAME C(10), AGE N(6,2), BORN D, OK L, SMALL N(5,2); created and open.
  std::unique_ptr<DbfFile> MakePeople() {
    // The sizes that later tests rely on come from this layout: the header is 32 + 5 * 32 + 2 =
    // 194 bytes, and a record is 1 + 10 + 6 + 8 + 1 + 5 = 31 bytes, the leading 1 being the delete
    // mark.
    auto dbf = DbfFile::InitDbf("PEOPLE");
    dbf->AddField(FieldDescriptor::Make("NAME", 'C', 10));
    dbf->AddField(FieldDescriptor::Make("AGE", 'N', 6, 2));
    dbf->AddField(FieldDescriptor::Make("BORN", 'D', 8));
    dbf->AddField(FieldDescriptor::Make("OK", 'L', 1));
    dbf->AddField(FieldDescriptor::Make("SMALL", 'N', 5, 2));
    // CreateFile fixes the structure, and Open refuses a structure that isn't fixed, so the order
    // of these two calls matters.
    dbf->CreateFile();
    dbf->Open();
    EXPECT_EQ(TakeDbError(), 0);
    return dbf;
  }
  // A data file image with the given descriptors (32 bytes each) and header values.
  static Bytes Image(std::uint8_t version, const std::vector<Bytes>& descriptors,
                     int terminator_bytes = 2, int record_length = -1, std::uint32_t count = 0) {
    // Builds the bytes by hand instead of through the engine, so that a test can give header
    // values the engine wouldn't write. No records are appended, so a count above zero claims
    // records the image doesn't hold.
    Bytes b(32, 0);
    b[0] = version;
    // The length covers the fixed part, the descriptors and the terminator, but not the end mark.
    // Two descriptors with a two-byte terminator give 32 + 64 + 2 = 98.
    int header = 32 + 32 * static_cast<int>(descriptors.size()) + terminator_bytes;
    // Starts at 1 for the delete mark in front of the fields. A negative record_length keeps this
    // sum; zero or more replaces it, even with a value too short for the fields.
    int reclen = 1;
    for (const auto& d : descriptors) reclen += d[16];
    if (record_length >= 0) reclen = record_length;
    // Count and lengths go in low byte first, written out by shifts so that the image doesn't
    // depend on the engine's own coding functions.
    b[4] = static_cast<std::uint8_t>(count);
    b[5] = static_cast<std::uint8_t>(count >> 8);
    b[6] = static_cast<std::uint8_t>(count >> 16);
    b[7] = static_cast<std::uint8_t>(count >> 24);
    b[8] = static_cast<std::uint8_t>(header);
    b[9] = static_cast<std::uint8_t>(header >> 8);
    b[10] = static_cast<std::uint8_t>(reclen);
    b[11] = static_cast<std::uint8_t>(reclen >> 8);
    for (const auto& d : descriptors) b.insert(b.end(), d.begin(), d.end());
    b.push_back(0x0D);
    if (terminator_bytes == 2) b.push_back(0x00);
    b.push_back(0x1A);
    return b;
  }
  static Bytes Descriptor(const char* name, char type, int length, int decimals = 0) {
    Bytes d(32, 0);
    // Copies at most 11 bytes, because byte 11 holds the type. A name of exactly 11 characters
    // fills its area with no zero after it; a shorter one is ended by the zeros already there.
    std::memcpy(d.data(), name, std::strlen(name) > 11 ? 11 : std::strlen(name));
    d[11] = static_cast<std::uint8_t>(type);
    d[12] = 99;  // a stored offset is not trusted
    d[16] = static_cast<std::uint8_t>(length);
    d[17] = static_cast<std::uint8_t>(decimals);
    return d;
  }
  // Must stay declared before use_: members are destroyed in reverse order, so the scope that
  // points at this file system ends while the file system still exists.
  platform::MemoryFileSystem mem_;
  platform::ScopedFileSystem use_{&mem_};
};

TEST_F(DbfTest, CreateFileWritesHeaderDescriptorsTerminatorAndEndMark) {
  auto dbf = DbfFile::InitDbf("PEOPLE");
  EXPECT_EQ(dbf->Name(), "/mem/PEOPLE.DBF");
  // With no fields yet the header is 32 bytes plus the two-byte terminator, and the record is just
  // its delete mark.
  EXPECT_EQ(dbf->HeaderLength(), 34);
  EXPECT_EQ(dbf->RecordLength(), 1);
  dbf->AddField(FieldDescriptor::Make("name", 'c', 10, 3));  // upper-cased, decimals dropped
  dbf->AddField(FieldDescriptor::Make("AGE", 'N', 6, 2));
  dbf->CreateFile();
  ASSERT_EQ(TakeDbError(), 0);
  const Bytes& b = mem_.Contents("PEOPLE.DBF");
  // 32 bytes of header, two descriptors of 32, then 0x0D, 0x00 and the end mark 0x1A: 99 bytes in
  // all.
  ASSERT_EQ(b.size(), 32u + 64u + 3u);
  EXPECT_EQ(b[0], 0x03);
  EXPECT_EQ((Bytes{b[1], b[2], b[3]}), (Bytes{126, 12, 20})) << "years since 1900";
  // The four count bytes are combined with OR, which gives 0 just when all four are 0.
  EXPECT_EQ(b[4] | b[5] | b[6] | b[7], 0);
  // Byte 29 is the code page mark, which a newly created file carries from the start; the rest of
  // the reserved range is zero.
  for (std::size_t k = 12; k < 32; ++k) EXPECT_EQ(b[k], k == 29 ? 0x01 : 0) << "byte " << k;
  // 98 is the empty header's 34 plus 64 for two descriptors; the record length below is 1 + 10 + 6
  // = 17.
  EXPECT_EQ(b[8] | (b[9] << 8), 98);
  EXPECT_EQ(b[10] | (b[11] << 8), 17);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[32]), 11),
            std::string("NAME\0\0\0\0\0\0\0", 11));
  EXPECT_EQ(b[32 + 11], 'C');
  EXPECT_EQ(b[32 + 12], 1);  // offset of the first field
  EXPECT_EQ(b[32 + 16], 10);
  EXPECT_EQ(b[32 + 17], 0);
  EXPECT_EQ(b[64 + 11], 'N');
  // The second field starts after the delete mark and the ten characters of NAME: 1 + 10 = 11.
  EXPECT_EQ(b[64 + 12], 11);
  EXPECT_EQ(b[64 + 17], 2);
  EXPECT_EQ((Bytes{b[96], b[97], b[98]}), (Bytes{0x0D, 0x00, 0x1A}));
  EXPECT_FALSE(mem_.Exists("PEOPLE.DBT"));
}

TEST_F(DbfTest, MemoFieldSetsVersion83AndCreatesTheMemoFile) {
  auto dbf = DbfFile::InitDbf("DIARY.DBF");
  dbf->AddField(FieldDescriptor::Make("TEXT", 'M', 0));
  dbf->CreateFile();
  ASSERT_EQ(TakeDbError(), 0);
  EXPECT_TRUE(dbf->HasMemo());
  // The length of 0 passed in is replaced: a memo field holds a block number in ten characters,
  // whatever length was asked for.
  EXPECT_EQ(dbf->FieldDescriptor(1).Length, 10);
  EXPECT_EQ(mem_.Contents("DIARY.DBF")[0], 0x83);
  const Bytes& memo = mem_.Contents("DIARY.DBT");
  ASSERT_EQ(memo.size(), 512u);
  EXPECT_EQ(memo[0], 1);
  for (std::size_t i = 1; i < 512; ++i) ASSERT_EQ(memo[i], 0) << "byte " << i;
}

// Covers the limits from both sides. Decimals must leave room for a digit and the point, so 4
// decimals fit a length of 6 but not 5. There is also a cap on the decimals themselves: 16 are
// refused in a length of 19, although 16 + 2 would fit.
TEST_F(DbfTest, AddFieldChecks) {
  struct Case {
    const char* Name;
    char Type;
    int Length, Decimals;
    std::uint16_t Code;
  } cases[] = {
      {"1ST", 'C', 5, 0, kDbBadFieldName},
      {"", 'C', 5, 0, kDbBadFieldName},
      {"A-B", 'C', 5, 0, kDbBadFieldName},
      {"A_1", 'C', 5, 0, 0},
      {"ABCDEFGHIJ", 'C', 5, 0, 0},
      {"X", 'F', 5, 0, kDbBadFieldType},
      {"X", 'N', 20, 0, kDbBadFieldLength},
      {"X", 'N', 19, 0, 0},
      {"X", 'C', 0, 0, kDbBadFieldLength},
      {"X", 'C', 255, 0, kDbBadFieldLength},
      {"X", 'C', 254, 0, 0},
      {"X", 'N', 5, 4, kDbBadDecimals},
      {"X", 'N', 6, 4, 0},
      {"X", 'N', 19, 16, kDbBadDecimals},
      {"X", 'D', 3, 0, 0} /* D becomes 8 */,
      {"X", 'l', 7, 0, 0} /* L becomes 1 */,
  };
  for (const auto& c : cases) {
    // A new object per case, since the cases reuse the name X and a second X in one structure
    // would fail as a duplicate.
    auto dbf = DbfFile::InitDbf("T");
    dbf->AddField(FieldDescriptor::Make(c.Name, c.Type, c.Length, c.Decimals));
    EXPECT_EQ(TakeDbError(), c.Code) << c.Name << " " << c.Type << c.Length << "," << c.Decimals;
    // A refused field must not be added in part: the count stays 0.
    EXPECT_EQ(dbf->FieldCount(), c.Code == 0 ? 1 : 0);
  }
  // A name longer than 10 characters is cut to 10.
  auto dbf = DbfFile::InitDbf("T");
  dbf->AddField(FieldDescriptor::Make("ABCDEFGHIJKL", 'C', 5));
  EXPECT_EQ(dbf->FieldDescriptor(1).Name(), "ABCDEFGHIJ");
}

TEST_F(DbfTest, StructureErrors) {
  auto dbf = DbfFile::InitDbf("T");
  dbf->Open();
  EXPECT_EQ(TakeDbError(), kDbStructureNotFixed);
  // Failing for lack of fields must leave the structure open, or the AddField calls that follow
  // would be refused.
  dbf->CreateFile();
  EXPECT_EQ(TakeDbError(), kDbNoFields);
  dbf->AddField(FieldDescriptor::Make("A", 'C', 5));
  // Names are upper-cased before they are compared, so "a" collides with the "A" already there,
  // though its type differs.
  dbf->AddField(FieldDescriptor::Make("a", 'N', 5));
  EXPECT_EQ(TakeDbError(), kDbDuplicateField);
  // Succeeds with the single field A, as the duplicate wasn't added. From here on the structure is
  // fixed, and both AddField and a second CreateFile are refused.
  dbf->CreateFile();
  dbf->AddField(FieldDescriptor::Make("B", 'C', 5));
  EXPECT_EQ(TakeDbError(), kDbStructureFixed);
  dbf->CreateFile();
  EXPECT_EQ(TakeDbError(), kDbStructureFixed);
  // Fields are numbered from 1. A number outside the range gives a blank descriptor, with an empty
  // name and type ' ', along with the error, so callers get a value they can read.
  EXPECT_EQ(dbf->FieldDescriptor(0).Name(), "");
  EXPECT_EQ(TakeDbError(), kDbFieldOutOfRange);
  EXPECT_EQ(dbf->FieldDescriptor(2).Type, ' ');
  EXPECT_EQ(TakeDbError(), kDbFieldOutOfRange);
}

TEST_F(DbfTest, RecordLengthMayNotPassSixteenBits) {
  auto dbf = DbfFile::InitDbf("WIDE");
  // 258 fields give 1 + 258 * 254 = 65533 bytes, just under the 65535 that the header's two-byte
  // record length can hold. One more of 254 would make 65787, so it is refused and the length
  // stays as it was.
  for (int i = 0; i < 258; ++i)
    dbf->AddField(FieldDescriptor::Make("F" + std::to_string(i), 'C', 254));
  EXPECT_EQ(TakeDbError(), 0);
  dbf->AddField(FieldDescriptor::Make("LAST", 'C', 254));
  EXPECT_EQ(TakeDbError(), kDbBadFieldLength);
  EXPECT_EQ(dbf->RecordLength(), 1 + 258 * 254);
}

TEST_F(DbfTest, OpenDbfAcceptsOnlySoundFiles) {
  // The sound image the damaged ones are compared with: its header length is 98, and the end mark
  // makes the file 99 bytes.
  Bytes good = Image(0x03, {Descriptor("NAME", 'C', 10), Descriptor("N", 'N', 5, 2)});
  Bytes short_file(31, 0);
  // A valid version byte, so that the length of 31, one short of a header, is what gets the file
  // refused.
  short_file[0] = 3;
  Bytes shorter_than_header = good;
  // Cuts inside the descriptors: 60 bytes are left while the header claims 98.
  shorter_than_header.resize(60);
  Bytes tiny_header = Image(0x03, {});
  tiny_header[8] = 20;  // header length below 32
  // The record length says 5, but the field needs 1 + 10 = 11, so reading it would run past the
  // record.
  Bytes past_record = Image(0x03, {Descriptor("NAME", 'C', 10)}, 2, 5);
  // 0x80000000 is one more than 2147483647, the largest signed 32-bit number, which is what record
  // numbers are held in.
  Bytes huge_count = Image(0x03, {Descriptor("NAME", 'C', 10)}, 2, -1, 0x80000000u);
  Bytes long_record = Image(0x03, {Descriptor("NAME", 'C', 10)}, 2, 40);  // extra bytes are fine
  // A null result and an error code must go together. Fields is compared just for the images that
  // open.
  struct Case {
    const char* What;
    Bytes Image;
    std::uint16_t Code;
    int Fields;
  } cases[] = {
      {"version 3", good, 0, 2},
      {"version 0x83", Image(0x83, {Descriptor("NAME", 'C', 10)}), 0, 1},
      {"one-byte terminator", Image(0x03, {Descriptor("A", 'C', 1), Descriptor("B", 'L', 1)}, 1), 0,
       2},
      {"version 4", Image(0x04, {Descriptor("NAME", 'C', 10)}), kDbNotDataFile, 0},
      {"version 0x8B", Image(0x8B, {Descriptor("NAME", 'C', 10)}), kDbNotDataFile, 0},
      {"31 bytes", short_file, kDbNotDataFile, 0},
      {"empty", Bytes{}, kDbNotDataFile, 0},
      {"shorter than its header", shorter_than_header, kDbNotDataFile, 0},
      {"header length below 32", tiny_header, kDbNotDataFile, 0},
      {"lower-case name", Image(0x03, {Descriptor("name", 'C', 10)}), kDbNotDataFile, 0},
      {"type F", Image(0x03, {Descriptor("X", 'F', 10)}), kDbNotDataFile, 0},
      {"D of length 6", Image(0x03, {Descriptor("X", 'D', 6)}), kDbNotDataFile, 0},
      {"name of 11 characters", Image(0x03, {Descriptor("ABCDEFGHIJK", 'C', 3)}), 0, 1},
      {"field past the record", past_record, kDbNotDataFile, 0},
      {"record length longer than its fields", long_record, 0, 1},
      {"record count beyond a longint", huge_count, kDbNotDataFile, 0},
  };
  for (const auto& c : cases) {
    // Contents gives a reference to the stored bytes, so the assignment replaces T.DBF for this
    // case.
    mem_.Contents("T.DBF") = c.Image;
    auto dbf = DbfFile::OpenDbf("T");
    EXPECT_EQ(TakeDbError(), c.Code) << c.What;
    EXPECT_EQ(TakeDbErrorFile(), "") << c.What;  // 303 records no name
    EXPECT_EQ(dbf != nullptr, c.Code == 0) << c.What;
    if (dbf) {
      EXPECT_EQ(dbf->FieldCount(), c.Fields) << c.What;
      EXPECT_FALSE(dbf->IsOpen());
    }
    // OpenDbf reads the structure and lets go of the file whether it succeeds or fails; working
    // with records needs a separate Open.
    EXPECT_EQ(mem_.OpenCount(), 0) << c.What;
  }
}

TEST_F(DbfTest, OpenDbfRecomputesOffsetsAndKeepsTheHeader) {
  // The one-byte terminator gives a header of 97 bytes, where the engine's own files would have
  // 98. The length read from the file must be kept, since the records start there.
  mem_.Contents("T.DBF") =
      Image(0x83, {Descriptor("A", 'C', 3), Descriptor("B", 'N', 4, 1)}, 1, -1, 0);
  auto dbf = DbfFile::OpenDbf("T");
  ASSERT_NE(dbf, nullptr);
  EXPECT_TRUE(dbf->HasMemo());
  EXPECT_EQ(dbf->HeaderLength(), 32 + 64 + 1);
  // The image stores 99 as the offset in both descriptors. The offsets are worked out from the
  // lengths instead: A at 1, after the delete mark, and B at 1 + 3 = 4.
  EXPECT_EQ(dbf->FieldDescriptor(1).Offset, 1u);
  EXPECT_EQ(dbf->FieldDescriptor(2).Offset, 4u);
  EXPECT_EQ(dbf->FieldDescriptor(2).Name(), "B");
  EXPECT_EQ(dbf->FieldDescriptor(2).Decimals, 1);
}

// The 32-byte header is held as read: bytes 12..31 of a file made elsewhere
// (a code page mark at 29, for one) survive every header rewrite.
TEST_F(DbfTest, HeaderRewritesKeepTheReservedBytesAsRead) {
  Bytes image = Image(0x03, {Descriptor("A", 'C', 3)});
  // Each byte holds its own position, so a byte that is cleared or moved shows up at once. Byte 29
  // is therefore not zero and counts as a declared code page, which a rewrite must leave alone.
  for (int k = 12; k < 32; ++k) image[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(k);
  mem_.Contents("T.DBF") = image;
  auto dbf = DbfFile::OpenDbf("T");
  ASSERT_NE(dbf, nullptr);
  dbf->Open();
  dbf->AppendBlank();
  dbf->PutField(1, "X");
  dbf->WriteRecord();
  ASSERT_EQ(TakeDbError(), 0);
  const Bytes& b = mem_.Contents("T.DBF");
  // Shows that the header really was rewritten: the count and the date, both zero in the image,
  // have changed while the reserved bytes have not.
  EXPECT_EQ(b[4], 1);
  EXPECT_EQ(b[1], 126);
  for (int k = 12; k < 32; ++k) EXPECT_EQ(b[static_cast<std::size_t>(k)], k) << "byte " << k;
  // Zap writes the header by another route than an append, so the reserved bytes are checked again
  // after it.
  dbf->Zap();
  ASSERT_EQ(TakeDbError(), 0);
  for (int k = 12; k < 32; ++k)
    EXPECT_EQ(mem_.Contents("T.DBF")[static_cast<std::size_t>(k)], k) << "byte " << k;
}

// A file that declares no code page (byte 29 zero, as files of older releases)
// declares code page 437 once the program has written to it, since the text it
// writes is code page 437; the other reserved bytes stay as read.
TEST_F(DbfTest, HeaderRewriteDeclaresCodePage437WhenTheFileDeclaresNone) {
  Bytes image = Image(0x03, {Descriptor("A", 'C', 3)});
  // A mark in another reserved byte, to show that the rewrite changes byte 29 alone and doesn't
  // reset the whole range.
  image[12] = 0x55;
  mem_.Contents("T.DBF") = image;
  auto dbf = DbfFile::OpenDbf("T");
  ASSERT_NE(dbf, nullptr);
  dbf->Open();
  EXPECT_EQ(mem_.Contents("T.DBF")[29], 0) << "reading alone changes nothing";
  // The append itself rewrites the header, for the new count, so no PutField or WriteRecord is
  // needed for the mark to appear.
  dbf->AppendBlank();
  ASSERT_EQ(TakeDbError(), 0);
  const Bytes& b = mem_.Contents("T.DBF");
  EXPECT_EQ(b[29], 0x01);
  EXPECT_EQ(b[12], 0x55);
}

// Header years: written since 1900; read either way, so that the files of older
// releases (year mod 100) keep their dates.
TEST_F(DbfTest, HeaderYearIsReadAsYearsSince1900OrAsYearModHundred) {
  // The split lies at 80: a stored value below it is added to 2000, one from 80 up to 1900. So 79
  // gives 2079 and 80 gives 1980, while 26 and 126 both give 2026.
  struct Case {
    std::uint8_t Stored;
    int Year;
  } cases[] = {{126, 2026}, {26, 2026}, {0, 2000},   {79, 2079},
               {80, 1980},  {95, 1995}, {100, 2000}, {255, 2155}};
  for (const Case& c : cases) {
    Bytes image = Image(0x03, {Descriptor("A", 'C', 3)});
    image[1] = c.Stored;
    image[2] = 7;
    image[3] = 4;
    mem_.Contents("T.DBF") = image;
    auto dbf = DbfFile::OpenDbf("T");
    ASSERT_NE(dbf, nullptr);
    EXPECT_EQ(dbf->FileDate().Year, c.Year) << int{c.Stored};
    EXPECT_EQ(dbf->FileDate().Month, 7);
    EXPECT_EQ(dbf->FileDate().Day, 4);
  }
}

TEST_F(DbfTest, FailedOpenRecordsTheExpandedName) {
  EXPECT_EQ(DbfFile::OpenDbf("NOPE"), nullptr);
  // A missing file is reported with the platform's own code, and with the name after the folder
  // and the extension were added.
  EXPECT_EQ(TakeDbError(), platform::kIoFileNotFound);
  EXPECT_EQ(TakeDbErrorFile(), "/mem/NOPE.DBF");
  // A 303 leaves an earlier name as it was.
  SetDbIoError(platform::kIoReadError, "EARLIER.DBF");
  // Takes the code but leaves the file name pending, which is the state the next failure must not
  // disturb.
  TakeDbError();
  // Ten bytes of value 3: the version byte is valid, but the file is too short for a header.
  mem_.Contents("BAD.DBF") = Bytes(10, 3);
  EXPECT_EQ(DbfFile::OpenDbf("BAD"), nullptr);
  EXPECT_EQ(TakeDbError(), kDbNotDataFile);
  EXPECT_EQ(TakeDbErrorFile(), "/mem/EARLIER.DBF");
}

TEST_F(DbfTest, PutFieldChecksPerType) {
  auto dbf = MakePeople();
  dbf->AppendBlank();
  // Texts are given as a user would type them and compared with the exact characters stored. Text
  // that is too long is refused, not cut; numbers are rounded to the field's decimals and
  // right-aligned. 1.005 must give 1.01, though as a binary double it lies just below and would
  // round to 1.00. The width is checked after rounding: in N(5,2) 9.999 grows to 10.00 and still
  // fits, while 123.45 needs six characters.
  struct Case {
    int Field;
    const char* Text;
    const char* Stored;  // nullptr: refused with 315
  } cases[] = {
      {1, "ab", "ab        "},
      {1, "0123456789", "0123456789"},
      {1, "0123456789X", nullptr},
      {2, "3.5", "  3.50"},
      {2, "-3.5", " -3.50"},
      {2, "+7", "  7.00"},
      {2, "2.346", "  2.35"},
      {2, "2.344", "  2.34"},
      {2, "2.345", "  2.35"},  // rounded in decimal, half away from zero
      {2, "1.005", "  1.01"},
      {2, "-2.345", " -2.35"},
      {2, "-0.001", "  0.00"},  // no sign on zero
      {2, "1e-400", "  0.00"},
      {2, "0.0049", "  0.00"},
      {2, "0.0050", "  0.01"},
      {2, "007", "  7.00"},
      {2, "5.", "  5.00"},
      {2, "-", nullptr},
      {2, "1e", nullptr},
      {2, "inf", nullptr},
      {2, "0x10", nullptr},
      {2, "1e2", "100.00"},
      {2, " 12", " 12.00"},
      {2, "123.45", "123.45"},
      {2, "1234.5", nullptr},
      {5, "123.45", nullptr},  // the integer part does not fit N(5,2)
      {5, "9.994", " 9.99"},
      {5, "9.999", "10.00"},
      {5, "1e3", nullptr},  // 1000.00
      {5, "-9.5", "-9.50"},
      {2, "abc", nullptr},
      {2, "1.2.3", nullptr},
      {2, "1e999", nullptr},
      {2, ".5", "  0.50"},
      {2, "3.5 ", nullptr},  // nothing may follow the number
      {2, "      ", "      "},
      {3, "19930230", "19930230"},
      {3, "199302", nullptr},  // 00199302: month 93
      {3, "20261220", "20261220"},
      {3, "2026 220", "20260220"},
      {3, "20261320", nullptr},
      {3, "20261200", nullptr},
      {3, "2026122X", nullptr},
      {3, "", "        "},
      {4, "t", "T"},
      {4, "F", "F"},
      {4, "y", nullptr},
      {4, "TF", nullptr},
      {4, " ", " "},
  };
  for (const auto& c : cases) {
    // The cases share one record, so the field still holds what the last accepted case put there.
    // A refused text must leave exactly that.
    std::string before = dbf->GetField(c.Field);
    dbf->PutField(c.Field, c.Text);
    if (c.Stored) {
      EXPECT_EQ(TakeDbError(), 0) << c.Text;
      EXPECT_EQ(dbf->GetField(c.Field), c.Stored) << c.Text;
    } else {
      EXPECT_EQ(TakeDbError(), kDbFieldDoesNotFit) << c.Text;
      EXPECT_EQ(dbf->GetField(c.Field), before) << c.Text;
    }
  }
}

TEST_F(DbfTest, NumberWithoutDecimalsMayNotGrowPastItsField) {
  // N has room for three characters, and the field right behind it would take the damage if a
  // longer number were stored.
  auto dbf = DbfFile::InitDbf("N");
  dbf->AddField(FieldDescriptor::Make("N", 'N', 3, 0));
  dbf->AddField(FieldDescriptor::Make("NEXT", 'C', 2));
  dbf->CreateFile();
  dbf->Open();
  dbf->AppendBlank();
  dbf->PutField(2, "ZZ");
  // The text is three characters long and so fits as typed, but its value is 100000, six
  // characters. The check must be made on the formatted number; 1e2 becomes 100 and fills the
  // field exactly.
  dbf->PutField(1, "1e5");
  EXPECT_EQ(TakeDbError(), kDbFieldDoesNotFit);
  dbf->PutField(1, "1e2");
  EXPECT_EQ(TakeDbError(), 0);
  EXPECT_EQ(dbf->GetField(1), "100");
  EXPECT_EQ(dbf->GetField(2), "ZZ");
}

TEST_F(DbfTest, MemoFieldTextMustBeABlockNumber) {
  auto dbf = DbfFile::InitDbf("M");
  dbf->AddField(FieldDescriptor::Make("NOTE", 'M', 10));
  dbf->CreateFile();
  dbf->Open();
  dbf->AppendBlank();
  // Block numbers are right-aligned with blanks to the field's ten characters. Zero, negative and
  // fractional numbers are refused, as is text that isn't a number.
  dbf->PutField(1, "12");
  EXPECT_EQ(TakeDbError(), 0);
  EXPECT_EQ(dbf->GetField(1), "        12");
  for (const char* bad : {"0", "-4", "x1", "1.5"}) {
    dbf->PutField(1, bad);
    EXPECT_EQ(TakeDbError(), kDbFieldDoesNotFit) << bad;
  }
}

TEST_F(DbfTest, AppendGoToWriteRoundTrip) {
  auto dbf = MakePeople();
  const char* names[] = {"ADA", "BOB", "CYD"};
  for (int i = 0; i < 3; ++i) {
    // The blank record is in the file, and counted, as soon as this returns. That is why the
    // buffer isn't modified until the first PutField.
    dbf->AppendBlank();
    EXPECT_EQ(dbf->RecNo(), i + 1);
    EXPECT_FALSE(dbf->IsModified());
    dbf->PutField(1, names[i]);
    dbf->PutField(2, std::to_string(10 * (i + 1)));
    EXPECT_TRUE(dbf->IsModified());
    dbf->WriteRecord();
    EXPECT_FALSE(dbf->IsModified());
  }
  dbf->GoTo(2);
  // Sets the mark in the buffer; the file changes at WriteRecord. The record keeps its place and
  // is still counted.
  dbf->Delete();
  dbf->WriteRecord();
  ASSERT_EQ(TakeDbError(), 0);
  EXPECT_EQ(dbf->RecordCount(), 3);
  const Bytes& b = mem_.Contents("PEOPLE.DBF");
  int header = dbf->HeaderLength(), reclen = dbf->RecordLength();
  // 194 + 3 * 31 + 1 = 288 bytes: header, three records and the end mark.
  ASSERT_EQ(b.size(), static_cast<std::size_t>(header + 3 * reclen + 1));
  EXPECT_EQ(b.back(), 0x1A);
  EXPECT_EQ(b[4], 3);
  // The first 17 bytes of record 2: the delete mark, ten characters of NAME and six of AGE, with
  // 20 stored as " 20.00".
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[header + reclen]), 17),
            "*BOB        20.00");
  dbf->Close();

  // A second object has to find everything in the file's bytes, since it shares no buffer or
  // header with the first.
  auto again = DbfFile::OpenDbf("PEOPLE");
  ASSERT_NE(again, nullptr);
  again->Open();
  EXPECT_EQ(again->RecordCount(), 3);
  for (int i = 0; i < 3; ++i) {
    again->GoTo(i + 1);
    EXPECT_EQ(again->GetField(1), std::string(names[i]) + std::string(7, ' '));
    EXPECT_EQ(again->IsDeleted(), i == 1);
  }
  again->GoTo(2);
  again->Recall();
  again->WriteRecord();
  // Moving away first is needed: GoTo of the current, unmodified record does no reading, so going
  // straight to 2 would test the buffer instead of the file.
  again->GoTo(1);
  again->GoTo(2);
  EXPECT_FALSE(again->IsDeleted());
  EXPECT_EQ(TakeDbError(), 0);
}

TEST_F(DbfTest, RecordAccessErrors) {
  auto dbf = MakePeople();
  // With no records there is no current one, and that has its own code, distinct from a record
  // number out of range.
  dbf->Delete();
  EXPECT_EQ(TakeDbError(), kDbNoRecords);
  EXPECT_EQ(dbf->GetField(1), "");
  EXPECT_EQ(TakeDbError(), kDbNoRecords);
  dbf->AppendBlank();
  dbf->GoTo(2);  // count + 1
  EXPECT_EQ(TakeDbError(), kDbRecordOutOfRange);
  dbf->GoTo(0);
  EXPECT_EQ(TakeDbError(), kDbRecordOutOfRange);
  // PEOPLE has five fields, so 6 is the first number past the end.
  dbf->PutField(6, "x");
  EXPECT_EQ(TakeDbError(), kDbFieldOutOfRange);
  EXPECT_EQ(dbf->FieldOfRecord(1, 6), "");
  EXPECT_EQ(TakeDbError(), kDbFieldOutOfRange);
  EXPECT_EQ(dbf->FieldOfRecord(3, 1), "");
  EXPECT_EQ(TakeDbError(), kDbRecordOutOfRange);
  EXPECT_EQ(dbf->FieldOfRecord(2, 1), "");  // count + 1 while record 1 is current
  EXPECT_EQ(TakeDbError(), kDbRecordOutOfRange);
  // Starts a new record in the buffer alone, numbered count + 1. It can be filled and read, but
  // WriteRecord has no place in the file for it until it is appended.
  dbf->BlankBuffer();
  dbf->WriteRecord();  // the pending new record is not in the file
  EXPECT_EQ(TakeDbError(), kDbRecordOutOfRange);
  dbf->Close();
  // The closed file is reported ahead of other checks of the record, and together with the file's
  // name.
  dbf->GoTo(1);
  EXPECT_EQ(TakeDbError(), kDbFileNotOpen);
  EXPECT_EQ(TakeDbErrorFile(), "/mem/PEOPLE.DBF");
  dbf->AppendBlank();
  EXPECT_EQ(TakeDbError(), kDbFileNotOpen);
  TakeDbErrorFile();
}

TEST_F(DbfTest, FieldOfRecordReadsTheFileWhileTheBufferIsModified) {
  auto dbf = MakePeople();
  dbf->AppendBlank();
  dbf->PutField(1, "OLD");
  dbf->WriteRecord();
  // From here the buffer and the file differ, and FieldOfRecord must give the file's text even for
  // the current record.
  dbf->PutField(1, "NEW");
  EXPECT_EQ(dbf->FieldOfRecord(1, 1), "OLD       ");
  // Field 0 stands for the delete mark: a blank for a live record, an asterisk for a deleted one.
  EXPECT_EQ(dbf->FieldOfRecord(1, 0), " ");
  dbf->Delete();
  EXPECT_EQ(dbf->FieldOfRecord(1, 0), " ");  // still live in the file
  dbf->WriteRecord();
  EXPECT_EQ(dbf->FieldOfRecord(1, 1), "NEW       ");
  EXPECT_EQ(dbf->FieldOfRecord(1, 0), "*");
  // The pending new record comes from the buffer, also once modified.
  dbf->BlankBuffer();
  // One past the single record in the file. There is nothing to read there, so FieldOfRecord takes
  // this record from the buffer.
  EXPECT_EQ(dbf->RecNo(), 2);
  dbf->PutField(1, "SEARCH");
  EXPECT_EQ(dbf->FieldOfRecord(2, 1), "SEARCH    ");
  EXPECT_EQ(dbf->FieldOfRecord(2, 0), " ");
  EXPECT_EQ(dbf->FieldOfRecord(1, 1), "NEW       ");
  EXPECT_EQ(TakeDbError(), 0);
}

TEST_F(DbfTest, GoToOfTheCurrentUnchangedRecordDoesNoIo) {
  auto dbf = MakePeople();
  dbf->AppendBlank();
  dbf->PutField(1, "KEEP");
  dbf->WriteRecord();
  // The added 1 steps over the delete mark to the first character of NAME. Changing it outside the
  // engine makes a later read of the file visible.
  mem_.Contents("PEOPLE.DBF")[dbf->HeaderLength() + 1] = 'X';  // behind the engine's back
  dbf->GoTo(1);
  EXPECT_EQ(dbf->GetField(1), "KEEP      ");
  // Modifies another field than NAME, so the X that appears after GoTo can't come from this edit.
  dbf->PutField(2, "1");
  dbf->GoTo(1);  // a modified buffer is discarded and the record read again
  EXPECT_EQ(dbf->GetField(1), "XEEP      ");
  EXPECT_FALSE(dbf->IsModified());
}

TEST_F(DbfTest, FileWithFewerRecordsThanCountedIsRefused) {
  auto dbf = MakePeople();
  for (int i = 0; i < 3; ++i) dbf->AppendBlank();
  dbf->Close();
  Bytes& b = mem_.Contents("PEOPLE.DBF");
  // Leaves 194 + 3 * 31 = 287 bytes, just enough for the counted records. The next byte removed
  // falls in record 3, and the file no longer holds what its header counts.
  b.pop_back();  // without its 0x1A the file is still whole
  EXPECT_NE(DbfFile::OpenDbf("PEOPLE"), nullptr);
  b.pop_back();  // the last record is cut short
  EXPECT_EQ(DbfFile::OpenDbf("PEOPLE"), nullptr);
  EXPECT_EQ(TakeDbError(), kDbNotDataFile);
}

TEST_F(DbfTest, FileCutWhileOpenGivesReadErrorAndKeepsTheBuffer) {
  auto dbf = MakePeople();
  for (int i = 0; i < 3; ++i) dbf->AppendBlank();
  dbf->GoTo(1);
  dbf->PutField(1, "FIRST");
  dbf->WriteRecord();
  // Moving away and back fills the buffer from the file, so record 1 is current and unmodified
  // before the cut.
  dbf->GoTo(2);
  dbf->GoTo(1);
  Bytes& b = mem_.Contents("PEOPLE.DBF");
  // Leaves 278 of the 288 bytes. Record 3 runs from 256 to 286, so its start is still there but
  // its last field, at 282, is gone; records 1 and 2 are whole.
  b.resize(b.size() - 10);  // another program cuts the file
  dbf->GoTo(3);
  EXPECT_EQ(TakeDbError(), platform::kIoReadError);
  EXPECT_EQ(TakeDbErrorFile(), "/mem/PEOPLE.DBF");
  // A failed read must not leave half of record 3 in the buffer: the current record and its text
  // are still those of record 1.
  EXPECT_EQ(dbf->RecNo(), 1);
  EXPECT_EQ(dbf->GetField(1), "FIRST     ");
  EXPECT_EQ(dbf->FieldOfRecord(3, 5), "");
  EXPECT_EQ(TakeDbError(), platform::kIoReadError);
  TakeDbErrorFile();
}

TEST_F(DbfTest, PutFieldDirectWritesTheFileAtOnce) {
  auto dbf = MakePeople();
  dbf->AppendBlank();
  // An edit left pending on purpose. The direct write puts out its own field alone, so the buffer
  // must still count as modified afterwards.
  dbf->PutField(2, "5");
  dbf->PutFieldDirect(1, "DIRECT    ");
  EXPECT_EQ(TakeDbError(), 0);
  EXPECT_TRUE(dbf->IsModified());
  EXPECT_EQ(dbf->GetField(1), "DIRECT    ");
  const Bytes& b = mem_.Contents("PEOPLE.DBF");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[dbf->HeaderLength() + 1]), 10),
            "DIRECT    ");
  // Text for a direct write must have the field's exact length. It isn't padded as PutField would
  // do, so five characters for a field of ten are refused.
  dbf->PutFieldDirect(1, "SHORT");
  EXPECT_EQ(TakeDbError(), kDbFieldDoesNotFit);
  dbf->BlankBuffer();
  dbf->PutFieldDirect(1, "NOWHERE   ");  // the pending new record has no place in the file
  EXPECT_EQ(TakeDbError(), kDbRecordOutOfRange);
}

TEST_F(DbfTest, ZapLeavesTheHeaderAndTheEndMark) {
  auto dbf = MakePeople();
  for (int i = 0; i < 4; ++i) dbf->AppendBlank();
  dbf->Zap();
  EXPECT_EQ(TakeDbError(), 0);
  EXPECT_EQ(dbf->RecordCount(), 0);
  // After a zap no record is current, but the file stays open and can be appended to straight
  // away.
  EXPECT_EQ(dbf->RecNo(), 0);
  EXPECT_TRUE(dbf->IsOpen());
  const Bytes& b = mem_.Contents("PEOPLE.DBF");
  ASSERT_EQ(b.size(), static_cast<std::size_t>(dbf->HeaderLength() + 1));
  EXPECT_EQ(b.back(), 0x1A);
  EXPECT_EQ(b[4], 0);
  dbf->AppendBlank();
  EXPECT_EQ(dbf->RecordCount(), 1);
}

TEST_F(DbfTest, TruncateRecordsKeepsTheFirstRecordsAndEndsTheFileAgain) {
  auto dbf = MakePeople();
  for (const char* name : {"ONE", "TWO", "THREE"}) {
    dbf->AppendBlank();
    dbf->PutField(1, name);
    dbf->WriteRecord();
  }
  // Keeps record 1 and writes a new end mark behind it, giving 194 + 31 + 1 = 226 bytes. The
  // current record was cut off, so the position is reset to 0.
  dbf->TruncateRecords(1);
  EXPECT_EQ(TakeDbError(), 0);
  EXPECT_EQ(dbf->RecordCount(), 1);
  EXPECT_EQ(dbf->RecNo(), 0);
  const Bytes& b = mem_.Contents("PEOPLE.DBF");
  ASSERT_EQ(b.size(), static_cast<std::size_t>(dbf->HeaderLength() + dbf->RecordLength() + 1));
  EXPECT_EQ(b.back(), 0x1A);
  EXPECT_EQ(b[4], 1);
  dbf->GoTo(1);
  EXPECT_EQ(dbf->GetField(1), "ONE       ");
  dbf->TruncateRecords(1);  // nothing to remove: nothing written
  EXPECT_EQ(TakeDbError(), 0);
  // The position would be 0 had the records been cut again; it stays at 1 because the count
  // already matched.
  EXPECT_EQ(dbf->RecNo(), 1);
  // The range runs from 0 to the current count: 2 is refused since one record is left, and a
  // truncate can't add records.
  for (std::int32_t bad : {-1, 2}) {
    dbf->TruncateRecords(bad);
    EXPECT_EQ(TakeDbError(), kDbRecordOutOfRange) << bad;
  }
  dbf->Close();
  dbf->TruncateRecords(0);
  EXPECT_EQ(TakeDbError(), kDbFileNotOpen);
}

// The header goes first: a file whose header already counts fewer records than
// it holds (a run that ended before the cut) is sound, and the next append
// writes over the bytes left after the counted records.
TEST_F(DbfTest, AFileLongerThanItsCountedRecordsIsSoundAndAppendedOver) {
  auto dbf = MakePeople();
  for (int i = 0; i < 3; ++i) dbf->AppendBlank();
  dbf->GoTo(2);
  dbf->PutField(1, "TWO");
  dbf->WriteRecord();
  dbf->Done();
  // The length with three records, 288 bytes. It is taken before the count is changed, to show
  // later that the append used the old space.
  const std::size_t full = mem_.Contents("PEOPLE.DBF").size();
  mem_.Contents("PEOPLE.DBF")[4] = 2;  // the header as TruncateRecords(2) writes it before the cut
  dbf = DbfFile::OpenDbf("PEOPLE");
  ASSERT_NE(dbf, nullptr);
  dbf->Open();
  EXPECT_EQ(dbf->RecordCount(), 2);
  dbf->GoTo(2);
  EXPECT_EQ(dbf->GetField(1), "TWO       ");
  // Goes by the counted records, not the file's length: the new record 3 starts at 194 + 2 * 31 =
  // 256, over the leftover bytes, and the end mark lands where it was. The file doesn't grow.
  dbf->AppendBlank();
  EXPECT_EQ(TakeDbError(), 0);
  EXPECT_EQ(dbf->RecordCount(), 3);
  EXPECT_EQ(mem_.Contents("PEOPLE.DBF").size(), full);
}

TEST_F(DbfTest, TruncateRecordsWithAFailedHeaderWriteChangesNothing) {
  auto dbf = MakePeople();
  for (int i = 0; i < 2; ++i) dbf->AppendBlank();
  // A copy, not a reference, as it is compared after the failed call.
  const Bytes before = mem_.Contents("PEOPLE.DBF");
  platform::FaultInjectingFileSystem faults(&mem_);
  platform::ScopedFileSystem use_faults(&faults);
  // The open handle came from the plain memory file system. Reopening makes the writes go through
  // the one that injects faults.
  dbf->Close();
  dbf->Open();
  // The header is the first write of a truncate, so failing it stops the work before the file is
  // shortened; the count in memory must go back to 2 as well.
  faults.FailWrite(1);
  dbf->TruncateRecords(0);
  EXPECT_EQ(TakeDbError(), platform::kIoWriteError);
  EXPECT_EQ(dbf->RecordCount(), 2);
  EXPECT_EQ(mem_.Contents("PEOPLE.DBF"), before);
}

TEST_F(DbfTest, FailedHeaderWriteOnAppendRestoresHeaderAndCurrentRecord) {
  auto dbf = MakePeople();
  dbf->AppendBlank();
  dbf->PutField(1, "ONE");
  dbf->WriteRecord();
  // Closed here and opened again below, once the fault-injecting file system is in use, so that
  // the append's writes pass through it.
  dbf->Close();
  platform::FaultInjectingFileSystem faults(&mem_);
  platform::ScopedFileSystem use_faults(&faults);
  dbf->Open();
  dbf->GoTo(1);
  faults.FailWrite(2);  // the record goes out, the header does not
  dbf->AppendBlank();
  EXPECT_EQ(TakeDbError(), platform::kIoWriteError);
  EXPECT_EQ(TakeDbErrorFile(), "/mem/PEOPLE.DBF");
  // The count in memory was raised for the header write and must be taken back, or it would count
  // a record the header doesn't.
  EXPECT_EQ(dbf->RecordCount(), 1);
  EXPECT_EQ(dbf->RecNo(), 1);
  EXPECT_EQ(dbf->GetField(1), "ONE       ");
  faults.Reset();
  // The retry becomes record 2 again, since the failed append wasn't counted.
  dbf->AppendBlank();
  EXPECT_EQ(TakeDbError(), 0);
  EXPECT_EQ(dbf->RecordCount(), 2);
}

TEST_F(DbfTest, FailedCreateDeletesTheFileAndRecordsItsName) {
  platform::FaultInjectingFileSystem faults(&mem_);
  platform::ScopedFileSystem use_faults(&faults);
  auto dbf = DbfFile::InitDbf("NEW");
  dbf->AddField(FieldDescriptor::Make("A", 'C', 5));
  faults.FailWrite(1);
  dbf->CreateFile();
  EXPECT_EQ(TakeDbError(), platform::kIoWriteError);
  EXPECT_EQ(TakeDbErrorFile(), "/mem/NEW.DBF");
  // The file left by the failed write is deleted, and the structure isn't fixed, so CreateFile can
  // be called again on the same object.
  EXPECT_FALSE(mem_.Exists("NEW.DBF"));
  EXPECT_FALSE(dbf->IsFixed());
  faults.Reset();
  dbf->CreateFile();  // a second try may succeed
  EXPECT_EQ(TakeDbError(), 0);
  EXPECT_TRUE(mem_.Exists("NEW.DBF"));
}

TEST_F(DbfTest, RenameRefusesAnOpenFile) {
  auto dbf = MakePeople();
  dbf->Rename("OTHER.DBF");
  EXPECT_EQ(TakeDbError(), kDbRenameOpenFile);
  dbf->Close();
  // Renames the file itself and the name the object holds, so the Open below finds it under the
  // new name.
  dbf->Rename("OTHER.DBF");
  EXPECT_EQ(TakeDbError(), 0);
  EXPECT_EQ(dbf->Name(), "/mem/OTHER.DBF");
  EXPECT_TRUE(mem_.Exists("OTHER.DBF"));
  dbf->Open();
  EXPECT_EQ(TakeDbError(), 0);
}

TEST_F(DbfTest, InitFileAcceptsAMissingFileButNotAnUnusableOne) {
  // A missing file is no error at this point, just when it is opened. A file that exists but can't
  // be used is refused here already, with a null result.
  auto f = DbFile::InitFile("ABSENT.DBT");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(TakeDbError(), 0);
  f->Open();
  EXPECT_EQ(TakeDbError(), platform::kIoFileNotFound);
  EXPECT_EQ(TakeDbErrorFile(), "/mem/ABSENT.DBT");
  // Naming the file through Contents is enough to create it, empty.
  mem_.Contents("RO.DBT");
  mem_.SetWriteProtected(true);
  EXPECT_EQ(DbFile::InitFile("RO.DBT"), nullptr);
  EXPECT_EQ(TakeDbError(), platform::kIoAccessDenied);
  EXPECT_EQ(TakeDbErrorFile(), "/mem/RO.DBT");
}

TEST_F(DbfTest, MovedStateDescribesThePackedFile) {
  auto dbf = MakePeople();
  // The target is closed before it takes over the other object's state.
  dbf->Close();
  auto other = DbfFile::InitDbf("SMALL");
  other->AddField(FieldDescriptor::Make("ONLY", 'C', 3));
  other->CreateFile();
  other->Open();
  other->AppendBlank();
  *dbf = std::move(*other);
  EXPECT_EQ(dbf->Name(), "/mem/SMALL.DBF");
  EXPECT_EQ(dbf->FieldCount(), 1);
  EXPECT_TRUE(dbf->IsOpen());
  EXPECT_EQ(dbf->RecNo(), 1);
  // Works with the moved fields, position and open handle together; a mix of old and new state
  // would fail here or refuse the text.
  dbf->PutField(1, "abc");
  dbf->WriteRecord();
  EXPECT_EQ(TakeDbError(), 0);
  // The source has given up its handle, so destroying it can't close the file the target now uses.
  EXPECT_FALSE(other->IsOpen());
}

}  // namespace
}  // namespace db

namespace db {
namespace {

TEST_F(DbfTest, FlushReopensTheFileAndKeepsThePosition) {
  // 600 bytes, so that offset 512 lies inside the file and the write below replaces bytes instead
  // of adding them.
  mem_.Contents("MEMO.DBT").assign(600, 'm');
  auto f = DbFile::InitFile("MEMO.DBT");
  f->Flush();  // closed: nothing
  f->Open();
  f->Open();  // open already: nothing
  EXPECT_EQ(mem_.OpenCount(), 1);
  // The write moves the position to 512 + 4 = 516. Flush closes and reopens the file, which would
  // put it back at 0 if the position weren't restored.
  f->Handle()->Seek(512);
  f->Handle()->Write("text", 4);
  f->Flush();
  EXPECT_EQ(TakeDbError(), 0);
  ASSERT_TRUE(f->IsOpen());
  EXPECT_EQ(f->Handle()->Position(), 516u);
  EXPECT_EQ(mem_.OpenCount(), 1);
  f->Close();
  EXPECT_FALSE(f->IsOpen());
  EXPECT_EQ(mem_.OpenCount(), 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&mem_.Contents("MEMO.DBT")[512]), 4), "text");
}

TEST_F(DbfTest, DestroyingAnOpenFileLeavesNoStatusBehind) {
  {
    auto dbf = MakePeople();
    // Set while the file is open, so that the close in the destructor runs with a status pending.
    // It must neither take that status nor replace it with its own.
    platform::SetIoStatus(platform::kIoReadError);  // someone else's, pending
  }
  EXPECT_EQ(mem_.OpenCount(), 0);
  EXPECT_EQ(platform::TakeIoStatus(), platform::kIoReadError);
}

// The offset is in hours, positive to the east.
double ZoneTwoHoursEast() { return 2.0; }

// Without a date installed, files are dated by the virtual PC's clock: the
// program's local date, so a zone east of UTC can make it the next day.
TEST(DbTodayTest, DefaultIsTheVirtualClocksLocalDate) {
  // This test doesn't use the fixture, so it resets the platform itself, before and after, to keep
  // its clock and zone from reaching other tests.
  platform::ResetPlatform();
  SetDbToday(nullptr);
  platform::InstallHeadlessHost("", "2031-05-06T23:30:00Z");
  // Turns the date into a vector, which can be compared and is printed when a check fails.
  auto today = [] {
    const DbfDate d = DbToday();
    return std::vector<int>{d.Year, d.Month, d.Day};
  };
  EXPECT_EQ(today(), (std::vector<int>{2031, 5, 6}));
  // 23:30 UTC plus two hours is 01:30 on the next day, so the date moves from the 6th to the 7th
  // while the clock's instant stays the same.
  platform::SetClockZoneSource(ZoneTwoHoursEast);
  EXPECT_EQ(today(), (std::vector<int>{2031, 5, 7}));
  platform::ResetPlatform();
}

}  // namespace
}  // namespace db
