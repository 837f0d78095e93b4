// The files the engine writes are the same on every processor: a table with a
// memo file and two indexes, taken through appends, replaces, deletes, a pack
// of records and memos and a rebuild, gives files whose hashes are pinned here.
// The test runs natively and in the big-endian cross build (./dev.sh test);
// with ZEN_DB_FILES_OUT set to a folder it also writes the files there, so that
// the two runs' files can be compared byte for byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "db/memo.h"
#include "db/table.h"
#include "index_fixture.h"

namespace db {
namespace {

// FNV-1a over the bytes of a file.
std::uint64_t FileHash(const std::vector<std::uint8_t>& bytes) {
  std::uint64_t h = 14695981039346656037ull;
  for (std::uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
  return h;
}

DbfDate FixedDay() { return DbfDate{2026, 3, 14}; }

class ByteOrderTest : public testing::IndexTest {
 protected:
  void TearDown() override {
    CloseMemoExchangeFile();
    SetDbToday(nullptr);
    IndexTest::TearDown();
  }
  // Puts the record's fields: a name, a number with decimals, a date, a
  // logical, and a memo text (none when empty).
  void Fill(int i, const std::string& memo) {
    PutFieldByName(*table_, "NAME", "Place " + std::to_string((i * 7919) % 1000));
    PutFieldByName(*table_, "NUM", std::to_string(i * 13 - 4000) + ".25");
    PutFieldByName(*table_, "WHEN",
                   "2026" + std::string(i % 2 ? "04" : "11") + "2" + std::to_string(i % 9));
    PutFieldByName(*table_, "OK", i % 3 ? "T" : "F");
    table_->Replace();
    if (!memo.empty()) {
      disk_.Contents("MEMO.TMP").assign(memo.begin(), memo.end());
      PutFieldByName(*table_, "TEXT", "");
      table_->Replace();
    }
  }
  std::unique_ptr<DbTable> table_;
};

TEST_F(ByteOrderTest, WrittenFilesAreTheSameOnEveryProcessor) {
  SetDbToday(FixedDay);
  {
    auto dbf = DbfFile::InitDbf("BYTES");
    dbf->AddField(FieldDescriptor::Make("NAME", 'C', 30));
    dbf->AddField(FieldDescriptor::Make("NUM", 'N', 10, 2));
    dbf->AddField(FieldDescriptor::Make("WHEN", 'D', 8));
    dbf->AddField(FieldDescriptor::Make("OK", 'L', 1));
    dbf->AddField(FieldDescriptor::Make("TEXT", 'M', 10));
    dbf->CreateFile();
    SetMemoExchangeFile("MEMO.TMP");
    table_ = InitTable(std::move(dbf));
  }
  table_->Open();
  table_->AddIndex(CreateTbx("BYNUM", "NUM", &table_->DataFile()));
  table_->AddIndex(CreateTbx("BYNAME", "NAME", &table_->DataFile()));
  ASSERT_EQ(TakeDbError(), 0);
  // Enough records for an index of three levels, a memo on most of them
  // (some longer than a block).
  for (int i = 1; i <= 1200; ++i) {
    table_->AppendBlank();
    Fill(i,
         i % 4 == 0 ? "" : std::string(static_cast<std::size_t>(40 + (i % 5) * 300), 'a' + i % 26));
  }
  ASSERT_EQ(TakeDbError(), 0);
  // Replaces of keys and memos, deletes, a pack of both files, a rebuild.
  for (int r = 5; r <= 1200; r += 37) {
    table_->GoTo(r);
    Fill(r + 5000, "replaced " + std::to_string(r));
  }
  for (int r = 3; r <= 1200; r += 11) {
    table_->GoTo(r);
    table_->Delete();
    table_->Replace();
  }
  ASSERT_EQ(TakeDbError(), 0);
  table_->Pack();
  table_->PackMemo();
  table_->Reindex();
  for (int i = 1; i <= 40; ++i) {
    table_->AppendBlank();
    Fill(9000 + i, "after the pack " + std::to_string(i));
  }
  table_->Close();
  ASSERT_EQ(TakeDbError(), 0);

  struct Expected {
    const char* Name;
    std::uint64_t Hash;
  };
  const Expected kFiles[] = {
      {"BYTES.DBF", 0xd6780826d6f74cd9ull},
      {"BYTES.DBT", 0xdb7c470da5ed0407ull},
      {"BYNUM.TBX", 0x6ab0e4f64ca51dc2ull},
      {"BYNAME.TBX", 0xa23adf32b2bff9e6ull},
  };
  const char* out = std::getenv("ZEN_DB_FILES_OUT");
  for (const auto& f : kFiles) {
    ASSERT_TRUE(disk_.Exists(f.Name)) << f.Name;
    const std::vector<std::uint8_t>& bytes = disk_.Contents(f.Name);
    EXPECT_EQ(FileHash(bytes), f.Hash) << f.Name << " (" << bytes.size() << " bytes)";
    if (out != nullptr) {
      std::ofstream file(std::string(out) + "/" + f.Name, std::ios::binary);
      file.write(reinterpret_cast<const char*>(bytes.data()),
                 static_cast<std::streamsize>(bytes.size()));
    }
  }
}

}  // namespace
}  // namespace db
