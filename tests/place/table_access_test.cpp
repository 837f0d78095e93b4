// The table access of the database screens: the open removes the blank records
// that an interrupted add left at the end of the table, and only those, with
// the index files sound afterwards whether they held the records or not.
#include "place/table_access.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/errors.h"
#include "db/tbx.h"
#include "platform/files.h"
#include "screen_test_support.h"

namespace place {
namespace {

using namespace place_test;
using Rows = std::vector<std::vector<std::string>>;

const std::vector<IndexFile> kDiaryIndexes = {{"MYBKNDX1", "KEYWORD"}, {"MYBKNDX2", "SORTDATE"}};

class TableAccessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ResetPlatform();
    db::InitSortBuffer();
    Clear();
  }
  void TearDown() override {
    platform::ResetPlatform();
    Clear();
  }
  static void Clear() {
    db::TakeDbError();
    db::TakeDbErrorFile();
  }

  // The diary's data file with these records; `deleted` marks records (1-based) deleted.
  void WriteDiary(const Rows& rows, std::vector<int> deleted = {}) {
    std::string bytes = DbfBytes(DiaryFields(), rows);
    for (int r : deleted) bytes[514 + static_cast<std::size_t>(r - 1) * 788] = '*';
    work_.Write("MYBOOK.DBF", bytes);
  }
  // Opens the diary as the screen does, then closes it; returns the engine error.
  int OpenAndClose(TableHandle& book) {
    book.OpenWithIndexes("MYBOOK", kDiaryIndexes);
    const int code = db::TakeDbError();
    db::TakeDbErrorFile();
    book.Close();
    return code;
  }
  std::vector<std::string> Problems() { return IndexProblems("MYBOOK", {"MYBKNDX1", "MYBKNDX2"}); }

  WorkFolder work_;
};

// The rows as the data file stores them: each field padded to its width.
Rows Stored(const Rows& rows, const std::vector<std::pair<std::string, int>>& fields) {
  Rows out;
  for (const auto& r : rows) {
    std::vector<std::string> row;
    for (std::size_t i = 0; i < fields.size(); ++i)
      row.push_back(Padded(i < r.size() ? r[i] : "", static_cast<std::size_t>(fields[i].second)));
    out.push_back(row);
  }
  return out;
}

std::vector<std::string> BlankRow() { return std::vector<std::string>(DiaryFields().size(), ""); }

// What a diary entry saved with every box cleared stores: the date and time keep
// their separators, so it is never blank.
std::vector<std::string> ClearedEntry() {
  auto row = BlankRow();
  row[0] = "  /  /    ";
  row[1] = "  :  :  ";
  return row;
}

TEST_F(TableAccessTest, TrailingBlankRecordsGoAndEverythingElseStays) {
  const Rows four = FourDiaryEntries();
  const auto blank = BlankRow();
  const struct {
    const char* What;
    Rows Start;
    std::vector<int> Deleted;
    std::size_t Kept;  // the first records kept; all of them when equal to Start's size
  } kCases[] = {
      {"one blank at the end", {four[0], four[1], four[2], four[3], blank}, {}, 4},
      {"two blanks at the end", {four[0], four[1], four[2], blank, blank}, {}, 3},
      {"only a blank record", {blank}, {}, 0},
      {"a blank in the middle", {four[0], blank, four[2], four[3]}, {}, 4},
      {"a deleted blank at the end", {four[0], four[1], blank}, {3}, 3},
      {"an entry saved with every box cleared", {four[0], four[1], ClearedEntry()}, {}, 3},
      {"no blank", {four[0], four[1]}, {}, 2},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.What);
    WriteDiary(c.Start, c.Deleted);
    platform::DeleteFile("MYBKNDX1.TBX");
    platform::DeleteFile("MYBKNDX2.TBX");
    platform::TakeIoStatus();
    TableHandle book;
    ASSERT_EQ(OpenAndClose(book), 0);
    const Rows now = DbfRecords(work_.Path() / "MYBOOK.DBF");
    EXPECT_EQ(now, Stored(Rows(c.Start.begin(), c.Start.begin() + static_cast<long>(c.Kept)),
                          DiaryFields()));
    EXPECT_EQ(ReadFileBytes(work_.Path() / "MYBOOK.DBF").size(), 514 + 788 * c.Kept + 1);
    EXPECT_EQ(Problems(), std::vector<std::string>{});
  }
}

// An add interrupted after the record and its index entries were written, and
// one interrupted after the record only: either way the next open leaves the
// entries before it and sound index files.
TEST_F(TableAccessTest, TheIndexFilesAreSoundWhetherTheyHeldTheBlankRecordOrNot) {
  for (bool with_entries : {true, false}) {
    SCOPED_TRACE(with_entries ? "index entries written" : "no index entries");
    WriteDiary(FourDiaryEntries());
    platform::DeleteFile("MYBKNDX1.TBX");
    platform::DeleteFile("MYBKNDX2.TBX");
    platform::TakeIoStatus();
    TableHandle book;
    ASSERT_EQ(OpenAndClose(book), 0);  // builds both index files over the four entries
    if (with_entries) {
      book.OpenWithIndexes("MYBOOK", kDiaryIndexes);
      book.AppendBlank();
      ASSERT_EQ(db::TakeDbError(), 0);
      book.Close();
      ASSERT_EQ(DbfRecords(work_.Path() / "MYBOOK.DBF").size(), 5u);
    } else {
      Rows rows = FourDiaryEntries();
      rows.push_back(BlankRow());
      WriteDiary(rows);
    }
    if (!with_entries) {
      ASSERT_NE(Problems(), std::vector<std::string>{});  // out of step
    }
    book.OpenWithIndexes("MYBOOK", kDiaryIndexes);
    ASSERT_EQ(db::TakeDbError(), 0);
    EXPECT_EQ(book.RecordCount(), 4);
    book.GoBottom();
    EXPECT_EQ(book.Get("KEYWORD"), Padded("COMET", 15));  // the newest entry, by the index
    book.Close();
    EXPECT_EQ(DbfRecords(work_.Path() / "MYBOOK.DBF"), Stored(FourDiaryEntries(), DiaryFields()));
    EXPECT_EQ(Problems(), std::vector<std::string>{});
  }
}

// A memo field of a record never saved may already hold its block: the record
// counts as blank all the same; the memo file is left as it is.
TEST_F(TableAccessTest, ATrailingRecordBlankButForItsMemoFieldGoes) {
  auto fields = DiaryFields();
  fields[13].second = 10;  // Z10, the memo field
  Rows rows = FourDiaryEntries();
  for (auto& r : rows) r[13] = "";
  auto half = BlankRow();
  half[13] = "         1";
  rows.push_back(half);
  std::string dbf = DbfBytes(fields, rows);
  dbf[0] = static_cast<char>(0x83);
  dbf[32 + 32 * 13 + 11] = 'M';
  work_.Write("MYBOOK.DBF", dbf);
  std::string memo(512, '\0');
  memo[0] = 2;  // the next free block
  memo += "Notes typed before the kill\x1a\x1a";
  memo.resize(1024, ' ');
  work_.Write("MYBOOK.DBT", memo);
  TableHandle book;
  ASSERT_EQ(OpenAndClose(book), 0);
  Rows now = DbfRecords(work_.Path() / "MYBOOK.DBF");
  rows.pop_back();
  EXPECT_EQ(now, Stored(rows, fields));
  EXPECT_EQ(ReadFileBytes(work_.Path() / "MYBOOK.DBT"), memo);
  EXPECT_EQ(Problems(), std::vector<std::string>{});
}

// The city table: a place saved by the form has its longitude, so a record
// that lacks only the city is kept.
TEST_F(TableAccessTest, ACityRecordWithOnlyItsNameBlankStays) {
  const Rows cities = {{" Berlin", " Germany", "-0132400", "+523100", " +  1 ", " Brandenburg"},
                       {"", "", "+0000000", "+000000", " +  0 ", ""},
                       {"", "", "", "", "", ""}};
  work_.Write("CITY.DBF", DbfBytes(kCityFields, cities));
  TableHandle city;
  city.OpenWithIndexes("CITY", {{"INDEX1", "LOCATION"}, {"INDEX2", "COUNTRY"}});
  ASSERT_EQ(db::TakeDbError(), 0);
  EXPECT_EQ(city.RecordCount(), 2);
  city.Close();
  EXPECT_EQ(DbfRecords(work_.Path() / "CITY.DBF").size(), 2u);
  EXPECT_EQ(IndexProblems("CITY", {"INDEX1", "INDEX2"}), std::vector<std::string>{});
}

}  // namespace
}  // namespace place
