// Screen layout and drawing routines of the 640x480 graphic screens: the screen
// areas (fixed rectangles used as clipped viewports), the three palettes, text
// in the 8x8 and the stroked font, a text line that redraws only the characters
// that changed, the 8x8 body symbols, the body legend, and the date/time panel,
// location panel and step label of the views.
//
// Body numbers: 1 Mercury, 2 Venus, 3 Sun (Earth in the heliocentric list, also
// symbol 3), 4 Mars, 5 Jupiter, 6 Saturn, 7 Uranus, 8 Neptune, 9 Pluto, 10 Moon;
// the Earth's colour is Sky.BodyColour[13], the Sun's Sky.BodyColour[3].
// All positions are pixels relative to the selected area (viewport).
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace shell {

// ---- Areas (Areas in state.h) ------------------------------------------------

// The six screen areas, by what the screens draw in them. The numbers are the
// areas' indices in Areas.Area.
enum class ScreenArea : std::int16_t {
  kWholeScreen = 0,   // the whole screen of the current mode
  kSidePanel = 1,     // right panel (480,1)-(639,479): the heliocentric view's
                      // time panel, legend and step label
  kOrbitPicture = 2,  // left square (1,1)-(479,479): the heliocentric orbits and
                      // that view's help panel
  kSkyPicture = 3,    // upper band (1,1)-(639,349): the picture of the other
                      // three views and their help panels
  kInfoBand = 4,      // lower band (1,350)-(639,479) below it: time panel,
                      // legend, step label, data tables, help example tables
  kMenu = 5,          // (1,1)-(639,479): the main menu
};

// Stores the rectangle (inclusive corners, screen pixels) of an area.
void SetArea(ScreenArea area, int x1, int y1, int x2, int y2);
// Sets all six areas to (0, 0, largest x, largest y) of the current mode.
void ResetAreas();
// ResetAreas, then the five fixed rectangles above (kSidePanel .. kMenu).
void SetStandardAreas();
// Makes the area the viewport with clipping on and records it as the current area.
void SelectArea(ScreenArea area);
// The area selected last (Areas.CurrentArea).
ScreenArea SelectedArea();
// Sets the fill style to solid in `colour` (it stays so), bars over the inside
// of the area (its border rows and columns are kept), then selects the area.
void ClearArea(ScreenArea area, int colour);
// Draws the area's rectangle in `colour` on the whole screen; the selected area
// and the drawing colour stay as they were.
void FrameArea(ScreenArea area, int colour);

// ---- Palettes ------------------------------------------------------------------

// Each sets all 16 palette entries: entry i -> colour register i with its RGB value.
void ViewPalette();
void MenuPalette();
void JupiterPalette();

// ---- Text ----------------------------------------------------------------------

// Draws text at (x, y) in `colour` in the stroked font at `size` (2, 4, 5), then
// returns to the 8x8 font at size 1. The drawing colour stays `colour`.
void DrawStrokedText(int x, int y, int colour, int size, const std::string& text);
// The texts DrawChangedText drew last, slots 1 to 4 (index 0 unused): the member
// of the one Program (program.h).
inline constexpr int kChangedTextSlots = 4;
inline constexpr std::size_t kChangedTextLength = 50;
extern std::array<std::string, kChangedTextSlots + 1>& ChangedTextCache;

// Sets each of the four slots to 15 blanks, so the next texts are drawn whole.
void ResetChangedText();
// Draws text in the 8x8 font, character i (from 1) in the cell at (x + 8i, y),
// redrawing only the characters that differ from what slot 1..4 drew last; five
// blanks are appended so that a shorter text wipes the tail of a longer one.
// A changed cell is first blanked with a bar (x + 8i, y)-(x + 8i + 6, y + 6) in
// the current fill style. When the text is more than five characters shorter
// than the slot's last one, the rest of that old tail is blanked as well.
// Another slot number draws nothing.
void DrawChangedText(int x, int y, int slot, const std::string& text);

// ---- Symbols and panels ----------------------------------------------------------

// Draws body symbol 1..10 in `colour`, centred on (x, y): normal size covers
// x - 3 .. x + 4 and y - 3 .. y + 4; doubled (16x16) covers x - 2 .. x + 13 and
// y - 2 .. y + 13. Unset pixels stay as they are. The drawing colour is kept.
void DrawBodySymbol(bool doubled, int x, int y, int symbol, int colour);

// The lists of bodies of DrawBodyLegend: the heliocentric one with the Earth,
// and the geocentric ones of the equatorial and horizon views (both the same).
enum class LegendKind : std::uint8_t { kHeliocentric = 1, kEquatorial = 2, kHorizon = 3 };

// The list of bodies: names at (x + 10, row), symbols at (x, row + 2) in their
// BodyColour, rows 10 pixels apart from y. kHeliocentric: the list with the
// Earth; the geocentric kinds: heading "Planet" at (x + 10, y - 15), the Sun,
// and the Moon at y + 90. striped: names alternate colours 15 and 14 from the
// top and colour 15 is selected at the end; otherwise names use the drawing
// colour.
void DrawBodyLegend(int x, int y, LegendKind kind, bool striped);
// Four DrawChangedText lines from Eph: slot 1 UtcDate at (x, y), slot 2 UtcTime
// + "  UTC" at (x, y + 10), slot 3 LocalDate at (x, y + 25), slot 4 LocalTime +
// "  Local" at (x, y + 35).
void DrawTimePanel(int x, int y);
// PlaceName at (x + 8, y); longitude in degrees, minutes, seconds + " WL"/" EL"
// at (x, y + 15); latitude + " NB"/" SB" at (x, y + 27); in the drawing colour.
void DrawLocationPanel(int x, int y);
// Selects `area`, blanks 20 cells at (x, y) and draws in `colour` "Interval " +
// value + " hour" for kSidePanel and kOrbitPicture (areas 1 and 2), "Interval : "
// + value + " min." for kSkyPicture and kInfoBand (3 and 4), nothing for any
// other area. The drawing colour is 15 afterwards.
// The label stays inside the area's frame: one that would reach the frame is
// drawn further left, and one wider than the area's inside loses the blank
// before its unit. The blanking covers every place a label of the area can
// take, cut at the frame.
void DrawStepLabel(int x, int y, ScreenArea area, int colour, int value);

}  // namespace shell
