// The table cursor: the index list, appends and replaces through every index,
// moves and skips at the ends, query-by-example seeks, field access by name,
// open failures, memo fields, and an index out of step with its data.
#include "db/table.h"

#include <gtest/gtest.h>

#include "db/memo.h"
#include "index_fixture.h"

namespace db {
namespace {

using testing::ClearEngine;

class TableTest : public testing::IndexTest {
 protected:
  // T.DBF (NAME C(40), NUM N(8,1)) with the given names, and its table, open.
  void MakeTable(const std::vector<std::string>& names, bool with_indexes = true) {
    {
      auto dbf = MakeData();
      for (std::size_t i = 0; i < names.size(); ++i) Append(*dbf, names[i], std::to_string(i % 5));
      dbf->Close();
    }
    table_ = InitTable(DbfFile::OpenDbf("T"));
    ASSERT_NE(table_, nullptr);
    table_->Open();
    if (with_indexes) {
      table_->AddIndex(CreateTbx("BYNUM", "NUM", &table_->DataFile()));
      table_->AddIndex(CreateTbx("BYNAME", "NAME", &table_->DataFile()));
    }
    ASSERT_EQ(TakeDbError(), 0);
  }
  std::string Name() { return GetFieldByName(*table_, "NAME").substr(0, 8); }
  // Record numbers seen walking the table with Skip(1).
  std::vector<std::int32_t> WalkTable() { return IndexTest::WalkTable(*table_); }
  std::unique_ptr<DbTable> table_;
};

TEST_F(TableTest, SetUpAsTheScreensDoAndSwitchMasters) {
  MakeTable({"Chur", "Aarau", "Bern"});
  EXPECT_EQ(table_->IndexCount(), 2);
  EXPECT_EQ(table_->MasterIndexName(), "/mem/BYNAME.TBX");
  EXPECT_EQ(table_->MasterKeyField().Name(), "NAME");
  EXPECT_EQ(WalkTable(), (std::vector<std::int32_t>{2, 3, 1}));
  table_->GoTo(3);
  table_->NextIndex();
  EXPECT_EQ(table_->MasterIndexName(), "/mem/BYNUM.TBX");
  EXPECT_EQ(table_->RecNo(), 3);
  table_->Skip(-1);  // NUM: 0, 1, 2 for records 1, 2, 3
  EXPECT_EQ(table_->RecNo(), 2);
  EXPECT_EQ(TakeDbError(), 0);
  // Reopened from its files, the table finds the same order.
  table_->Close();
  table_.reset();
  table_ = InitTable(DbfFile::OpenDbf("T"));
  table_->AddIndex(OpenTbx("BYNAME", &table_->DataFile()));
  table_->Open();
  EXPECT_EQ(WalkTable(), (std::vector<std::int32_t>{2, 3, 1}));
}

TEST_F(TableTest, ThirteenthIndexIsRefused) {
  MakeTable({"A"}, false);
  for (int i = 1; i <= 12; ++i)
    table_->AddIndex(CreateTbx("I" + std::to_string(i), "NAME", &table_->DataFile()));
  ASSERT_EQ(TakeDbError(), 0);
  std::string master = table_->MasterIndexName();
  table_->AddIndex(CreateTbx("I13", "NAME", &table_->DataFile()));
  EXPECT_EQ(TakeDbError(), kDbTooManyIndexes);
  EXPECT_EQ(table_->IndexCount(), 12);
  EXPECT_EQ(table_->MasterIndexName(), master);
}

TEST_F(TableTest, ForeignOrRefusedIndexGives404) {
  MakeTable({"A"}, false);
  auto other = MakeData("OTHER");
  table_->AddIndex(CreateTbx("X", "NAME", other.get()));
  EXPECT_EQ(TakeDbError(), kDbForeignIndex);
  disk_.Contents("JUNK.TBX").assign(100, 0);
  table_->AddIndex(OpenTbx("JUNK", &table_->DataFile()));  // 352 pending
  EXPECT_EQ(TakeDbError(), kDbForeignIndex);
  EXPECT_EQ(table_->IndexCount(), 0);
}

TEST_F(TableTest, AppendBlankFilesBlankKeysFirstAndReplaceMovesThem) {
  MakeTable({"Bern", "Aarau"});
  table_->AppendBlank();
  std::int32_t r = table_->RecNo();
  EXPECT_EQ(r, 3);
  table_->GoTop();
  EXPECT_EQ(table_->RecNo(), r);  // a blank name is an empty key
  table_->NextIndex();
  table_->GoTop();
  EXPECT_EQ(table_->RecNo(), r);  // a blank number too
  table_->NextIndex();
  table_->GoTo(r);
  PutFieldByName(*table_, "NAME", "Zug");
  PutFieldByName(*table_, "NUM", "-3");
  table_->Replace();
  EXPECT_EQ(TakeDbError(), 0);
  EXPECT_EQ(WalkTable(), (std::vector<std::int32_t>{2, 1, 3}));
  table_->NextIndex();
  EXPECT_EQ(WalkTable(), (std::vector<std::int32_t>{3, 1, 2}));
  ExpectClean(*table_->Index(1));
  ExpectClean(*table_->Index(2));
}

TEST_F(TableTest, ReplaceOfALongKeyWithTheSameFirst23Characters) {
  // The index files the record under its old key's first 23 characters; its
  // new key shares them and sorts before the old one.
  const std::string stem = "Llanfairpwllgwyngyllgog";  // 23 characters of key
  MakeTable({stem + "Zeta", stem + "Mu", stem + "Omega", "Aarau"});
  table_->GoTo(3);
  PutFieldByName(*table_, "NAME", stem + "Alpha");
  table_->Replace();
  EXPECT_EQ(TakeDbError(), 0);
  EXPECT_EQ(table_->RecNo(), 3);
  EXPECT_EQ(WalkTable(), (std::vector<std::int32_t>{4, 3, 2, 1}));
  ExpectClean(*table_->Index(1));
  table_->GoTo(1);
  PutFieldByName(*table_, "NAME", stem);  // exactly the stored 23 characters
  table_->Replace();
  EXPECT_EQ(TakeDbError(), 0);
  EXPECT_EQ(WalkTable(), (std::vector<std::int32_t>{4, 1, 3, 2}));
  ExpectClean(*table_->Index(1));
}

TEST_F(TableTest, ReplaceWithoutChangeWritesNothing) {
  MakeTable({"Bern", "Aarau"});
  table_->GoTo(1);
  auto data = disk_.Contents("T.DBF");
  auto index = disk_.Contents("BYNAME.TBX");
  table_->Replace();
  EXPECT_EQ(disk_.Contents("T.DBF"), data);
  EXPECT_EQ(disk_.Contents("BYNAME.TBX"), index);
  EXPECT_EQ(TakeDbError(), 0);
}

TEST_F(TableTest, SkipSetsBofAndEof) {
  MakeTable({"A", "B", "C", "D", "E"});
  table_->GoTo(2);
  table_->Skip(5);  // three records left
  EXPECT_EQ(table_->RecNo(), 5);
  EXPECT_TRUE(table_->Eof());
  EXPECT_FALSE(table_->Bof());
  table_->GoTop();
  table_->Skip(-1);
  EXPECT_EQ(table_->RecNo(), 1);
  EXPECT_TRUE(table_->Bof());
  EXPECT_FALSE(table_->Eof());
  table_->Skip(2);
  EXPECT_EQ(table_->RecNo(), 3);
  EXPECT_FALSE(table_->Bof());
  EXPECT_EQ(TakeDbError(), 0);
}

TEST_F(TableTest, NaturalOrderWithoutIndexes) {
  MakeTable({"C", "A", "B"}, false);
  EXPECT_EQ(WalkTable(), (std::vector<std::int32_t>{1, 2, 3}));
  table_->GoBottom();
  table_->Skip(-5);
  EXPECT_EQ(table_->RecNo(), 1);
  EXPECT_TRUE(table_->Bof());
  table_->SeekBuffer();
  EXPECT_EQ(TakeDbError(), kDbNoIndex);
  table_->Found();
  EXPECT_EQ(TakeDbError(), kDbNoIndex);
  table_->MasterKeyField();
  EXPECT_EQ(TakeDbError(), kDbNoIndex);
  EXPECT_EQ(table_->MasterIndexName(), "");
}

TEST_F(TableTest, SkipDeletedPassesOverDeletedRecords) {
  MakeTable({"A", "B", "C", "D"});
  for (std::int32_t r : {1, 3}) {
    table_->GoTo(r);
    table_->Delete();
    table_->Replace();
  }
  EXPECT_TRUE(table_->ToggleSkipDeleted());
  EXPECT_EQ(WalkTable(), (std::vector<std::int32_t>{2, 4}));
  table_->GoBottom();
  table_->Skip(-1);
  EXPECT_EQ(table_->RecNo(), 2);
  table_->Skip(-1);  // only a deleted record before: BOF on the live one
  EXPECT_EQ(table_->RecNo(), 2);
  EXPECT_TRUE(table_->Bof());
  EXPECT_FALSE(table_->ToggleSkipDeleted());
  EXPECT_EQ(WalkTable().size(), 4u);
  EXPECT_EQ(TakeDbError(), 0);
}

TEST_F(TableTest, SeekBufferByExample) {
  MakeTable({"Bern", "Chur", "Aarau", "Sion"});
  struct Case {
    std::string Value;
    std::int32_t First, Last;
    bool Found;
  };
  const std::vector<Case> cases = {
      {"Chur", 2, 2, true},   {"chur", 2, 2, true},  // keys are upper case
      {"Basel", 1, 3, false},                        // between Aarau and Bern
      {"Zug", 4, 4, false},                          // above every key: the last record
      {"A", 3, 3, false},  // below every key: SeekBufferLast lands on the first
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Value);
    table_->BlankBuffer();
    PutFieldByName(*table_, "NAME", c.Value);
    table_->SeekBuffer();
    EXPECT_EQ(table_->RecNo(), c.First);
    EXPECT_EQ(table_->Found(), c.Found);
    table_->BlankBuffer();
    PutFieldByName(*table_, "NAME", c.Value);
    table_->SeekBufferLast();
    EXPECT_EQ(table_->RecNo(), c.Last);
    EXPECT_EQ(table_->Found(), c.Found);
    EXPECT_EQ(TakeDbError(), 0);
  }
}

TEST_F(TableTest, FieldsByName) {
  MakeTable({"Bern"});
  table_->GoTo(1);
  EXPECT_EQ(GetFieldByName(*table_, "name").substr(0, 4), "Bern");
  EXPECT_EQ(GetFieldByName(*table_, "NUMXXXXXXXXXX"), "");  // cut to "NUMXXXXXXX": no such field
  EXPECT_EQ(TakeDbError(), kDbFieldNameNotFound);
  PutFieldByName(*table_, "nosuch", "x");
  EXPECT_EQ(TakeDbError(), kDbFieldNameNotFound);
  EXPECT_FALSE(table_->IsModified());
}

TEST_F(TableTest, LongFieldNameIsCutToTen) {
  auto dbf = DbfFile::InitDbf("L");
  dbf->AddField(FieldDescriptor::Make("LONGNAME10", 'C', 5));
  dbf->CreateFile();
  table_ = InitTable(std::move(dbf));
  table_->Open();
  table_->AppendBlank();
  PutFieldByName(*table_, "longname10_and_more", "abc");
  table_->Replace();
  EXPECT_EQ(GetFieldByName(*table_, "LONGNAME10XYZ"), "abc  ");
  EXPECT_EQ(TakeDbError(), 0);
}

TEST_F(TableTest, DropMasterIndexDeletesItsFile) {
  MakeTable({"B", "A", "C"});
  table_->GoTo(2);
  table_->DropMasterIndex();
  EXPECT_EQ(TakeDbError(), 0);
  EXPECT_FALSE(disk_.Exists("BYNAME.TBX"));
  EXPECT_EQ(table_->MasterIndexName(), "/mem/BYNUM.TBX");
  EXPECT_EQ(table_->RecNo(), 2);
  table_->DropMasterIndex();
  EXPECT_EQ(table_->IndexCount(), 0);
  table_->Skip(1);  // the natural order took the current record
  EXPECT_EQ(table_->RecNo(), 3);
  EXPECT_EQ(TakeDbError(), 0);
}

TEST_F(TableTest, OpenFailureClosesWhatItOpened) {
  MakeTable({"A"});
  table_->Close();
  disk_.Remove("BYNUM.TBX");  // the second index's file is gone
  table_->Open();
  EXPECT_EQ(TakeDbError(), platform::kIoFileNotFound);
  EXPECT_EQ(TakeDbErrorFile(), "/mem/BYNUM.TBX");
  EXPECT_FALSE(table_->DataFile().IsOpen());
  EXPECT_FALSE(table_->Index(1)->IsOpen());
  EXPECT_EQ(disk_.OpenCount(), 0);
}

TEST_F(TableTest, IndexOutOfStepEndsWithAnError) {
  MakeTable({"A", "A", "A"});
  // A record the indexes never saw, with a key equal to others.
  Append(table_->DataFile(), "A");
  ASSERT_EQ(TakeDbError(), 0);
  table_->GoTo(2);
  table_->GoTo(4);
  EXPECT_EQ(TakeDbError(), kDbRecordNotInIndex);
  EXPECT_EQ(table_->RecNo(), 2);  // back on the record current before
}

TEST_F(TableTest, MemoFieldsGoThroughTheExchangeFile) {
  table_ = IndexTest::MakeMemoTable();
  table_->AddIndex(CreateTbx("MK", "KEY", &table_->DataFile()));
  table_->AppendBlank();
  PutFieldByName(*table_, "KEY", "one");
  table_->Replace();
  disk_.Contents("MEMO.TMP").assign({'h', 'e', 'l', 'l', 'o'});
  PutFieldByName(*table_, "TEXT", "");
  EXPECT_EQ(TakeDbError(), 0);
  EXPECT_EQ(GetFieldByName(*table_, "TEXT"), "         1");
  const auto& x = disk_.Contents("MEMO.TMP");
  EXPECT_EQ(std::string(x.begin(), x.end()), "hello\x1A");
  table_->Flush();
  const auto& memo = disk_.Contents("M.DBT");
  EXPECT_EQ(memo[0], 2);  // the block count, written by the table's flush
  table_->Done();
  EXPECT_EQ(TakeDbError(), 0);
  CloseMemoExchangeFile();
  EXPECT_EQ(disk_.OpenCount(), 0);
}

}  // namespace
}  // namespace db
