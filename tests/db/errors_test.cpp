// The engine error state: sticky codes, the 300 for an I/O status left pending
// by other code, the file name rules, FileOpenStatus and the set-aside pattern.
#include "db/errors.h"

#include <gtest/gtest.h>

#include "db/dbf.h"
#include "platform/files.h"

namespace db {
namespace {

// Each test provokes engine errors or I/O statuses against an in-memory disk, then reads them back
// with the Take calls, which return a value and clear it. The engine code, the file name that goes
// with it and the platform's I/O status are three separate pieces of global state, so the fixture
// empties them before and after each test. Because taking is destructive, the order of the checks
// within a test matters.
class ErrorsTest : public ::testing::Test {
 protected:
  void SetUp() override { Clear(); }
  void TearDown() override { Clear(); }
  static void Clear() {
    // The status goes first: while one is pending, TakeDbError reports 300.
    platform::TakeIoStatus();
    TakeDbError();
    TakeDbErrorFile();
  }
  platform::MemoryFileSystem mem_;
  // Declared after mem_ because it holds its address; members are destroyed in reverse order, so
  // the disk outlives its use here.
  platform::ScopedFileSystem use_{&mem_};
};

TEST_F(ErrorsTest, PendingIoStatusMakesTheNextEngineCallFailWith300) {
  // Creates an empty file, so the null result below can't be put down to a missing one.
  mem_.Contents("A.DBF");
  platform::SetIoStatus(platform::kIoReadError);  // left unread by other code
  EXPECT_EQ(DbfFile::OpenDbf("A"), nullptr);
  EXPECT_EQ(TakeDbError(), kDbPendingIoStatus);
  // The status itself stays the other code's business.
  EXPECT_EQ(platform::TakeIoStatus(), platform::kIoReadError);
  EXPECT_EQ(TakeDbError(), 0);
}

TEST_F(ErrorsTest, TakeDbErrorTurnsAPendingStatusInto300AndClears) {
  platform::SetIoStatus(platform::kIoWriteError);
  EXPECT_EQ(TakeDbError(), kDbPendingIoStatus);
  platform::TakeIoStatus();
  EXPECT_EQ(TakeDbError(), 0);
}

TEST_F(ErrorsTest, FirstErrorSticksAndBlocksTheEngine) {
  EXPECT_EQ(DbfFile::OpenDbf("MISSING"), nullptr);  // 2
  auto dbf = DbfFile::InitDbf("OTHER");             // does nothing while 2 is pending
  EXPECT_EQ(dbf, nullptr);
  // Ignored, since code 2 from the failed open is still pending.
  SetDbError(kDbBadFieldName);
  EXPECT_EQ(TakeDbError(), platform::kIoFileNotFound);
  EXPECT_EQ(TakeDbErrorFile(), "/mem/MISSING.DBF");
  EXPECT_EQ(TakeDbErrorFile(), "");
  EXPECT_EQ(TakeDbError(), 0);
}

TEST_F(ErrorsTest, EngineChecksLeaveTheFileNameAlone) {
  SetDbIoError(platform::kIoAccessDenied, "X.DBF");
  // Clears the code only; the file name stays until TakeDbErrorFile or a later error that brings
  // its own name.
  TakeDbError();
  SetDbError(kDbNotDataFile);
  EXPECT_EQ(TakeDbError(), kDbNotDataFile);
  EXPECT_EQ(TakeDbErrorFile(), "/mem/X.DBF");
}

TEST_F(ErrorsTest, TheFailingFilesFullPathIsKeptWhole) {
  // The full path comes to 5 + 90 + 9 = 104 characters.
  const std::string folder(90, 'f');
  SetDbIoError(platform::kIoFileNotFound, folder + "/CITY.DBF");
  TakeDbError();
  EXPECT_EQ(TakeDbErrorFile(), "/mem/" + folder + "/CITY.DBF");
}

TEST_F(ErrorsTest, CheckIoTakesTheStatusAndRecordsTheNameOnRequest) {
  EXPECT_TRUE(DbCheckIo("F.DAT"));
  platform::SetIoStatus(platform::kIoReadError);
  EXPECT_FALSE(DbCheckIo("F.DAT", false));
  // DbCheckIo has moved the status into the engine error, so the next take gives the real code and
  // not 300.
  EXPECT_EQ(platform::IoStatus(), 0);
  EXPECT_EQ(TakeDbError(), platform::kIoReadError);
  EXPECT_EQ(TakeDbErrorFile(), "");
  platform::SetIoStatus(platform::kIoWriteError);
  EXPECT_FALSE(DbCheckIo("F.DAT"));
  EXPECT_EQ(TakeDbError(), platform::kIoWriteError);
  EXPECT_EQ(TakeDbErrorFile(), "/mem/F.DAT");
}

TEST_F(ErrorsTest, FileOpenStatusTouchesNeitherTheEngineErrorNorThePendingStatus) {
  mem_.Contents("INDEX1.TBX");
  EXPECT_EQ(FileOpenStatus("INDEX1.TBX"), 0);
  EXPECT_EQ(FileOpenStatus("INDEX2.TBX"), platform::kIoFileNotFound);
  // The probe leaves no file open behind it.
  EXPECT_EQ(mem_.OpenCount(), 0);

  SetDbError(kDbNoFields);
  platform::SetIoStatus(platform::kIoWriteError);
  EXPECT_EQ(FileOpenStatus("INDEX1.TBX"), 0);
  EXPECT_EQ(platform::TakeIoStatus(), platform::kIoWriteError);
  EXPECT_EQ(TakeDbError(), kDbNoFields);

  // The file still exists, so the refusal shows that the probe asks for write access too.
  mem_.SetWriteProtected(true);
  EXPECT_EQ(FileOpenStatus("INDEX1.TBX"), platform::kIoAccessDenied);
  EXPECT_EQ(TakeDbError(), 0);
}

TEST_F(ErrorsTest, SetAsideRestoresTheFirstErrorAfterCleanUp) {
  SetDbIoError(platform::kIoWriteError, "FIRST.DBF");
  {
    // The inner block matters: the first error comes back when keep is destroyed, replacing the
    // second one and its file name.
    DbErrorSetAside keep;
    EXPECT_TRUE(DbEntryCheck());  // clean-up calls can run
    SetDbIoError(platform::kIoAccessDenied, "SECOND.DBF");
  }
  EXPECT_EQ(TakeDbError(), platform::kIoWriteError);
  EXPECT_EQ(TakeDbErrorFile(), "/mem/FIRST.DBF");
}

TEST_F(ErrorsTest, SetAsideWithNothingPendingKeepsTheCleanUpsError) {
  {
    DbErrorSetAside keep;
    // With no earlier error to put back, this one must survive the end of the block.
    SetDbIoError(platform::kIoAccessDenied, "SECOND.DBF");
  }
  EXPECT_EQ(TakeDbError(), platform::kIoAccessDenied);
  EXPECT_EQ(TakeDbErrorFile(), "/mem/SECOND.DBF");
}

}  // namespace
}  // namespace db
