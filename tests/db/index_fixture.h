// Shared set-up of the index, table and packing tests: an in-memory disk, a
// clean engine error state, a data file of names and numbers, a table with a
// memo field, and walks through indexes and tables.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "db/check.h"
#include "db/dbf.h"
#include "db/errors.h"
#include "db/memo.h"
#include "db/table.h"
#include "db/tbx.h"
#include "platform/files.h"

namespace db::testing {

inline std::string JoinProblems(const std::vector<std::string>& problems) {
  std::string all;
  for (const auto& p : problems) all += p + "\n";
  return all;
}

// The engine's state between tests: every code and status taken.
inline void ClearEngine() {
  platform::TakeIoStatus();
  TakeDbError();
  TakeDbErrorFile();
}

class IndexTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearEngine();
    InitSortBuffer();
  }
  void TearDown() override { ClearEngine(); }

  // T.DBF with NAME C(40) and NUM N(8,1), created and open, no records.
  std::unique_ptr<DbfFile> MakeData(const std::string& name = "T") {
    auto dbf = DbfFile::InitDbf(name);
    dbf->AddField(FieldDescriptor::Make("NAME", 'C', 40));
    dbf->AddField(FieldDescriptor::Make("NUM", 'N', 8, 1));
    dbf->CreateFile();
    dbf->Open();
    EXPECT_EQ(TakeDbError(), 0);
    return dbf;
  }
  // Appends a record to the data file; returns its number.
  static std::int32_t Append(DbfFile& dbf, const std::string& name, const std::string& num = "") {
    dbf.AppendBlank();
    dbf.PutField(1, name);
    if (!num.empty()) dbf.PutField(2, num);
    dbf.WriteRecord();
    EXPECT_EQ(PeekDbError(), 0) << name;
    return dbf.RecordCount();
  }
  // The record numbers of an open index from the first key to the last.
  static std::vector<std::int32_t> Walk(RecordOrder& index) {
    std::vector<std::int32_t> out;
    if (index.Eof() && index.Bof()) return out;
    index.GoTop();
    while (PeekDbError() == 0) {
      out.push_back(index.RecNo());
      index.Next();
      if (index.Eof()) break;
    }
    return out;
  }
  // Record numbers seen walking the table with Skip(1) from its top.
  static std::vector<std::int32_t> WalkTable(DbTable& table) {
    std::vector<std::int32_t> out;
    table.GoTop();
    while (PeekDbError() == 0) {
      out.push_back(table.RecNo());
      table.Skip(1);
      if (table.Eof()) break;
    }
    return out;
  }
  // M.DBF with KEY C(10) and TEXT M, created, no records, as an open table whose
  // memo exchange file is MEMO.TMP.
  static std::unique_ptr<DbTable> MakeMemoTable() {
    auto dbf = DbfFile::InitDbf("M");
    dbf->AddField(FieldDescriptor::Make("KEY", 'C', 10));
    dbf->AddField(FieldDescriptor::Make("TEXT", 'M', 10));
    dbf->CreateFile();
    SetMemoExchangeFile("MEMO.TMP");
    auto table = InitTable(std::move(dbf));
    table->Open();
    return table;
  }
  static void ExpectClean(TbxIndex& index) {
    auto problems = CheckTbx(index);
    EXPECT_TRUE(problems.empty()) << JoinProblems(problems);
  }
  // As ExpectClean, for an index whose keys of some records were deleted on
  // purpose: exactly `missing` records may be absent, nothing else may be wrong.
  static void ExpectCleanBut(TbxIndex& index, std::size_t missing) {
    auto problems = CheckTbx(index);
    std::size_t absent = 0, lines = 0, total = 0;
    for (const auto& p : problems) {
      if (p.find(": not in the index") != std::string::npos) {
        ++absent;
        ++lines;
      } else if (p.find(" records not in the index in all") != std::string::npos) {
        total = std::stoul(p);
        ++lines;
      }
    }
    EXPECT_EQ(total ? total : absent, missing) << JoinProblems(problems);
    EXPECT_EQ(problems.size(), lines) << JoinProblems(problems);
  }

  platform::MemoryFileSystem disk_;
  platform::ScopedFileSystem scoped_{&disk_};
};

}  // namespace db::testing
