// Screen routines: changed-text redraw, body symbols, areas, step label,
// legend, panels and palettes, checked on the pixels of the display.
#include "shell/screen.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/display.h"
#include "platform/graphics.h"
#include "platform/host.h"
#include "shell/program.h"
#include "shell/state.h"

namespace {

using platform::TheDisplay;

// Checks the drawing routines by the pixels they leave on display page 0. The fixture starts each
// test in 640x480 with standard areas and the whole screen selected. Two coordinate systems meet
// here: Pixel and Count read absolute positions, while drawing calls and GetImage work relative to
// the selected area, so a test selects the area it means before taking an image. Exact layouts are
// proved by drawing the expected text directly and comparing the two images with SameRegion.
class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ResetPlatform();
    shell::ResetProgram();
    platform::SetGraphicsMode(platform::GraphicsMode::kVga640x480);
    // An empty fill in colour 0 makes bars clear to black, so erased cells match a blank screen.
    platform::SetFillStyle(platform::FillPattern::kEmpty, 0);
    shell::SetSkyDefaults();
    shell::SetStandardAreas();
    shell::SelectArea(shell::ScreenArea::kWholeScreen);
  }
  static int Pixel(int x, int y) { return TheDisplay().PixelAt(0, x, y); }
  // Number of pixels of `colour` in the inclusive rectangle (absolute coordinates).
  static int Count(int x1, int y1, int x2, int y2, int colour) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) n += Pixel(x, y) == colour;
    return n;
  }
  // Compares size and content, not position, so images taken at different times or places can be
  // matched.
  static bool SameRegion(const platform::PixelImage& a, const platform::PixelImage& b) {
    return a.Width == b.Width && a.Height == b.Height && a.Pixels == b.Pixels;
  }
};

// Marks the bottom-right corner pixel that DrawChangedText's bar clears in each
// of `cells` cells, starting with the cell of character 1.
void MarkCells(int x, int y, int cells) {
  // Cell i covers columns x + 8i to x + 8i + 7. With x 100 and y 50 the first mark is at (114, 56)
  // and the thirteenth at (210, 56). A mark that is gone means its cell was redrawn.
  for (int i = 1; i <= cells; ++i) platform::PutPixel(x + 8 * i + 6, y + 6, 9);
}

TEST_F(ScreenTest, ChangedTextRedrawsOnlyTheChangedCells) {
  shell::ResetChangedText();
  shell::DrawChangedText(100, 50, 2, "12:00:09");
  // Thirteen cells are the eight characters plus the five blanks the cache keeps behind a text.
  MarkCells(100, 50, 13);
  shell::DrawChangedText(100, 50, 2, "12:00:09");
  EXPECT_EQ(Count(100, 50, 220, 57, 9), 13) << "the same text again draws nothing";

  shell::DrawChangedText(100, 50, 2, "12:00:10");
  for (int i = 1; i <= 13; ++i) {
    // From "12:00:09" to "12:00:10" the seventh character goes from 0 to 1 and the eighth from 9
    // to 0. The other cells, padding included, must keep their marks.
    const bool redrawn = i == 7 || i == 8;
    EXPECT_EQ(Pixel(100 + 8 * i + 6, 56) == 9, !redrawn) << "cell " << i;
  }
  EXPECT_EQ(shell::ChangedTextCache[2], "12:00:10     ");
}

// Three texts of 20, 19 and 8 characters go through one slot. The last one with its five blanks
// reaches cell 13, so the old characters in cells 14 to 19 need wiping beyond the padding.
TEST_F(ScreenTest, ChangedTextEndsLikeAFreshDrawingAndWipesALongerTail) {
  platform::SetColor(14);
  shell::ResetChangedText();
  shell::DrawChangedText(20, 30, 1, "1996-03-04  23:59:59");
  shell::DrawChangedText(20, 30, 1, "1996-03-05  0:00:00");
  shell::DrawChangedText(20, 30, 1, "2000-1-1");
  const platform::PixelImage after_changes = platform::GetImage(0, 20, 639, 45);

  platform::ClearDevice();
  // ClearDevice blanks the pixels but not the cache. Without this call the same text would count
  // as unchanged and the reference picture would stay empty.
  shell::ResetChangedText();
  shell::DrawChangedText(20, 30, 1, "2000-1-1");
  EXPECT_TRUE(SameRegion(after_changes, platform::GetImage(0, 20, 639, 45)));
  EXPECT_EQ(Count(0, 30, 27, 37, 14), 0) << "the first character lands at x + 8";
  // With x 20 the first cell is columns 28 to 35; the eight columns from 20 stay blank.
  EXPECT_GT(Count(28, 30, 35, 37, 14), 0);
}

TEST_F(ScreenTest, ChangedTextSlotsAreSeparate) {
  shell::ResetChangedText();
  shell::DrawChangedText(0, 0, 1, "AB");
  shell::DrawChangedText(0, 100, 3, "AB");
  EXPECT_EQ(shell::ChangedTextCache[1], "AB     ");
  EXPECT_EQ(shell::ChangedTextCache[3], "AB     ");
  // ResetChangedText leaves 15 blanks in a slot, unlike ResetProgram, which leaves an empty
  // string.
  EXPECT_EQ(shell::ChangedTextCache[4], std::string(15, ' '));
  shell::DrawChangedText(0, 200, 5, "AB");  // no such slot: nothing drawn
  EXPECT_EQ(Count(0, 200, 100, 210, 15), 0);
}

// A doubled symbol starts two pixels left of and above its point and is 16 wide: x runs from 80 -
// 2 = 78 to 93, y from 235 - 2 = 233 to 248.
TEST_F(ScreenTest, DoubledSymbolCoversItsSixteenPixelSquare) {
  shell::DrawBodySymbol(true, 80, 235, 3, 3);
  // The limits start outside the screen on the wrong side, so a symbol that was not drawn at all
  // fails the four checks below.
  int min_x = 9999, max_x = -1, min_y = 9999, max_y = -1, n = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      if (Pixel(x, y) == 3) {
        min_x = std::min(min_x, x), max_x = std::max(max_x, x);
        min_y = std::min(min_y, y), max_y = std::max(max_y, y);
        ++n;
      }
  EXPECT_EQ(min_x, 78);
  EXPECT_EQ(max_x, 93);
  EXPECT_EQ(min_y, 233);
  EXPECT_EQ(max_y, 248);
  // Doubling turns each set pixel into a 2 by 2 block, giving 96.
  EXPECT_EQ(n, 4 * 24);  // symbol 3 has 24 set pixels
  EXPECT_EQ(Pixel(85, 236), 0) << "the inside of the ring is transparent";
}

TEST_F(ScreenTest, NormalSymbolCoversXMinus3ToXPlus4AndIsTransparent) {
  // A solid background in colour 6 makes the unset pixels visible: a symbol drawn with an opaque
  // box would overwrite it.
  platform::SetFillStyle(platform::FillPattern::kSolid, 6);
  platform::Bar(190, 190, 210, 210);
  platform::SetColor(11);
  shell::DrawBodySymbol(false, 200, 200, 3, 3);
  EXPECT_EQ(Count(190, 190, 210, 210, 3), 24);
  // The same 24 in the 8 by 8 square as in the larger box shows that no symbol pixel falls outside
  // the square.
  EXPECT_EQ(Count(197, 197, 204, 204, 3), 24);
  EXPECT_EQ(Pixel(197, 197), 6) << "unset corner pixel keeps the background";
  EXPECT_EQ(Pixel(197, 200), 3);
  // The symbol gets its colour as an argument, and the caller's drawing colour must survive the
  // call.
  EXPECT_EQ(platform::GetColor(), 11);
}

TEST_F(ScreenTest, SymbolsAreRelativeToTheSelectedArea) {
  shell::SelectArea(shell::ScreenArea::kSidePanel);  // (480, 1) - (639, 479)
  shell::DrawBodySymbol(false, 10, 10, 3, 3);
  // The leftmost column of the symbol is three left of its point, so 10 in the area becomes 480 +
  // 10 - 3 = 487 on the screen, and row 10 becomes 11.
  EXPECT_EQ(Pixel(480 + 10 - 3, 1 + 10), 3);
  // At x -1 the symbol would span columns -4 to 3 of the area, screen columns 476 to 483. The four
  // columns before 480 must not be touched.
  shell::DrawBodySymbol(false, -1, 50, 3, 3);  // partly left of the area: clipped
  EXPECT_EQ(Count(470, 40, 479, 60, 3), 0);
}

// Framing one area while another is selected is a visit: selection, viewport, clipping and colour
// must be as before, or the caller's next drawing would land in the framed area.
TEST_F(ScreenTest, FrameAreaKeepsTheSelectedAreaAndColour) {
  shell::SelectArea(shell::ScreenArea::kOrbitPicture);
  platform::SetColor(7);
  shell::FrameArea(shell::ScreenArea::kInfoBand, 12);
  EXPECT_EQ(Pixel(1, 350), 12);
  EXPECT_EQ(Pixel(639, 479), 12);
  EXPECT_EQ(Pixel(300, 350), 12);
  EXPECT_EQ(Pixel(300, 400), 0);
  EXPECT_EQ(shell::SelectedArea(), shell::ScreenArea::kOrbitPicture);
  // The shell's own record of the viewport and the platform's real one are held separately, so
  // both are checked for agreement.
  EXPECT_EQ(shell::Areas.CurrentViewport, (shell::AreaRect{1, 1, 479, 479}));
  const platform::Viewport vp = platform::GetViewport();
  EXPECT_EQ(vp.X1, 1);
  EXPECT_EQ(vp.Y2, 479);
  EXPECT_TRUE(vp.Clip);
  EXPECT_EQ(platform::GetColor(), 7);
}

// The fill stops one pixel inside the area, at (481, 2) to (638, 478), so a frame drawn earlier
// survives. Unlike FrameArea, this call leaves its area selected and its fill style in force, and
// callers must allow for that.
TEST_F(ScreenTest, ClearAreaFillsTheInsideAndKeepsTheFillSolid) {
  shell::FrameArea(shell::ScreenArea::kSidePanel, 12);
  shell::ClearArea(shell::ScreenArea::kSidePanel, 4);
  EXPECT_EQ(Pixel(480, 100), 12) << "border column kept";
  EXPECT_EQ(Pixel(481, 2), 4);
  EXPECT_EQ(Pixel(638, 478), 4);
  EXPECT_EQ(Pixel(479, 100), 0);
  EXPECT_EQ(platform::GetFillStyle().Pattern, platform::FillPattern::kSolid);
  EXPECT_EQ(platform::GetFillStyle().Colour, 4);
  EXPECT_EQ(shell::SelectedArea(), shell::ScreenArea::kSidePanel);
}

TEST_F(ScreenTest, StandardAreasAndResetAreas) {
  EXPECT_EQ(shell::Areas.Area[0], (shell::AreaRect{0, 0, 639, 479}));
  EXPECT_EQ(shell::Areas.Area[3], (shell::AreaRect{1, 1, 639, 349}));
  EXPECT_EQ(shell::Areas.Area[4], (shell::AreaRect{1, 350, 639, 479}));
  platform::SetGraphicsMode(platform::GraphicsMode::kEga640x350TwoPages);
  // The size comes from the mode in force, so the mode is set first: 350 rows give a bottom edge
  // of 349.
  shell::ResetAreas();
  for (const auto& area : shell::Areas.Area) EXPECT_EQ(area, (shell::AreaRect{0, 0, 639, 349}));
}

// The menu area has no unit, so no text appears, yet the side effects remain: the area is selected
// and the colour becomes 15.
TEST_F(ScreenTest, StepLabelInAnAreaWithoutUnitDrawsNothingAndLeavesColour15) {
  shell::DrawStepLabel(10, 10, shell::ScreenArea::kMenu, 12, 30);
  // All 307200 pixels must still be 0, which rules out a stray pixel anywhere.
  EXPECT_EQ(Count(0, 0, 639, 479, 0), 640 * 480);
  EXPECT_EQ(platform::GetColor(), 15);
  EXPECT_EQ(shell::SelectedArea(), shell::ScreenArea::kMenu);
}

TEST_F(ScreenTest, StepLabelUnitFollowsTheArea) {
  // Reference drawings of the two texts.
  shell::SelectArea(shell::ScreenArea::kSidePanel);
  platform::SetColor(12);
  platform::DrawText(15, 350, "Interval 120 hour");
  // Image coordinates count from the selected area's corner, so each reference is taken while its
  // own area is selected.
  const platform::PixelImage hours = platform::GetImage(0, 340, 159, 370);
  shell::SelectArea(shell::ScreenArea::kInfoBand);
  platform::DrawText(320, 45, "Interval : -30 min.");
  const platform::PixelImage minutes = platform::GetImage(300, 40, 638, 60);
  platform::ClearDevice();

  shell::DrawStepLabel(15, 350, shell::ScreenArea::kSidePanel, 12, 120);
  // The comma expression selects the area before GetImage runs, so the image starts at the same
  // corner as its reference.
  EXPECT_TRUE(SameRegion(hours, (shell::SelectArea(shell::ScreenArea::kSidePanel),
                                 platform::GetImage(0, 340, 159, 370))));
  shell::DrawStepLabel(320, 45, shell::ScreenArea::kInfoBand, 12, -30);
  EXPECT_TRUE(SameRegion(minutes, (shell::SelectArea(shell::ScreenArea::kInfoBand),
                                   platform::GetImage(300, 40, 638, 60))));
  EXPECT_EQ(platform::GetColor(), 15);
}

// The old label has exactly 20 characters and the new one 17, so the last three cells show whether
// blanking goes past the new text.
TEST_F(ScreenTest, StepLabelBlanksTwentyCellsFirst) {
  shell::SelectArea(shell::ScreenArea::kInfoBand);
  platform::SetColor(12);
  platform::DrawText(320, 45, "Interval : 1440 min.");
  shell::DrawStepLabel(320, 45, shell::ScreenArea::kInfoBand, 12, 5);
  // DrawStepLabel ends with colour 15; the reference below has to be drawn in the label's colour
  // 12 again.
  platform::SetColor(12);
  const platform::PixelImage label = platform::GetImage(300, 40, 638, 60);
  platform::ClearDevice();
  platform::DrawText(320, 45, "Interval : 5 min.");
  EXPECT_TRUE(SameRegion(label, platform::GetImage(300, 40, 638, 60)));
}

// A step label drawn after the widest one (-32768) shows its whole text inside
// the area's frame: in place while it fits, further left before it would reach
// the right panel's frame, and without the blank before the unit only where even
// that is too wide. Nothing of the widest label is left and the frame stays lit.
TEST_F(ScreenTest, StepLabelFitsInsideTheFrameAndLeavesNothingOfTheLastOne) {
  // X, Y and Value go to DrawStepLabel; Text and TextX say what must appear and where it must
  // start.
  struct Case {
    shell::ScreenArea Area;
    int X, Y, Value;
    const char* Text;
    int TextX;
  };
  // The side panel has columns 0 to 159 with its frame on both ends, so text may end at 158.
  // "Interval 120 hour" is 17 cells, 136 pixels, and fits from 20. "Interval 9999 hour" needs 144
  // and moves to 15; 19 cells need 152 and move to 7. With -12000 there would be 20 cells, 160
  // pixels, so the blank before the unit goes and 19 remain. The info band is wide enough to keep
  // 20.
  const Case cases[] = {
      {shell::ScreenArea::kSidePanel, 20, 420, 120, "Interval 120 hour", 20},
      {shell::ScreenArea::kSidePanel, 20, 420, -99, "Interval -99 hour", 20},
      {shell::ScreenArea::kSidePanel, 20, 420, 9999, "Interval 9999 hour", 15},
      {shell::ScreenArea::kSidePanel, 20, 420, -9999, "Interval -9999 hour", 7},
      {shell::ScreenArea::kSidePanel, 20, 420, -12000, "Interval -12000hour", 7},
      {shell::ScreenArea::kSidePanel, 20, 420, -32768, "Interval -32768hour", 7},
      {shell::ScreenArea::kInfoBand, 20, 112, 5, "Interval : 5 min.", 20},
      {shell::ScreenArea::kInfoBand, 20, 112, -32768, "Interval : -32768 min.", 20},
  };
  for (const Case& c : cases) {
    platform::ClearDevice();
    shell::FrameArea(c.Area, 14);
    shell::SelectArea(c.Area);
    platform::SetColor(12);
    platform::DrawText(c.TextX, c.Y, c.Text);
    shell::SelectArea(shell::ScreenArea::kWholeScreen);
    const platform::PixelImage expected = platform::GetImage(0, 0, 639, 479);

    platform::ClearDevice();
    shell::FrameArea(c.Area, 14);
    // The widest label goes first as the worst leftover: 22 cells in the info band, against 17 for
    // the value 5 drawn over it.
    shell::DrawStepLabel(c.X, c.Y, c.Area, 12, -32768);
    shell::DrawStepLabel(c.X, c.Y, c.Area, 12, c.Value);
    // The whole screen is selected so that the comparison takes in the frame and the surroundings
    // of the area, not just the label.
    shell::SelectArea(shell::ScreenArea::kWholeScreen);
    EXPECT_TRUE(SameRegion(expected, platform::GetImage(0, 0, 639, 479)))
        << "area " << static_cast<int>(c.Area) << " step " << c.Value;
  }
}

// Rows are ten pixels apart from y 40, names start ten right of x, and the heading stands 15 above
// the first row. Striping gives odd rows 15 and even rows 14, so the Moon in row 10 is 14.
TEST_F(ScreenTest, StripedLegendAlternatesNameColoursAndEndsWith15) {
  platform::SetColor(9);
  shell::DrawBodyLegend(20, 40, shell::LegendKind::kEquatorial, true);
  // Name cells: Mercury row at y 40 in colour 15, Venus row at y 50 in 14, Moon row at y 130 in 14.
  EXPECT_GT(Count(30, 40, 100, 47, 15), 0);
  EXPECT_EQ(Count(30, 40, 100, 47, 14), 0);
  EXPECT_GT(Count(30, 50, 100, 57, 14), 0);
  EXPECT_GT(Count(30, 130, 100, 137, 14), 0);
  EXPECT_GT(Count(30, 25, 100, 32, 9), 0) << "heading in the colour in force before";
  EXPECT_EQ(platform::GetColor(), 15);
  // Symbols in the bodies' colours: Mars (row 4) in colour 4, Moon in colour 10.
  EXPECT_GT(Count(17, 69, 24, 76, 4), 0);
  // A symbol's point is two below its row's y. For the Moon at y 130 that is 132, so the symbol
  // covers rows 129 to 136, and columns 17 to 24 for x 20.
  EXPECT_GT(Count(17, 129, 24, 136, 10), 0);
}

TEST_F(ScreenTest, HeliocentricLegendShowsTheEarthAndNoMoon) {
  // Entries 13 and 3 get different colours to show which one the third row takes: this kind of
  // legend uses entry 13 for the Earth.
  shell::Sky.BodyColour[13] = 13;
  shell::Sky.BodyColour[3] = 3;
  platform::SetColor(15);
  shell::DrawBodyLegend(25, 90, shell::LegendKind::kHeliocentric, false);
  EXPECT_EQ(Count(0, 70, 200, 85, 15), 0) << "no heading";
  EXPECT_GT(Count(22, 109, 29, 116, 13), 0) << "Earth symbol in the Earth's colour";
  EXPECT_EQ(Count(22, 109, 29, 116, 3), 0);
  // A tenth row would stand at 90 + 9 * 10 = 180, where nothing may be drawn.
  EXPECT_EQ(Count(0, 180, 200, 200, 15) + Count(0, 180, 200, 200, 10), 0) << "no Moon row";

  platform::ClearDevice();
  platform::DrawText(35, 110, "Earth");
  const platform::PixelImage earth = platform::GetImage(35, 110, 100, 117);
  platform::ClearDevice();
  shell::DrawBodyLegend(25, 90, shell::LegendKind::kHeliocentric, false);
  EXPECT_TRUE(SameRegion(earth, platform::GetImage(35, 110, 100, 117)));
}

// Negative longitude is shown as EL and negative latitude as SB, with the sign dropped. The
// fraction 0.21 is 12.6 minutes, which gives 12' 36", and 0.5 gives 30' 00". The name stands 8
// right of x, the angles 15 and 27 below y.
TEST_F(ScreenTest, LocationPanelShowsNameAndUnsignedAnglesWithHemispheres) {
  shell::Sky.PlaceName = "OBSERVATORY";
  shell::Sky.Longitude = -8.21;
  shell::Sky.Latitude = -47.5;
  platform::SetColor(11);
  shell::DrawLocationPanel(10, 200);
  const platform::PixelImage panel = platform::GetImage(0, 195, 300, 240);
  platform::ClearDevice();
  platform::DrawText(18, 200, "OBSERVATORY");
  platform::DrawText(10, 215, "  8\xF8 12' 36\" EL");
  platform::DrawText(10, 227, " 47\xF8 30' 00\" SB");
  EXPECT_TRUE(SameRegion(panel, platform::GetImage(0, 195, 300, 240)));
}

TEST_F(ScreenTest, TimePanelDrawsTheFourTextsOfTheEphemeris) {
  shell::Eph.UtcDate = "4.3.1996";
  shell::Eph.UtcTime = "23:30:00";
  shell::Eph.LocalDate = "5.3.1996";
  shell::Eph.LocalTime = "0:30:00";
  shell::ResetChangedText();
  // Each of the four texts has its own cache slot. The two times get their suffix before caching,
  // so it takes part in the comparison with the previous text.
  shell::DrawTimePanel(5, 100);
  EXPECT_EQ(shell::ChangedTextCache[1], "4.3.1996     ");
  EXPECT_EQ(shell::ChangedTextCache[2], "23:30:00  UTC     ");
  EXPECT_EQ(shell::ChangedTextCache[3], "5.3.1996     ");
  EXPECT_EQ(shell::ChangedTextCache[4], "0:30:00  Local     ");
  EXPECT_GT(Count(13, 135, 100, 142, 15), 0) << "slot 4 at y + 35";
}

TEST_F(ScreenTest, PalettesSetEveryEntryToItsOwnRegister) {
  shell::MenuPalette();
  // In 16-colour VGA modes entries such as 6 and 13 do not by default point to the register of the
  // same number. A colour loaded into register 13 shows as colour 13 only after this mapping is
  // set.
  EXPECT_EQ(TheDisplay().PaletteEntry(13), 13);
  EXPECT_EQ(TheDisplay().EntryColour(10), (platform::Rgb6{55, 30, 63}));
  EXPECT_EQ(TheDisplay().EntryColour(13), (platform::Rgb6{20, 12, 12}));
  shell::ViewPalette();
  EXPECT_EQ(TheDisplay().EntryColour(10), (platform::Rgb6{63, 63, 63}));
  EXPECT_EQ(TheDisplay().EntryColour(13), (platform::Rgb6{0, 0, 63}));
  shell::JupiterPalette();
  EXPECT_EQ(TheDisplay().EntryColour(3), (platform::Rgb6{0, 0, 30}));
  EXPECT_EQ(TheDisplay().EntryColour(13), (platform::Rgb6{63, 50, 10}));
  EXPECT_EQ(TheDisplay().PaletteEntry(6), 6);
}

TEST_F(ScreenTest, StrokedTextReturnsToTheBitmapFont) {
  shell::DrawStrokedText(150, 10, 10, 5, "Zenitharo V6.2");
  EXPECT_GT(Count(150, 10, 639, 80, 10), 100);
  // Later DrawText calls rely on 8 by 8 cells, so font and size must be back to normal. The colour
  // is not restored and stays at 10.
  EXPECT_EQ(platform::GetTextStyle().Font, platform::TextFont::kBitmap8x8);
  EXPECT_EQ(platform::GetTextStyle().Size, 1);
  EXPECT_EQ(platform::GetColor(), 10);
}

}  // namespace
