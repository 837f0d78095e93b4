// Drawing library: conventions, viewport, clipping, images, text, pages.
#include "platform/graphics.h"

#include <gtest/gtest.h>

#include "platform/display.h"
#include "platform/fonts.h"
#include "platform/host.h"

namespace platform {
namespace {

// Draws with the library's calls and reads the result back as palette indices from the active
// page, without rendering a picture. Each test starts from a platform reset and the 640 x 480
// mode, since colour, fill style, viewport and pages are shared state that lasts from call to
// call. Drawing calls take coordinates relative to the viewport, while At and Count read absolute
// ones. Many tests therefore count pixels of a colour, which catches strays as well as gaps.
class GraphicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPlatform();
    SetGraphicsMode(GraphicsMode::kVga640x480);
  }
  // Absolute pixel of the active page.
  static int At(int x, int y) { return TheDisplay().PixelAt(TheDisplay().ActivePage(), x, y); }
  // Pixels of colour c in the absolute inclusive rectangle.
  static int Count(int c, int x1 = 0, int y1 = 0, int x2 = 639, int y2 = 479) {
    // The default rectangle is the whole 640 x 480 screen; in the 350-line mode the caller has to
    // give a smaller one.
    int n = 0;
    for (int y = y1; y <= y2; ++y) {
      // The comparison adds 1 for a match and 0 otherwise.
      for (int x = x1; x <= x2; ++x) n += At(x, y) == c;
    }
    return n;
  }
};

TEST_F(GraphicsTest, ModeSizesAndDefaults) {
  EXPECT_EQ(MaxX(), 639);
  EXPECT_EQ(MaxY(), 479);
  SetGraphicsMode(GraphicsMode::kEga640x350TwoPages);
  EXPECT_EQ(MaxY(), 349);
  EXPECT_EQ(TheDisplay().PageCount(), 2);
  Viewport v = GetViewport();
  // A mode set gives a viewport over the whole screen with clipping on, colour 15 and a solid
  // fill.
  EXPECT_EQ(v.X1, 0);
  EXPECT_EQ(v.Y2, 349);
  EXPECT_TRUE(v.Clip);
  EXPECT_EQ(GetColor(), 15);
  EXPECT_EQ(GetFillStyle().Pattern, FillPattern::kSolid);
  EXPECT_EQ(GetTextStyle().Font, TextFont::kBitmap8x8);
}

TEST_F(GraphicsTest, ModeSwitchResetsStateAndClearsPixels) {
  SetColor(3);
  SetViewport(10, 10, 20, 20, false);
  SetFillStyle(FillPattern::kEmpty, 2);
  PutPixel(0, 0, 9);
  SetGraphicsMode(GraphicsMode::kVga640x480);
  EXPECT_EQ(GetColor(), 15);
  EXPECT_EQ(GetViewport().X1, 0);
  EXPECT_EQ(GetFillStyle().Pattern, FillPattern::kSolid);
  // The viewport began at (10, 10), so PutPixel(0, 0) had set this absolute pixel.
  EXPECT_EQ(At(10, 10), 0);
}

TEST_F(GraphicsTest, BarIsInclusiveWithoutBorderInFillColour) {
  SetColor(4);
  SetFillStyle(FillPattern::kSolid, 7);
  Bar(10, 20, 19, 29);
  // Both corners belong to the bar: 10..19 by 20..29 is 10 x 10 pixels.
  EXPECT_EQ(Count(7), 100);
  EXPECT_EQ(Count(4), 0);  // no border in the drawing colour
  EXPECT_EQ(At(10, 20), 7);
  EXPECT_EQ(At(19, 29), 7);
  EXPECT_EQ(At(20, 29), 0);
  EXPECT_EQ(At(19, 30), 0);
}

TEST_F(GraphicsTest, BarCornersInEitherOrder) {
  SetFillStyle(FillPattern::kSolid, 5);
  Bar(19, 29, 10, 20);
  // The corners are put in order first; otherwise a bar given from bottom right to top left would
  // come out empty.
  EXPECT_EQ(Count(5), 100);
}

TEST_F(GraphicsTest, EmptyFillClearsToBackgroundWhateverItsColour) {
  SetFillStyle(FillPattern::kSolid, 9);
  Bar(0, 0, 49, 49);
  SetFillStyle(FillPattern::kEmpty, 12);
  Bar(10, 10, 19, 19);
  // The empty pattern writes colour 0 and ignores the 12: the inner 10 x 10 pixels are cleared out
  // of the 50 x 50 block.
  EXPECT_EQ(Count(0, 0, 0, 49, 49), 100);
  EXPECT_EQ(Count(12), 0);
}

TEST_F(GraphicsTest, RectangleIsInclusiveOutline) {
  SetColor(6);
  Rectangle(5, 5, 14, 9);
  // 10 x 5 outline: 2 * 10 + 2 * 3 pixels.
  EXPECT_EQ(Count(6), 26);
  EXPECT_EQ(At(5, 5), 6);
  EXPECT_EQ(At(14, 9), 6);
  EXPECT_EQ(At(6, 6), 0);
}

TEST_F(GraphicsTest, LineIncludesBothEndsAndIsSymmetric) {
  SetColor(2);
  Line(0, 0, 10, 4);
  EXPECT_EQ(At(0, 0), 2);
  EXPECT_EQ(At(10, 4), 2);
  EXPECT_EQ(Count(2), 11);  // one pixel per column of a shallow line
  SetColor(3);
  Line(10, 4, 0, 0);
  // Drawing in colour 3 must cover the whole line in 2. Rounding that depended on the direction
  // would leave some pixels of 2.
  EXPECT_EQ(Count(2), 0) << "the reverse line covers the same pixels";
  SetColor(1);
  Line(50, 50, 50, 50);
  // A line of no length still draws its one point.
  EXPECT_EQ(Count(1), 1);
}

TEST_F(GraphicsTest, CoordinatesAreRelativeToTheViewport) {
  SetViewport(480, 1, 639, 479, true);
  PutPixel(0, 0, 9);
  EXPECT_EQ(At(480, 1), 9);
  // GetPixel is viewport-relative too, so it finds the pixel under the numbers it was drawn with.
  EXPECT_EQ(GetPixel(0, 0), 9);
  SetFillStyle(FillPattern::kSolid, 4);
  Bar(1, 1, 2, 2);
  EXPECT_EQ(At(481, 2), 4);
  // The bar's corner (2, 2) plus the origin (480, 1) gives (482, 3).
  EXPECT_EQ(At(482, 3), 4);
}

TEST_F(GraphicsTest, ClippingToViewportOnlyWhenOn) {
  SetViewport(100, 100, 109, 109, true);
  SetFillStyle(FillPattern::kSolid, 3);
  Bar(-5, -5, 20, 20);
  // The bar would cover 95..120 both ways; clipping leaves the viewport's 10 x 10.
  EXPECT_EQ(Count(3), 100);
  EXPECT_EQ(Count(3, 100, 100, 109, 109), 100);

  ClearDevice();
  // Switching clipping off keeps the origin at (100, 100), so the bar runs from 95 to 120, which
  // is 26 pixels each way.
  SetViewport(100, 100, 109, 109, false);
  Bar(-5, -5, 20, 20);
  EXPECT_EQ(Count(3), 26 * 26) << "without clipping the bar runs past the viewport";
  EXPECT_EQ(At(95, 95), 3);
}

TEST_F(GraphicsTest, DrawingOffTheScreenIsClippedToTheScreen) {
  SetViewport(0, 0, 639, 479, false);
  SetColor(5);
  Line(-100, 10, 700, 10);
  // Of the 801 pixels from -100 to 700, just the 640 on the screen are drawn.
  EXPECT_EQ(Count(5), 640);
  PutPixel(-1, -1, 5);
  PutPixel(640, 480, 5);
  EXPECT_EQ(Count(5), 640);
  // Reading off the screen gives 0 rather than failing.
  EXPECT_EQ(GetPixel(-1, 0), 0);
  // 16-bit extremes, as a projection may give them.
  Line(-32768, -32768, -20000, 32767);
  // This line lies wholly left of the screen, so the count must not change.
  EXPECT_EQ(Count(5), 640);
  SetColor(6);
  // The ends are 65535 apart, more than a signed 16-bit value holds, so the differences need wider
  // arithmetic.
  Line(-32768, 240, 32767, 240);
  EXPECT_EQ(Count(6), 640);
  SetFillStyle(FillPattern::kSolid, 7);
  Bar(-32768, -32768, 32767, 32767);
  EXPECT_EQ(Count(7), 640 * 480);
}

TEST_F(GraphicsTest, ClearDeviceClearsTheWholePageAndKeepsTheViewport) {
  SetFillStyle(FillPattern::kSolid, 8);
  Bar(0, 0, 639, 479);
  SetViewport(10, 10, 20, 20, true);
  ClearDevice();
  // Clearing ignores the viewport, although clipping to it is on.
  EXPECT_EQ(Count(0), 640 * 480);
  EXPECT_EQ(GetViewport().X1, 10);
}

TEST_F(GraphicsTest, ColoursUseTheirLowFourBits) {
  PutPixel(0, 0, 17);
  // 17 is 16 + 1, and the bit worth 16 is dropped.
  EXPECT_EQ(At(0, 0), 1);
}

TEST_F(GraphicsTest, CircleReachesItsRadiusOnBothAxes) {
  SetColor(11);
  Circle(100, 100, 30);
  EXPECT_EQ(At(130, 100), 11);
  EXPECT_EQ(At(70, 100), 11);
  EXPECT_EQ(At(100, 70), 11);
  EXPECT_EQ(At(100, 130), 11);
  EXPECT_EQ(At(100, 100), 0);
  // Together with the next check this shows that no pixel lies beyond the radius to the left or
  // right.
  EXPECT_EQ(Count(11, 0, 0, 69, 479), 0);
  EXPECT_EQ(Count(11, 131, 0, 639, 479), 0);
  // Four-fold symmetric.
  for (int y = 70; y <= 130; ++y) {
    for (int x = 70; x <= 130; ++x) {
      // With the centre at 100, the mirror image of x is 200 - x, so 70 pairs with 130.
      ASSERT_EQ(At(x, y), At(200 - x, y)) << x << "," << y;
      ASSERT_EQ(At(x, y), At(x, 200 - y)) << x << "," << y;
    }
  }
}

TEST_F(GraphicsTest, EllipseSpansItsTwoRadii) {
  SetColor(15);
  Ellipse(300, 200, 60, 20);
  EXPECT_EQ(At(360, 200), 15);
  EXPECT_EQ(At(240, 200), 15);
  EXPECT_EQ(At(300, 180), 15);
  EXPECT_EQ(At(300, 220), 15);
  // The rows above 180 and below 220 must be empty: the vertical radius is 20, not 60.
  EXPECT_EQ(Count(15, 0, 0, 639, 179), 0);
  EXPECT_EQ(Count(15, 0, 221, 639, 479), 0);
  EXPECT_EQ(Count(15, 361, 0, 639, 479), 0);
}

TEST_F(GraphicsTest, FillEllipseFillsInFillStyleWithOutlineInDrawingColour) {
  // A disc of radius 4 in colour 14 as the heliocentric Sun is drawn.
  SetFillStyle(FillPattern::kSolid, 14);
  SetColor(14);
  FillEllipse(240, 240, 4, 4);
  EXPECT_EQ(At(240, 240), 14);
  EXPECT_EQ(At(244, 240), 14);
  EXPECT_EQ(At(245, 240), 0);
  int disc = Count(14);
  EXPECT_GT(disc, 40);  // about pi * 4.5^2
  // 81 is the full 9 x 9 square, so a disc must stay below it; the area formula gives about 64.
  EXPECT_LT(disc, 81);

  ClearDevice();
  SetFillStyle(FillPattern::kSolid, 2);
  SetColor(9);
  FillEllipse(100, 100, 10, 6);
  EXPECT_EQ(At(100, 100), 2);
  // The outline lies on the radius itself and covers the fill there.
  EXPECT_EQ(At(110, 100), 9);
  EXPECT_EQ(At(100, 94), 9);
  // No gap between outline and interior along a row through the centre.
  for (int x = 90; x <= 110; ++x) EXPECT_NE(At(x, 100), 0) << x;
}

TEST_F(GraphicsTest, ZeroRadiusCircleIsOnePixel) {
  SetColor(7);
  Circle(10, 10, 0);
  // The mirrored points of a circle all fall on the centre here, and the pixel must still be
  // drawn.
  EXPECT_EQ(Count(7), 1);
}

TEST_F(GraphicsTest, BitmapTextTopLeftAtThePointAndTransparent) {
  SetFillStyle(FillPattern::kSolid, 1);
  // A coloured ground shows whether text writes its blank dots; on black that would go unseen.
  Bar(0, 0, 99, 99);
  SetColor(15);
  DrawText(10, 20, "\xDB");  // full block: all 64 dots
  EXPECT_EQ(Count(15), 64);
  EXPECT_EQ(At(10, 20), 15);
  EXPECT_EQ(At(17, 27), 15);
  EXPECT_EQ(At(18, 27), 1);
  EXPECT_EQ(At(9, 20), 1);
  // Glyph pixels only: the background of a letter stays.
  DrawText(30, 20, "A");
  int set = 0;
  for (int row = 0; row < 8; ++row) set += __builtin_popcount(kFont8x8['A'][row]);
  EXPECT_EQ(Count(15, 30, 20, 37, 27), set);
  // The dots of the letter and the untouched ground must add up to the 64 dots of the cell.
  EXPECT_EQ(Count(1, 30, 20, 37, 27), 64 - set);
}

TEST_F(GraphicsTest, BitmapTextAdvancesEightPixelsPerCharacter) {
  SetColor(15);
  DrawText(0, 0, "\xDB\xDB\xDB");
  EXPECT_EQ(Count(15), 3 * 64);
  // The third character covers columns 16 to 23, so this is its last pixel.
  EXPECT_EQ(At(23, 7), 15);
  EXPECT_EQ(TextWidth("abc"), 24);
  EXPECT_EQ(TextHeight(), 8);
  SetTextStyle(TextFont::kBitmap8x8, 2);
  EXPECT_EQ(TextWidth("abc"), 48);
  ClearDevice();
  DrawText(0, 0, "\xDB");
  // Size 2 doubles both directions: 16 x 16 dots for one block.
  EXPECT_EQ(Count(15), 256);
}

TEST_F(GraphicsTest, BitmapTextIsClippedToTheViewport) {
  SetViewport(0, 0, 11, 479, true);
  SetColor(15);
  DrawText(0, 0, "\xDB\xDB");
  // The viewport is 12 columns wide: the first block fits with 8 and the second is cut after 4,
  // not dropped whole.
  EXPECT_EQ(Count(15), 12 * 8);
}

TEST_F(GraphicsTest, StrokedTitleAndHeadingAreCentredOnTheMenu) {
  // The menu places "Mainmenu" (size 4) at x = 225 and "Zenitharo V6.2"
  // (size 5) at x = 150: their widths must put them about in the middle.
  SetTextStyle(TextFont::kStroked, 4);
  int heading = TextWidth("Mainmenu");
  // Half the width has to lie between 83 and 107 pixels for the heading to count as centred on
  // column 320.
  EXPECT_NEAR(225 + heading / 2, 320, 12);
  SetTextStyle(TextFont::kStroked, 5);
  int title = TextWidth("Zenitharo V6.2");
  // Starting at 150, half the title's width may be 158 to 182 pixels.
  EXPECT_NEAR(150 + title / 2, 320, 12);
  // Size 2 menu lines fit between the symbol columns (names end at 130,
  // Jupiter's names start at 540) and their rows 30 pixels apart.
  SetTextStyle(TextFont::kStroked, 2);
  EXPECT_LT(219 + TextWidth(" 1  Heliozentric  "), 540);
  EXPECT_LT(TextHeight(), 30);
}

TEST_F(GraphicsTest, StrokedTextDrawsInsideItsBoxInTheDrawingColour) {
  SetTextStyle(TextFont::kStroked, 4);
  SetColor(11);
  DrawText(225, 95, "Mainmenu");
  int w = TextWidth("Mainmenu");
  int h = TextHeight();
  int inside = Count(11, 225, 95, 225 + w, 95 + h);
  EXPECT_GT(inside, 200);
  // The count over the whole screen equals the count in the box, so no stroke leaves it.
  EXPECT_EQ(Count(11), inside);
  EXPECT_EQ(Count(11, 0, 0, 639, 94), 0) << "capitals start at the given y";
}

TEST_F(GraphicsTest, StrokedTextOutsideTheFontAdvancesLikeABlank) {
  SetTextStyle(TextFont::kStroked, 2);
  // The literal is split because b is a hexadecimal digit and would otherwise be read as part of
  // the escape.
  EXPECT_EQ(TextWidth("a\xF8"
                      "b"),
            TextWidth("a b"));
  SetColor(3);
  DrawText(10, 10, "\xF8");
  // An unknown character moves the position but draws nothing.
  EXPECT_EQ(Count(3), 0);
}

TEST_F(GraphicsTest, GetImagePutImageRoundTrip) {
  for (int y = 0; y < 9; ++y) {
    // The diagonal pattern makes neighbours differ, so an image shifted by one pixel or with its
    // rows mixed up would be noticed.
    for (int x = 0; x < 9; ++x) PutPixel(100 + x, 100 + y, (x + y) % 16);
  }
  // Both corners are included: 100 to 108 gives 9 pixels.
  PixelImage saved = GetImage(100, 100, 108, 108);
  ASSERT_EQ(saved.Width, 9);
  ASSERT_EQ(saved.Height, 9);
  SetFillStyle(FillPattern::kSolid, 15);
  Bar(100, 100, 108, 108);  // a symbol drawn over it
  PutImage(100, 100, saved);
  for (int y = 0; y < 9; ++y) {
    for (int x = 0; x < 9; ++x) ASSERT_EQ(At(100 + x, 100 + y), (x + y) % 16);
  }
  // Put back elsewhere: plain copy, zeros included.
  Bar(200, 200, 210, 210);
  PutImage(200, 200, saved);
  // The image's first pixel is 0 and must overwrite the 15 below it; zeros are not transparent.
  EXPECT_EQ(At(200, 200), 0);
  // Column 209 is one past the image's nine columns and keeps the bar's colour.
  EXPECT_EQ(At(209, 200), 15);
}

TEST_F(GraphicsTest, ImagesAreViewportRelativeAndClipped) {
  SetViewport(1, 1, 479, 479, true);
  PutPixel(0, 0, 6);                        // absolute (1, 1)
  PixelImage img = GetImage(-1, -1, 1, 1);  // absolute (0, 0) .. (2, 2)
  // The image is 3 wide, so row 1, column 1 is index 4, which is absolute (1, 1).
  EXPECT_EQ(img.Pixels[1 * 3 + 1], 6);
  // Off the screen reads as 0.
  SetViewport(0, 0, 639, 479, true);
  PixelImage edge = GetImage(636, 476, 644, 484);
  // The image keeps the size asked for, although only columns 636 to 639 are on the screen.
  EXPECT_EQ(edge.Width, 9);
  for (auto p : edge.Pixels) EXPECT_EQ(p, 0);
  // Putting it back clips at the viewport.
  SetViewport(0, 0, 99, 99, true);
  PixelImage full;
  full.Width = 20;
  full.Height = 20;
  full.Pixels.assign(400, 13);
  PutImage(90, 90, full);
  // The image would cover 90..109, but the viewport ends at 99, which leaves 10 x 10 pixels.
  EXPECT_EQ(Count(13), 100);
}

TEST_F(GraphicsTest, ImageSizeGrowsWithTheRectangle) {
  // The size must exceed half a byte per pixel, which is what 16 colours need for the dots alone.
  EXPECT_GT(ImageSize(0, 0, 8, 8), 9u * 9u / 2u);
  // Swapped corners describe the same rectangle.
  EXPECT_EQ(ImageSize(0, 0, 8, 8), ImageSize(8, 8, 0, 0));
  EXPECT_GT(ImageSize(0, 0, 425, 115), 426u * 116u / 2u);
}

TEST_F(GraphicsTest, PagesAreIndependentAndVisualPageIsShown) {
  SetGraphicsMode(GraphicsMode::kEga640x350TwoPages);
  SetActivePage(1);
  PutPixel(5, 5, 10);
  EXPECT_EQ(TheDisplay().PixelAt(0, 5, 5), 0);
  EXPECT_EQ(TheDisplay().PixelAt(1, 5, 5), 10);
  EXPECT_EQ(GetPixel(5, 5), 10);
  // The picture shown follows the visual page.
  SetPaletteRgb(10, 63, 0, 0);
  RgbImage before = TheDisplay().Render();
  // Page 0 is still shown while page 1 is drawn on, so the pixel's red byte is 0.
  EXPECT_EQ(before.Rgb[(5 * 640 + 5) * 3], 0);
  SetVisualPage(1);
  RgbImage after = TheDisplay().Render();
  // Nothing was drawn in between; only the page shown has changed, and red 63 renders as 255.
  EXPECT_EQ(after.Rgb[(5 * 640 + 5) * 3], 255);
  // Page 1 does not exist in the one-page mode.
  SetGraphicsMode(GraphicsMode::kVga640x480);
  SetActivePage(1);
  // The request for a missing page is ignored, so later drawing still goes to page 0.
  EXPECT_EQ(TheDisplay().ActivePage(), 0);
}

TEST_F(GraphicsTest, PaletteEntryMapsToItsOwnRegister) {
  // Entry 6 starts on register 20 (brown); setting its RGB maps it to 6.
  EXPECT_EQ(TheDisplay().PaletteEntry(6), 20);
  SetPaletteRgb(6, 63, 30, 30);
  // Without the new mapping the entry would go on showing register 20 and the colour just set
  // would not appear.
  EXPECT_EQ(TheDisplay().PaletteEntry(6), 6);
  EXPECT_EQ(TheDisplay().EntryColour(6), (Rgb6{63, 30, 30}));
  SetPaletteRgb(3, 99, -4, 20);  // components limited to 0..63
  // 99 is held at 63 and -4 at 0; neither wraps round.
  EXPECT_EQ(TheDisplay().EntryColour(3), (Rgb6{63, 0, 20}));
}

}  // namespace
}  // namespace platform
