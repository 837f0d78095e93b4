// The location database screen, the world map and the diary in the real
// executable, headless, through real key scripts: the location screen from the
// horizon view ("/3", key C), the diary from the command line ("/5"). After
// every run the data file and both index files are checked with the engine's
// index check (and `zenitharo-db check` where it is built), and the data file
// must read the same through Debian's python3-dbfread.
//
// The diary's effects are seen through a marker: Ctrl+F5 on the entry the
// script has reached, text "MARK" typed into its last line, Ctrl+Enter; the
// entry whose Z10 holds "MARK" was current.
//
// With ZEN_UPDATE_SNAPSHOTS set the reviewed pictures are written instead
// (look at each before committing it).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "../place/screen_test_support.h"
#include "db/check.h"
#include "db/dbf.h"
#include "db/errors.h"
#include "db/tbx.h"
#include "e2e_support.h"
#include "platform/keyboard.h"

namespace {

using namespace place_test;
using namespace e2e;

std::vector<std::string> Entry(const std::string& date, const std::string& time,
                               const std::string& keyword, const std::string& title) {
  return DiaryEntry(date, time, keyword, title, "Notes on " + title);
}

// Date order: MOON, SATURN (08:30), JUPITER (21:00 the same day), COMET (newest).
const std::vector<std::vector<std::string>> kEntries = {
    Entry("01/02/1995", "21:00:00", "JUPITER", "Four moons in a row"),
    Entry("01/02/1995", "08:30:00", "SATURN", "Rings wide open"),
    Entry("12/31/1994", "23:59:59", "MOON", "Last night of the year"),
    Entry("03/15/1996", "20:00:00", "COMET", "Hyakutake near Polaris"),
};

// Marks the current diary entry (see the file comment).
std::string MarkKeys() {
  std::string keys = " <CtrlF5>";
  for (int i = 0; i < 13; ++i) keys += " <Tab>";
  return keys + " MARK <CtrlEnter>";
}

class PlaceE2eTest : public ScratchTest {
 protected:
  void SetUp() override {
    MakeScratch("/tmp/zpe2e_XXXXXX", "w",
                {"Location.cfg", "HORIZONT.DAT", "CITY.DBF", "MYBOOK.DBF"});
  }

  // Runs zenitharo headless in the working folder; returns the exit code.
  int Run(const std::string& keys, const std::string& choice,
          const std::string& clock = "1995-01-02T21:05:09") {
    return e2e::Run(HeadlessCommand(work_, clock, keys, choice), root_, root_ / "out.txt");
  }
  // The location screen from the horizon view; the script ends there or after.
  int RunLocation(const std::string& keys) {
    return Run("<wait:5> C " + keys + " <Esc> <Esc>", "/3");
  }
  int RunDiary(const std::string& keys) { return Run("<wait:5> " + keys + " <Esc> <Esc>", "/5"); }

  std::string Cfg() { return ReadFileBytes(work_ / "Location.cfg"); }
  static std::string CfgOf(const std::string& place, const std::string& longitude,
                           const std::string& latitude, const std::string& zone,
                           const std::string& tz = "") {
    return "PLACE=" + place + "\r\nLONGITUDE=" + longitude + "\r\nLATITUDE=" + latitude +
           "\r\nZONE=" + zone + "\r\n" + (tz.empty() ? "" : "TZ=" + tz + "\r\n");
  }

  // Problems of the data file and its index files: the engine's index check,
  // the command-line check when it is built, and python3-dbfread's reading.
  std::vector<std::string> Problems(const std::string& table,
                                    const std::vector<std::string>& indexes) {
    std::vector<std::string> problems;
    fs::path previous = fs::current_path();
    fs::current_path(work_);
    db::InitSortBuffer();
    problems = IndexProblems(table, indexes);
    fs::current_path(previous);

    fs::path tool = fs::path(ZEN_EXECUTABLE).parent_path() / "zenitharo-db";
    if (ToolHasCheck(tool)) {
      std::string command =
          "cd '" + work_.string() + "' && '" + tool.string() + "' check " + table + ".DBF";
      for (const std::string& name : indexes) command += " " + name + ".TBX";
      command += " > '" + (root_ / "check.txt").string() + "' 2>&1";
      if (std::system(command.c_str()) != 0)
        problems.push_back("zenitharo-db check: " + ReadFileBytes(root_ / "check.txt"));
    }

    std::string script =
        "import dbfread,sys\n"
        "t=dbfread.DBF(sys.argv[1],encoding='cp437',char_decode_errors='strict')\n"
        "out=open(sys.argv[2],'w',encoding='utf-8')\n"
        "for r in t: out.write('|'.join(r.values())+'\\n')\n";
    std::ofstream(root_ / "read.py") << script;
    std::string command = "/usr/bin/python3 '" + (root_ / "read.py").string() + "' '" +
                          (work_ / (table + ".DBF")).string() + "' '" +
                          (root_ / "read.txt").string() + "' 2> '" + (root_ / "py.txt").string() +
                          "'";
    if (std::system(command.c_str()) != 0) {
      problems.push_back("python3-dbfread: " + ReadFileBytes(root_ / "py.txt"));
    } else {
      std::string expected;
      for (const auto& record : DbfRecords(work_ / (table + ".DBF"))) {
        std::string line;
        for (std::size_t i = 0; i < record.size(); ++i) {
          if (i) line += "|";
          line += platform::Cp437ToUtf8(Trimmed(record[i]));
        }
        expected += line + "\n";
      }
      if (ReadFileBytes(root_ / "read.txt") != expected)
        problems.push_back("python3-dbfread reads other records");
    }
    return problems;
  }
  // Whether the command-line tool is built with its "check" command.
  bool ToolHasCheck(const fs::path& tool) {
    if (!fs::exists(tool)) return false;
    std::string command = "'" + tool.string() + "' > '" + (root_ / "usage.txt").string() + "' 2>&1";
    if (std::system(command.c_str()) == -1) return false;
    return ReadFileBytes(root_ / "usage.txt").find("zenitharo-db check") != std::string::npos;
  }
  std::vector<std::string> CityProblems() { return Problems("CITY", {"INDEX1", "INDEX2"}); }
  std::vector<std::string> DiaryProblems() { return Problems("MYBOOK", {"MYBKNDX1", "MYBKNDX2"}); }

  // Compares a snapshot of this run with the reviewed picture of that name.
  void ExpectReviewed(const std::string& name) { e2e::ExpectReviewed(root_, name); }
  static std::array<int, 3> PixelOf(const platform::RgbImage& image, int x, int y) {
    std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.Width) +
                     static_cast<std::size_t>(x)) *
                    3;
    return {image.Rgb[i], image.Rgb[i + 1], image.Rgb[i + 2]};
  }
  int MarkedEntry() {
    auto records = DbfRecords(work_ / "MYBOOK.DBF");
    int marked = -1;
    for (std::size_t i = 0; i < records.size(); ++i) {
      if (Trimmed(records[i][13]) == "MARK") {
        EXPECT_EQ(marked, -1) << "more than one entry marked";
        marked = static_cast<int>(i);
      }
    }
    return marked;
  }
  void WriteDiary() {
    std::ofstream(work_ / "MYBOOK.DBF", std::ios::binary) << DbfBytes(DiaryFields(), kEntries);
  }
  // Each case on a fresh copy of the small diary: the keys, then the current entry
  // marked; that entry must be the record named (0-based, in file order).
  struct MarkCase {
    const char* Keys;
    int Marked;
  };
  void ExpectMarkedAfter(const std::vector<MarkCase>& cases) {
    for (const MarkCase& c : cases) {
      WriteDiary();
      ASSERT_EQ(RunDiary(c.Keys + MarkKeys()), 0) << c.Keys;
      EXPECT_EQ(MarkedEntry(), c.Marked) << c.Keys;
    }
  }
};

// ---- Location screen ---------------------------------------------------------------------

TEST_F(PlaceE2eTest, LocationScreenAsReviewedWithItsHelpAndEditForm) {
  ASSERT_EQ(RunLocation("<snap:location_screen.png> <F1> <snap:location_help.png> <Enter>"
                        "<CtrlF5> <Down> <Down> <snap:location_edit.png> <Esc> <F9>"),
            0);
  ExpectReviewed("location_screen.png");
  ExpectReviewed("location_help.png");
  ExpectReviewed("location_edit.png");
  EXPECT_EQ(Cfg(), ReadFileBytes(fs::path(ZEN_SHIPPED_DATA_DIR) / "Location.cfg"));
  EXPECT_EQ(CityProblems(), std::vector<std::string>{});
}

TEST_F(PlaceE2eTest, MissingIndexRebuildsBothAndShowsCityOrder) {
  ASSERT_EQ(RunLocation("<F9>"), 0);
  ASSERT_TRUE(fs::exists(work_ / "INDEX2.TBX"));
  fs::remove(work_ / "INDEX2.TBX");
  ASSERT_EQ(RunLocation("<CtrlPgDn> <F7>"), 0);
  EXPECT_TRUE(fs::exists(work_ / "INDEX2.TBX"));
  EXPECT_EQ(Cfg(), CfgOf("25 de Mayo", "67.68WL", "37.80SB", "-3", "America/Argentina/Salta"));
  EXPECT_EQ(CityProblems(), std::vector<std::string>{});
}

TEST_F(PlaceE2eTest, LastRecordAndUpOnTheLastRecord) {
  // The key of 's-Hertogenbosch keeps its lower-case s after the apostrophe,
  // which sorts after every upper-case letter.
  ASSERT_EQ(RunLocation("<CtrlPgUp> <F7>"), 0);
  EXPECT_EQ(Cfg(), CfgOf("'s-Hertogenbosch", "5.32EL", "51.68NB", "1", "Europe/Amsterdam"));
  ASSERT_EQ(RunLocation("<CtrlPgUp> <Up> <Up> <F7>"), 0);
  EXPECT_EQ(Cfg(), CfgOf("'s-Hertogenbosch", "5.32EL", "51.68NB", "1", "Europe/Amsterdam"));
  EXPECT_EQ(CityProblems(), std::vector<std::string>{});
}

TEST_F(PlaceE2eTest, SearchByCityAndByCountry) {
  ASSERT_EQ(RunLocation("<F3> Aalborg <Enter> <F7>"), 0);
  EXPECT_EQ(Cfg(), CfgOf("Aalborg", "9.92EL", "57.03NB", "1", "Europe/Copenhagen"));
  ASSERT_EQ(RunLocation("<F4> <F3> switzerland <Enter> <F7>"), 0);
  const std::string cfg = Cfg();
  EXPECT_NE(cfg.find("\r\nZONE=1\r\n"), std::string::npos) << cfg;
  bool swiss = false;
  for (const auto& r : DbfRecords(work_ / "CITY.DBF")) {
    if (Trimmed(r[1]) == " Switzerland" &&
        cfg.rfind("PLACE=" + platform::Cp437ToUtf8(Trimmed(r[0].substr(1))) + "\r\n", 0) == 0) {
      swiss = true;
    }
  }
  EXPECT_TRUE(swiss) << cfg;
  EXPECT_EQ(CityProblems(), std::vector<std::string>{});
}

TEST_F(PlaceE2eTest, ShippedTableOpensOnTheShippedPlace) {
  ASSERT_EQ(RunLocation("<F7>"), 0);
  EXPECT_EQ(Cfg(), CfgOf("Greenwich", "0.00WL", "51.48NB", "0", "Europe/London"));
}

TEST_F(PlaceE2eTest, ShippedTableHasTodaysNamesAndZones) {
  // Among equal names the largest place comes first; zones with their fraction,
  // each place's named zone with its standard offset in the year shown (the
  // clock's 1995: Istanbul kept +2, Novosibirsk +6 and Apia -11 then). The last four are the
  // places the table's source lacks, whose zones are a quarter, three quarters
  // or half an hour off.
  struct Case {
    const char* Keys;
    std::string Cfg;
  } cases[] = {
      {"<F3> London <Enter> <F7>", CfgOf("London", "0.12WL", "51.50NB", "0", "Europe/London")},
      {"<F3> Paris <Enter> <F7>", CfgOf("Paris", "2.33EL", "48.87NB", "1", "Europe/Paris")},
      {"<F3> Kathmandu <Enter> <F7>",
       CfgOf("Kathmandu", "85.32EL", "27.72NB", "5.75", "Asia/Kathmandu")},
      {"<F3> Mumbai <Enter> <F7>", CfgOf("Mumbai", "72.86EL", "19.02NB", "5.5", "Asia/Kolkata")},
      {"<F3> Colombo <Enter> <F7>", CfgOf("Colombo", "79.86EL", "6.93NB", "5.5", "Asia/Colombo")},
      {"<F3> Istanbul <Enter> <F7>",
       CfgOf("Istanbul", "29.01EL", "41.11NB", "2", "Europe/Istanbul")},
      {"<F3> Novosibirsk <Enter> <F7>",
       CfgOf("Novosibirsk", "82.96EL", "55.03NB", "6", "Asia/Novosibirsk")},
      {"<F3> Yangon <Enter> <F7>", CfgOf("Yangon", "96.17EL", "16.78NB", "6.5", "Asia/Yangon")},
      {"<F3> Apia <Enter> <F7>", CfgOf("Apia", "171.74WL", "13.84SB", "-11", "Pacific/Apia")},
      {"<F3> St. <Space> John's <Enter> <F7>",
       CfgOf("St. John's", "52.68WL", "47.59NB", "-3.5", "America/St_Johns")},
      {"<F3> Chatham <Space> Islands <Enter> <F7>",
       CfgOf("Chatham Islands", "176.55WL", "43.95SB", "12.75", "Pacific/Chatham")},
      {"<F3> Eucla <Enter> <F7>", CfgOf("Eucla", "128.87EL", "31.72SB", "8.75", "Australia/Eucla")},
      {"<F3> Lord <Space> Howe <Enter> <F7>",
       CfgOf("Lord Howe Island", "159.08EL", "31.55SB", "10.5", "Australia/Lord_Howe")},
      {"<F3> Taiohae <Enter> <F7>",
       CfgOf("Taiohae", "140.10WL", "8.92SB", "-9.5", "Pacific/Marquesas")},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(RunLocation(c.Keys), 0) << c.Keys;
    EXPECT_EQ(Cfg(), c.Cfg) << c.Keys;
  }
  std::set<std::string> names;
  for (const auto& r : DbfRecords(work_ / "CITY.DBF")) names.insert(Trimmed(r[0]));
  for (const char* present :
       {" Hanoi", " Wuhan", " Chengdu", " Chongqing", " Tianjin", " Guangzhou", " Ahmedabad",
        " Surat", " Ulaanbaatar", " Z\x81rich", " Bras\xA1lia"}) {
    EXPECT_EQ(names.count(present), 1u) << present;
  }
  // Canton, Ohio stays: only Guangzhou's old name is gone.
  for (const char* gone : {" Dacca", " Rangoon", " Alma Ata", " Alma-Ata"})
    EXPECT_EQ(names.count(gone), 0u) << gone;
  for (const auto& r : DbfRecords(work_ / "CITY.DBF")) {
    if (Trimmed(r[0]) == " Canton") {
      EXPECT_NE(Trimmed(r[1]), " China");
    }
  }
}

TEST_F(PlaceE2eTest, F4SwitchesIndexAndMarker) {
  ASSERT_EQ(RunLocation("<snap:city.png> <F4> <snap:country.png> <F4> <snap:city_again.png> <F9>"),
            0);
  EXPECT_GT(Differing(Picture(root_ / "city.png"), Picture(root_ / "country.png")), 0);
  EXPECT_EQ(Differing(Picture(root_ / "city.png"), Picture(root_ / "city_again.png")), 0);
}

TEST_F(PlaceE2eTest, AddedPlaceStaysCurrentAndIsTakenOverExactly) {
  ASSERT_EQ(RunLocation("<CtrlF6> Springfield <Down> USA <Down> +0893900 <Down> +394800 <Down>"
                        "- <Space> 5 <Down> Illinois <CtrlEnter> <F7>"),
            0);
  EXPECT_EQ(Cfg(), CfgOf("Springfield", "89.65WL", "39.80NB", "-5"));
  auto records = DbfRecords(work_ / "CITY.DBF");
  EXPECT_EQ(records.back()[0], Padded(" Springfield", 32));
  EXPECT_EQ(records.back()[2], "+0893900");
  EXPECT_EQ(records.back()[4], " -5   ");
  EXPECT_EQ(CityProblems(), std::vector<std::string>{});
}

TEST_F(PlaceE2eTest, LongitudeMinusEightDegreesTwelveThirtySixIsEightPointTwoOneEast) {
  ASSERT_EQ(
      RunLocation("<CtrlF6> Observatory <Down> <Down> -0081236 <Down> +472512 <Down> + <Space> 1"
                  " <CtrlEnter> <F7>"),
      0);
  EXPECT_EQ(Cfg(), CfgOf("Observatory", "8.21EL", "47.42NB", "1"));
  EXPECT_EQ(DbfRecords(work_ / "CITY.DBF").back()[2], "-0081236");
  EXPECT_EQ(CityProblems(), std::vector<std::string>{});
}

TEST_F(PlaceE2eTest, BackspaceAndF9ChangeNothing) {
  const std::string before = Cfg();
  const std::string data = ReadFileBytes(work_ / "CITY.DBF");
  ASSERT_EQ(RunLocation("<CtrlPgUp> <Backspace>"), 0);
  EXPECT_EQ(Cfg(), before);
  ASSERT_EQ(RunLocation("<F3> Zwickau <Enter> <F9>"), 0);
  EXPECT_EQ(Cfg(), before);
  EXPECT_EQ(ReadFileBytes(work_ / "CITY.DBF"), data);
  EXPECT_EQ(CityProblems(), std::vector<std::string>{});
}

TEST_F(PlaceE2eTest, EngineErrorEndsTheProgramWithItsLineAndCode1) {
  std::string data = ReadFileBytes(work_ / "CITY.DBF");
  data[0] = 4;  // not a data file
  std::ofstream(work_ / "CITY.DBF", std::ios::binary) << data;
  const std::string before = Cfg();
  EXPECT_EQ(RunLocation("<F7>"), 1);
  const std::string out = ReadFileBytes(root_ / "out.txt");
  EXPECT_NE(out.find("Es trat der Laufzeitfehler 303 in der Datei  auf!"), std::string::npos)
      << out;
  EXPECT_EQ(Cfg(), before);
  EXPECT_FALSE(fs::exists(work_ / "INDEX1.TBX"));
}

TEST_F(PlaceE2eTest, WorldMapMarksZeroZeroAtTheCentreAnd180WestAt20) {
  ASSERT_EQ(RunLocation("<CtrlF6> Null <Space> Island <CtrlEnter> <F2> <snap:world_map.png> <Enter>"
                        "<CtrlF6> Date <Space> Line <Down> <Down> +1800000 <CtrlEnter> <F2> "
                        "<snap:west.png> <F9>"),
            0);
  ExpectReviewed("world_map.png");
  platform::RgbImage map = Picture(root_ / "world_map.png");
  ASSERT_EQ(map.Width, 640);
  ASSERT_EQ(map.Height, 480);
  const std::array<int, 3> yellow = {255, 255, 85}, light_red = {255, 85, 85};
  EXPECT_EQ(PixelOf(map, 320, 230), yellow);
  EXPECT_EQ(PixelOf(map, 323, 230), light_red);
  platform::RgbImage west = Picture(root_ / "west.png");
  EXPECT_EQ(PixelOf(west, 20, 230), yellow);
  EXPECT_EQ(PixelOf(west, 17, 230), light_red);
  EXPECT_EQ(CityProblems(), std::vector<std::string>{});
}

TEST_F(PlaceE2eTest, HorizonViewF2ShowsTheObserversPlaceOnTheWorldMap) {
  // Greenwich of the shipped Location.cfg: 0.00 deg, 51.48 deg north; the map in
  // area 3 (from (1, 1)) is centred on (320, 173) with divisors 58 and 51.
  ASSERT_EQ(Run("<wait:5> <F2> <snap:horizon_world_map.png> <Esc> <Esc>", "/3"), 0);
  ExpectReviewed("horizon_world_map.png");
  platform::RgbImage map = Picture(root_ / "horizon_world_map.png");
  const int x = 1 + 320, y = 1 + 173 - 5148 / 51;
  const std::array<int, 3> green = {0, 255, 0}, red = {255, 0, 0};
  EXPECT_EQ(PixelOf(map, x, y), green);
  EXPECT_EQ(PixelOf(map, x + 3, y), red);
}

// ---- Diary -----------------------------------------------------------------------------------

TEST_F(PlaceE2eTest, DiaryAsReviewedWithItsHelpAndEditForm) {
  WriteDiary();
  ASSERT_EQ(RunDiary("<snap:diary_screen.png> <F1> <snap:diary_help.png> <Enter>"
                     "<CtrlF6> jupiter <Tab> <snap:diary_edit.png> <Esc> <F9>"),
            0);
  ExpectReviewed("diary_screen.png");
  ExpectReviewed("diary_help.png");
  ExpectReviewed("diary_edit.png");
  EXPECT_EQ(DiaryProblems(), std::vector<std::string>{});
}

TEST_F(PlaceE2eTest, FirstDiaryRunCreatesBothIndexesAndOpensOnTheNewestEntry) {
  WriteDiary();
  ASSERT_EQ(RunDiary(MarkKeys()), 0);
  EXPECT_TRUE(fs::exists(work_ / "MYBKNDX1.TBX"));
  EXPECT_TRUE(fs::exists(work_ / "MYBKNDX2.TBX"));
  EXPECT_EQ(MarkedEntry(), 3);  // COMET
  EXPECT_EQ(DiaryProblems(), std::vector<std::string>{});
}

TEST_F(PlaceE2eTest, EntriesOfOneDayInTimeOrder) {
  ExpectMarkedAfter({
      {"<CtrlPgDn> <Up>", 1},       // SATURN at 08:30
      {"<CtrlPgDn> <Up> <Up>", 0},  // JUPITER at 21:00
  });
  EXPECT_EQ(DiaryProblems(), std::vector<std::string>{});
}

TEST_F(PlaceE2eTest, KeyWordIsStoredUpperCaseAndSearchedAsTyped) {
  WriteDiary();
  ASSERT_EQ(RunDiary("<CtrlF6> venus <Tab> <Tab> <Tab> Evening <Space> star <CtrlEnter>"
                     "<F4> <F3> venus <Enter>" +
                     MarkKeys()),
            0);
  auto records = DbfRecords(work_ / "MYBOOK.DBF");
  ASSERT_EQ(records.size(), 5u);
  EXPECT_EQ(records[4][2], Padded("VENUS", 15));
  EXPECT_EQ(records[4][0], "01/02/1995");
  EXPECT_EQ(records[4][1], "21:05:14");  // the clock after the script's first five seconds
  EXPECT_EQ(records[4][14], "19950102210514");
  // The index compares its keys in upper case, so the lower-case text reaches it.
  EXPECT_EQ(MarkedEntry(), 4);
  EXPECT_EQ(DiaryProblems(), std::vector<std::string>{});
}

// The diary's table is dated, and its new entry stamped, with the program's
// clock: UTC plus the zone of the place, so an instant late in the UTC day is
// already the next day for a place nine hours east.
TEST_F(PlaceE2eTest, NewEntryAndTableDateFollowTheClockInTheZoneOfThePlace) {
  std::ofstream(work_ / "Location.cfg", std::ios::binary)
      << "PLACE=TOKYO\r\nLONGITUDE=139.69EL\r\nLATITUDE=35.69NB\r\nZONE=9\r\n";
  ASSERT_EQ(Run("<wait:5> <CtrlF6> moon <CtrlEnter> <Esc> <Esc>", "/5", "2031-03-04T20:00:00Z"), 0);
  auto records = DbfRecords(work_ / "MYBOOK.DBF");
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1][0], "03/05/2031");
  EXPECT_EQ(records[1][1], "05:00:05");
  const std::string header = ReadFileBytes(work_ / "MYBOOK.DBF").substr(0, 32);
  EXPECT_EQ(header.substr(1, 3), std::string("\x83\x03\x05", 3))
      << "2031-03-05: 131 years since 1900";
  EXPECT_EQ(header[29], '\x01') << "code page 437";
}

TEST_F(PlaceE2eTest, DateSearchLandsOnThatDayOrLater) {
  ExpectMarkedAfter({
      {"<F3> 01/02/1995 <Enter>", 1},  // SATURN, the first entry of the day
      {"<F3> 01/01/1995 <Enter>", 1},
      {"<F3> 01/03/1995 <Enter>", 3},
  });
  EXPECT_EQ(DiaryProblems(), std::vector<std::string>{});
}

TEST_F(PlaceE2eTest, EscBackspaceAndF9LeaveTheDiaryForTheMenu) {
  WriteDiary();
  for (const char* key : {"<Esc>", "<Backspace>", "<F9>"}) {
    ASSERT_EQ(Run(std::string("<wait:5> ") + key + " <snap:menu.png> <Esc>", "/5"), 0) << key;
    EXPECT_EQ(
        Differing(Picture(root_ / "menu.png"), Picture(fs::path(ZEN_E2E_DIR) / "main_menu.png")), 0)
        << key;
  }
  EXPECT_EQ(DiaryProblems(), std::vector<std::string>{});
}

TEST_F(PlaceE2eTest, ShippedDiaryOpensOnItsWelcomeEntry) {
  ASSERT_EQ(RunDiary(MarkKeys()), 0);
  auto records = DbfRecords(work_ / "MYBOOK.DBF");
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(Trimmed(records[0][2]), "WELCOME");
  EXPECT_EQ(MarkedEntry(), 0);
  EXPECT_EQ(DiaryProblems(), std::vector<std::string>{});
}

TEST_F(PlaceE2eTest, HorizonViewKeyWOpensTheDiary) {
  WriteDiary();
  ASSERT_EQ(Run("<wait:5> W" + MarkKeys() + " <Esc> <Esc> <Esc>", "/3"), 0);
  EXPECT_EQ(MarkedEntry(), 3);
  EXPECT_EQ(DiaryProblems(), std::vector<std::string>{});
}

TEST_F(PlaceE2eTest, FirstRunSeedsTheCityDatabaseAndTheDiary) {
  const fs::path data_home = root_ / "xdg";
  const int status =
      WaitStatus(Spawn({ZEN_EXECUTABLE, "--headless", "--keys", "<wait:5> <Esc>", "/5"}, root_,
                       root_ / "out.txt", {}, {"XDG_DATA_HOME=" + data_home.string()}));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const fs::path user = data_home / "zenitharo";
  for (const char* name : {"CITY.DBF", "MYBOOK.DBF"}) {
    EXPECT_EQ(ReadFileBytes(user / name), ReadFileBytes(fs::path(ZEN_SHIPPED_DATA_DIR) / name))
        << name;
  }
  // The diary ran there and built its index files on first use.
  EXPECT_TRUE(fs::exists(user / "MYBKNDX1.TBX"));
  EXPECT_TRUE(fs::exists(user / "MYBKNDX2.TBX"));
}

// ---- Saving the place, zones and the clock's years -----------------------------------

// A failed F7 (here the temporary Location.$$$ cannot be made: a folder holds
// its name) says so on the screen and takes nothing: the horizon view keeps the
// place in force, the one Location.cfg still holds.
TEST_F(PlaceE2eTest, AFailedF7SaysSoAndTheViewKeepsThePlaceInForce) {
  const std::string old_cfg = Cfg();
  fs::create_directory(work_ / "Location.$$$");
  std::ofstream(work_ / "Location.$$$" / "keep") << "not the program's";
  ASSERT_EQ(Run("<wait:5> C <F3> Tokyo <Enter> <F7> <snap:" +
                    (root_ / "location_not_saved.png").string() +
                    "> <F9> <snap:" + (root_ / "after.png").string() + "> <Esc> <Esc>",
                "/3"),
            0)
      << ReadFileBytes(root_ / "out.txt");
  ExpectReviewed("location_not_saved.png");
  EXPECT_EQ(Cfg(), old_cfg);
  EXPECT_EQ(ReadFileBytes(work_ / "Location.$$$" / "keep"), "not the program's");
  ASSERT_EQ(Run("<wait:5> C <F9> <snap:" + (root_ / "plain.png").string() + "> <Esc> <Esc>", "/3"),
            0);
  EXPECT_EQ(Differing(Picture(root_ / "after.png"), Picture(root_ / "plain.png")), 0)
      << "the view shows the place Location.cfg holds";
  EXPECT_EQ(CityProblems(), std::vector<std::string>{});
}

// Zones no place has, in the city table: F7 and F8 take nothing and write
// nothing; in Location.cfg: the built-in place, as for a bad longitude.
TEST_F(PlaceE2eTest, AZoneNoPlaceHasIsNeitherTakenNorWrittenNorRead) {
  const std::vector<std::vector<std::string>> cities = {
      {" Atlantis", " Sea", "+0300000", "+100000", " -99  ", ""},
      {" Beyond", " Kiribati", "+1500000", "+020000", " 14.01", ""},
      {" Bakers", " USA", "+1763000", "+001200", " -12.5", ""},
  };
  std::ofstream(work_ / "CITY.DBF", std::ios::binary) << DbfBytes(kCityFields, cities);
  const std::string old_cfg = Cfg();
  ASSERT_EQ(Run("<wait:5> C <F9> <snap:" + (root_ / "plain.png").string() + "> <Esc> <Esc>", "/3"),
            0);
  for (const char* city : {"Atlantis", "Beyond", "Bakers"}) {
    ASSERT_EQ(Run(std::string("<wait:5> C <F3> ") + city + " <Enter> <F7> <F8> <F9> <snap:" +
                      (root_ / "after.png").string() + "> <Esc> <Esc>",
                  "/3"),
              0)
        << city;
    EXPECT_EQ(Cfg(), old_cfg) << city;
    EXPECT_EQ(Differing(Picture(root_ / "after.png"), Picture(root_ / "plain.png")), 0) << city;
  }
  // Location.cfg with such a zone reads as the built-in place.
  const auto view_with = [this](const std::string& cfg, const std::string& snap) {
    std::ofstream(work_ / "Location.cfg", std::ios::binary) << cfg;
    return Run("<wait:5> <snap:" + (root_ / snap).string() + "> <Esc> <Esc>", "/3");
  };
  ASSERT_EQ(view_with(CfgOf("DEFAULT PLACE", "8.21EL", "47.42NB", "1"), "default.png"), 0);
  for (const char* zone : {"-99", "14.01", "-12.5"}) {
    ASSERT_EQ(view_with(CfgOf("TOKYO", "139.69EL", "35.69NB", zone), "bad.png"), 0) << zone;
    EXPECT_EQ(Differing(Picture(root_ / "bad.png"), Picture(root_ / "default.png")), 0) << zone;
  }
}

// --clock takes starts within the years 1 to 9998 only, the written time and
// its UTC alike; a start outside is bad usage, said in one line.
TEST_F(PlaceE2eTest, ClockStartsOutsideTheYears1To9998AreRefused) {
  struct Case {
    const char* Clock;
    bool Taken;
    const char* Said;  // part of the line on standard error
  } cases[] = {
      {"9998-12-31T23:59:59", true, ""},
      {"9998-12-31T23:59:59+14:00", true, ""},
      {"9998-12-31T23:59:59Z", true, ""},
      {"0001-01-01T00:00:00", true, ""},
      {"0001-01-01T00:00:00-14:00", true, ""},
      {"9999-12-31T23:59:58", false,
       "the clock runs from 0001-01-01T00:00:00 to 9998-12-31T23:59:59"},
      {"9999-01-01T00:00:00Z", false, "the clock runs from"},
      {"9998-12-31T23:59:59-12:00", false, "that is 9999-01-01T11:59:59 UTC"},
      {"9998-12-31T23:59:59-00:01", false, "that is 9999-01-01T00:00:59 UTC"},
      {"0001-01-01T00:00:00+01:00", false, "that is 0000-12-31T23:00:00 UTC"},
  };
  for (const Case& c : cases) {
    const int code = e2e::Run(HeadlessCommand(work_, c.Clock, "<wait:5> <Esc> <Esc>", "/3"), root_,
                              root_ / "out.txt", root_ / "err.txt");
    const std::string err = ReadFileBytes(root_ / "err.txt");
    if (c.Taken) {
      EXPECT_EQ(code, 0) << c.Clock << ": " << err;
      EXPECT_EQ(err, "") << c.Clock;
    } else {
      EXPECT_EQ(code, 2) << c.Clock;
      EXPECT_EQ(err.rfind(std::string("zenitharo: bad --clock \"") + c.Clock + "\" (", 0), 0u)
          << err;
      EXPECT_NE(err.find(c.Said), std::string::npos) << err;
      EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
  }
}

// A diary entry added at the end of the clock's years is stamped with its last
// second, whatever the zone of the place puts beyond it, and passes the check.
TEST_F(PlaceE2eTest, AnEntryAddedAtTheEndOfTheYearsIsStampedWithItsLastSecond) {
  struct Case {
    const char* Clock;
    const char* Cfg;  // "" keeps the shipped place (zone 1)
  } cases[] = {
      {"9998-12-31T23:59:58", ""},
      {"9998-12-31T20:00:00Z",
       "PLACE=TOKYO\r\nLONGITUDE=139.69EL\r\nLATITUDE=35.69NB\r\nZONE=9\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Clock);
    if (*c.Cfg) std::ofstream(work_ / "Location.cfg", std::ios::binary) << c.Cfg;
    fs::remove(work_ / "MYBOOK.DBF");
    WriteDiary();
    ASSERT_EQ(Run("<wait:5> <CtrlF6> moon <CtrlEnter> <Esc> <Esc>", "/5", c.Clock), 0)
        << ReadFileBytes(root_ / "out.txt");
    auto records = DbfRecords(work_ / "MYBOOK.DBF");
    ASSERT_EQ(records.size(), kEntries.size() + 1);
    EXPECT_EQ(records.back()[0], "12/31/9998");
    EXPECT_EQ(records.back()[1], "23:59:59");
    EXPECT_EQ(records.back()[14], "99981231235959");
    EXPECT_EQ(DiaryProblems(), std::vector<std::string>{});
  }
}

// zenitharo-db check reads the diary's DATE, TIME and SORTDATE as a save writes
// them: what no save writes is named by record and field, with exit code 1.
TEST_F(PlaceE2eTest, CheckReportsDiaryDatesNoSaveWrites) {
  auto entry = [](const std::string& date, const std::string& time, const std::string& sort) {
    std::vector<std::string> r = DiaryEntry("01/01/2000", "00:00:00", "K", "T", "");
    r[0] = date;
    r[1] = time;
    r[14] = sort;
    return r;
  };
  const std::vector<std::vector<std::string>> records = {
      entry("01/02/1995", "21:00:00", "19950102210000"),  // sound
      entry("00/10/1000", "00:00:03", "10000010000003"),  // the clock's year 10000
      entry("12/31/9998", "23:59:59", "99981231235960"),  // SORTDATE of another time
      entry("02/30/2001", "12:00:00", "20010230120000"),  // no such day
      entry("01/02/1995", "12:60:00", "19950102126000"),  // no such minute
      entry("  /  /    ", "1 :  :  ", "        1     "),  // blank date, part of a time
      entry("12/31/9999", "29:59:59", "99991231295959"),  // the form's limits
      entry("", "", ""),                                  // appended, never saved
  };
  std::ofstream(work_ / "MYBOOK.DBF", std::ios::binary) << DbfBytes(DiaryFields(), records);
  const std::string command = "cd '" + work_.string() + "' && '" +
                              (fs::path(ZEN_EXECUTABLE).parent_path() / "zenitharo-db").string() +
                              "' check MYBOOK.DBF > '" + (root_ / "check.txt").string() + "' 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  const std::string file = (work_ / "MYBOOK.DBF").string();
  EXPECT_EQ(ReadFileBytes(root_ / "check.txt"),
            file + ": record 2: DATE \"00/10/1000\" is no date a diary save writes (mm/dd/yyyy)\n" +
                file +
                ": record 3: SORTDATE \"99981231235960\" does not follow from DATE and TIME "
                "(\"99981231235959\")\n" +
                file +
                ": record 4: DATE \"02/30/2001\" is no date a diary save writes (mm/dd/yyyy)\n" +
                file + ": record 5: TIME \"12:60:00\" is no time a diary save writes (hh:mm:ss)\n");
  // Only the diary's layout is read so: other tables with a DATE field are not.
  std::ofstream(work_ / "OTHER.DBF", std::ios::binary)
      << DbfBytes({{"DATE", 8}, {"TIME", 8}, {"SORTDATE", 14}}, {{"yesterday", "noon", "x"}});
  const std::string other = "cd '" + work_.string() + "' && '" +
                            (fs::path(ZEN_EXECUTABLE).parent_path() / "zenitharo-db").string() +
                            "' check OTHER.DBF > /dev/null 2>&1";
  EXPECT_EQ(std::system(other.c_str()), 0);
}

}  // namespace
