// Launcher: options, the per-user directory and its seeding, the last screen.
#include "platform/launcher.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/files.h"
#include "platform/headless.h"
#include "platform/keyboard.h"
#include "platform/textscreen.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Fixture giving each test a scratch folder of its own and a freshly reset platform on both sides.
// The folder the process started in is remembered, because Launch changes the working folder for
// the whole process.
class LauncherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPlatform();
    start_dir_ = fs::current_path();
    dir_ = fs::temp_directory_path() /
           ("zen_launch_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
            std::to_string(::getpid()));  // two test runs on one machine never share a folder
    // The name repeats if a process id is reused, so leftovers of a run that never reached
    // TearDown are cleared first.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // The launcher made dir_ the working folder of the host files: back to the
    // start, so no later test names its files in a removed folder.
    std::string error;
    EXPECT_TRUE(SetWorkingFolder(start_dir_.string(), &error)) << error;
    fs::remove_all(dir_);
    ResetPlatform();
  }
  // Creates the parent folders and replaces earlier content. The temporary stream closes at the
  // end of its statement, so the text is on disk before the caller goes on.
  static void WriteFile(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
  }
  // A file that cannot be opened reads as an empty string, so a comparison with non-empty text
  // also proves that the file exists.
  static std::string ReadFile(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path start_dir_;
  fs::path dir_;
};

TEST_F(LauncherTest, OptionsAreConsumedAndTheRestKeptInOrder) {
  LaunchOptions o;
  std::string error;
  ASSERT_TRUE(ParseLaunchOptions({"--headless", "--snap", "menu.png", "/9"}, o, error)) << error;
  EXPECT_TRUE(o.Headless);
  EXPECT_EQ(o.Snap, "menu.png");
  EXPECT_EQ(o.Parameters, (std::vector<std::string>{"/9"}));

  // The same LaunchOptions is parsed into again, and the "/9" of the first call must not reappear
  // among the parameters. The bare "--" ends the options and is itself dropped, so the "--help"
  // after it is kept as a parameter and Help stays false.
  ASSERT_TRUE(ParseLaunchOptions({"/1", "--keys=<Esc> <Esc>", "--clock", "2000-01-01T13:00:00",
                                  "--dir", "/tmp/x", "--", "--help", "xyz"},
                                 o, error))
      << error;
  EXPECT_TRUE(o.Headless) << "--keys implies --headless";
  EXPECT_EQ(o.Keys, "<Esc> <Esc>");
  EXPECT_EQ(o.Clock->Time.Hour, 13);
  EXPECT_EQ(o.Dir, "/tmp/x");
  EXPECT_FALSE(o.Help);
  EXPECT_EQ(o.Parameters, (std::vector<std::string>{"/1", "--help", "xyz"}));

  ASSERT_TRUE(ParseLaunchOptions({"--help"}, o, error));
  EXPECT_TRUE(o.Help);
  ASSERT_TRUE(ParseLaunchOptions({"--version", "-x"}, o, error));
  EXPECT_TRUE(o.Version);
  EXPECT_EQ(o.Parameters, (std::vector<std::string>{"-x"})) << "one dash is the program's";
}

TEST_F(LauncherTest, BadOptionsAreReported) {
  struct Case {
    std::vector<std::string> Args;
    const char* MessagePart;
  };
  // Each row pairs arguments with text the error must contain. The UTC row shows that the range
  // applies after the offset: 9998-12-31T23:59:59 is the last allowed second, but at -12:00 it is
  // twelve hours later in UTC, 9999-01-01T11:59:59, and is refused.
  const Case cases[] = {
      {{"--frobnicate"}, "--frobnicate"},
      {{"--dir"}, "needs a value"},
      {{"--keys"}, "needs a value"},
      {{"--clock", "yesterday"}, "yesterday"},
      {{"--clock=2000-02-30T00:00:00"}, "2000-02-30"},
      {{"--clock", "9999-12-31T23:59:58"}, "runs from 0001-01-01T00:00:00 to 9998-12-31T23:59:59"},
      {{"--clock=9998-12-31T23:59:59-12:00"}, "9999-01-01T11:59:59 UTC"},
      {{"--snap="}, "file name"},
      {{"--headless=yes"}, "no value"},
  };
  for (const Case& c : cases) {
    LaunchOptions o;
    std::string error;
    EXPECT_FALSE(ParseLaunchOptions(c.Args, o, error)) << c.Args[0];
    EXPECT_NE(error.find(c.MessagePart), std::string::npos) << c.Args[0] << " -> " << error;
  }
}

TEST_F(LauncherTest, DefaultDirectoryFollowsXdgDataHomeThenHome) {
  const char* old_xdg = std::getenv("XDG_DATA_HOME");
  const char* old_home = std::getenv("HOME");
  // The values are copied because setenv may invalidate what getenv returned. The old pointers
  // then serve only as "was set" flags, so a variable that was absent is unset again at the end
  // and not left empty.
  std::string saved_xdg = old_xdg ? old_xdg : "";
  std::string saved_home = old_home ? old_home : "";
  setenv("XDG_DATA_HOME", "/data/me", 1);
  setenv("HOME", "/home/me", 1);
  EXPECT_EQ(DefaultWorkDirectory(), fs::path("/data/me/zenitharo"));
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(DefaultWorkDirectory(), fs::path("/home/me/.local/share/zenitharo"));
  // A relative XDG_DATA_HOME counts as unset, so the result is again the path under HOME.
  setenv("XDG_DATA_HOME", "relative/not/allowed", 1);
  EXPECT_EQ(DefaultWorkDirectory(), fs::path("/home/me/.local/share/zenitharo"));
  if (old_xdg)
    setenv("XDG_DATA_HOME", saved_xdg.c_str(), 1);
  else
    unsetenv("XDG_DATA_HOME");
  if (old_home)
    setenv("HOME", saved_home.c_str(), 1);
  else
    unsetenv("HOME");
}

TEST_F(LauncherTest, WorkDirectoryIsCreatedAndSeededWithoutOverwriting) {
  const fs::path shipped = dir_ / "shipped";
  WriteFile(shipped / "Location.cfg", "NAME=Shipped\n");
  WriteFile(shipped / "HORIZONT.DAT", "0 0\n");
  WriteFile(shipped / "maps" / "WORLD.DAT", "w\n");
  const fs::path work = dir_ / "home" / "zenitharo";
  std::string error;
  ASSERT_TRUE(PrepareWorkDirectory(work, shipped, error)) << error;
  EXPECT_EQ(ReadFile(work / "Location.cfg"), "NAME=Shipped\n");
  EXPECT_EQ(ReadFile(work / "maps" / "WORLD.DAT"), "w\n");

  // The user's own changes survive a second run; a file deleted comes back.
  WriteFile(work / "Location.cfg", "NAME=Mine\n");
  // With one file edited and another deleted, the second run must tell them apart: an existing
  // file is left alone and a missing one is copied again.
  fs::remove(work / "HORIZONT.DAT");
  ASSERT_TRUE(PrepareWorkDirectory(work, shipped, error)) << error;
  EXPECT_EQ(ReadFile(work / "Location.cfg"), "NAME=Mine\n");
  EXPECT_EQ(ReadFile(work / "HORIZONT.DAT"), "0 0\n");
  for (const auto& e : fs::recursive_directory_iterator(work)) {
    EXPECT_EQ(e.path().extension(), e.is_directory() ? "" : e.path().extension());
    EXPECT_NE(e.path().extension(), ".seeding") << e.path();
  }
}

TEST_F(LauncherTest, SeededCopiesAreTheUsersToWriteWhateverTheInstalledMode) {
  // The copy keeps the installed mode and gains write permission for the owner alone: 0444 | 0200
  // = 0644 and 0555 | 0200 = 0755, while 0640 already has that bit and stays as it is.
  const struct {
    const char* Name;
    fs::perms Installed, Copied;
  } kCases[] = {
      {"MYBOOK.DBF", fs::perms(0444), fs::perms(0644)},  // a read-only package store
      {"CITY.DBF", fs::perms(0400), fs::perms(0600)},
      {"tool.sh", fs::perms(0555), fs::perms(0755)},
      {"Location.cfg", fs::perms(0640), fs::perms(0640)},
  };
  const fs::path shipped = dir_ / "shipped";
  for (const auto& c : kCases) {
    // The content goes in before the mode is set, since a read-only file could not normally be
    // opened for writing afterwards.
    WriteFile(shipped / c.Name, c.Name);
    fs::permissions(shipped / c.Name, c.Installed);
  }
  const fs::path work = dir_ / "home" / "zenitharo";
  std::string error;
  ASSERT_TRUE(PrepareWorkDirectory(work, shipped, error)) << error;
  for (const auto& c : kCases) {
    EXPECT_EQ(fs::status(work / c.Name).permissions(), c.Copied) << c.Name;
    EXPECT_EQ(ReadFile(work / c.Name), c.Name);
  }
}

TEST_F(LauncherTest, WorkDirectoryThatCannotBeCreatedIsAnError) {
  WriteFile(dir_ / "file", "x");
  std::string error;
  // A path below a regular file cannot become a directory whatever rights the test runs with, so
  // this fails even for root.
  EXPECT_FALSE(PrepareWorkDirectory(dir_ / "file" / "sub", std::nullopt, error));
  EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
}

TEST_F(LauncherTest, LaunchHeadlessEntersTheDirectoryAndResolvesSnapshotsFromTheStart) {
  // The relative names mid.png and end.png must resolve against this folder, the one current when
  // Launch is called, and not against the work folder it enters.
  fs::current_path(dir_);
  const fs::path work = dir_ / "work";
  std::string keys = "a <snap:mid.png>";
  std::vector<std::string> args = {
      "zenitharo", "--dir",   work.string(),         "--keys", keys, "--snap",
      "end.png",   "--clock", "2001-02-03T04:05:06", "/9"};
  std::vector<char*> argv;
  // The pointers lead into the strings of args, which must stay alive and unchanged while argv is
  // in use.
  for (auto& a : args) argv.push_back(a.data());
  LaunchResult r = Launch(static_cast<int>(argv.size()), argv.data(), nullptr);
  ASSERT_FALSE(r.ExitNow);
  EXPECT_EQ(r.Parameters, (std::vector<std::string>{"/9"}));
  EXPECT_EQ(fs::current_path(), work);
  EXPECT_EQ(ReadDateTime().Year, 2001);
  EXPECT_EQ(ReadKey(), 'a');
  // The second read passes the snapshot step, finds no key left and gets Escape, so a program
  // waiting for keys can still end.
  EXPECT_EQ(ReadKey(), keys::kEscape);  // script used up
  EXPECT_TRUE(fs::exists(dir_ / "mid.png"));
  // Checked before FinishRun, so the end snapshot must already have been written by then.
  EXPECT_TRUE(fs::exists(dir_ / "end.png"));
  EXPECT_FALSE(fs::exists(work / "end.png"));
  EXPECT_EQ(FinishRun(0), 0);
}

TEST_F(LauncherTest, LaunchWithoutWindowHostNeedsHeadless) {
  std::vector<std::string> args = {"zenitharo", "--dir", dir_.string()};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  LaunchResult r = Launch(static_cast<int>(argv.size()), argv.data(), nullptr);
  EXPECT_TRUE(r.ExitNow);
  // A missing window host ends with code 1, distinct from the 2 given for bad usage.
  EXPECT_EQ(r.ExitCode, 1);
}

TEST_F(LauncherTest, BadUsageEndsWithCode2) {
  // The first case has a valid option whose key script names an unknown key, the second an unknown
  // option. args is a copy because initializer list elements are const and argv needs writable
  // characters.
  for (std::vector<std::string> args : {std::vector<std::string>{"zenitharo", "--keys", "<Nope>"},
                                        std::vector<std::string>{"zenitharo", "--frobnicate"}}) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    LaunchResult r = Launch(static_cast<int>(argv.size()), argv.data(), nullptr);
    EXPECT_TRUE(r.ExitNow) << args[1];
    EXPECT_EQ(r.ExitCode, 2) << args[1];
  }
}

TEST_F(LauncherTest, TextScreenIsPrintedWithoutTrailingBlanks) {
  RestoreTextMode();
  WriteTextAt(7, 2, "Good bye       ", 0x0E);
  WriteTextAt(7, 4, "\xDA\xC4\xBF", 0x0A);
  // Columns and rows count from 1: column 7 gives six leading spaces, and the empty rows 1 and 3
  // remain as bare line breaks. Blanks after the text and the rows below row 4 are dropped, and
  // the CP437 bytes DA C4 BF come out as UTF-8 box characters.
  EXPECT_EQ(TextScreenAsUtf8(), "\n      Good bye\n\n      \u250C\u2500\u2510\n");
}

}  // namespace
}  // namespace platform
