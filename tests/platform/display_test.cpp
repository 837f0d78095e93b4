// Display device: colour conversion, default palette, rendering of each mode.
#include "platform/display.h"

#include <gtest/gtest.h>

#include "platform/fonts.h"
#include "platform/graphics.h"
#include "platform/host.h"
#include "platform/night.h"
#include "platform/textscreen.h"

namespace platform {
namespace {

// Each test starts from a reset platform, which is in text mode with the default palette and
// cursor shape, so the text tests set no mode.
class DisplayTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetPlatform(); }
  static std::array<int, 3> Pixel(const RgbImage& img, int x, int y) {
    // The image is stored row by row, three bytes a pixel without padding: pixel 16, 32 of a
    // 640-wide image starts at (32 * 640 + 16) * 3 = 61488. Nothing checks the range, so callers
    // must stay inside the image.
    const std::uint8_t* p = &img.Rgb[(static_cast<std::size_t>(y) * img.Width + x) * 3];
    return {p[0], p[1], p[2]};
  }
};

// The cases tell rounding from truncation: 32 gives 129.5 and so 130, 62 gives 250.95 and so 251.
// A value above 63 is held at 255, where 70 would otherwise give 283 and overflow a byte.
TEST_F(DisplayTest, SixBitValuesRoundToEightBits) {
  struct Case {
    int Six;
    int Eight;
  };
  // round(v * 255 / 63)
  for (Case c : {Case{0, 0}, Case{1, 4}, Case{10, 40}, Case{21, 85}, Case{31, 125}, Case{32, 130},
                 Case{42, 170}, Case{50, 202}, Case{62, 251}, Case{63, 255}, Case{70, 255}}) {
    EXPECT_EQ(SixBitTo8(c.Six), c.Eight) << c.Six;
  }
}

// Entries are in six-bit units, where 42 and 21 become 170 and 85 on rendering. Brown breaks the
// pattern of the dark colours: its green is 21, not 42, or it would be a dark yellow.
TEST_F(DisplayTest, DefaultPaletteIsTheSixteenPcColours) {
  const DisplayDevice& d = TheDisplay();
  EXPECT_EQ(d.EntryColour(0), (Rgb6{0, 0, 0}));
  EXPECT_EQ(d.EntryColour(1), (Rgb6{0, 0, 42}));
  EXPECT_EQ(d.EntryColour(6), (Rgb6{42, 21, 0}));  // brown
  EXPECT_EQ(d.EntryColour(7), (Rgb6{42, 42, 42}));
  EXPECT_EQ(d.EntryColour(8), (Rgb6{21, 21, 21}));
  EXPECT_EQ(d.EntryColour(10), (Rgb6{21, 63, 21}));
  EXPECT_EQ(d.EntryColour(14), (Rgb6{63, 63, 21}));
  EXPECT_EQ(d.EntryColour(15), (Rgb6{63, 63, 63}));
}

// The second call sets the mode that is already active, so a shortcut that skipped an unchanged
// mode would leave entry 1 red and fail here.
TEST_F(DisplayTest, ModeSetReloadsTheDefaultPalette) {
  SetGraphicsMode(GraphicsMode::kVga640x480);
  SetPaletteRgb(1, 63, 0, 0);
  SetGraphicsMode(GraphicsMode::kVga640x480);
  EXPECT_EQ(TheDisplay().EntryColour(1), (Rgb6{0, 0, 42}));
}

TEST_F(DisplayTest, RenderedSizeFollowsTheMode) {
  struct Case {
    GraphicsMode Mode;
    int Height;
  };
  for (Case c :
       {Case{GraphicsMode::kVga640x480, 480}, Case{GraphicsMode::kEga640x350TwoPages, 350}}) {
    SetGraphicsMode(c.Mode);
    RgbImage img = TheDisplay().Render();
    EXPECT_EQ(img.Width, 640);
    EXPECT_EQ(img.Height, c.Height);
    EXPECT_EQ(img.Rgb.size(), 640u * c.Height * 3);
  }
  // Text mode has its own size: 80 columns of 8 pixels by 25 rows of 16 make 640 by 400.
  RestoreTextMode();
  RgbImage text = TheDisplay().Render();
  EXPECT_EQ(text.Width, 640);
  EXPECT_EQ(text.Height, 400);
}

// PutPixel takes a colour number, and the palette turns it into RGB: 40 becomes 161.9, rounded to
// 162, and 20 becomes 80.95, rounded to 81. The neighbour shows that only one pixel was set.
TEST_F(DisplayTest, GraphicsPixelsGoThroughPaletteToRgb) {
  SetGraphicsMode(GraphicsMode::kVga640x480);
  SetPaletteRgb(5, 63, 40, 20);
  PutPixel(3, 4, 5);
  RgbImage img = TheDisplay().Render();
  EXPECT_EQ(Pixel(img, 3, 4), (std::array<int, 3>{255, 162, 81}));
  EXPECT_EQ(Pixel(img, 4, 4), (std::array<int, 3>{0, 0, 0}));
}

TEST_F(DisplayTest, TextCellsRenderWithThe8x16FontAndAttribute) {
  SetCursorShape(32, 0);
  // Column comes before row and both count from 1. The attribute's low four bits are the
  // character's colour, 14, and the next three the background, 1.
  WriteTextAt(2, 3, "\xDB", 0x1E);  // yellow full block on blue
  WriteTextAt(3, 3, " ", 0x1E);
  RgbImage img = TheDisplay().Render();
  // Column 2, row 3 -> pixels x 8..15, y 32..47.
  EXPECT_EQ(Pixel(img, 8, 32), (std::array<int, 3>{255, 255, 85}));
  EXPECT_EQ(Pixel(img, 15, 47), (std::array<int, 3>{255, 255, 85}));
  EXPECT_EQ(Pixel(img, 16, 32), (std::array<int, 3>{0, 0, 170}));  // the blank's background
  EXPECT_EQ(Pixel(img, 7, 32), (std::array<int, 3>{0, 0, 0}));
}

// Bit 7 of the attribute means blinking and is no part of the background, so 0x8E is yellow on
// black. Render's first argument is the blink phase; in the off phase the cell shows only its
// background.
TEST_F(DisplayTest, BlinkingCharactersHideInTheOffPhase) {
  SetCursorShape(32, 0);
  WriteTextAt(1, 1, "\xDB", 0x8E);  // blinking yellow on black
  EXPECT_EQ(Pixel(TheDisplay().Render(true), 0, 0), (std::array<int, 3>{255, 255, 85}));
  EXPECT_EQ(Pixel(TheDisplay().Render(false), 0, 0), (std::array<int, 3>{0, 0, 0}));
}

TEST_F(DisplayTest, CursorIsDrawnInItsScanLinesUnlessSwitchedOff) {
  // A blank has no dots, so whatever is lit in this cell is the cursor, drawn in the attribute's
  // grey: 42 becomes 170.
  WriteTextAt(1, 1, " ", 0x07);
  GotoXY(1, 1);
  RgbImage on = TheDisplay().Render(true, true);
  // The default shape 6..7 shows on lines 13..14 of the 16-line cell.
  EXPECT_EQ(Pixel(on, 0, 13)[0], 170);
  EXPECT_EQ(Pixel(on, 0, 14)[0], 170);
  EXPECT_EQ(Pixel(on, 0, 12)[0], 0);
  EXPECT_EQ(Pixel(on, 0, 15)[0], 0);
  // With the cursor off, even a rendering in the phase that shows it leaves the cell dark.
  SetCursorShape(32, 32);
  EXPECT_FALSE(TheDisplay().CursorVisible());
  EXPECT_EQ(Pixel(TheDisplay().Render(true, true), 0, 13)[0], 0);
}

// Only growth is required, not a fixed step. The count is read again before the line, so that the
// pixel's change cannot pass for the line's.
TEST_F(DisplayTest, ChangeCountMovesOnEveryDrawing) {
  SetGraphicsMode(GraphicsMode::kVga640x480);
  std::uint64_t before = TheDisplay().ChangeCount();
  PutPixel(1, 1, 1);
  EXPECT_GT(TheDisplay().ChangeCount(), before);
  before = TheDisplay().ChangeCount();
  Line(0, 0, 5, 5);
  EXPECT_GT(TheDisplay().ChangeCount(), before);
}

TEST_F(DisplayTest, FontsHoldTheCharactersTheProgramDraws) {
  // Blank 0, 32 and 255; full block 219; others must have dots.
  for (int row = 0; row < 8; ++row) {
    EXPECT_EQ(kFont8x8[0][row], 0);
    EXPECT_EQ(kFont8x8[32][row], 0);
    EXPECT_EQ(kFont8x8[255][row], 0);
    EXPECT_EQ(kFont8x8[219][row], 0xFF);
  }
  for (int row = 0; row < 16; ++row) EXPECT_EQ(kFont8x16[219][row], 0xFF);
  // The codes are those of code page 437, such as arrows, frame lines and Greek letters. Each font
  // byte is one row of eight dots, so the bit counts add up to the dots of a glyph, and an empty
  // or nearly empty one fails.
  for (int ch : {24, 25, 179, 186, 196, 201, 205, 224, 235, 241, 248, 254, int{'A'}, int{'z'}}) {
    int dots8 = 0, dots16 = 0;
    for (int row = 0; row < 8; ++row) dots8 += __builtin_popcount(kFont8x8[ch][row]);
    for (int row = 0; row < 16; ++row) dots16 += __builtin_popcount(kFont8x16[ch][row]);
    EXPECT_GT(dots8, 3) << ch;
    EXPECT_GT(dots16, 3) << ch;
  }
  // Look-alikes stay apart: single and double lines, alpha and sharp s.
  for (auto [a, b] : {std::pair{218, 201}, std::pair{196, 205}, std::pair{179, 186},
                      std::pair{224, 225}, std::pair{228, 235}}) {
    // The two fonts are separate tables, so each must tell the pair apart by itself; one differing
    // row is enough.
    bool differ8 = false, differ16 = false;
    for (int row = 0; row < 8; ++row) differ8 |= kFont8x8[a][row] != kFont8x8[b][row];
    for (int row = 0; row < 16; ++row) differ16 |= kFont8x16[a][row] != kFont8x16[b][row];
    EXPECT_TRUE(differ8) << a << " vs " << b;
    EXPECT_TRUE(differ16) << a << " vs " << b;
  }
}

TEST_F(DisplayTest, StrokedFontTableIsConsistent) {
  int n = kStrokedLastChar - kStrokedFirstChar + 1;
  for (int i = 0; i < n; ++i) {
    const StrokedGlyph& g = kStrokedGlyphs[i];
    // First and Count mark a glyph's slice of the shared point table, and a slice may end exactly
    // at the table's end. Checked first, this bound also keeps the read of kStrokedPoints[g.First]
    // below inside the table when Count is above 0.
    ASSERT_LE(g.First + g.Count, kStrokedPointCount) << i;
    ASSERT_LT(g.Left, g.Right) << i;
    if (g.Count > 0) {
      // A glyph has to begin with a move, or a stroke would run to it from wherever the pen last
      // stood.
      EXPECT_TRUE(kStrokedPoints[g.First].PenUp) << i;
    }
  }
  EXPECT_EQ(kStrokedGlyphs[0].Count, 0);  // blank
  EXPECT_GT(kStrokedGlyphs['M' - kStrokedFirstChar].Count, 10);
  EXPECT_GT(kStrokedCellHeight, kStrokedBaseline);
}

// Night mode's red is the colour's luminance by the weights 0.299, 0.587 and
// 0.114, rounded: the brightest green is brighter than the brightest red.
TEST_F(DisplayTest, NightRedIsTheLuminanceOfTheColour) {
  struct Case {
    std::uint8_t R, G, B, Red;
  };
  // For 85, 255, 85 the sum is 25.4 + 149.7 + 9.7 = 184.8, so 185; for 170, 85, 0 it is 50.8 +
  // 49.9 = 100.7, so 101.
  const Case cases[] = {
      {0, 0, 0, 0},    {255, 255, 255, 255}, {255, 0, 0, 76},   {0, 255, 0, 150},
      {0, 0, 255, 29}, {85, 255, 85, 185},   {170, 85, 0, 101}, {1, 1, 1, 1},
  };
  // One row holds one pixel per case, so case i starts at byte 3 * i. ToNight changes the image in
  // place and must clear green and blue.
  RgbImage image;
  image.Width = static_cast<int>(std::size(cases));
  image.Height = 1;
  for (const Case& c : cases) image.Rgb.insert(image.Rgb.end(), {c.R, c.G, c.B});
  ToNight(image);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(image.Rgb[3 * i], cases[i].Red) << i;
    EXPECT_EQ(image.Rgb[3 * i + 1], 0) << i;
    EXPECT_EQ(image.Rgb[3 * i + 2], 0) << i;
  }
}

}  // namespace
}  // namespace platform
