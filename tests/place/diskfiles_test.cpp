// File helpers, stamps and text-mode helpers of the database screens.
#include "place/diskfiles.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/files.h"
#include "platform/headless.h"
#include "platform/host.h"
#include "platform/textscreen.h"
#include "shell/textmode.h"

namespace {

// Checks the disk helpers against a file system held in memory, then the clock stamps and
// text-mode helpers against a reset or headless platform. The fixture's tests share one in-memory
// disk, which the scope member installs for the helpers to reach. The disk is declared before the
// scope, so it outlives the installation that points at it. The I/O status is taken before and
// after each fixture test, so a leftover error can't leak into the next one.
class DiskFilesTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::TakeIoStatus(); }
  void TearDown() override { platform::TakeIoStatus(); }
  platform::MemoryFileSystem memory_;
  platform::ScopedFileSystem scope_{&memory_};
};

TEST_F(DiskFilesTest, DirectoryWritableCreatesAndRemovesTheTestFile) {
  EXPECT_TRUE(place::DirectoryWritable());
  EXPECT_TRUE(memory_.Names().empty());
  EXPECT_EQ(platform::IoStatus(), 0);
}

TEST_F(DiskFilesTest, DirectoryWritableIsFalseOnAWriteProtectedDisk) {
  memory_.Contents("CITY.DBF");
  memory_.SetWriteProtected(true);
  EXPECT_FALSE(place::DirectoryWritable());
  EXPECT_EQ(memory_.Names(), std::vector<std::string>{"CITY.DBF"});
  // A failed probe must not leave a file handle open either.
  EXPECT_EQ(memory_.OpenCount(), 0);
  EXPECT_EQ(platform::IoStatus(), 0);
}

TEST_F(DiskFilesTest, DirectoryWritableIsFalseWhenCreationFails) {
  platform::FaultInjectingFileSystem faulty(&memory_);
  // Stacks on the fixture's scope: calls go through the fault injector to the same memory disk
  // until this scope ends.
  platform::ScopedFileSystem use_faulty(&faulty);
  faulty.FailCreate(1);
  EXPECT_FALSE(place::DirectoryWritable());
  EXPECT_TRUE(memory_.Names().empty());
  EXPECT_EQ(platform::IoStatus(), 0);
}

TEST_F(DiskFilesTest, FileExistsInMatchesTheWholeNameInAnyCase) {
  memory_.Contents("CITY.DBF");
  EXPECT_TRUE(place::FileExistsIn("", "city.dbf"));
  EXPECT_TRUE(place::FileExistsIn("", "CITY.DBF"));
  // A prefix of an existing name must not count as a match.
  EXPECT_FALSE(place::FileExistsIn("", "CITY.DB"));
  EXPECT_FALSE(place::FileExistsIn("", "INDEX1.TBX"));
  EXPECT_EQ(platform::IoStatus(), 0);
}

TEST_F(DiskFilesTest, DeleteFileNamedRemovesTheFileOrReportsWhyNot) {
  memory_.Contents("MEMO.TMP");
  EXPECT_EQ(place::DeleteFileNamed("MEMO.TMP"), 0);
  EXPECT_TRUE(memory_.Names().empty());
  // The second delete fails through the return value alone; the shared I/O status stays 0.
  EXPECT_EQ(place::DeleteFileNamed("MEMO.TMP"), platform::kIoFileNotFound);
  EXPECT_EQ(platform::IoStatus(), 0);
}

TEST(StampTest, DateAndTimeOfTheProgramClockWithLeadingZeros) {
  platform::HeadlessOptions options;
  options.Start = *platform::ParseDateTime("2024-03-05T07:08:09");
  platform::InstallHost(std::make_unique<platform::HeadlessHost>(options));
  EXPECT_EQ(place::DateStamp(), "20240305");
  EXPECT_EQ(place::TimeStamp(), "07:08:09");
  // Drops the fixed clock so later tests don't inherit it.
  platform::ResetPlatform();
}

TEST(TextModeTest, UpperCaseInPlaceChangesAsciiLettersOnly) {
  // Bytes from 0x80 up, in the ü and the final \x84, must come through unchanged.
  std::string text = "Zürich 8.21el \x84";
  shell::UpperCaseInPlace(text);
  EXPECT_EQ(text, "ZüRICH 8.21EL \x84");
}

TEST(TextModeTest, WriteAtWritesAtMostEightyCharacters) {
  platform::ResetPlatform();
  platform::RestoreTextMode();
  shell::WriteAt(1, 3, std::string(100, 'x'));
  EXPECT_EQ(platform::ReadCell(1, 3).Ch, 'x');
  EXPECT_EQ(platform::ReadCell(80, 3).Ch, 'x');
  // Of 100 characters, 80 fill row 3; the other 20 must not wrap here.
  EXPECT_EQ(platform::ReadCell(1, 4).Ch, ' ');
  shell::WriteAt(10, 5, "Bern");
  EXPECT_EQ(platform::ReadCell(10, 5).Ch, 'B');
  EXPECT_EQ(platform::ReadCell(13, 5).Ch, 'n');
}

TEST(TextModeTest, CursorShapeIsHiddenAndRestored) {
  platform::ResetPlatform();
  platform::RestoreTextMode();
  platform::SetCursorShape(3, 5);
  // Saving has to come before hiding, or the hidden shape would be restored.
  shell::SaveCursorShape();
  shell::HideCursor();
  EXPECT_FALSE(platform::TheDisplay().CursorVisible());
  shell::RestoreCursorShape();
  EXPECT_EQ(platform::GetCursorShape().StartLine, 3);
  EXPECT_EQ(platform::GetCursorShape().EndLine, 5);
}

}  // namespace
