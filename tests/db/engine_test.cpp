// The engine as one object: its error belongs to the Engine it was set on, the
// free functions work on the one engine, and ResetEngine leaves nothing behind.
#include "db/engine.h"

#include <gtest/gtest.h>

#include <array>

#include "db/dbf.h"
#include "db/errors.h"
#include "db/memo.h"
#include "db/tbx.h"
#include "platform/files.h"
#include "platform/headless.h"
#include "platform/host.h"

namespace db {
namespace {

// Checks which state belongs to a single Engine and what ResetEngine clears. The fixture resets
// platform and engine around each test and mounts an in-memory disk, so nothing set through the
// free functions carries over. One test sets errors on two local engines beside the shared one;
// the other fills the shared engine with non-default state, resets it and compares.
DbfDate NewYear1999() { return DbfDate{1999, 1, 1}; }

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ResetPlatform();
    ResetEngine();
    platform::SetFileSystem(&mem_);
  }
  void TearDown() override {
    // Runs while mem_ is still mounted, so an exchange file left open by the test is closed on the
    // disk it was opened on.
    ResetEngine();
    platform::ResetPlatform();
  }
  platform::MemoryFileSystem mem_;
};

TEST_F(EngineTest, TheErrorIsPerEngineAndFirstOneSticks) {
  Engine a, b;
  a.SetIoError(platform::kIoAccessDenied, "A.DBF");
  a.SetError(kDbBadFieldName);  // a code is pending: the first one stays
  a.SetIoError(platform::kIoFileNotFound, "B.DBF");
  EXPECT_FALSE(a.EntryCheck());
  EXPECT_TRUE(b.EntryCheck());
  EXPECT_EQ(b.PeekError(), 0);
  EXPECT_EQ(PeekDbError(), 0) << "the one engine is a third";
  EXPECT_EQ(a.TakeError(), platform::kIoAccessDenied);
  // The file name sticks with the first code: B.DBF did not replace it.
  EXPECT_EQ(a.TakeErrorFile(), "/mem/A.DBF");
  EXPECT_EQ(a.TakeError(), 0);
  EXPECT_EQ(b.TakeErrorFile(), "");

  SetDbError(kDbNoRecords);
  EXPECT_EQ(TheEngine().PeekError(), kDbNoRecords);
  EXPECT_EQ(a.PeekError(), 0);
  {
    // Hides the pending code for this scope and puts it back on leaving, so the take below still
    // gets kDbNoRecords.
    DbErrorSetAside aside;  // the one engine's code only
    EXPECT_EQ(TheEngine().PeekError(), 0);
  }
  EXPECT_EQ(TakeDbError(), kDbNoRecords);
}

TEST_F(EngineTest, ResetEngineLeavesNoStateBehind) {
  platform::InstallHeadlessHost("", "2031-05-06T07:08:09Z");
  platform::SetFileSystem(&mem_);
  SetDbToday(NewYear1999);
  SetMemoExchangeFile("OTHER.TMP");
  // Without an open file here, the IsOpen check after the reset would prove nothing.
  ASSERT_TRUE(TheEngine().Exchange.File.IsOpen());
  TheEngine().Exchange.Transfer[0] = 'x';
  SetDbIoError(platform::kIoAccessDenied, "X.DBF");
  ASSERT_EQ(DbToday().Year, 1999);
  SetSortBufferSize(40000);
  SetRebuildCachePages(300);
  platform::SetIoStatus(platform::kIoReadError);  // the virtual PC's, not the engine's

  ResetEngine();

  EXPECT_EQ(platform::TakeIoStatus(), platform::kIoReadError);
  EXPECT_EQ(PeekDbError(), 0);
  EXPECT_EQ(TakeDbErrorFile(), "");
  EXPECT_EQ(MemoExchangeFileName(), "MEMO.TMP");
  EXPECT_FALSE(TheEngine().Exchange.File.IsOpen());
  EXPECT_EQ(TheEngine().Exchange.Transfer[0], 0);
  // With the 1999 override gone, the date comes from the headless host's clock set above.
  const DbfDate today = DbToday();
  EXPECT_EQ((std::array<int, 3>{today.Year, today.Month, today.Day}),
            (std::array<int, 3>{2031, 5, 6}))
      << "the date is the virtual PC's again";
  EXPECT_TRUE(mem_.Exists("OTHER.TMP")) << "a file on disk is not the engine's state";
  EXPECT_EQ(SortBufferSize(), kSortBufferDefault);
  EXPECT_EQ(TheEngine().RebuildCachePages, kRebuildCachePagesDefault);
}

}  // namespace
}  // namespace db
