// Location.cfg: reading (one table of files and the place they give), writing,
// and the failures of both.
#include "shell/config.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/host.h"
#include "platform/textscreen.h"
#include "shell/program.h"
#include "shell/state.h"

namespace {

using shell::Sky;

// Checks how Location.cfg and the global Sky are turned into each other, and how an I/O error is
// reported. The tests put bytes into an in-memory file system or values into Sky, call the load or
// save function, then compare the other side, the returned code and the files left behind. Sky
// outlives each test and each table row, so it is reset or overwritten before use. The report
// tests install a recording host instead, and the zone name test calls the line parser and the
// text writer directly, without a file.
struct Place {
  std::string Name;
  // West longitude is positive and east negative, so 8.21EL is held as -8.21. North latitude is
  // positive and south negative. The zone is in hours and may have a fraction, as 5.75 does.
  double Longitude, Latitude, Zone;
};

struct ConfigCase {
  const char* What;
  std::string File;  // the bytes of Location.cfg
  Place Expected;
};

// Expected where no line sets anything or where a malformed number is taken as 0; it equals the
// state SetSkyDefaults leaves before each load.
const Place kNothing{"", 0, 0, 0};

std::string Repeat(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }

// A bad coordinate or zone replaces all four values at once, so the order of lines counts: after
// LONGITUDE=200WL a later ZONE=3 still takes effect, while an earlier one is lost. In the 50
// character row the key and '=' take 10 characters and the zeros 36, which leaves room for "12.5"
// alone; its last two characters are then taken as the suffix, so the number is 12 and the unknown
// suffix counts as west.
const std::vector<ConfigCase> kCases = {
    {"the writer's four lines",
     "PLACE=OBSERVATORY\r\nLONGITUDE=8.21EL\r\nLATITUDE=47.42NB\r\nZONE=1\r\n",
     {"OBSERVATORY", -8.21, 47.42, 1}},
    {"key and value upper-cased before comparing", "longitude=7.5el\r\n", {"", -7.5, 0, 0}},
    {"place name upper-cased", "place=Bern\r\n", {"BERN", 0, 0, 0}},
    {"west longitude and south latitude",
     "LONGITUDE=71.25WL\r\nLATITUDE=33.5SB\r\n",
     {"", 71.25, -33.5, 0}},
    {"unknown hemisphere suffix counts as west", "LONGITUDE=8.21XX\r\n", {"", 8.21, 0, 0}},
    {"longitude out of range gives the default place",
     "LONGITUDE=200WL\r\n",
     {"DEFAULT PLACE", -8.21, 47.42, 1}},
    {"later lines override the defaults",
     "PLACE=X\r\nLONGITUDE=200WL\r\nLATITUDE=10.00SB\r\nZONE=3\r\n",
     {"DEFAULT PLACE", -8.21, -10, 3}},
    {"defaults override earlier lines",
     "ZONE=3\r\nPLACE=X\r\nLATITUDE=95NB\r\n",
     {"DEFAULT PLACE", -8.21, 47.42, 1}},
    {"latitude of exactly 90 is kept", "LATITUDE=90SB\r\n", {"", 0, -90, 0}},
    // A zone no place has is a bad line as a bad coordinate is: the built-in place.
    {"zone above 14 gives the default place", "ZONE=15\r\n", {"DEFAULT PLACE", -8.21, 47.42, 1}},
    {"zone 14.01 gives the default place", "ZONE=14.01\r\n", {"DEFAULT PLACE", -8.21, 47.42, 1}},
    {"zone -99 after a whole place gives the default place",
     "PLACE=TOKYO\r\nLONGITUDE=139.69EL\r\nLATITUDE=35.69NB\r\nZONE=-99\r\n",
     {"DEFAULT PLACE", -8.21, 47.42, 1}},
    {"zone 14 (Kiribati) is accepted", "ZONE=14\r\n", {"", 0, 0, 14}},
    {"zone 13 (Samoa, Tonga) is accepted", "ZONE=13\r\n", {"", 0, 0, 13}},
    {"zone -12 is accepted", "ZONE=-12\r\n", {"", 0, 0, -12}},
    {"zone below -12 gives the default place",
     "ZONE=-12.5\r\n",
     {"DEFAULT PLACE", -8.21, 47.42, 1}},
    {"half-hour zone", "ZONE=5.5\r\n", {"", 0, 0, 5.5}},
    {"quarter-hour zone", "ZONE=5.75\r\n", {"", 0, 0, 5.75}},
    {"split at the last '=': PLACE=A= is no key", "PLACE=A=B\r\n", kNothing},
    {"no ZONE line leaves the zone at 0",
     "PLACE=P\r\nLONGITUDE=1.00WL\r\nLATITUDE=2.00NB\r\n",
     {"P", 1, 2, 0}},
    {"blank before the suffix makes the number 0", "LONGITUDE=8.21 EL\r\n", kNothing},
    {"leading blanks of a number are skipped", "LONGITUDE=  8.21EL\r\n", {"", -8.21, 0, 0}},
    {"a number with letters is 0", "ZONE=1h\r\n", kNothing},
    {"an empty value is 0", "ZONE=\r\nLONGITUDE=\r\nLONGITUDE=E\r\n", kNothing},
    {"blank before the key makes it unknown", " ZONE=5\r\n", kNothing},
    {"lines without '=' and unknown keys are skipped",
     "hello\r\nCOUNTRY=CH\r\nZONE=2\r\n",
     {"", 0, 0, 2}},
    {"name cut to 32 characters", "PLACE=" + Repeat('N', 40) + "\r\n", {Repeat('N', 32), 0, 0, 0}},
    {"only the first 50 characters of a line count",
     "LONGITUDE=" + Repeat('0', 36) + "12.5EL\r\n",
     {"", 12, 0, 0}},
    {"an empty file", "", kNothing},
    {"LF line ends and a last line without one", "ZONE=2\nPLACE=Y", {"Y", 0, 0, 2}},
    // Files from editors are UTF-8; older ones are code page 437 (the name is
    // held in code page 437; upper-casing leaves letters beyond ASCII alone).
    {"a UTF-8 name", "PLACE=Z\u00FCrich\r\nZONE=1\r\n", {"Z\x81RICH", 0, 0, 1}},
    {"a UTF-8 file with a byte order mark",
     "\xEF\xBB\xBFPLACE=Gen\u00E8ve\r\nZONE=1\r\n",
     {"GEN\x8AVE", 0, 0, 1}},
    {"characters code page 437 lacks become ?",
     "PLACE=\u0141\u00F3d\u017A\r\n",
     {"?\xA2"
      "D?",
      0, 0, 0}},
    {"a code page 437 file", "PLACE=Z\x81rich\r\nZONE=1\r\n", {"Z\x81RICH", 0, 0, 1}},
    {"one byte that is not UTF-8 makes the whole file code page 437",
     "PLACE=Gen\x8Ave\r\nZONE=\u00B0\r\n",
     {"GEN\x8AVE", 0, 0, 0}},
    {"the 50 characters of a line are counted after decoding",
     "PLACE=" + Repeat('X', 12) +
         [] {
           std::string e;
           for (int i = 0; i < 20; ++i) e += "\u00E9";
           return e;
         }() +
         "\r\n",
     {Repeat('X', 12) + Repeat('\x82', 20), 0, 0, 0}},
};

class ConfigTest : public ::testing::Test {
 protected:
  // A status left by an earlier test is taken first, since the tests require IoStatus() to be 0
  // after a load or save.
  void SetUp() override {
    platform::TakeIoStatus();
    shell::ResetProgram();
    shell::SetSkyDefaults();
  }
  void TearDown() override { platform::TakeIoStatus(); }
  // Replaces the whole content directly in memory, without opening a file, so neither the open
  // count nor the I/O status is affected by the preparation.
  void Store(const std::string& bytes) {
    auto& contents = memory_.Contents("Location.cfg");
    contents.assign(bytes.begin(), bytes.end());
  }
  std::string Stored() {
    auto& contents = memory_.Contents("Location.cfg");
    return std::string(contents.begin(), contents.end());
  }
  // Must stay declared before scope_, which is given its address: members are destroyed in reverse
  // order, so the scope ends while the file system still exists.
  platform::MemoryFileSystem memory_;
  platform::ScopedFileSystem scope_{&memory_};
};

TEST_F(ConfigTest, ReadsEachFileIntoThePlace) {
  for (const ConfigCase& c : kCases) {
    SCOPED_TRACE(c.What);
    // Without this reset a value from the previous row would remain wherever the next file has no
    // line for it, and the empty file would seem to hold a place.
    shell::SetSkyDefaults();
    Store(c.File);
    // Bad lines and unknown keys still give 0: the returned code tells of I/O failures, not of the
    // content.
    EXPECT_EQ(shell::LoadLocationConfig(), 0);
    EXPECT_EQ(Sky.PlaceName, c.Expected.Name);
    EXPECT_DOUBLE_EQ(Sky.Longitude, c.Expected.Longitude);
    EXPECT_DOUBLE_EQ(Sky.Latitude, c.Expected.Latitude);
    EXPECT_DOUBLE_EQ(Sky.TimeZone, c.Expected.Zone);
    // The load has to close the file it opened, whatever the lines held.
    EXPECT_EQ(memory_.OpenCount(), 0);
    EXPECT_EQ(platform::IoStatus(), 0);
  }
}

// The code is handed over as the return value and IoStatus() is left at 0, so the error does not
// stay pending for a later file operation.
TEST_F(ConfigTest, MissingFileGivesCode2AndLeavesThePlace) {
  EXPECT_EQ(shell::LoadLocationConfig(), platform::kIoFileNotFound);
  EXPECT_EQ(Sky.PlaceName, "");
  EXPECT_EQ(Sky.Longitude, 0);
  EXPECT_EQ(platform::IoStatus(), 0);
}

TEST_F(ConfigTest, WritesTheFourLines) {
  struct WriteCase {
    std::string Name;
    double Longitude, Latitude, Zone;
    std::string Text;
  };
  const WriteCase cases[] = {
      {"OBSERVATORY", -8.21, 47.42, 1,
       "PLACE=OBSERVATORY\r\nLONGITUDE=8.21EL\r\nLATITUDE=47.42NB\r\nZONE=1\r\n"},
      {"Rio", 43.1729, -22.9068, -3,
       "PLACE=Rio\r\nLONGITUDE=43.17WL\r\nLATITUDE=22.91SB\r\nZONE=-3\r\n"},
      {"GREENWICH", 0, 0, 0,
       "PLACE=GREENWICH\r\nLONGITUDE=0.00WL\r\nLATITUDE=0.00NB\r\nZONE=0\r\n"},
      {"DELHI", -77.2, 28.6, 5.5,
       "PLACE=DELHI\r\nLONGITUDE=77.20EL\r\nLATITUDE=28.60NB\r\nZONE=5.5\r\n"},
      {"X", 150.006, 8, -5.5, "PLACE=X\r\nLONGITUDE=150.01WL\r\nLATITUDE=8.00NB\r\nZONE=-5.5\r\n"},
      {"KATHMANDU", -85.32, 27.72, 5.75,
       "PLACE=KATHMANDU\r\nLONGITUDE=85.32EL\r\nLATITUDE=27.72NB\r\nZONE=5.75\r\n"},
      {"ST. JOHN'S", 52.71, 47.56, -3.5,
       "PLACE=ST. JOHN'S\r\nLONGITUDE=52.71WL\r\nLATITUDE=47.56NB\r\nZONE=-3.5\r\n"},
      {"APIA", 171.74, -13.84, 13,
       "PLACE=APIA\r\nLONGITUDE=171.74WL\r\nLATITUDE=13.84SB\r\nZONE=13\r\n"},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Sky.PlaceName = c.Name;
    Sky.Longitude = c.Longitude;
    Sky.Latitude = c.Latitude;
    Sky.TimeZone = c.Zone;
    shell::SaveLocationConfig();
    EXPECT_EQ(Stored(), c.Text);
  }
}

// The file is for any editor: the name is written in UTF-8, without the blanks
// that pad it in the city table, and reads back as the same name.
TEST_F(ConfigTest, WritesTheNameInUtf8WithoutTrailingBlanks) {
  // The name is in code page 437, where \x81, \xF8 and \x94 are the u with diaeresis, the degree
  // sign and the o with diaeresis. A hex escape swallows every hex digit after it, so a letter
  // from A to F directly behind one needs a split literal.
  Sky.PlaceName = "Z\x81RICH \xF8 K\x94LN              ";
  Sky.Longitude = -8.55;
  Sky.Latitude = 47.37;
  Sky.TimeZone = 1;
  shell::SaveLocationConfig();
  const std::string text = Stored();
  EXPECT_EQ(text.substr(0, text.find('\r')), "PLACE=Z\u00FCRICH \u00B0 K\u00F6LN");
  // Cleared so that the name compared below can only have come from the file.
  Sky.PlaceName.clear();
  ASSERT_EQ(shell::LoadLocationConfig(), 0);
  EXPECT_EQ(Sky.PlaceName, "Z\x81RICH \xF8 K\x94LN");
}

// The trip is not exact: the name returns in upper case and the longitude with two decimals,
// 46.6333 as 46.63. The latitude and the zone fit the written form and return unchanged.
TEST_F(ConfigTest, SavedFileReadsBackTheSamePlace) {
  Sky.PlaceName = "Sao Paulo";
  Sky.Longitude = 46.6333;
  Sky.Latitude = -23.55;
  Sky.TimeZone = -2.75;
  shell::SaveLocationConfig();
  shell::SetSkyDefaults();
  ASSERT_EQ(shell::LoadLocationConfig(), 0);
  EXPECT_EQ(Sky.PlaceName, "SAO PAULO");
  EXPECT_DOUBLE_EQ(Sky.Longitude, 46.63);
  EXPECT_DOUBLE_EQ(Sky.Latitude, -23.55);
  EXPECT_DOUBLE_EQ(Sky.TimeZone, -2.75);
  // A successful save leaves no temporary file beside the finished one.
  EXPECT_EQ(memory_.Names(), std::vector<std::string>{"Location.cfg"});
}

// A save that fails gives its code, keeps the old file whole and leaves no
// temporary file behind; the place in use stays as it is.
TEST_F(ConfigTest, AFailedSaveGivesItsCodeAndLeavesTheOldFileWhole) {
  struct FaultCase {
    const char* What;
    // Receives the file system wrapped around memory_. The write-protected row ignores it and sets
    // the flag on memory_ itself, which is why that lambda captures this.
    std::function<void(platform::FaultInjectingFileSystem&)> Fault;
    int Code;
  };
  const FaultCase cases[] = {
      {"write-protected disk", [this](auto&) { memory_.SetWriteProtected(true); },
       platform::kIoAccessDenied},
      {"full disk", [](auto& f) { f.FailWritesAfter(0); }, platform::kIoWriteError},
      {"rename refused", [](auto& f) { f.FailRename(1); }, platform::kIoAccessDenied},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.What);
    // memory_ lives through the whole loop, so the protection set by an earlier row has to be
    // lifted before this one starts.
    memory_.SetWriteProtected(false);
    Store("PLACE=OLD\r\nZONE=2\r\n");
    // Made anew for each row, so no fault carries over to the next. The scope is declared after it
    // and therefore ends first, before the file system it points to is destroyed.
    platform::FaultInjectingFileSystem faulty(&memory_);
    platform::ScopedFileSystem use_faulty(&faulty);
    c.Fault(faulty);
    // The place in use must differ from the stored one, or the checks below could not tell a kept
    // file from a rewritten one.
    Sky.PlaceName = "NEW";
    Sky.Longitude = 1;
    EXPECT_EQ(shell::SaveLocationConfig(), c.Code);
    EXPECT_EQ(platform::IoStatus(), 0);
    EXPECT_EQ(Sky.PlaceName, "NEW");
    EXPECT_EQ(Sky.Longitude, 1);
    EXPECT_EQ(Stored(), "PLACE=OLD\r\nZONE=2\r\n");
    EXPECT_EQ(memory_.Names(), std::vector<std::string>{"Location.cfg"});
  }
  memory_.SetWriteProtected(false);
  // The loop's scope has ended and memory_ is in use again, so the same place now saves: the
  // failed attempts left nothing behind that blocks another try.
  EXPECT_EQ(shell::SaveLocationConfig(), 0);
  EXPECT_EQ(Stored().substr(0, 11), "PLACE=NEW\r\n");
}

// The clean-up belongs to the load, and the leftover's content is not used: the place still comes
// from Location.cfg, and the partial file is gone afterwards.
TEST_F(ConfigTest, AStartRemovesTheFileAnInterruptedSaveLeft) {
  Store("PLACE=OLD\r\n");
  memory_.Contents("Location.$$$") = {'P', 'L'};  // cut short before the rename
  ASSERT_EQ(shell::LoadLocationConfig(), 0);
  EXPECT_EQ(Sky.PlaceName, "OLD");
  EXPECT_EQ(memory_.Names(), std::vector<std::string>{"Location.cfg"});
  EXPECT_EQ(platform::IoStatus(), 0);
}

// A host that records how often a final report was held, and the top two rows
// of the text screen at that moment.
class ReportHost : public platform::Host {
 public:
  // Both input calls request quit, so code that waits for a key can end instead of hanging the
  // test.
  void PollInput(bool) override { platform::RequestQuit(); }
  void WaitForInput() override { platform::RequestQuit(); }
  platform::DateTime Now() override { return {}; }
  void Sleep(int) override {}
  // Reads the screen at the moment of the hold, row 1 before row 2, adding 2 * 80 = 160
  // characters. Nothing clears RowsSeen between holds, so the test compares it before making a
  // second report.
  void HoldFinalReport() override {
    ++Holds;
    for (int row = 1; row <= 2; ++row)
      for (int column = 1; column <= 80; ++column)
        RowsSeen += static_cast<char>(platform::ReadCell(column, row).Ch);
  }
  int Holds = 0;
  std::string RowsSeen;
};

class ReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ResetPlatform();
    shell::ResetProgram();
    auto host = std::make_unique<ReportHost>();
    // The plain pointer is taken before the move, since InstallHost receives the ownership. It
    // serves only to read the records while this host is installed.
    host_ = host.get();
    platform::InstallHost(std::move(host));
  }
  void TearDown() override { platform::ResetPlatform(); }
  ReportHost* host_ = nullptr;
};

TEST_F(ReportTest, IoErrorIsShownWrappedAndOnStandardErrorThenHeld) {
  const std::string file =
      "/home/someone/" + std::string(60, 'd') + "/Location.cfg";  // 87 characters
  // The text before the path has 29 characters, so the whole is 29 + 87 = 116: it fills row 1 with
  // 80 and row 2 with 36, leaving 44 blanks. The break falls at the screen edge, not between
  // words.
  const std::string text = "Runtime error 2: cannot open " + file;
  testing::internal::CaptureStderr();
  shell::ReportIoError(2, file);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "zenitharo: " + text + "\n");
  EXPECT_EQ(host_->Holds, 1);
  EXPECT_EQ(host_->RowsSeen, text + std::string(160 - text.size(), ' '));
  // Reading the captured text ended the first capture, so the second report needs its own. Code
  // 100 gives "cannot read" where code 2 gave "cannot open".
  testing::internal::CaptureStderr();
  shell::ReportIoError(100, "Location.cfg");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "zenitharo: Runtime error 100: cannot read Location.cfg\n");
}

}  // namespace

namespace {

// TZ= names the place's zone in any letter case; an unknown name is a bad line
// (the built-in place); the writer adds the line after ZONE=, which holds the
// zone's standard offset even in summer.
TEST(ConfigZoneName, ReadWrittenAndRefused) {
  struct Case {
    const char* Line;
    std::string ZoneName;
    std::string PlaceName;
  };
  // Blanks around the name are dropped and the zone is stored in its listed spelling, so "
  // america/new_york " becomes America/New_York. The unknown name empties the zone and brings in
  // the default place name, whereas the other rows keep HOME.
  const Case cases[] = {
      {"TZ=Europe/Zurich", "Europe/Zurich", "HOME"},
      {"tz= america/new_york ", "America/New_York", "HOME"},
      {"TZ=", "", "HOME"},
      {"TZ=Europe/Atlantis", "", shell::kDefaultPlaceName},
  };
  for (const Case& c : cases) {
    shell::ResetProgram();
    Sky.PlaceName = "HOME";
    // A different zone is set beforehand, so the row for Zurich shows a replacement and the row
    // for Atlantis shows that the old zone does not survive a bad line.
    Sky.ZoneName = "Asia/Tokyo";
    // The empty value is tried from an empty zone: it has to stay empty and must not count as a
    // bad line, so HOME is kept.
    if (std::string(c.Line) == "TZ=") Sky.ZoneName = "";
    shell::ParseConfigLine(c.Line);
    EXPECT_EQ(Sky.ZoneName, c.ZoneName) << c.Line;
    EXPECT_EQ(Sky.PlaceName, c.PlaceName) << c.Line;
  }
  shell::ResetProgram();
  Sky.PlaceName = "ZURICH";
  Sky.Longitude = -8.54;
  Sky.Latitude = 47.37;
  Sky.ZoneName = "Europe/Zurich";
  // A July date puts Zurich in summer time, where the offset in force is 2. The expected ZONE=1
  // therefore cannot be a copy of Sky.TimeZone; it has to come from the named zone.
  Sky.Year = 2026, Sky.Month = 7, Sky.Day = 1, Sky.Hour = 14;
  Sky.TimeZone = 2;
  EXPECT_EQ(shell::LocationConfigText(),
            "PLACE=ZURICH\r\nLONGITUDE=8.54EL\r\nLATITUDE=47.37NB\r\nZONE=1\r\n"
            "TZ=Europe/Zurich\r\n");
}

}  // namespace
