// The location database screen, run in-process on a small city table: opening
// and index rebuilding, moving, searching, editing and adding places, taking a
// place over, Location.cfg, the world map, the engine error report and the
// write-protected notice.
#include "place/location_screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "db/check.h"
#include "db/dbf.h"
#include "db/errors.h"
#include "db/tbx.h"
#include "place/place_fields.h"
#include "place/screen_state.h"
#include "place/world_map.h"
#include "platform/files.h"
#include "platform/graphics.h"
#include "screen_test_support.h"
#include "shell/config.h"
#include "shell/sky_clock.h"
#include "shell/state.h"

namespace place {
namespace {

using namespace place_test;

// Natural order: Berlin, Adelaide, Zürich, New York, Cairo.
// City order: Adelaide, Berlin, Cairo, New York, Zürich (keys ..., ZUERICH).
// Country order: Australia, Egypt, Germany, Switzerland, USA.
const std::vector<std::vector<std::string>> kCities = {
    {" Berlin", " Germany", "-0132400", "+523100", " +  1 ", " Brandenburg"},
    {" Adelaide", " Australia", "-1383600", "-345600", " + 10 ", " South Australia, zone +9.5"},
    {" Z\x81rich", " Switzerland", "-0083200", "+472200", " +  1 ", ""},
    {" New York", " USA", "+0740000", "+404200", " -  5 ", " New York"},
    {" Cairo", " Egypt", "-0311500", "+300300", " +  2 ", ""},
};

// The name as UseSelectedCity sets it: LOCATION without its first character.
std::string Taken(const std::string& name) {
  std::string s = name;
  s.resize(31, ' ');
  return s;
}

[[noreturn]] void ThrowExit(int code) { throw code; }

// The text without the blanks after it.
std::string Trimmed(const std::string& text) {
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

class LocationScreenTest : public ScreenTest {
 protected:
  void WriteFiles() override {
    work_->Write("CITY.DBF", DbfBytes(kCityFields, kCities));
    shell::Sky.PlaceName = "CAIRO";
    shell::Sky.Longitude = 1.5;
    shell::Sky.Latitude = 2.5;
    shell::Sky.TimeZone = 3;
    shell::Sky.LocationFileName = "Location.cfg";
    TheScreenState().EndProgram = ThrowExit;
  }
  // Runs the screen with the steps given so far (the end of the steps leaves it).
  void RunScreen() { LocationScreen(); }
  // Runs the screen as RunScreen does; returns the code the program was ended
  // with (0 when the screen returned).
  int ExitCodeOfScreen() {
    try {
      RunScreen();
    } catch (int c) {
      CurrentStepsEndedEarly();  // the program ended: the keys after it are moot
      return c;
    }
    return 0;
  }
  // Each case from a fresh start: the keys run the screen, then the place it took
  // over must be the one named (LOCATION without its first character).
  struct TakenCase {
    const char* Keys;
    const char* Taken;
  };
  void ExpectTaken(const std::vector<TakenCase>& cases) {
    for (const TakenCase& c : cases) {
      TearDown();
      SetUp();
      host_->Keys(c.Keys);
      RunScreen();
      EXPECT_EQ(shell::Sky.PlaceName, Taken(c.Taken)) << c.Keys;
    }
  }

  // Problems of both index files against the data file, as found on disk.
  std::vector<std::string> IndexProblems() {
    return place_test::IndexProblems("CITY", {"INDEX1", "INDEX2"});
  }
};

TEST_F(LocationScreenTest, FirstEntryBuildsBothIndexesAndOpensOnTheConfiguredPlace) {
  host_->Then([] {
    EXPECT_EQ(ScreenText(5, 18, 10), " Cairo    ");
    EXPECT_EQ(ScreenText(6, 18, 10), " Egypt    ");
    EXPECT_EQ(ScreenText(8, 18, 16), " - 031\xF8 15' 00\" ");
    EXPECT_EQ(ScreenText(9, 18, 16), " +  30\xF8 03' 00\" ");
    EXPECT_EQ(ScreenText(11, 18, 6), " +  2 ");
    EXPECT_EQ(ScreenAttr(18, 5), 0x1F);
    EXPECT_EQ(ScreenText(5, 15, 2), "->");  // city order
    EXPECT_EQ(ScreenText(6, 15, 2), "  ");
    EXPECT_EQ(ScreenText(2, 18, 31), "  \xFE\xFE  SELECT NEW LOCATION  \xFE\xFE  ");
    EXPECT_EQ(ScreenAttr(18, 2), 0x4F);
    EXPECT_EQ(ScreenText(1, 1, 4), " \xC9\xCD\xCD");
    EXPECT_EQ(ScreenText(25, 78, 3), "\xCD\xBC ");
    EXPECT_EQ(ScreenText(15, 1, 4), " \xC7\xC4\xC4");
    EXPECT_EQ(ScreenText(10, 79, 1), "\xBA");
    EXPECT_EQ(ScreenAttr(2, 10), 0x70);
  });
  host_->Keys("<F9>");
  RunScreen();
  EXPECT_TRUE(fs::exists(In("INDEX1.TBX")));
  EXPECT_TRUE(fs::exists(In("INDEX2.TBX")));
  EXPECT_EQ(IndexProblems(), std::vector<std::string>{});
  // The screen leaves the text screen cleared to black.
  EXPECT_EQ(ScreenText(5, 1, 80), std::string(80, ' '));
  EXPECT_EQ(ScreenAttr(1, 1) & 0x70, 0);
}

TEST_F(LocationScreenTest, AMissingIndexRebuildsBothAndShowsCityOrder) {
  host_->Keys("<F9>");
  RunScreen();
  fs::remove(In("INDEX2.TBX"));
  auto before = fs::last_write_time(In("INDEX1.TBX"));
  StepHost* steps = InstallStepHost(platform::DateTime{});
  steps->Keys("<CtrlPgDn>");
  steps->Then([] { EXPECT_EQ(ScreenText(5, 18, 10), " Adelaide "); });
  steps->Keys("<Up>");
  steps->Then([] { EXPECT_EQ(ScreenText(5, 18, 10), " Berlin   "); });
  steps->Keys("<Up> <F8>");
  RunScreen();
  EXPECT_TRUE(fs::exists(In("INDEX2.TBX")));
  EXPECT_GE(fs::last_write_time(In("INDEX1.TBX")), before);
  EXPECT_EQ(shell::Sky.PlaceName, Taken("Cairo"));
  EXPECT_EQ(IndexProblems(), std::vector<std::string>{});
}

TEST_F(LocationScreenTest, MovesInTheMasterOrder) {
  ExpectTaken({
      {"<CtrlPgUp> <F8>", "Z\x81rich"},         // last record
      {"<CtrlPgUp> <Up> <F8>", "Z\x81rich"},    // Up on the last record stays
      {"<CtrlPgDn> <Down> <F8>", "Adelaide"},   // Down on the first stays
      {"<CtrlPgDn> <PgUp> <F8>", "Z\x81rich"},  // +10 stops at the end
      {"<CtrlPgUp> <PgDn> <F8>", "Adelaide"},
      {"<Down> <F8>", "Berlin"},                   // from Cairo one back
      {"<F4> <CtrlPgDn> <F8>", "Adelaide"},        // Australia first
      {"<F4> <CtrlPgDn> <Up> <F8>", "Cairo"},      // then Egypt
      {"<F4> <F4> <CtrlPgUp> <F8>", "Z\x81rich"},  // back in city order
  });
}

TEST_F(LocationScreenTest, F4SwitchesTheIndexAndTheMarker) {
  host_->Keys("<F4>");
  host_->Then([] {
    EXPECT_EQ(ScreenText(5, 15, 2), "  ");
    EXPECT_EQ(ScreenText(6, 15, 2), "->");
  });
  host_->Keys("<F4>");
  host_->Then([] {
    EXPECT_EQ(ScreenText(5, 15, 2), "->");
    EXPECT_EQ(ScreenText(6, 15, 2), "  ");
  });
  host_->Keys("<F9>");
  RunScreen();
}

TEST_F(LocationScreenTest, SearchByCityAndByCountry) {
  ExpectTaken({
      {"<F3> New <CtrlEnter> <F8>", "New York"},
      {"<F3> new york <Enter> <F8>", "New York"},  // keys are compared in upper case
      {"<F3> Bf <Enter> <F8>", "Cairo"},           // between two keys: the next one
      {"<F3> zz <Enter> <F8>", "Z\x81rich"},       // above every key: the last
      {"<F4> <F3> Swi <Enter> <F8>", "Z\x81rich"},
      {"<F4> <F3> Egypt <Enter> <F8>", "Cairo"},
  });
}

TEST_F(LocationScreenTest, SearchFormShowsItsPromptForTheCurrentIndex) {
  host_->Keys("<F4> <F3>");
  host_->Then([] {
    EXPECT_EQ(ScreenText(6, 5, 8), " Country");
    EXPECT_EQ(ScreenAttr(18, 6), 0x1B);  // the field being edited
  });
  host_->Keys("<Esc> <F9>");
  RunScreen();
}

TEST_F(LocationScreenTest, NewPlaceStaysCurrentAfterTheSortAndIsTakenOverExactly) {
  host_->Keys("<CtrlF6>");
  host_->Then([] {
    EXPECT_EQ(ScreenText(24, 23, 34), "  \x18\x19 cursor    <Ctrl-Enter> Save  ");
    EXPECT_EQ(ScreenText(20, 30, 19), " Please enter city.");
    EXPECT_EQ(ScreenAttr(30, 20), 0x3E);
    EXPECT_EQ(ScreenText(21, 30, 19), " Field is required!");
    EXPECT_EQ(ScreenAttr(30, 21), 0x3F);
    EXPECT_EQ(ScreenText(8, 18, 16), " + 000\xF8 00' 00\" ");
    EXPECT_EQ(ScreenText(11, 18, 6), " +0   ");
  });
  host_->Keys("Aarau <Down> Switzerland <Down>");
  host_->Then(
      [] { EXPECT_EQ(ScreenText(20, 22, 40), "Please enter the geographic longitude : "); });
  host_->Keys("-0080312 <Down> +472336 <Down>");
  host_->Then(
      [] { EXPECT_EQ(ScreenText(20, 22, 47), "Please enter the time-zone ( Greenwich = 0 ) : "); });
  host_->Keys("+ <Space> 1 <Down> canton <CtrlEnter>");
  host_->Then([] {
    EXPECT_EQ(ScreenText(5, 18, 10), " Aarau    ");
    EXPECT_EQ(ScreenText(24, 23, 34), std::string(34, ' '));
  });
  host_->Keys("<F8>");
  RunScreen();
  EXPECT_EQ(shell::Sky.PlaceName, Taken("Aarau"));
  EXPECT_NEAR(shell::Sky.Longitude, -(8 + 3 / 60.0 + 12 / 3600.0), 1e-12);
  EXPECT_NEAR(shell::Sky.Latitude, 47 + 23 / 60.0 + 36 / 3600.0, 1e-12);
  EXPECT_EQ(shell::Sky.TimeZone, 1);
  auto records = DbfRecords(In("CITY.DBF"));
  ASSERT_EQ(records.size(), 6u);
  EXPECT_EQ(records[5][0], " Aarau" + std::string(26, ' '));
  EXPECT_EQ(records[5][1].substr(0, 13), " Switzerland ");
  EXPECT_EQ(records[5][2], "-0080312");
  EXPECT_EQ(records[5][3], "+472336");
  EXPECT_EQ(records[5][4], " +1   ");
  EXPECT_EQ(records[5][5].substr(0, 8), " canton ");
  EXPECT_EQ(IndexProblems(), std::vector<std::string>{});
}

TEST_F(LocationScreenTest, ALongitudeOfMinusEightDegreesTwelveThirtySixIsEast) {
  host_->Keys("<F3> Berlin <Enter> <CtrlF5> <Down> <Down> -0081236 <CtrlEnter> <F8>");
  RunScreen();
  EXPECT_EQ(shell::Sky.PlaceName, Taken("Berlin"));
  EXPECT_NEAR(shell::Sky.Longitude, -8.21, 1e-12);
  auto records = DbfRecords(In("CITY.DBF"));
  EXPECT_EQ(records[0][2], "-0081236");
  EXPECT_EQ(records[0][5].substr(0, 13), " Brandenburg ");  // the other fields as they were
}

TEST_F(LocationScreenTest, EditingKeyFieldsMovesTheRecordInBothIndexes) {
  struct Case {
    const char* Keys;
    const char* Taken;
  } cases[] = {
      {"<CtrlPgUp> <Down> <F8>", "Xerlin"},  // just before Zürich in city order
      {"<F4> <CtrlPgUp> <F8>", "Xerlin"},    // Yermany is the last country
      {"<F8>", "Xerlin"},                    // and it stays current after the sort
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    host_->Keys("<F3> Berlin <Enter> <CtrlF5> X <Down> Y <CtrlEnter>");
    host_->Keys(c.Keys);
    RunScreen();
    EXPECT_EQ(shell::Sky.PlaceName, Taken(c.Taken)) << c.Keys;
    EXPECT_EQ(IndexProblems(), std::vector<std::string>{});
  }
}

TEST_F(LocationScreenTest, EscapeFromTheEditFormStillWritesTheFieldsBack) {
  host_->Keys(
      "<F3> Cairo <Enter> <CtrlF5> <Down> <Down> <Down> <Down> <Down> old <Space> town <Esc> <F9>");
  RunScreen();
  auto records = DbfRecords(In("CITY.DBF"));
  EXPECT_EQ(records[4][5].substr(0, 10), " old town ");
  EXPECT_EQ(shell::Sky.PlaceName, "CAIRO");  // F9 took nothing over
}

TEST_F(LocationScreenTest, F7WritesLocationCfgWithAWholeZone) {
  host_->Keys("<F3> New <Space> York <Enter> <F7>");
  RunScreen();
  EXPECT_EQ(ReadFileBytes(In("Location.cfg")),
            "PLACE=New York\r\nLONGITUDE=74.00WL\r\nLATITUDE=40.70NB\r\nZONE=-5\r\n");
  EXPECT_EQ(shell::Sky.TimeZone, -5);
}

TEST_F(LocationScreenTest, BackspaceAndF9ChangeNothing) {
  for (const char* keys : {"<CtrlPgUp> <Backspace>", "<CtrlPgUp> <F9>"}) {
    TearDown();
    SetUp();
    work_->Write("Location.cfg", "PLACE=CAIRO\r\n");
    host_->Keys(keys);
    RunScreen();
    EXPECT_EQ(shell::Sky.PlaceName, "CAIRO") << keys;
    EXPECT_EQ(shell::Sky.Longitude, 1.5);
    EXPECT_EQ(shell::Sky.Latitude, 2.5);
    EXPECT_EQ(shell::Sky.TimeZone, 3);
    EXPECT_EQ(ReadFileBytes(In("Location.cfg")), "PLACE=CAIRO\r\n");
  }
}

TEST_F(LocationScreenTest, OtherKeysDoNothing) {
  host_->Keys("<F10> <Left> x <Enter> <F8>");
  RunScreen();
  EXPECT_EQ(shell::Sky.PlaceName, Taken("Cairo"));
}

TEST_F(LocationScreenTest, HelpScreenAndBack) {
  host_->Keys("<F1>");
  host_->Then([] {
    EXPECT_EQ(ScreenText(2, 5, 18), " \xFE  HELP SCREEN \xFE ");
    EXPECT_EQ(ScreenAttr(5, 2), 0x5F);
    EXPECT_EQ(ScreenText(15, 5, 60),
              " \xFE  F7  Exit and save selected city to disk ( location.cfg )");
    EXPECT_EQ(ScreenAttr(5, 15), 0x1E);
    EXPECT_EQ(ScreenText(24, 50, 23), "Press Enter to continue");
    EXPECT_EQ(ScreenAttr(50, 24), 0x9C);
  });
  host_->Keys("<Backspace>");  // any key closes the help; it does not act in the screen
  host_->Then([] {
    EXPECT_EQ(ScreenText(5, 18, 10), " Cairo    ");
    EXPECT_EQ(ScreenText(5, 15, 2), "->");
  });
  host_->Keys("<F1> <F9>");  // an extended key is read whole
  host_->Then([] { EXPECT_EQ(ScreenText(5, 18, 10), " Cairo    "); });
  host_->Keys("<F9>");
  RunScreen();
}

TEST_F(LocationScreenTest, WorldMapMarksThePlaceAndTheKeyActsInTheScreen) {
  host_->Keys("<F3> Berlin <Enter> <F2>");
  host_->Then([] {
    EXPECT_FALSE(platform::TheDisplay().IsText());
    MapPixel at = PlacePixel(TheScreenState().WorldMap, -(13 + 24 / 60.0), 52 + 31 / 60.0);
    EXPECT_EQ(platform::GetPixel(at.X, at.Y), 14);
    EXPECT_EQ(platform::GetPixel(at.X + 3, at.Y), 12);
    EXPECT_EQ(TheScreenState().WorldMap.Xdiv, 60);
    EXPECT_EQ(TheScreenState().WorldMap.Ydiv, 43);
  });
  host_->Keys("<F8>");  // closes the map and is then handled by the screen
  RunScreen();
  EXPECT_TRUE(platform::TheDisplay().IsText());
  EXPECT_EQ(shell::Sky.PlaceName, Taken("Berlin"));
}

TEST_F(LocationScreenTest, EngineErrorEndsTheProgramWithTheReportLine) {
  std::string bad = DbfBytes(kCityFields, kCities);
  bad[0] = 4;  // not a data file
  work_->Write("CITY.DBF", bad);
  const int code = ExitCodeOfScreen();
  EXPECT_EQ(code, 1);
  EXPECT_EQ(ScreenText(24, 1, 50), "Es trat der Laufzeitfehler 303 in der Datei  auf! ");
  EXPECT_EQ(db::PeekDbError(), 0);
}

TEST_F(LocationScreenTest, MissingDataFileIsReportedWithItsName) {
  fs::remove(In("CITY.DBF"));
  const int code = ExitCodeOfScreen();
  EXPECT_EQ(code, 1);
  std::string line = ScreenText(24, 1, 80) + ScreenText(25, 1, 80);
  EXPECT_EQ(line.rfind("Es trat der Laufzeitfehler 2 in der Datei ", 0), 0u) << line;
  EXPECT_NE(line.find("CITY.DBF auf! "), std::string::npos) << line;
}

// The report of an engine error: the whole file name wrapped onto the next
// rows (the screen scrolls up when it runs past row 25), the same line on
// standard error, and the host holds it once the table is closed and the
// half-written index files are gone.
TEST_F(LocationScreenTest, EngineErrorReportIsShownWholeOnStandardErrorAndHeld) {
  // A working folder deep enough that CITY.DBF's full path passes 79
  // characters; it holds index files (which the report removes) but no CITY.DBF.
  const fs::path deep = In(std::string(130, 'f'));
  fs::create_directory(deep);
  fs::copy_file(In("CITY.DBF"), deep / "INDEX1.TBX");
  fs::copy_file(In("CITY.DBF"), deep / "INDEX2.TBX");
  fs::current_path(deep);
  const std::string line =
      "Es trat der Laufzeitfehler 2 in der Datei " + (deep / "CITY.DBF").string() + " auf! ";
  ASSERT_GT(line.size(), 160u);
  ASSERT_LE(line.size(), 240u);
  bool cleaned_up = false;
  host_->OnHold = [&] {
    cleaned_up = !fs::exists(deep / "INDEX1.TBX") && !fs::exists(deep / "INDEX2.TBX");
  };
  testing::internal::CaptureStderr();
  const int code = ExitCodeOfScreen();
  const std::string err = testing::internal::GetCapturedStderr();
  fs::current_path(work_->Path());
  EXPECT_EQ(err, "zenitharo: " + line + "\n");
  EXPECT_EQ(code, 1);
  EXPECT_EQ(host_->Holds, 1);
  EXPECT_TRUE(cleaned_up);
  // Three rows from row 24 on: the screen scrolled up by one.
  EXPECT_EQ(ScreenText(23, 1, 80) + ScreenText(24, 1, 80) + ScreenText(25, 1, 80),
            line + std::string(240 - line.size(), ' '));
}

TEST_F(LocationScreenTest, WriteProtectedDirectoryShowsTheNoticeOnly) {
  platform::HostFileSystem host_files;
  platform::FaultInjectingFileSystem faulty(&host_files);
  faulty.FailCreate(1);
  platform::ScopedFileSystem scoped(&faulty);
  host_->Then([] {
    EXPECT_EQ(ScreenText(12, 25, 25), "Disk is write-protected !");
    EXPECT_EQ(ScreenAttr(25, 12), 0x0F);
    EXPECT_FALSE(platform::TheDisplay().CursorVisible());
  });
  host_->Keys("<F8>");
  platform::SetCursorShape(6, 7);
  RunScreen();
  EXPECT_EQ(platform::QueuedKeyCount(), 2) << "the key stays unread";
  EXPECT_TRUE(platform::TheDisplay().CursorVisible());
  EXPECT_EQ(shell::Sky.PlaceName, "CAIRO");
  EXPECT_FALSE(fs::exists(In("INDEX1.TBX")));
}

TEST_F(LocationScreenTest, AFailureDuringSortAndSaveKeepsTheEditAndRebuildsTheIndexesNextTime) {
  host_->Keys("<F9>");
  RunScreen();  // builds both index files
  ASSERT_TRUE(fs::exists(In("INDEX2.TBX")));
  platform::HostFileSystem host_files;
  platform::FaultInjectingFileSystem faulty(&host_files);
  // Creates: TEST.TST, then INDEX1.TBX and INDEX2.TBX of the sort and save.
  faulty.FailCreate(3);
  int code = 0;
  {
    platform::ScopedFileSystem scoped(&faulty);
    StepHost* steps = InstallStepHost(platform::DateTime{});
    steps->Keys(
        "<F3> Cairo <Enter> <CtrlF5> <Down> <Down> <Down> <Down> <Down> Nile <CtrlEnter> <F9>");
    code = ExitCodeOfScreen();
  }
  EXPECT_EQ(code, 1);
  EXPECT_EQ(ScreenText(24, 1, 30), "Es trat der Laufzeitfehler 5 i");
  EXPECT_EQ(db::PeekDbError(), 0);
  EXPECT_FALSE(fs::exists(In("INDEX1.TBX")));
  EXPECT_FALSE(fs::exists(In("INDEX2.TBX")));
  EXPECT_FALSE(fs::exists(In("TEST.TST")));
  EXPECT_EQ(DbfRecords(In("CITY.DBF"))[4][5].substr(0, 6), " Nile ");
  // The next entry builds both again and finds the edited place.
  StepHost* steps = InstallStepHost(platform::DateTime{});
  steps->Keys("<F3> Cairo <Enter>");
  steps->Then([] { EXPECT_EQ(ScreenText(13, 18, 6), " Nile "); });
  steps->Keys("<F9>");
  RunScreen();
  EXPECT_EQ(IndexProblems(), std::vector<std::string>{});
}

// A failed F7 says so and takes nothing: the old Location.cfg stays whole, no
// temporary file is left, the place in use stays; F8 then uses the place for
// this run only.
TEST_F(LocationScreenTest, AFailedF7SaysSoKeepsTheOldFileAndTakesNothing) {
  struct FaultCase {
    const char* What;
    void (*Fault)(platform::FaultInjectingFileSystem&);
    const char* Line;
  } cases[] = {
      {"full disk", [](platform::FaultInjectingFileSystem& f) { f.FailWritesAfter(f.Writes()); },
       "  Location not saved (error 101) !  F8 uses it unsaved  "},
      {"rename refused",
       [](platform::FaultInjectingFileSystem& f) { f.FailRename(f.Renames() + 1); },
       "  Location not saved (error 5) !  F8 uses it unsaved  "},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.What);
    TearDown();
    SetUp();
    const std::string old_cfg = "PLACE=CAIRO\r\nLONGITUDE=1.50WL\r\nLATITUDE=2.50NB\r\nZONE=3\r\n";
    work_->Write("Location.cfg", old_cfg);
    platform::HostFileSystem host_files;
    platform::FaultInjectingFileSystem faulty(&host_files);
    platform::ScopedFileSystem scoped(&faulty);
    host_->Keys("<F3> New <Space> York <Enter>");
    host_->Then([&] { c.Fault(faulty); });
    host_->Keys("<F7>");
    host_->Then([&] {
      EXPECT_TRUE(faulty.Fired());
      EXPECT_EQ(ScreenText(24, 23, 56), c.Line + std::string(56 - std::strlen(c.Line), ' '));
      EXPECT_EQ(ScreenAttr(23, 24), 0x3E);
      EXPECT_EQ(ScreenText(5, 18, 9), " New York") << "the screen stays on the place";
      EXPECT_EQ(shell::Sky.PlaceName, "CAIRO");
      EXPECT_EQ(shell::Sky.TimeZone, 3);
      EXPECT_EQ(ReadFileBytes(In("Location.cfg")), old_cfg);
      EXPECT_FALSE(fs::exists(In("Location.$$$")));
      faulty.Reset();  // room on the disk again
    });
    host_->Keys("<Down>");
    host_->Then([] { EXPECT_EQ(ScreenText(24, 23, 56), std::string(56, ' ')); });
    host_->Keys("<Up> <F8>");
    RunScreen();
    EXPECT_EQ(shell::Sky.PlaceName, Taken("New York"));
    EXPECT_EQ(shell::Sky.TimeZone, -5);
    EXPECT_EQ(ReadFileBytes(In("Location.cfg")), old_cfg);
    EXPECT_FALSE(fs::exists(In("Location.$$$")));
  }
}

// Zones no place has, as a table may hold them: F7 and F8 take nothing and
// write nothing, and say why; the place's zone typed anew is taken.
const std::vector<std::vector<std::string>> kBadZoneCities = {
    {" Atlantis", " Sea", "+0300000", "+100000", " -99  ", ""},
    {" Beyond", " Kiribati", "+1500000", "+020000", " 14.01", ""},
    {" Bakers", " USA", "+1763000", "+001200", " -12.5", ""},
};

class BadZoneScreenTest : public LocationScreenTest {
 protected:
  void WriteFiles() override {
    LocationScreenTest::WriteFiles();
    work_->Write("CITY.DBF", DbfBytes(kCityFields, kBadZoneCities));
    work_->Write("Location.cfg", "PLACE=CAIRO\r\n");
  }
};

TEST_F(BadZoneScreenTest, AZoneNoPlaceHasIsNeitherTakenNorWritten) {
  struct Case {
    const char* City;
    const char* Line;
  } cases[] = {
      {"Atlantis", "  Zone -99 not within -12 .. +14 !  ^F5 edits it  "},
      {"Beyond", "  Zone 14.01 not within -12 .. +14 !  ^F5 edits it  "},
      {"Bakers", "  Zone -12.5 not within -12 .. +14 !  ^F5 edits it  "},
  };
  for (const Case& c : cases) {
    for (const char* key : {"<F7>", "<F8>"}) {
      SCOPED_TRACE(std::string(c.City) + " " + key);
      TearDown();
      SetUp();
      host_->Keys(std::string("<F3> ") + c.City + " <Enter> " + key);
      host_->Then([&c] {
        EXPECT_EQ(Trimmed(ScreenText(24, 23, 56)), Trimmed(c.Line));
        EXPECT_EQ(ScreenAttr(23, 24), 0x3E);
      });
      host_->Keys("<F9>");
      RunScreen();
      EXPECT_EQ(shell::Sky.PlaceName, "CAIRO");
      EXPECT_EQ(shell::Sky.TimeZone, 3);
      EXPECT_EQ(ReadFileBytes(In("Location.cfg")), "PLACE=CAIRO\r\n");
    }
  }
  // The zone typed anew in the edit form is one a place has: F7 takes and saves it.
  TearDown();
  SetUp();
  host_->Keys("<F3> Atlantis <Enter> <CtrlF5> <Down> <Down> <Down> <Down> -2 <CtrlEnter> <F7>");
  RunScreen();
  EXPECT_EQ(shell::Sky.TimeZone, -2);
  EXPECT_EQ(ReadFileBytes(In("Location.cfg")),
            "PLACE=Atlantis\r\nLONGITUDE=30.00WL\r\nLATITUDE=10.00NB\r\nZONE=-2\r\n");
}

// Zones with a fraction, as the shipped table stores them, beside whole zones in
// the older layout; and the same places as a tool that rewrote the table leaves
// them: character fields without their leading blank.
const std::vector<std::vector<std::string>> kZoneCities = {
    {" Mumbai", " India", "-0725000", "+185800", " +5.5 ", " Maharashtra"},
    {" Kathmandu", " Nepal", "-0851900", "+274300", " +5.75", ""},
    {" St. John's", " Canada", "+0524300", "+473400", " -3.5 ", " Newfoundland"},
    {" Apia", " Samoa", "+1714400", "-135000", " +13  ", ""},
    {" Ushuaia", " Argentina", "+0681800", "-544800", " -  3 ", ""},
};
const std::vector<std::vector<std::string>> kRewrittenCities = {
    {"Mumbai", "India", "-0725000", "+185800", "+5.5", "Maharashtra"},
    {"Ushuaia", "Argentina", "+0681800", "-544800", "-  3", ""},
};

// The ZONE line of the Location.cfg that F7 wrote.
std::string ZoneLine(const std::string& cfg) {
  std::size_t at = cfg.find("ZONE=");
  return at == std::string::npos ? "" : cfg.substr(at, cfg.find('\r', at) - at);
}

class ZoneScreenTest : public LocationScreenTest {
 protected:
  void WriteFiles() override {
    LocationScreenTest::WriteFiles();
    work_->Write("CITY.DBF", DbfBytes(kCityFields, kZoneCities));
  }
};

TEST_F(ZoneScreenTest, F7WritesTheExactZoneOfHalfAndQuarterHourPlaces) {
  struct Case {
    const char* Keys;
    const char* Shown;
    double Zone;
    const char* Line;
  } cases[] = {
      {"<F3> Mumbai <Enter>", " +5.5 ", 5.5, "ZONE=5.5"},
      {"<F3> Kathmandu <Enter>", " +5.75", 5.75, "ZONE=5.75"},
      {"<F3> St. <Enter>", " -3.5 ", -3.5, "ZONE=-3.5"},
      {"<F3> Apia <Enter>", " +13  ", 13, "ZONE=13"},
      {"<F3> Ushuaia <Enter>", " -  3 ", -3, "ZONE=-3"},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    host_->Keys(c.Keys);
    host_->Then([&c] { EXPECT_EQ(ScreenText(11, 18, 6), c.Shown); });
    host_->Keys("<F7>");
    RunScreen();
    EXPECT_EQ(shell::Sky.TimeZone, c.Zone) << c.Keys;
    EXPECT_EQ(ZoneLine(ReadFileBytes(In("Location.cfg"))), c.Line) << c.Keys;
  }
}

TEST_F(ZoneScreenTest, TypedZoneIsTheNumberTyped) {
  // The field starts a new entry with the first character typed, whatever the
  // place held before (a two-digit zone, a fraction, the older layout).
  struct Case {
    const char* Keys;
    const char* Stored;
    double Zone;
  } cases[] = {
      {"<F3> Ushuaia <Enter> <CtrlF5>", " +1   ", 1},
      {"<F3> Apia <Enter> <CtrlF5>", " +1   ", 1},
      {"<F3> Kathmandu <Enter> <CtrlF5>", " +1   ", 1},
      {"<CtrlF6> Nowhere", " +1   ", 1},
  };
  for (const Case& c : cases) {
    for (const char* typed : {"+1", "-5", "+14", "-9.5", "+5.75"}) {
      TearDown();
      SetUp();
      host_->Keys(std::string(c.Keys) + " <Down> <Down> <Down> <Down> " + typed +
                  " <CtrlEnter> <F8>");
      RunScreen();
      double expected = std::stod(typed);
      EXPECT_EQ(shell::Sky.TimeZone, expected) << c.Keys << " typed " << typed;
      std::string name = Trimmed(shell::Sky.PlaceName);
      bool found = false;
      for (const auto& record : DbfRecords(In("CITY.DBF"))) {
        if (Trimmed(record[0]) != " " + name) continue;
        found = true;
        EXPECT_EQ(record[4], StoredZoneText(expected)) << c.Keys << " typed " << typed;
      }
      EXPECT_TRUE(found) << name;
    }
  }
}

TEST_F(ZoneScreenTest, ZoneOutsideTheWorldsRangeKeepsThePlacesZone) {
  host_->Keys("<F3> Mumbai <Enter> <CtrlF5> <Down> <Down> <Down> <Down> +15 <CtrlEnter> <F8>");
  RunScreen();
  EXPECT_EQ(shell::Sky.TimeZone, 5.5);
  EXPECT_EQ(DbfRecords(In("CITY.DBF"))[0][4], " +5.5 ");
}

class RewrittenTableTest : public LocationScreenTest {
 protected:
  void WriteFiles() override {
    LocationScreenTest::WriteFiles();
    work_->Write("CITY.DBF", DbfBytes(kCityFields, kRewrittenCities));
  }
};

TEST_F(RewrittenTableTest, FieldsWithoutTheirLeadingBlankReadWhole) {
  struct Case {
    const char* Keys;
    const char* Name;
    double Zone;
  } cases[] = {
      {"<F3> Mumbai <Enter>", "Mumbai", 5.5},
      {"<F3> Ushuaia <Enter>", "Ushuaia", -3},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    host_->Keys(c.Keys);
    host_->Then([&c] { EXPECT_EQ(Trimmed(ScreenText(5, 18, 12)), c.Name); });
    host_->Keys("<F8>");
    RunScreen();
    EXPECT_EQ(Trimmed(shell::Sky.PlaceName), c.Name);
    EXPECT_EQ(shell::Sky.TimeZone, c.Zone) << c.Name;
  }
}

// Places with a named zone (TZNAME, the last field), beside one whose field is
// blank and one whose name the zone table does not know: both fixed zones.
const std::vector<std::pair<std::string, int>> kNamedZoneFields = {
    {"LOCATION", 32}, {"COUNTRY", 32}, {"LONGITUDE", 8}, {"LATITUDE", 7},
    {"ZONE", 6},      {"REMARK", 42},  {"TZNAME", 32}};
const std::vector<std::vector<std::string>> kNamedZoneCities = {
    {" Z\x81rich", " Switzerland", "-0083200", "+472200", " +1   ", "", "Europe/Zurich"},
    {" Adelaide", " Australia", "-1383600", "-345600", " +9.5 ", "", "Australia/Adelaide"},
    {" Chatham Islands", " New Zealand", "+1763300", "-435700", "+12.75", "", "Pacific/Chatham"},
    {" Nowhere", " Sea", "+0300000", "+100000", " +3   ", "", ""},
    {" Atlantis", " Sea", "+0300000", "+100000", " -2   ", "", "Europe/Atlantis"},
};

class NamedZoneScreenTest : public LocationScreenTest {
 protected:
  void WriteFiles() override {
    LocationScreenTest::WriteFiles();
    work_->Write("CITY.DBF", DbfBytes(kNamedZoneFields, kNamedZoneCities));
    // The views' instant: 12:00 UTC on 1 July 2026, shown in Tokyo's time.
    SetInstant(2026, 7, 1, 21);
  }
  // The instant in Tokyo's local time (+9), moved since the clock was read.
  static void SetInstant(int year, int month, int day, int hour) {
    shell::Sky.ZoneName = "Asia/Tokyo";
    shell::Sky.TimeZone = 9;
    shell::Sky.Year = static_cast<int16_t>(year);
    shell::Sky.Month = static_cast<int16_t>(month);
    shell::Sky.Day = static_cast<int16_t>(day);
    shell::Sky.Hour = static_cast<int16_t>(hour);
    shell::Sky.Minute = shell::Sky.Second = 0;
    shell::Sky.ZoneKeptLocal = shell::Sky.ClockLocal = shell::Sky.ClockUtc = INT64_MIN;
  }
  // The instant read from the real clock (shell::StoreInstant), not moved since.
  static void SetClockInstant(int year, int month, int day, int hour) {
    SetInstant(year, month, day, hour);
    platform::DateTime now{};
    now.Year = year, now.Month = month, now.Day = day, now.Hour = hour;
    shell::StoreInstant(now);
  }
  static std::string Record(const std::string& name, std::size_t field) {
    for (const auto& record : DbfRecords("CITY.DBF")) {
      if (Trimmed(record[0]) == " " + name) return record[field];
    }
    return "(no " + name + ")";
  }
};

TEST_F(NamedZoneScreenTest, TheZoneFieldShowsTheOffsetInForceAtTheViewsInstant) {
  struct Case {
    const char* Search;
    int Month;
    const char* Shown;
  } cases[] = {
      {"Z", 7, " +2   "},        {"Z", 1, " +1   "},        {"Adelaide", 7, " +9.5 "},
      {"Adelaide", 1, " +10.5"}, {"Chatham", 7, "+12.75"},  {"Chatham", 1, "+13.75"},
      {"Nowhere", 7, " +3   "},  {"Atlantis", 7, " -2   "},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    SetInstant(2026, c.Month, 1, 21);
    host_->Keys(std::string("<F3> ") + c.Search + " <Enter>");
    host_->Then([&c] { EXPECT_EQ(ScreenText(11, 18, 6), c.Shown) << c.Search << " " << c.Month; });
    host_->Keys("<F9>");
    RunScreen();
  }
}

TEST_F(NamedZoneScreenTest, F8TakesTheNamedZoneAndF7WritesItWithTheStandardZone) {
  struct Case {
    const char* Search;
    const char* ZoneName;
    double Zone;  // in force at the local time kept, 21:00 on 1 July 2026
    const char* Cfg;
  } cases[] = {
      {"Z", "Europe/Zurich", 2, "ZONE=1\r\nTZ=Europe/Zurich\r\n"},
      {"Adelaide", "Australia/Adelaide", 9.5, "ZONE=9.5\r\nTZ=Australia/Adelaide\r\n"},
      {"Chatham", "Pacific/Chatham", 12.75, "ZONE=12.75\r\nTZ=Pacific/Chatham\r\n"},
      {"Nowhere", "", 3, "ZONE=3\r\n"},
      {"Atlantis", "", -2, "ZONE=-2\r\n"},
  };
  for (const char* key : {"<F8>", "<F7>"}) {
    for (const Case& c : cases) {
      TearDown();
      SetUp();
      host_->Keys(std::string("<F3> ") + c.Search + " <Enter> " + key);
      RunScreen();
      EXPECT_EQ(shell::Sky.ZoneName, c.ZoneName) << c.Search;
      EXPECT_EQ(shell::Sky.TimeZone, c.Zone) << c.Search;
      EXPECT_EQ(shell::Sky.Hour, 21) << c.Search << ": the local clock fields are kept";
      if (std::string(key) == "<F7>") {
        const std::string cfg = ReadFileBytes(In("Location.cfg"));
        EXPECT_EQ(cfg.substr(cfg.find("ZONE=")), c.Cfg) << c.Search;
      }
    }
  }
}

TEST_F(NamedZoneScreenTest, AZoneTypedInMakesThePlacesZoneFixed) {
  // Typed: the number becomes the zone and the name goes.
  host_->Keys("<F3> Z <Enter> <CtrlF5> <Down> <Down> <Down> <Down> +3 <CtrlEnter> <F8>");
  RunScreen();
  EXPECT_EQ(shell::Sky.ZoneName, "");
  EXPECT_EQ(shell::Sky.TimeZone, 3);
  EXPECT_EQ(Record("Z\x81rich", 4), " +3   ");
  EXPECT_EQ(Trimmed(Record("Z\x81rich", 6)), "");
  // Left as shown (the offset in force: +2 in Zürich's summer, +12.75 too wide
  // for the blank): the standard zone and the name stay.
  struct Case {
    const char* Search;
    const char* Name;
    const char* Zone;
    const char* ZoneName;
  } cases[] = {
      {"Z", "Z\x81rich", " +1   ", "Europe/Zurich"},
      {"Chatham", "Chatham Islands", "+12.75", "Pacific/Chatham"},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    host_->Keys(std::string("<F3> ") + c.Search + " <Enter> <CtrlF5> <Down> <Down> <Down> <Down>");
    host_->Keys("<CtrlEnter> <F9>");
    RunScreen();
    EXPECT_EQ(Record(c.Name, 4), c.Zone) << c.Name;
    EXPECT_EQ(Trimmed(Record(c.Name, 6)), c.ZoneName) << c.Name;
  }
}

TEST_F(NamedZoneScreenTest, ATableWithoutTheFieldHasFixedZones) {
  work_->Write("CITY.DBF", DbfBytes(kCityFields, kCities));
  host_->Keys("<F3> Z <Enter> <F8>");
  RunScreen();
  EXPECT_EQ(shell::Sky.ZoneName, "");
  EXPECT_EQ(shell::Sky.TimeZone, 1);
}

// "Now" stays now: while the instant is the clock's reading, a new place shows
// that instant in its own local time (and it stays the clock's); once moved,
// the local clock fields are kept.
TEST_F(NamedZoneScreenTest, ANewPlaceKeepsTheClocksInstantAndOtherwiseTheLocalFields) {
  struct Case {
    const char* Search;
    bool Now;
    int Hour;  // 12:00 UTC was 21:00 in Tokyo
    double Zone;
  } cases[] = {
      {"Z", true, 14, 2},  {"Nowhere", true, 15, 3},  {"Chatham", true, 0, 12.75},
      {"Z", false, 21, 2}, {"Nowhere", false, 21, 3},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    if (c.Now) {
      SetClockInstant(2026, 7, 1, 21);
    } else {
      SetClockInstant(2026, 7, 1, 20);
      shell::Sky.Hour = 21;  // a step of an hour
    }
    host_->Keys(std::string("<F3> ") + c.Search + " <Enter> <F8>");
    RunScreen();
    EXPECT_EQ(shell::Sky.Hour, c.Hour) << c.Search << (c.Now ? " now" : " moved");
    EXPECT_EQ(shell::Sky.TimeZone, c.Zone) << c.Search;
    EXPECT_EQ(shell::InstantIsTheClocks(), c.Now) << c.Search;
    if (c.Now) {
      EXPECT_EQ(shell::InstantUtc(), 1782907200) << c.Search << ": 2026-07-01T12:00Z";
    }
  }
}

TEST(EngineErrorLine, Text) {
  EXPECT_EQ(EngineErrorLine(303, "C:\\CITY.DBF"),
            "Es trat der Laufzeitfehler 303 in der Datei C:\\CITY.DBF auf! ");
}

}  // namespace
}  // namespace place
