// The title: integer sine and cosine, the globe drawing, the frame count of the
// self-ending form, the keys, and a reviewed picture of one frame.
#include "shell/title_screen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/display.h"
#include "platform/graphics.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "shell/program.h"
#include "shell/screen.h"
#include "tests/golden_picture.h"

namespace shell {
namespace {

// Angles are in half degrees and results are scaled to 170: 60 means 30 degrees and gives 85, and
// 180 means 90 degrees and gives 170. A full turn is 720, and negative or larger angles wrap
// around.
TEST(IntSinTest, TableOfCases) {
  struct Case {
    int A, Sin;
  };
  const Case cases[] = {
      {0, 0},    {180, 170}, {360, 0},  {540, -170}, {720, 0},     {-180, -170},
      {90, 120}, {60, 85},   {-720, 0}, {900, 170},  {1260, -170}, {-540, 170},
  };
  for (const Case& c : cases) EXPECT_EQ(IntSin(c.A), c.Sin) << "IntSin(" << c.A << ")";
  EXPECT_EQ(IntCos(0), 170);
  EXPECT_EQ(IntCos(-180), IntSin(0));
  EXPECT_EQ(IntCos(360), -170);
}

TEST(IntSinTest, RoundedTableGivesTheQuotientsWhereTruncationWouldNot) {
  // T[i] div 385 differs from Trunc(170 sin) at i = 30, 60 and 147.
  for (int i : {30, 60, 147}) {
    // At i = 60 the exact value is 85, but the floating-point product falls just short of it and
    // truncates to 84.
    int truncated = static_cast<int>(170.0 * std::sin(i * 0.5 * 3.14159265358979323846 / 180.0));
    EXPECT_NE(kIntSinTable[i] / 385, truncated) << i;
  }
  EXPECT_EQ(kIntSinTable[0], 0);
  // The largest entry is 170 * 385 = 65450, so dividing by 385 gives back the full amplitude.
  EXPECT_EQ(kIntSinTable[180], 65450);
}

class TitleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ResetPlatform();
    shell::ResetProgram();
    platform::SetGraphicsMode(platform::GraphicsMode::kEga640x350TwoPages);
  }
  static int CountLit() {
    int lit = 0;
    for (int y = 0; y <= platform::MaxY(); ++y)
      for (int x = 0; x <= platform::MaxX(); ++x) lit += platform::GetPixel(x, y) != 0;
    return lit;
  }
};

TEST_F(TitleTest, SelfEndingTitleDrawsExactlySixteenFrames) {
  TitleScreen(false);
  EXPECT_EQ(TitleFramesDrawn(), 16);
}

TEST_F(TitleTest, EnterEndsTheTitleAtOnce) {
  platform::PushKey(platform::keys::kEnter);
  EXPECT_EQ(TitleScreen(true), platform::keys::kEnter);
  // One frame is drawn before the key is looked at, so even a key that was already waiting costs a
  // frame.
  EXPECT_EQ(TitleFramesDrawn(), 1);
}

TEST_F(TitleTest, DigitEndsTheTitleAndOtherKeysDoNot) {
  for (char c : std::string("+--hrx3")) platform::PushKey(static_cast<std::uint8_t>(c));
  EXPECT_EQ(TitleScreen(true), '3');
  // One key is taken per frame, and the 3 is the seventh in the queue.
  EXPECT_EQ(TitleFramesDrawn(), 7);
}

// A host that keeps the picture on the screen each time the title waits between two frames.
class FrameHost : public platform::Host {
 public:
  explicit FrameHost(std::vector<platform::RgbImage>& frames) : frames_(frames) {}
  void PollInput(bool) override {}
  void WaitForInput() override {}
  platform::DateTime Now() override { return platform::FromMilliseconds(0); }
  void Sleep(int) override { frames_.push_back(platform::TheDisplay().Render()); }

 private:
  std::vector<platform::RgbImage>& frames_;
};

// "-" slows the globe down to 100 and no further: five presses in a row (from the speed of
// 200 it starts with) never leave a frame with the globe where it was in the frame before.
TEST_F(TitleTest, RepeatedMinusNeverStopsTheGlobe) {
  std::vector<platform::RgbImage> frames;
  platform::InstallHost(std::make_unique<FrameHost>(frames));
  for (char c : std::string("-----")) platform::PushKey(static_cast<std::uint8_t>(c));
  platform::PushKey(platform::keys::kEnter);
  EXPECT_EQ(TitleScreen(true), platform::keys::kEnter);
  frames.push_back(platform::TheDisplay().Render());
  platform::ResetPlatform();
  ASSERT_EQ(frames.size(), 6u);
  for (std::size_t i = 1; i < frames.size(); ++i)
    EXPECT_NE(frames[i].Rgb, frames[i - 1].Rgb) << "the globe stood still in frame " << i + 1;
}

TEST_F(TitleTest, FarSideFlagHidesPartOfTheOutline) {
  GlobeSettings front;
  // The outline is switched off because its pixels would add to both counts and hide the
  // difference made by the far side.
  front.Outline = false;
  DrawGlobe(front, 0, 175, 175, 150);
  int visible_only = CountLit();
  platform::ClearDevice();
  GlobeSettings all = front;
  all.HideFarSide = false;
  DrawGlobe(all, 0, 175, 175, 150);
  int both_sides = CountLit();
  EXPECT_GT(visible_only, 500);
  EXPECT_GT(both_sides, visible_only + 200);
}

TEST_F(TitleTest, GlobeStaysInsideItsOutline) {
  GlobeSettings g;
  g.HideFarSide = false;
  DrawGlobe(g, 12345, 175, 175, 150);
  for (int y = 0; y <= platform::MaxY(); ++y)
    for (int x = 0; x <= platform::MaxX(); ++x)
      if (platform::GetPixel(x, y)) {
        // ASSERT leaves the test at the first stray pixel, which avoids a failure message for
        // every further one.
        ASSERT_LE(std::abs(x - 175), 176) << x << "," << y;
        ASSERT_LE(std::abs(y - 150), 129) << x << "," << y;
      }
}

// One frame as the title draws it, compared pixel for pixel with the reviewed
// pictures (with and without the far side). ZEN_UPDATE_SNAPSHOTS=1 rewrites them.
void CheckFrame(bool hide_far_side, const std::string& name) {
  // Cleared first, so that the second picture holds nothing of the first. The palette is set as
  // well, because the comparison is made on the rendered display.
  platform::ClearDevice();
  TitlePalette();
  DrawStrokedText(330, 20, 10, 4, "Zenitharo V6.2");
  platform::SetColor(6);
  platform::DrawText(410, 330, "Press Enter to continue");
  GlobeSettings g;
  g.HideFarSide = hide_far_side;
  DrawGlobe(g, 4000, 175, 175, 150);
  golden::ExpectReviewed(platform::TheDisplay().Render(),
                         std::filesystem::path(__FILE__).parent_path() / name);
}

TEST_F(TitleTest, FrameMatchesTheReviewedPictures) {
  CheckFrame(true, "title_frame.png");
  CheckFrame(false, "title_frame_far_side.png");
}

}  // namespace
}  // namespace shell
