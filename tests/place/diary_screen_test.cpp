// The diary screen, run in-process on a small diary: opening on the newest
// entry, date and key-word order, new and edited entries with SORTDATE, both
// searches, help, leaving, and an empty or missing diary.
#include "place/diary_screen.h"

#include <gtest/gtest.h>

#include <memory>

#include "db/check.h"
#include "db/dbf.h"
#include "db/errors.h"
#include "db/tbx.h"
#include "platform/files.h"
#include "screen_test_support.h"

namespace place {
namespace {

using namespace place_test;

// Date order: MOON, SATURN (08:30), JUPITER (21:00 the same day), COMET.
// Key-word order: COMET, JUPITER, MOON, SATURN.
const std::vector<std::vector<std::string>> kEntries = FourDiaryEntries();

std::string Keyword() { return ScreenText(5, 16, 15); }
class DiaryScreenTest : public ScreenTest {
 protected:
  void WriteFiles() override { work_->Write("MYBOOK.DBF", DbfBytes(DiaryFields(), kEntries)); }
  void Fresh() {
    TearDown();
    SetUp();
  }
  std::vector<std::string> IndexProblems() {
    return place_test::IndexProblems("MYBOOK", {"MYBKNDX1", "MYBKNDX2"});
  }
  // The keys, then a check that the screen shows the entry with that key word.
  void KeysThenKeyword(const std::string& keys, const std::string& keyword) {
    host_->Keys(keys);
    host_->Then([keys, keyword] { EXPECT_EQ(Keyword(), Padded(keyword, 15)) << "after " << keys; });
  }
};

TEST_F(DiaryScreenTest, FirstRunCreatesBothIndexesAndOpensOnTheNewestEntry) {
  host_->Then([] {
    EXPECT_EQ(Keyword(), Padded("COMET", 15));
    EXPECT_EQ(ScreenText(5, 46, 10), "03/15/1996");
    EXPECT_EQ(ScreenText(5, 68, 8), "20:00:00");
    EXPECT_EQ(ScreenText(7, 16, 10), "Hyakutake ");
    EXPECT_EQ(ScreenText(10, 6, 23), "first line of Hyakutake");
    EXPECT_EQ(ScreenText(2, 63, 14), " Pages :    4 ");
    EXPECT_EQ(ScreenAttr(63, 2), 0x5F);
    EXPECT_EQ(ScreenText(2, 5, 20), " ASTRONOMICAL DIARY ");
    EXPECT_EQ(ScreenAttr(38, 5), 0x7E);  // date mode: "Date" in yellow
    EXPECT_EQ(ScreenAttr(5, 5), 0x70);
  });
  host_->Keys("<Esc>");
  DiaryScreen();
  EXPECT_TRUE(fs::exists(In("MYBKNDX1.TBX")));
  EXPECT_TRUE(fs::exists(In("MYBKNDX2.TBX")));
  EXPECT_EQ(IndexProblems(), std::vector<std::string>{});
  EXPECT_EQ(ScreenText(5, 1, 80), std::string(80, ' '));
}

TEST_F(DiaryScreenTest, EntriesOfOneDayAreInTimeOrder) {
  KeysThenKeyword("<CtrlPgDn>", "MOON");
  KeysThenKeyword("<Up>", "SATURN");
  KeysThenKeyword("<Up>", "JUPITER");
  KeysThenKeyword("<PgUp>", "COMET");
  KeysThenKeyword("<PgDn>", "MOON");
  host_->Keys("<F9>");
  DiaryScreen();
}

TEST_F(DiaryScreenTest, F4SwitchesToKeyWordOrderAndItsMarker) {
  host_->Keys("<F4>");
  host_->Then([] {
    EXPECT_EQ(ScreenAttr(5, 5), 0x7E);
    EXPECT_EQ(ScreenAttr(38, 5), 0x70);
  });
  KeysThenKeyword("<CtrlPgDn>", "COMET");
  KeysThenKeyword("<CtrlPgUp>", "SATURN");
  host_->Keys("<Esc>");
  DiaryScreen();
}

TEST_F(DiaryScreenTest, NewEntryGetsTodayUpperCaseKeyWordAndSortDate) {
  host_->Keys("<CtrlF6>");
  host_->Then([] {
    EXPECT_EQ(ScreenText(21, 23, 35), "  Enter Key word                   ");
    EXPECT_EQ(ScreenAttr(23, 21), 0x3E);
    EXPECT_EQ(ScreenText(23, 23, 34), "  \x18\x19 cursor    <Ctrl-Enter> Save  ");
    EXPECT_EQ(ScreenText(5, 46, 10), "01/02/1995");
    EXPECT_EQ(ScreenText(5, 68, 8), "21:05:09");
  });
  host_->Keys("venus <Tab>");
  host_->Then([] { EXPECT_EQ(ScreenText(21, 23, 35), "  Enter Date                       "); });
  host_->Keys(
      "<Tab> <Tab> Evening<Space>star <Tab> Bright<Space>in<Space>the<Space>west. <CtrlEnter>");
  host_->Then([] {
    EXPECT_EQ(Keyword(), Padded("VENUS", 15));
    EXPECT_EQ(ScreenText(2, 63, 14), " Pages :    5 ");
  });
  host_->Keys("<Down>");  // date order: JUPITER 21:00 is just before 21:05:09
  host_->Then([] { EXPECT_EQ(Keyword(), Padded("JUPITER", 15)); });
  host_->Keys("<Esc>");
  DiaryScreen();
  auto records = DbfRecords(In("MYBOOK.DBF"));
  ASSERT_EQ(records.size(), 5u);
  EXPECT_EQ(records[4][0], "01/02/1995");
  EXPECT_EQ(records[4][1], "21:05:09");
  EXPECT_EQ(records[4][2], Padded("VENUS", 15));
  EXPECT_EQ(records[4][3], Padded("Evening star", 40));
  EXPECT_EQ(records[4][4], Padded("Bright in the west.", 70));
  EXPECT_EQ(records[4][14], "19950102210509");
  EXPECT_EQ(IndexProblems(), std::vector<std::string>{});
}

TEST_F(DiaryScreenTest, EditingTheDateMovesTheEntryAndRebuildsSortDate) {
  // JUPITER to 01/01/1995: then it comes right after MOON.
  KeysThenKeyword("<CtrlPgDn> <Up> <Up> <CtrlF5> <Tab> <Right> <Right> 01 <CtrlEnter>", "JUPITER");
  KeysThenKeyword("<Down>", "MOON");
  host_->Keys("<Esc>");
  DiaryScreen();
  auto records = DbfRecords(In("MYBOOK.DBF"));
  EXPECT_EQ(records[0][0], "01/01/1995");
  EXPECT_EQ(records[0][14], "19950101210000");
  EXPECT_EQ(IndexProblems(), std::vector<std::string>{});
}

TEST_F(DiaryScreenTest, ABadDateIsRefusedWithAMessage) {
  host_->Keys("<CtrlF5> <Tab> 02/30 <CtrlEnter>");
  host_->Then([] {
    EXPECT_NE(ScreenText(25, 1, 80).find("02/30/1996 is no valid date"), std::string::npos);
  });
  host_->Keys("<Home> 03/30 <CtrlEnter> <Esc>");
  DiaryScreen();
  auto records = DbfRecords(In("MYBOOK.DBF"));
  EXPECT_EQ(records[3][0], "03/30/1996");
  EXPECT_EQ(records[3][14], "19960330200000");
}

// A refused date puts the cursor back on the first place of the date field
// (column 46), both when leaving it with Tab and when saving with Ctrl+Enter,
// so the date is simply typed again.
TEST_F(DiaryScreenTest, ARefusedDateIsTypedAgainFromTheStartOfTheField) {
  auto cursor_on_date_start = [](const char* after) {
    return [after] {
      EXPECT_NE(ScreenText(25, 1, 80).find("is no valid date"), std::string::npos) << after;
      EXPECT_EQ(platform::WhereX(), 46) << after;
      EXPECT_EQ(platform::WhereY(), 5) << after;
    };
  };
  host_->Keys("<CtrlF5> <Tab> 02/30 <Tab>");
  host_->Then(cursor_on_date_start("Tab"));
  host_->Keys("02/31 <CtrlEnter>");
  host_->Then(cursor_on_date_start("Ctrl+Enter"));
  host_->Keys("03/30 <CtrlEnter> <Esc>");
  DiaryScreen();
  auto records = DbfRecords(In("MYBOOK.DBF"));
  EXPECT_EQ(records[3][0], "03/30/1996");
  EXPECT_EQ(records[3][14], "19960330200000");
}

TEST_F(DiaryScreenTest, SearchByDateLandsOnThatDayOrLater) {
  struct Case {
    const char* Keys;
    const char* Keyword;
  } cases[] = {
      {"<F3> 01/02/1995 <Enter>", "SATURN"},  // the first entry of the day
      {"<F3> 01/01/1995 <Enter>", "SATURN"},  // no entry that day: the next one
      {"<F3> 12/31/1994 <Enter>", "MOON"},   {"<F3> 01/03/1995 <Enter>", "COMET"},
      {"<F3> 12/31/1999 <Enter>", "COMET"},  // after every entry: the last one
  };
  for (const Case& c : cases) {
    Fresh();
    KeysThenKeyword(c.Keys, c.Keyword);
    host_->Keys("<Esc>");
    DiaryScreen();
  }
}

TEST_F(DiaryScreenTest, DateSearchStartsWithToday) {
  host_->Keys("<F3>");
  host_->Then([] {
    EXPECT_EQ(ScreenText(5, 46, 10), "01/02/1995");
    EXPECT_EQ(ScreenAttr(46, 5), 0x1B);
  });
  KeysThenKeyword("<Enter>", "SATURN");
  host_->Keys("<Esc>");
  DiaryScreen();
}

TEST_F(DiaryScreenTest, KeyWordSearchUsesTheTextAsTyped) {
  // The text goes into the search unchanged; the index compares its keys in
  // upper case, so a lower-case key word still reaches the entry.
  struct Case {
    const char* Keys;
    const char* Keyword;
  } cases[] = {
      {"<F4> <F3> MOON <Enter>", "MOON"},
      {"<F4> <F3> jupiter <Enter>", "JUPITER"},
      {"<F4> <F3> N <Enter>", "SATURN"},  // between MOON and SATURN
  };
  for (const Case& c : cases) {
    Fresh();
    KeysThenKeyword(c.Keys, c.Keyword);
    host_->Keys("<Esc>");
    DiaryScreen();
  }
}

TEST_F(DiaryScreenTest, EscBackspaceAndF9Leave) {
  for (const char* key : {"<Esc>", "<Backspace>", "<F9>"}) {
    Fresh();
    host_->Keys(key);
    host_->Then([] { ADD_FAILURE() << "the screen should have left before waiting again"; });
    host_->LeavesBeforeTheLastChecks();
    DiaryScreen();
    EXPECT_EQ(ScreenText(5, 1, 80), std::string(80, ' ')) << key;
  }
}

TEST_F(DiaryScreenTest, HelpScreenAndBack) {
  host_->Keys("<F1>");
  host_->Then([] {
    EXPECT_EQ(ScreenText(15, 5, 14), " \xFE ESC  Escape");
    EXPECT_EQ(ScreenText(22, 5, 70),
              " Datafile : MYBOOK.DBF        Indexfiles : MYBKNDX1.TBX / MYBKNDX2.TBX");
    EXPECT_EQ(ScreenText(24, 52, 23), "Press Enter to continue");
  });
  KeysThenKeyword("x", "COMET");
  host_->Keys("<Esc>");
  DiaryScreen();
}

TEST_F(DiaryScreenTest, AnIndexFileThatFailsInTheSaveIsBuiltAgainAtOnce) {
  host_->Keys("<Esc>");
  DiaryScreen();  // builds both index files
  platform::HostFileSystem host_files;
  platform::FaultInjectingFileSystem faulty(&host_files);
  faulty.FailCreate(3);  // TEST.TST, MYBKNDX1.TBX, then MYBKNDX2.TBX of the sort and save
  {
    platform::ScopedFileSystem scoped(&faulty);
    StepHost* steps = InstallStepHost(platform::DateTime{1995, 1, 2, 21, 5, 9});
    // The entry is stored; the screen goes on with both indexes built afresh.
    steps->Keys("<CtrlF6> mars <CtrlEnter>");
    steps->Then([&faulty] {
      EXPECT_TRUE(faulty.Fired());
      EXPECT_EQ(Keyword(), Padded("MARS", 15));
      EXPECT_EQ(ScreenText(2, 63, 14), " Pages :    5 ");
      EXPECT_EQ(ScreenText(24, 23, 50), std::string(50, ' ')) << "no trouble to tell";
    });
    steps->Keys("<CtrlPgDn>");
    steps->Then([] { EXPECT_EQ(Keyword(), Padded("MOON", 15)); });
    steps->Keys("<Esc>");
    DiaryScreen();
  }
  EXPECT_EQ(db::PeekDbError(), 0);
  EXPECT_EQ(IndexProblems(), std::vector<std::string>{});
  auto records = DbfRecords(In("MYBOOK.DBF"));
  ASSERT_EQ(records.size(), 5u);
  EXPECT_EQ(records[4][2], Padded("MARS", 15));
}

// The diary's disk turns read-only after the diary opened, then writable
// again: the save says so on row 24, keeps the entry in the form, shows the
// entries on disk as not known rather than none, and Ctrl+Enter saves it.
TEST_F(DiaryScreenTest, AFailedSaveSaysSoKeepsTheEntryAndTriesAgain) {
  platform::MemoryFileSystem disk;
  const std::string bytes = DbfBytes(DiaryFields(), kEntries);
  disk.Contents("MYBOOK.DBF").assign(bytes.begin(), bytes.end());
  platform::ScopedFileSystem scoped(&disk);
  host_->Then([&disk] { disk.SetWriteProtected(true); });
  host_->Keys("<CtrlF6> mars <Tab> <Tab> <Tab> Red <Space> planet <CtrlEnter>");
  host_->Then([&disk] {
    EXPECT_EQ(ScreenText(24, 23, 45), "  Entry not saved (error 5) !  ESC drops it  ");
    EXPECT_EQ(ScreenAttr(23, 24), 0x3E);
    EXPECT_EQ(Keyword(), Padded("mars", 15)) << "the form again, as typed";
    EXPECT_EQ(ScreenText(7, 16, 10), "Red planet");
    EXPECT_EQ(ScreenText(2, 63, 14), " Pages :    ? ") << "four entries on disk, not none";
    disk.SetWriteProtected(false);
  });
  host_->Keys("<CtrlEnter>");
  host_->Then([] {
    EXPECT_EQ(Keyword(), Padded("MARS", 15));
    EXPECT_EQ(ScreenText(2, 63, 14), " Pages :    5 ");
    EXPECT_EQ(ScreenText(24, 23, 45), std::string(45, ' '));
  });
  host_->Keys("<Esc>");
  DiaryScreen();
  EXPECT_EQ(db::PeekDbError(), 0);
  EXPECT_EQ(IndexProblems(), std::vector<std::string>{});
  const std::vector<std::uint8_t>& stored = disk.Contents("MYBOOK.DBF");
  work_->Write("SAVED.DBF", std::string(stored.begin(), stored.end()));
  auto records = DbfRecords(In("SAVED.DBF"));
  ASSERT_EQ(records.size(), 5u) << "one entry, no blank one from the failed try";
  EXPECT_EQ(records[4][2], Padded("MARS", 15));
  EXPECT_EQ(records[4][3], Padded("Red planet", 40));
}

// A save that fails on one write (the table stays usable): the page count of
// the disk, the entry in the form; Escape drops it and nothing is stored.
TEST_F(DiaryScreenTest, EscapeDropsAnEntryThatCouldNotBeSaved) {
  platform::HostFileSystem host_files;
  platform::FaultInjectingFileSystem faulty(&host_files);
  platform::ScopedFileSystem scoped(&faulty);
  host_->Then([&faulty] {
    faulty.Reset();
    faulty.FailWrite(1);  // the append
  });
  host_->Keys("<CtrlF6> mars <CtrlEnter>");
  host_->Then([] {
    EXPECT_EQ(ScreenText(24, 23, 29), "  Entry not saved (error 101)");
    EXPECT_EQ(Keyword(), Padded("mars", 15));
    EXPECT_EQ(ScreenText(2, 63, 14), " Pages :    4 ");
  });
  host_->Keys("<Esc>");
  host_->Then([] {
    EXPECT_EQ(Keyword(), Padded("COMET", 15)) << "back to the entries on disk";
    EXPECT_EQ(ScreenText(24, 23, 45), std::string(45, ' '));
  });
  host_->Keys("<Esc>");
  DiaryScreen();
  EXPECT_EQ(ReadFileBytes(In("MYBOOK.DBF")), DbfBytes(DiaryFields(), kEntries));
  EXPECT_EQ(IndexProblems(), std::vector<std::string>{});
}

// A data file that cannot be opened for writing (read-only on the host).
class ReadOnlyData : public platform::HostFileSystem {
 public:
  int Open(const std::string& name, platform::OpenMode mode,
           std::unique_ptr<platform::OpenFile>* out) override {
    if (mode != platform::OpenMode::kRead && name.find("MYBOOK.DBF") != std::string::npos) {
      return platform::kIoAccessDenied;
    }
    return HostFileSystem::Open(name, mode, out);
  }
};

TEST_F(DiaryScreenTest, ADiaryThatCannotBeOpenedSaysSoAndShowsNoEmptyDiary) {
  ReadOnlyData files;
  platform::ScopedFileSystem scoped(&files);
  auto expect_told = [] {
    EXPECT_EQ(ScreenText(24, 23, 38), "  Diary cannot be opened (error 5) !  ");
    EXPECT_EQ(ScreenText(2, 63, 14), " Pages :    ? ");
  };
  host_->Then(expect_told);
  host_->Keys("<CtrlF6>");
  host_->Then(expect_told);  // no form: nothing typed is lost
  host_->Keys("<F1> <Enter>");
  host_->Then(expect_told);
  host_->Keys("<Esc>");
  DiaryScreen();
  EXPECT_EQ(db::PeekDbError(), 0);
  EXPECT_EQ(ReadFileBytes(In("MYBOOK.DBF")), DbfBytes(DiaryFields(), kEntries));
}

// The trouble line belongs to its run: the next entry starts without it, also
// on the help page's redraw, which shows the line of its own run.
TEST_F(DiaryScreenTest, ATroubleLineEndsWithItsRun) {
  {
    ReadOnlyData files;
    platform::ScopedFileSystem scoped(&files);
    host_->Then(
        [] { EXPECT_EQ(ScreenText(24, 23, 38), "  Diary cannot be opened (error 5) !  "); });
    host_->Keys("<Esc>");
    DiaryScreen();
  }
  host_->Keys("<F1> <Enter>");
  host_->Then([] {
    EXPECT_EQ(ScreenText(2, 63, 14), " Pages :    4 ");
    EXPECT_EQ(ScreenText(24, 23, 50), std::string(50, ' '));
  });
  host_->Keys("<Esc>");
  DiaryScreen();
}

TEST_F(DiaryScreenTest, WriteProtectedDirectoryShowsTheNoticeOnly) {
  platform::HostFileSystem host_files;
  platform::FaultInjectingFileSystem faulty(&host_files);
  faulty.FailCreate(1);
  platform::ScopedFileSystem scoped(&faulty);
  host_->Then([] { EXPECT_EQ(ScreenText(12, 25, 25), "Disk is write-protected !"); });
  host_->Keys("<Esc>");
  DiaryScreen();
  EXPECT_EQ(platform::QueuedKeyCount(), 1) << "the key stays unread";
  EXPECT_FALSE(fs::exists(In("MYBKNDX1.TBX")));
}

TEST_F(DiaryScreenTest, AnEmptyDiaryTakesItsFirstEntry) {
  work_->Write("MYBOOK.DBF", DbfBytes(DiaryFields(), {}));
  host_->Then([] { EXPECT_EQ(ScreenText(2, 63, 14), " Pages :    0 "); });
  host_->Keys("<Up> <CtrlPgUp> <F3> <Enter> <CtrlF5> <CtrlF6> first <CtrlEnter>");
  host_->Then([] {
    EXPECT_EQ(Keyword(), Padded("FIRST", 15));
    EXPECT_EQ(ScreenText(2, 63, 14), " Pages :    1 ");
  });
  host_->Keys("<Esc>");
  DiaryScreen();
  EXPECT_EQ(db::PeekDbError(), 0);
  EXPECT_EQ(IndexProblems(), std::vector<std::string>{});
}

TEST_F(DiaryScreenTest, AMissingDiaryShowsNothingAndLeavesNoErrorBehind) {
  fs::remove(In("MYBOOK.DBF"));
  host_->Keys("<Up> <CtrlF6> x <CtrlEnter> <Esc>");
  DiaryScreen();
  EXPECT_EQ(db::PeekDbError(), 0);
  EXPECT_FALSE(fs::exists(In("MYBOOK.DBF")));
}

}  // namespace
}  // namespace place
