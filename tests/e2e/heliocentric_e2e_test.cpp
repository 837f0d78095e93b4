// The heliocentric view in the real executable, headless, from "/1": the data
// table and its key give back the exact picture, the instant survives a return
// to the menu, the zoom limits and Mercury's disappearance, and Escape during
// an animation leaves the view in one press.
//
// Every script starts with <wait:5> so that a title screen that reads keys
// while it runs by itself cannot take the view's keys.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/png.h"

namespace {

namespace fs = std::filesystem;

class HeliocentricE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zenitharo_helio_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    fs::create_directory(root_ / "work");
    fs::copy_file(fs::path(ZEN_SHIPPED_DATA_DIR) / "Location.cfg", root_ / "work" / "Location.cfg");
  }
  void TearDown() override { fs::remove_all(root_); }

  // Runs zenitharo headless at a fixed clock with the key script and "/1";
  // returns the exit code.
  int Run(const std::string& keys) {
    std::vector<std::string> argv = {ZEN_EXECUTABLE, "--headless", "--dir",   (root_ / "work").string(),
                                     "--clock",      "2000-01-01T13:00:00", "--keys", keys, "/1"};
    const pid_t pid = fork();
    if (pid == 0) {
      int out = open((root_ / "out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(out, 1);
      dup2(out, 2);
      if (chdir(root_.c_str()) != 0) _exit(126);
      std::vector<char*> raw;
      for (std::string& a : argv) raw.push_back(a.data());
      raw.push_back(nullptr);
      execv(raw[0], raw.data());
      _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  platform::RgbImage Picture(const std::string& name) {
    platform::RgbImage image;
    std::string error;
    EXPECT_TRUE(platform::ReadPng((root_ / name).string(), image, error)) << error;
    return image;
  }

  // Number of differing pixels of two snapshots (all of them when the sizes differ).
  static int Differing(const platform::RgbImage& a, const platform::RgbImage& b) {
    if (a.width != b.width || a.height != b.height) return 1 << 30;
    int n = 0;
    for (std::size_t i = 0; i < a.rgb.size(); i += 3)
      n += a.rgb[i] != b.rgb[i] || a.rgb[i + 1] != b.rgb[i + 1] || a.rgb[i + 2] != b.rgb[i + 2];
    return n;
  }

  // Pixels of Mercury's colour (palette entry 1: pure red) inside the drawing square.
  static int MercuryPixels(const platform::RgbImage& p) {
    int n = 0;
    for (int y = 2; y < 478; ++y)
      for (int x = 2; x < 478; ++x) {
        const std::size_t i = (static_cast<std::size_t>(y) * p.width + x) * 3;
        n += p.rgb[i] == 255 && p.rgb[i + 1] == 0 && p.rgb[i + 2] == 0;
      }
    return n;
  }

  static std::string Repeat(const std::string& key, int times) {
    std::string s;
    for (int i = 0; i < times; ++i) s += key;
    return s;
  }

  fs::path root_;
};

TEST_F(HeliocentricE2eTest, DataTableAndAKeyGiveBackTheExactPicture) {
  ASSERT_EQ(Run("<wait:5> <Left> <Left> <Left> <snap:before.png> <F10> <snap:table.png> x "
                "<snap:after.png> <Esc> <Esc>"),
            0);
  EXPECT_EQ(Differing(Picture("before.png"), Picture("after.png")), 0);
  EXPECT_GT(Differing(Picture("before.png"), Picture("table.png")), 1000) << "the table was shown";
}

TEST_F(HeliocentricE2eTest, TheInstantSurvivesAReturnToTheMenu) {
  ASSERT_EQ(Run("<wait:5> <snap:start.png> <Left> <Left> <snap:first.png> <Esc> <snap:menu.png> 1 "
                "<snap:second.png> <Esc> <Esc>"),
            0);
  EXPECT_GT(Differing(Picture("start.png"), Picture("first.png")), 0) << "the steps moved time";
  EXPECT_GT(Differing(Picture("first.png"), Picture("menu.png")), 10000) << "the menu was shown";
  EXPECT_EQ(Differing(Picture("first.png"), Picture("second.png")), 0)
      << "the second visit starts at the instant and scale where the first ended";
}

TEST_F(HeliocentricE2eTest, MercuryGoesAtThreePointZeroSixAndTheZoomStopsAtItsLimits) {
  const std::string keys = "<wait:5> <Down> <Down> <snap:d2.png> <Down> <snap:d3.png> <Up> <snap:u.png>" +
                           Repeat("<Down>", 40) + "<snap:far.png> <Down> <snap:farther.png>" +
                           Repeat("<Up>", 60) + "<snap:near.png> <Up> <snap:nearer.png> <Esc> <Esc>";
  ASSERT_EQ(Run(keys), 0);
  EXPECT_GT(MercuryPixels(Picture("d2.png")), 0) << "zoom 2.78";
  EXPECT_EQ(MercuryPixels(Picture("d3.png")), 0) << "zoom 3.06";
  EXPECT_GT(MercuryPixels(Picture("u.png")), 0) << "zoom 2.75";
  EXPECT_EQ(Differing(Picture("far.png"), Picture("farther.png")), 0) << "held at 15";
  EXPECT_EQ(Differing(Picture("near.png"), Picture("nearer.png")), 0) << "held at 0.25";
  EXPECT_GT(Differing(Picture("far.png"), Picture("near.png")), 0);
}

TEST_F(HeliocentricE2eTest, EscapeDuringAnAnimationLeavesTheViewInOnePress) {
  ASSERT_EQ(Run("<wait:5> <snap:start.png> F <wait:1> <Esc> <snap:menu.png>"), 0);
  const platform::RgbImage menu = Picture("menu.png");
  platform::RgbImage reviewed;
  std::string error;
  ASSERT_TRUE(platform::ReadPng(std::string(ZEN_E2E_DIR) + "/main_menu.png", reviewed, error)) << error;
  EXPECT_EQ(Differing(menu, reviewed), 0) << "one Escape stopped the animation and left the view";
}

}  // namespace
