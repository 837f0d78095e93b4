// PNG files: a tiny known picture, snapshots of the screen, failures.
#include "platform/png.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/graphics.h"
#include "platform/headless.h"
#include "platform/host.h"
#include "platform/textscreen.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Gives each test a reset platform and an empty scratch directory named after the test and the
// process. Screen state is cleared only in SetUp, so a test may leave the platform in any mode.
class PngTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPlatform();
    dir_ =
        fs::temp_directory_path() /
        ("zen_png_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
         "_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(PngTest, TinyPictureRoundTripsExactly) {
  RgbImage img;
  img.Width = 3;
  img.Height = 2;
  // Width 3 by height 2 by three bytes makes 18. Pure red, green and blue come first, so swapped
  // channels would show, and 1, 2, 3 would reveal any rounding.
  img.Rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 1, 2, 3, 130, 130, 130, 255, 255, 255};
  std::string error;
  const std::string file = (dir_ / "tiny.png").string();
  ASSERT_TRUE(WritePng(file, img, error)) << error;
  EXPECT_FALSE(fs::exists(file + ".tmp"));
  RgbImage back;
  ASSERT_TRUE(ReadPng(file, back, error)) << error;
  EXPECT_EQ(back.Width, 3);
  EXPECT_EQ(back.Height, 2);
  EXPECT_EQ(back.Rgb, img.Rgb);
}

TEST_F(PngTest, SnapshotOfGraphicsModeHasItsNativeSizeAndPaletteColours) {
  SetGraphicsMode(GraphicsMode::kEga640x350TwoPages);
  // Palette levels run from 0 to 63 and are scaled to 0 to 255, rounded to the nearest: 10 * 255 /
  // 63 = 40.5 gives 40, and 15 gives 60.7, so 61.
  SetPaletteRgb(1, 63, 10, 63);
  SetPaletteRgb(2, 25, 15, 20);
  SetFillStyle(FillPattern::kSolid, 1);
  // The corners are inclusive, so this paints two pixels. Byte 3 below is the red of the second,
  // and byte 6 belongs to the first pixel outside the bar.
  Bar(0, 0, 1, 0);
  PutPixel(639, 349, 2);
  std::string error;
  const std::string file = (dir_ / "title.png").string();
  ASSERT_TRUE(TakeSnapshot(file, error)) << error;
  RgbImage img;
  ASSERT_TRUE(ReadPng(file, img, error)) << error;
  ASSERT_EQ(img.Width, 640);
  ASSERT_EQ(img.Height, 350);
  EXPECT_EQ((std::vector<int>{img.Rgb[0], img.Rgb[1], img.Rgb[2]}),
            (std::vector<int>{255, 40, 255}));
  EXPECT_EQ(img.Rgb[3], 255);
  EXPECT_EQ(img.Rgb[6], 0);
  // The picture's last three bytes are pixel (639, 349), the bottom right corner, which shows that
  // no row or column is lost.
  const std::size_t last = img.Rgb.size() - 3;
  EXPECT_EQ((std::vector<int>{img.Rgb[last], img.Rgb[last + 1], img.Rgb[last + 2]}),
            (std::vector<int>{101, 61, 81}));
}

TEST_F(PngTest, SnapshotOfTextModeIs640By400) {
  // A full block in bright white fills the top left cell, so the very first pixel has to be white.
  WriteTextAt(1, 1, "\xDB", 0x0F);
  std::string error;
  const std::string file = (dir_ / "text.png").string();
  ASSERT_TRUE(TakeSnapshot(file, error)) << error;
  RgbImage img;
  ASSERT_TRUE(ReadPng(file, img, error)) << error;
  EXPECT_EQ(img.Width, 640);
  EXPECT_EQ(img.Height, 400);
  EXPECT_EQ(img.Rgb[0], 255);
}

TEST_F(PngTest, FailuresLeaveNothingBehind) {
  // This picture is valid, so the first failure can come only from the missing folder.
  RgbImage img;
  img.Width = 1;
  img.Height = 1;
  img.Rgb = {1, 2, 3};
  std::string error;
  EXPECT_FALSE(WritePng((dir_ / "no" / "such.png").string(), img, error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(WritePng((dir_ / "empty.png").string(), RgbImage{}, error));
  // Neither the folder "no" nor an empty or temporary file may remain. The check has to stand
  // before bad.png is written below.
  EXPECT_TRUE(fs::is_empty(dir_));
  RgbImage back;
  EXPECT_FALSE(ReadPng((dir_ / "missing.png").string(), back, error));
  {
    std::FILE* f = std::fopen((dir_ / "bad.png").c_str(), "wb");
    std::fputs("not a png", f);
    // Closing flushes the text to disk, so ReadPng meets a file with wrong contents and not an
    // empty one.
    std::fclose(f);
  }
  EXPECT_FALSE(ReadPng((dir_ / "bad.png").string(), back, error));
}

}  // namespace
}  // namespace platform
