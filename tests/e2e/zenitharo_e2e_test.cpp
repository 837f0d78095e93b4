// The real executable, run headless in a fresh working directory: exit codes,
// the error line for Location.cfg, the farewell screen, and the main menu
// compared pixel for pixel with its reviewed picture (main_menu.png).
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace {

using namespace e2e;

struct RunResult {
  int ExitCode = -1;
  std::string Out;
  std::string Err;
};

class ZenitharoTest : public ScratchTest {
 protected:
  void SetUp() override { MakeScratch("/tmp/zenitharo_e2e_XXXXXX", "work", {}); }

  void ShipLocation() { CopyShipped(work_, {"Location.cfg"}); }

  // Runs zenitharo --headless --dir WORK with the arguments; the extra
  // environment entries ("NAME=value") are added to the test's own.
  RunResult Run(std::vector<std::string> args, bool headless_in_work = true,
                const std::vector<std::string>& environment = {}) {
    std::vector<std::string> argv = {ZEN_EXECUTABLE};
    if (headless_in_work) {
      argv.push_back("--headless");
      argv.push_back("--dir");
      argv.push_back(work_.string());
    }
    argv.insert(argv.end(), args.begin(), args.end());
    const fs::path out = root_ / "stdout.txt", err = root_ / "stderr.txt";
    RunResult result;
    result.ExitCode = e2e::Run(argv, root_, out, err, environment);
    result.Out = ReadAll(out);
    result.Err = ReadAll(err);
    return result;
  }

  static fs::path ReviewedMenu() { return fs::path(ZEN_E2E_DIR) / "main_menu.png"; }
};

// The title screen, where it is built in, ends on Enter; the menu ignores Enter.
// So "<Enter>" first reaches the menu whether or not the program shows a title.
TEST_F(ZenitharoTest, EscapeFromTheMenuEndsWithTheFarewellScreenAndCode0) {
  ShipLocation();
  const RunResult run = Run({"--keys", "<Enter> <snap:menu.png> <Esc>", "--snap", "farewell.png"});
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Err, "");
  ExpectSamePicture(Picture(root_ / "menu.png"), Picture(ReviewedMenu()));
  EXPECT_NE(run.Out.find("Good bye"), std::string::npos) << run.Out;
  EXPECT_NE(run.Out.find("Zenitharo V6.2"), std::string::npos);
  const platform::RgbImage last = Picture(root_ / "farewell.png");
  EXPECT_EQ(last.Height, 400) << "the last screen is the text screen";
}

TEST_F(ZenitharoTest, MissingLocationCfgEndsWithCode2AndTheErrorLine) {
  CopyShipped(work_, {"HORIZONT.DAT"});  // a folder in use, so it is not seeded
  const RunResult run = Run({"--keys", "<Esc>"});
  EXPECT_EQ(run.ExitCode, 2);
  EXPECT_EQ(run.Err,
            "zenitharo: Runtime error 2: cannot open " + (work_ / "Location.cfg").string() + "\n");
  EXPECT_EQ(run.Out.find("Good bye"), std::string::npos) << "stopped before anything was shown";
}

TEST_F(ZenitharoTest, UnreadableLocationCfgEndsWithItsErrorCode) {
  fs::create_directory(work_ / "Location.cfg");  // a folder where the file should be
  const RunResult run = Run({"--keys", "<Esc>"});
  EXPECT_NE(run.ExitCode, 0);
  EXPECT_EQ(run.Err, "zenitharo: Runtime error " + std::to_string(run.ExitCode) + ": cannot open " +
                         (work_ / "Location.cfg").string() + "\n");
}

TEST_F(ZenitharoTest, AParameterWithoutSlashEndsAtOnceThroughTheFarewellScreen) {
  ShipLocation();
  const RunResult run = Run({"--keys", "<snap:menu.png> <Esc>", "--snap", "last.png", "xyz"});
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_NE(run.Out.find("Good bye"), std::string::npos);
  EXPECT_FALSE(fs::exists(root_ / "menu.png")) << "no key was read, so no menu was shown";
  EXPECT_EQ(Picture(root_ / "last.png").Height, 400);
}

TEST_F(ZenitharoTest, SlashNineShowsTheMainMenuAsReviewed) {
  ShipLocation();
  const RunResult run = Run({"--snap", "menu.png", "/9"});
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_NE(run.Out.find("Good bye"), std::string::npos)
      << "the script's end leaves through the closing";
  ExpectSamePicture(Picture(root_ / "menu.png"), Picture(ReviewedMenu()));
}

TEST_F(ZenitharoTest, OrdinaryStartAndSlashAloneShowTheSameMenu) {
  ShipLocation();
  EXPECT_EQ(Run({"--keys", "<Enter>", "--snap", "plain.png"}).ExitCode, 0);
  EXPECT_EQ(Run({"--snap", "slash.png", "/"}).ExitCode, 0);
  ExpectSamePicture(Picture(root_ / "plain.png"), Picture(ReviewedMenu()));
  ExpectSamePicture(Picture(root_ / "slash.png"), Picture(ReviewedMenu()));
}

TEST_F(ZenitharoTest, WithoutDirTheUserFolderIsSeededWithTheShippedPlace) {
  const fs::path data_home = root_ / "xdg";
  const RunResult run = Run({"--headless", "--keys", "<Enter> <Esc>"}, false,
                            {"XDG_DATA_HOME=" + data_home.string()});
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(ReadAll(data_home / "zenitharo" / "Location.cfg"),
            ReadAll(fs::path(ZEN_SHIPPED_DATA_DIR) / "Location.cfg"));
}

// --dir on a folder that is new or empty sets it up like the user folder, so the
// first run there shows the menu; a folder with anything in it stays as it is.
TEST_F(ZenitharoTest, DirOnANewOrEmptyFolderIsSeededWithTheShippedFiles) {
  const fs::path shipped(ZEN_SHIPPED_DATA_DIR);
  for (const fs::path& dir : {root_ / "new" / "z", work_}) {
    fs::remove(root_ / "menu.png");
    const RunResult run =
        Run({"--headless", "--dir", dir.string(), "--snap", "menu.png", "/9"}, false);
    EXPECT_EQ(run.ExitCode, 0) << dir << ": " << run.Err;
    EXPECT_EQ(run.Err, "") << dir;
    ExpectSamePicture(Picture(root_ / "menu.png"), Picture(ReviewedMenu()));
    for (const char* name :
         {"Location.cfg", "HORIZONT.DAT", "CITY.DBF", "MYBOOK.DBF", "MYBOOK.DBT"}) {
      EXPECT_EQ(ReadAll(dir / name), ReadAll(shipped / name)) << dir / name;
    }
  }
  const fs::path mine = root_ / "mine";
  fs::create_directory(mine);
  const std::string place = "PLACE=HOME\r\nLONGITUDE=8.21EL\r\nLATITUDE=47.42NB\r\nZONE=1\r\n";
  std::ofstream(mine / "Location.cfg", std::ios::binary) << place;
  const RunResult run =
      Run({"--headless", "--dir", mine.string(), "--keys", "<Enter> <Esc>"}, false);
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(ReadAll(mine / "Location.cfg"), place);
  EXPECT_FALSE(fs::exists(mine / "CITY.DBF")) << "a folder in use is not seeded";
}

TEST(ShippedLocationTest, IsAFourLineDosFile) {
  const std::string text = ReadAll(fs::path(ZEN_SHIPPED_DATA_DIR) / "Location.cfg");
  EXPECT_EQ(text, "PLACE=GREENWICH\r\nLONGITUDE=0.00WL\r\nLATITUDE=51.48NB\r\nZONE=0\r\n");
}

}  // namespace
