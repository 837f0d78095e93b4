// The 16-colour drawing library of the virtual PC.
//
// Free functions that draw on the active page of TheDisplay() with one
// process-wide drawing state (viewport, colour, fill style, text style).
// Conventions:
//   - coordinates are whole pixels, y downwards, relative to the top-left corner
//     of the current viewport;
//   - with clipping on, nothing is drawn outside the viewport; with clipping off,
//     drawing is clipped to the screen only;
//   - rectangles are inclusive: Bar(0, 0, 9, 9) fills 10 x 10 pixels; corners may
//     be given in either order;
//   - Bar fills without a border in the current fill style; Rectangle, Line,
//     Circle, Ellipse and text use the current drawing colour;
//   - text is drawn with the top-left corner of its first character cell at the
//     given point; only the glyph's pixels are drawn (the background stays);
//   - a colour is a palette entry 0..15 (higher values use their low 4 bits).
// Switching the graphics mode resets the state: viewport = whole screen with
// clipping, colour 15, fill solid in colour 15, 8x8 bitmap font at size 1,
// default palette, pages 0 active and visible, all pages cleared to 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/display.h"

namespace platform {

// ---- Modes ----------------------------------------------------------------

// The graphics modes (text mode: RestoreTextMode in textscreen.h).
enum class GraphicsMode : std::uint8_t {
  kEga640x350TwoPages,  // title screen: pages 0 and 1
  kVga640x480,          // menu and views
};

// Reports whether the display adapter is of EGA/VGA class (always true here).
bool DetectVgaAdapter();

// Switches the display to a graphics mode and resets the drawing state (above).
void SetGraphicsMode(GraphicsMode mode);

// Largest x and y of the current mode (639 and 479 or 349; text mode 639, 399).
int MaxX();
int MaxY();

// ---- Viewport, colour, fill ---------------------------------------------------

// A viewport in absolute screen coordinates (inclusive corners).
struct Viewport {
  int X1 = 0, Y1 = 0, X2 = 639, Y2 = 479;
  bool Clip = true;
};

// Makes (x1, y1)-(x2, y2), absolute screen coordinates, the viewport; all
// later coordinates are relative to (x1, y1). clip: clip drawing to it.
void SetViewport(int x1, int y1, int x2, int y2, bool clip);
Viewport GetViewport();

// Clears the whole active page to colour 0; the viewport stays as it is.
void ClearDevice();

// Drawing colour for lines, outlines and text.
void SetColor(int colour);
int GetColor();

enum class FillPattern : std::uint8_t {
  kEmpty,  // fills with the background colour 0, whatever the fill colour
  kSolid,  // fills with the fill colour
};
struct FillStyle {
  FillPattern Pattern = FillPattern::kSolid;
  int Colour = 15;
};
void SetFillStyle(FillPattern pattern, int colour);
FillStyle GetFillStyle();

// ---- Palette and pages -----------------------------------------------------

// Sets palette entry `entry` (0..15) to the RGB value (each 0..63): the entry
// is mapped to colour register `entry`, and that register gets the value.
void SetPaletteRgb(int entry, int r, int g, int b);
// The lower-level pair: map an entry to a register; set a register's RGB.
void SetPaletteEntry(int entry, int colour_register);
void SetColourRegisterRgb(int colour_register, int r, int g, int b);

// Page that drawing goes to / page that is shown (0 or 1 in the 640x350 mode).
void SetActivePage(int page);
void SetVisualPage(int page);

// ---- Drawing -----------------------------------------------------------------

// Filled rectangle without border, inclusive, in the current fill style.
void Bar(int x1, int y1, int x2, int y2);
// Outline of the inclusive rectangle in the drawing colour.
void Rectangle(int x1, int y1, int x2, int y2);
// Straight line, both end points included, in the drawing colour.
void Line(int x1, int y1, int x2, int y2);
// A horizontal run of pixels, viewport-relative: x1 ... x2 of row y (either order,
// both ends included), in its own colour (palette entry, low 4 bits used).
struct ColouredRun {
  int Y = 0;
  int X1 = 0;
  int X2 = 0;
  int Colour = 0;
};
// Draws the runs in their order, each exactly as SetColor(colour) and
// Line(x1, y, x2, y) would draw it (clipped the same way); the drawing colour is
// not changed. For pictures made of many short rows.
void DrawColouredRuns(const ColouredRun* runs, std::size_t count);
// A horizontal run in the drawing colour: x1 ... x2 of row y, viewport-relative.
struct HorizontalRun {
  int Y = 0;
  int X1 = 0;
  int X2 = 0;
  friend bool operator==(const HorizontalRun&, const HorizontalRun&) = default;
};
// Draws each run in the drawing colour as Line(x1, y, x2, y) would (clipped).
void DrawHorizontalRuns(const HorizontalRun* runs, std::size_t count);
// Appends to out the pixels that Line(x1, y1, x2, y2) lights when nothing is
// clipped, as horizontal runs (one or more a row, rows in the walk's order);
// drawing the runs with DrawHorizontalRuns lights the same pixels as the line.
void AppendLineRuns(int x1, int y1, int x2, int y2, std::vector<HorizontalRun>& out);
// One pixel in the given colour (the drawing colour is not changed).
void PutPixel(int x, int y, int colour);
// The colour of a pixel of the active page; outside the screen: 0.
int GetPixel(int x, int y);
// Circle outline around (x, y) with radius r (r <= 0: the centre pixel).
void Circle(int x, int y, int r);
// Full ellipse outline around (x, y) with radii rx (horizontal), ry (vertical).
void Ellipse(int x, int y, int rx, int ry);
// Ellipse filled in the current fill style with its outline in the drawing colour.
void FillEllipse(int x, int y, int rx, int ry);

// ---- Text --------------------------------------------------------------------

enum class TextFont : std::uint8_t {
  kBitmap8x8,  // the 8x8 code page 437 font; size n draws each dot as n x n pixels
  kStroked,    // the stroked (triplex) font, sizes 1..10; the program uses 2, 4, 5
};
struct TextStyle {
  TextFont Font = TextFont::kBitmap8x8;
  int Size = 1;
};
// Selects the font and its size (horizontal text only). Sizes below 1 count as 1.
void SetTextStyle(TextFont font, int size);
TextStyle GetTextStyle();

// Draws the text (code page 437 bytes) with its top-left corner at (x, y) in the
// drawing colour and the current text style. Stroked text: the cell's top is the
// top of the tallest capitals; characters the stroked font lacks advance like a blank.
void DrawText(int x, int y, std::string_view text);
// Width and height in pixels the text would take in the current style.
int TextWidth(std::string_view text);
int TextHeight();

// ---- Saved images ------------------------------------------------------------

// A saved rectangle of pixels (palette entries), row by row.
struct PixelImage {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint8_t> Pixels;  // width * height
};

// Bytes needed to save the rectangle (x1, y1)-(x2, y2): what a caller must be
// able to allocate before GetImage (a 4-byte header plus half a byte a pixel,
// as a 16-colour card packs them).
std::size_t ImageSize(int x1, int y1, int x2, int y2);
// Copies the inclusive rectangle (viewport-relative) of the active page; pixels
// outside the screen read as 0. Clipping does not limit what is read.
PixelImage GetImage(int x1, int y1, int x2, int y2);
// The same into an existing image, reusing its storage (for images saved again
// and again, as the cells under moving symbols are).
void GetImage(int x1, int y1, int x2, int y2, PixelImage& image);
// Puts a saved image back with its top-left corner at (x, y), plain copy,
// clipped like any drawing.
void PutImage(int x, int y, const PixelImage& image);
// The active page's byte of the viewport-relative pixel (x, y) when the block of
// w x h pixels from there lies wholly inside the clip box (rows Width() bytes
// apart), else null: for callers that change small blocks in place, as the
// moving symbols do. A caller that writes through it calls MarkChanged itself.
std::uint8_t* PixelsInsideClip(int x, int y, int w, int h);

// ---- Whole state ---------------------------------------------------------------

// Resets the drawing state (viewport, colour, fill, text style) to the mode
// defaults without touching pixels or palette. Used by SetGraphicsMode and tests.
void ResetDrawingState();

}  // namespace platform
