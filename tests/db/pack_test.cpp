// Packing: Pack without deleted records (all deleted, none, failure), PackMemo
// with its staging blocks, Reindex and Zap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "db/memo.h"
#include "db/table.h"
#include "index_fixture.h"

namespace db {
namespace {

using testing::ClearEngine;

// Builds small tables on an in-memory disk, packs, reindexes or zaps them, and then checks the
// cursor and the raw bytes of the files. Le32 reads little-endian numbers from those bytes, such
// as the record count in a data header or the links and block numbers in a memo file. The fixture
// makes either an indexed table or a memo table, and both land in table_, which the helpers then
// move and change. Failure tests copy a file's bytes first, route new file calls through faults_,
// and compare the bytes afterwards.
std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

class PackTest : public testing::IndexTest {
 protected:
  // Runs while table_ and faults_ are still alive, since the fixture's members are destroyed only
  // after TearDown.
  void TearDown() override {
    CloseMemoExchangeFile();
    IndexTest::TearDown();
  }
  // T.DBF with the names (NUM = position), open, indexed by NAME and NUM.
  void MakeTable(const std::vector<std::string>& names) {
    {
      auto dbf = MakeData();
      for (std::size_t i = 0; i < names.size(); ++i) Append(*dbf, names[i], std::to_string(i));
      dbf->Close();
    }
    // The scope above has closed and released the writing object, so the table works on a file
    // reopened from disk.
    table_ = InitTable(DbfFile::OpenDbf("T"));
    table_->Open();
    table_->AddIndex(CreateTbx("BYNUM", "NUM", &table_->DataFile()));
    // The index added last becomes the master, so BYNAME goes second and the table walks in name
    // order.
    table_->AddIndex(CreateTbx("BYNAME", "NAME", &table_->DataFile()));
    ASSERT_EQ(TakeDbError(), 0);
  }
  // Delete only marks the record in the buffer; Replace writes the mark. The record stays in the
  // file and in the count until a pack.
  void DeleteRecords(const std::vector<std::int32_t>& records) {
    for (std::int32_t r : records) {
      table_->GoTo(r);
      table_->Delete();
      table_->Replace();
    }
    ASSERT_EQ(TakeDbError(), 0);
  }
  // M.DBF: KEY C(10), TEXT M, one record per text (a record with "" has no memo).
  void MakeMemoTable(const std::vector<std::string>& texts) {
    table_ = IndexTest::MakeMemoTable();
    for (std::size_t i = 0; i < texts.size(); ++i) {
      table_->AppendBlank();
      PutFieldByName(*table_, "KEY", "k" + std::to_string(i));
      table_->Replace();
      if (!texts[i].empty()) WriteMemo(texts[i]);
    }
    ASSERT_EQ(TakeDbError(), 0);
  }
  // Stores a memo text for the current record. The text travels through MEMO.TMP, and assigning
  // TEXT makes the table fetch it from there, so the empty value passed here is not the text.
  void WriteMemo(const std::string& text) {
    disk_.Contents("MEMO.TMP").assign(text.begin(), text.end());
    PutFieldByName(*table_, "TEXT", "");
  }
  // Moves the cursor to r. Reading TEXT puts the memo into MEMO.TMP and returns the block number,
  // so the text is taken from the file, less the one end mark 0x1A that closes it.
  std::string ReadMemo(std::int32_t r) {
    table_->GoTo(r);
    GetFieldByName(*table_, "TEXT");
    const auto& x = disk_.Contents("MEMO.TMP");
    std::string s(x.begin(), x.end());
    if (!s.empty() && s.back() == '\x1A') s.pop_back();
    return s;
  }
  // Files reopened while faults are installed keep using them: the injecting
  // file system must outlive the table (declared before it).
  platform::FaultInjectingFileSystem faults_{&disk_};
  std::unique_ptr<DbTable> table_;
};

TEST_F(PackTest, PackRemovesDeletedRecordsAndRebuildsTheIndexes) {
  MakeTable({"Sion", "Bern", "Chur", "Aarau", "Zug"});
  DeleteRecords({2, 5});
  table_->Pack();
  ASSERT_EQ(TakeDbError(), 0);
  EXPECT_EQ(table_->RecordCount(), 3);
  // Record 1 is Sion, the first in the file and not the first by name: Aarau is now record 3.
  EXPECT_EQ(table_->RecNo(), 1);
  EXPECT_FALSE(disk_.Exists("T.TMP"));
  std::vector<std::string> names;
  for (table_->GoTop(); !table_->Eof(); table_->Skip(1))
    names.push_back(GetFieldByName(*table_, "NAME").substr(0, 5));
  EXPECT_EQ(names, (std::vector<std::string>{"Aarau", "Chur ", "Sion "}));
  ExpectClean(*table_->Index(1));
  ExpectClean(*table_->Index(2));
  // Header, the three records kept, and one byte for the end mark.
  EXPECT_EQ(disk_.Contents("T.DBF").size(),
            static_cast<std::size_t>(table_->HeaderLength() + 3 * table_->RecordLength() + 1));
}

TEST_F(PackTest, PackOfAnAllDeletedTableLeavesHeaderAndEndMark) {
  MakeTable({"A", "B", "C"});
  DeleteRecords({1, 2, 3});
  table_->Pack();
  ASSERT_EQ(TakeDbError(), 0);
  EXPECT_EQ(table_->RecordCount(), 0);
  const auto& bytes = disk_.Contents("T.DBF");
  ASSERT_EQ(bytes.size(), static_cast<std::size_t>(table_->HeaderLength() + 1));
  EXPECT_EQ(bytes.back(), 0x1A);
  // Bytes 4 to 7 of the header hold the record count.
  EXPECT_EQ(Le32(bytes, 4), 0u);
  EXPECT_TRUE(table_->Index(1)->Empty());
  EXPECT_TRUE(table_->Index(2)->Empty());
  EXPECT_EQ(disk_.Contents("BYNAME.TBX").size(), 2048u);
}

DbfDate PackDay() { return DbfDate{2027, 1, 2}; }

// The packed file is a new file: its header carries the day of the pack (the
// year since 1900) and declares code page 437, also when no record was left to
// write.
TEST_F(PackTest, PackedFileIsDatedTheDayOfThePack) {
  MakeTable({"A", "B"});
  DeleteRecords({1, 2});
  SetDbToday(PackDay);
  table_->Pack();
  // Reset before the ASSERT, which would leave the test on failure with the fixed day still set.
  SetDbToday(nullptr);
  ASSERT_EQ(TakeDbError(), 0);
  const auto& bytes = disk_.Contents("T.DBF");
  // 2027 is stored as 2027 - 1900 = 127.
  EXPECT_EQ((std::vector<std::uint8_t>{bytes[1], bytes[2], bytes[3]}),
            (std::vector<std::uint8_t>{127, 1, 2}));
  EXPECT_EQ(bytes[29], 0x01);
  EXPECT_EQ(table_->FileDate().Year, 2027);
}

TEST_F(PackTest, PackOfAnEmptyTableDoesNothing) {
  MakeTable({});
  auto before = disk_.Contents("T.DBF");
  table_->Pack();
  EXPECT_EQ(TakeDbError(), 0);
  // Not even the date in the header is rewritten.
  EXPECT_EQ(disk_.Contents("T.DBF"), before);
}

TEST_F(PackTest, FailedRenameLeavesTheOldFile) {
  MakeTable({"A", "B", "C"});
  DeleteRecords({2});
  auto before = disk_.Contents("T.DBF");
  {
    platform::ScopedFileSystem scoped(&faults_);
    faults_.FailRename(1);
    table_->Pack();
    EXPECT_EQ(TakeDbError(), platform::kIoAccessDenied);
    ClearEngine();
    faults_.Reset();
  }
  EXPECT_EQ(disk_.Contents("T.DBF"), before);
  EXPECT_FALSE(disk_.Exists("T.TMP"));
  // Still three, because record 2 is only marked as deleted.
  EXPECT_EQ(table_->RecordCount(), 3);
  ExpectClean(*table_->Index(1));
}

TEST_F(PackTest, FailedCopyLeavesTheOldFileAndNoTemporary) {
  MakeTable({"A", "B", "C"});
  DeleteRecords({2});
  auto before = disk_.Contents("T.DBF");
  {
    platform::ScopedFileSystem scoped(&faults_);
    // The fourth write fails while the pack is under way. Which error comes out is left open; what
    // counts is that the old file survives and stays open.
    faults_.FailWrite(4);
    table_->Pack();
    EXPECT_NE(TakeDbError(), 0);
    ClearEngine();
    faults_.Reset();
  }
  EXPECT_EQ(disk_.Contents("T.DBF"), before);
  EXPECT_FALSE(disk_.Exists("T.TMP"));
  EXPECT_TRUE(table_->DataFile().IsOpen());
  EXPECT_EQ(table_->RecordCount(), 3);
}

TEST_F(PackTest, PackKeepsMemoTexts) {
  MakeMemoTable({"first", "second", "third"});
  table_->GoTo(2);
  table_->Delete();
  table_->Replace();
  // Flush writes the block count into the memo file, so the copy below is taken after it.
  table_->Flush();
  auto memo = disk_.Contents("M.DBT");
  table_->Pack();
  ASSERT_EQ(TakeDbError(), 0);
  // Pack leaves the memo file alone: the deleted record's text stays in it, and the third record
  // keeps its block number when it becomes record 2.
  EXPECT_EQ(disk_.Contents("M.DBT"), memo);
  EXPECT_EQ(ReadMemo(1), "first");
  EXPECT_EQ(ReadMemo(2), "third");
}

TEST_F(PackTest, PackMemoWithNineTextsUsesTwoStagingRecords) {
  std::vector<std::string> texts;
  for (int i = 1; i <= 9; ++i)
    texts.push_back("text " + std::to_string(i) +
                    std::string(static_cast<std::size_t>(i * 100), 'x'));
  MakeMemoTable(texts);
  // Record 3's text outgrows its block: written anew, its old block dead.
  table_->GoTo(3);
  // 1500 characters need three blocks of 512 bytes, where the first text of 306 fitted in one.
  texts[2] = std::string(1500, 'y');
  WriteMemo(texts[2]);
  table_->Flush();
  ASSERT_EQ(TakeDbError(), 0);
  // An arbitrary position away from both ends, to show that PackMemo returns to it.
  table_->GoTo(5);
  EXPECT_TRUE(table_->PackMemo());
  ASSERT_EQ(TakeDbError(), 0);
  EXPECT_EQ(table_->RecNo(), 5);
  EXPECT_FALSE(disk_.Exists("PACK.TMP"));
  const auto memo = disk_.Contents("M.DBT");
  const std::string dead = "text 3";  // record 3's first text, no longer referenced
  EXPECT_EQ(std::search(memo.begin(), memo.end(), dead.begin(), dead.end()), memo.end());
  // Block 0: eight entries and the link to the reserved staging block.
  std::uint32_t link = Le32(memo, 0);
  ASSERT_GT(link, 0u);
  for (int i = 1; i <= 8; ++i) {
    // An entry takes ten bytes after the four-byte link: record number at +0, field at +4, new
    // block at +6. Record 3's entry thus starts at 4 + 10 * 2 = 24.
    EXPECT_EQ(Le32(memo, 4 + 10 * (i - 1)), static_cast<std::uint32_t>(i));
    EXPECT_EQ(memo[4 + 10 * (i - 1) + 4], 2);  // field 2
  }
  EXPECT_EQ(Le32(memo, link * 512), 0u);       // the last staging record
  EXPECT_EQ(Le32(memo, link * 512 + 4), 9u);   // holds record 9
  EXPECT_EQ(Le32(memo, link * 512 + 14), 0u);  // and no more
  // Every field got its new first block: in record order, on block boundaries.
  std::int64_t previous = 0;
  for (std::int32_t r = 1; r <= 9; ++r) {
    table_->GoTo(r);
    std::string field = table_->DataFile().GetField(2);
    std::int64_t block = std::stoll(field);
    EXPECT_GT(block, previous) << r;
    EXPECT_NE(static_cast<std::uint32_t>(block), link);
    // Record 4's block number is at 4 + 30 + 6 = 40 in block 0; record 9 is the first entry of the
    // linked block, so its number is at link * 512 + 10.
    std::uint32_t staged = Le32(memo, r <= 8 ? 4 + 10 * (r - 1) + 6 : link * 512 + 4 + 6);
    EXPECT_EQ(static_cast<std::uint32_t>(block), staged);
    previous = block;
    EXPECT_EQ(ReadMemo(r), texts[static_cast<std::size_t>(r - 1)]) << r;
  }
  // The first four bytes held the staging link after the pack; the flush replaces it with the
  // block count.
  table_->Flush();
  EXPECT_EQ(Le32(disk_.Contents("M.DBT"), 0), MemoBlockCount(disk_.Contents("M.DBT").size()));
}

TEST_F(PackTest, FailedMemoRenameLeavesTheOldMemoFile) {
  MakeMemoTable({"one", "two"});
  table_->Flush();
  auto before = disk_.Contents("M.DBT");
  {
    platform::ScopedFileSystem scoped(&faults_);
    faults_.FailRename(1);
    // True although the rename fails: the failure is reported through TakeDbError, not through the
    // result.
    EXPECT_TRUE(table_->PackMemo());
    EXPECT_EQ(TakeDbError(), platform::kIoAccessDenied);
    ClearEngine();
    faults_.Reset();
  }
  EXPECT_EQ(disk_.Contents("M.DBT"), before);
  EXPECT_FALSE(disk_.Exists("PACK.TMP"));
  EXPECT_EQ(ReadMemo(2), "two");
}

TEST_F(PackTest, PackMemoWithoutMemoReturnsFalse) {
  MakeTable({"A"});
  auto before = disk_.Contents("T.DBF");
  EXPECT_FALSE(table_->PackMemo());
  EXPECT_EQ(TakeDbError(), 0);
  EXPECT_EQ(disk_.Contents("T.DBF"), before);
  EXPECT_FALSE(disk_.Exists("PACK.TMP"));
}

TEST_F(PackTest, ReindexRebuildsAndKeepsTheSortBufferSize) {
  std::vector<std::string> names;
  // 37 and 101 share no factor, so the 300 names run through all 101 values out of order (N0, N37,
  // N74, N10) and each occurs two or three times, giving the sort equal keys.
  for (int i = 0; i < 300; ++i) names.push_back("N" + std::to_string((i * 37) % 101));
  MakeTable(names);
  SetSortBufferSize(20000);
  table_->Reindex();
  EXPECT_EQ(TakeDbError(), 0);
  EXPECT_EQ(SortBufferSize(), 20000u);
  EXPECT_TRUE(table_->Index(1)->IsOpen());
  ExpectClean(*table_->Index(1));
  ExpectClean(*table_->Index(2));
}

TEST_F(PackTest, ZapEmptiesDataAndIndexes) {
  MakeTable({"A", "B"});
  table_->Zap();
  EXPECT_EQ(TakeDbError(), 0);
  EXPECT_EQ(table_->RecordCount(), 0);
  EXPECT_TRUE(table_->Index(1)->Empty());
  EXPECT_TRUE(table_->Eof());
  // An append after the zap shows that the emptied data file and indexes still take records.
  table_->AppendBlank();
  PutFieldByName(*table_, "NAME", "C");
  table_->Replace();
  EXPECT_EQ(table_->RecordCount(), 1);
  ExpectClean(*table_->Index(1));
}

}  // namespace
}  // namespace db
