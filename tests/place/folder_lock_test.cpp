// Both database screens and the folder lock: while another holder has the lock
// of the working folder, a screen shows the tables-in-use notice, reads the key
// it waits for and returns without touching a file (not even the other
// program's MEMO.TMP); a lock file that cannot be used (here a dangling
// symbolic link) gets a notice of its own, alike; a screen that is entered
// holds the lock until it ends.
#include "platform/folder_lock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "place/diary_screen.h"
#include "place/location_screen.h"
#include "place/screen_state.h"
#include "screen_test_support.h"
#include "shell/state.h"

namespace place {
namespace {

using namespace place_test;

[[noreturn]] void ThrowExit(int code) { throw code; }

struct Screen {
  const char* Name;
  void (*Run)();
  const char* Data;
  std::vector<std::string> Indexes;
  const char* Leave;  // the key that leaves the screen
};

const Screen kScreens[] = {
    {"Diary", DiaryScreen, "MYBOOK.DBF", {"MYBKNDX1.TBX", "MYBKNDX2.TBX"}, "<Esc>"},
    {"Location", LocationScreen, "CITY.DBF", {"INDEX1.TBX", "INDEX2.TBX"}, "<F9>"},
};

class FolderLockScreenTest : public ScreenTest, public ::testing::WithParamInterface<Screen> {
 protected:
  void WriteFiles() override {
    work_->Write("MYBOOK.DBF", DbfBytes(DiaryFields(), FourDiaryEntries()));
    work_->Write("CITY.DBF", DbfBytes(kCityFields,
                                      {{" Cairo", " Egypt", "-0311500", "+300300", " +  2 ", ""}}));
    work_->Write("MEMO.TMP", "the other window's");
    shell::Sky.PlaceName = "CAIRO";
    shell::Sky.LocationFileName = "Location.cfg";
    TheScreenState().EndProgram = ThrowExit;
  }
  // The screen's run; the code the program was ended with, 0 when it returned.
  int Run() {
    try {
      GetParam().Run();
    } catch (int code) {
      return code;
    }
    return 0;
  }
};

TEST_P(FolderLockScreenTest, AnotherHolderGetsTheNoticeAndNoFileIsTouched) {
  const std::string data = ReadFileBytes(In(GetParam().Data));
  platform::FolderLock other;
  ASSERT_TRUE(other.Acquire());
  host_->Then([] {
    EXPECT_EQ(ScreenText(12, 19, 43), "Tables in use by another Zenitharo window !");
    EXPECT_EQ(ScreenAttr(19, 12), 0x0F);
    EXPECT_EQ(ScreenText(13, 1, 80), std::string(80, ' '));
  });
  host_->Keys("<F9>");
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(platform::QueuedKeyCount(), 0) << "the key was read, extended code and all";
  EXPECT_TRUE(host_->UsedUp());
  EXPECT_EQ(ReadFileBytes(In(GetParam().Data)), data);
  for (const std::string& index : GetParam().Indexes) EXPECT_FALSE(fs::exists(In(index))) << index;
  EXPECT_EQ(ReadFileBytes(In("MEMO.TMP")), "the other window's");
  EXPECT_EQ(shell::Sky.PlaceName, "CAIRO");

  // Once the other holder is gone the screen opens as always.
  other.Release();
  host_->Keys(GetParam().Leave);
  EXPECT_EQ(Run(), 0);
  for (const std::string& index : GetParam().Indexes) EXPECT_TRUE(fs::exists(In(index))) << index;
}

TEST_P(FolderLockScreenTest, AnUnusableLockFileGetsItsNoticeAndNoFileIsTouched) {
  const std::string data = ReadFileBytes(In(GetParam().Data));
  fs::create_symlink("nowhere/ZENITHARO.LCK", In(platform::kFolderLockFile));
  host_->Then([] {
    EXPECT_EQ(ScreenText(12, 20, 41), "Tables cannot be locked (ZENITHARO.LCK) !");
    EXPECT_EQ(ScreenAttr(20, 12), 0x0F);
    EXPECT_EQ(ScreenText(13, 1, 80), std::string(80, ' '));
  });
  host_->Keys("<F9>");
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(platform::QueuedKeyCount(), 0) << "the key was read, extended code and all";
  EXPECT_TRUE(host_->UsedUp());
  EXPECT_EQ(ReadFileBytes(In(GetParam().Data)), data);
  for (const std::string& index : GetParam().Indexes) EXPECT_FALSE(fs::exists(In(index))) << index;
  EXPECT_EQ(ReadFileBytes(In("MEMO.TMP")), "the other window's");
  EXPECT_TRUE(fs::is_symlink(In(platform::kFolderLockFile)));
}

TEST_P(FolderLockScreenTest, TheScreenHoldsTheLockWhileItRunsAndGivesItUpAfter) {
  host_->Then([] {
    platform::FolderLock other;
    EXPECT_FALSE(other.Acquire()) << "the screen holds the lock";
  });
  host_->Keys(GetParam().Leave);
  EXPECT_EQ(Run(), 0);
  platform::FolderLock after;
  EXPECT_TRUE(after.Acquire());
}

void PrintTo(const Screen& screen, std::ostream* out) { *out << screen.Name; }

INSTANTIATE_TEST_SUITE_P(Screens, FolderLockScreenTest, ::testing::ValuesIn(kScreens),
                         [](const ::testing::TestParamInfo<Screen>& info) {
                           return std::string(info.param.Name);
                         });

}  // namespace
}  // namespace place
