// The 16-colour drawing library: viewport, clipping, primitives, text, images.
#include "platform/graphics.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/fonts.h"
#include "platform/machine.h"
#include "platform/offered_keys.h"

namespace platform {

namespace {

// The machine, looked up once for the inner loops (the pointer starts as null
// before any static initialiser runs, so this is safe at any time; a reset
// assigns the machine in place, so the pointer stays good).
Machine* CachedMachine = nullptr;

inline Machine& Mach() {
  if (CachedMachine == nullptr) [[unlikely]]
    CachedMachine = &TheMachine();
  return *CachedMachine;
}

inline DrawingState& State() { return Mach().Drawing; }
inline DisplayDevice& Dev() { return Mach().Display; }

// The clip rectangle in absolute coordinates: the viewport (clipping on) or
// the screen, always within the screen.
struct ClipBox {
  int X1, Y1, X2, Y2;
};

// What one primitive draws on, looked up once: the active page's pixels
// (nullptr in text mode: nothing is drawn), its row length, the clip box and
// the viewport's origin. Every plotting helper below takes viewport-relative
// coordinates and clips against the box.
struct Target {
  std::uint8_t* Page;
  int Width;
  ClipBox Clip;
  int Ox, Oy;

  bool Inside(int ax, int ay) const {
    return ax >= Clip.X1 && ax <= Clip.X2 && ay >= Clip.Y1 && ay <= Clip.Y2;
  }
  std::uint8_t* At(int ax, int ay) const {
    return Page + static_cast<std::size_t>(ay) * static_cast<std::size_t>(Width) + ax;
  }
};

// In: the device. Out: the clip box of the current viewport and mode.
inline ClipBox CurrentClip(const DisplayDevice& dev) {
  const Viewport& v = State().Viewport;
  int max_x = dev.Width() - 1;
  int max_y = dev.Height() - 1;
  if (!v.Clip) return ClipBox{0, 0, max_x, max_y};
  return ClipBox{std::max(v.X1, 0), std::max(v.Y1, 0), std::min(v.X2, max_x),
                 std::min(v.Y2, max_y)};
}

// Out: the target of the next primitive (active page, clip box, viewport origin).
inline Target CurrentTarget() {
  DisplayDevice& dev = Dev();
  const Viewport& v = State().Viewport;
  return Target{dev.ActivePixels(), dev.Width(), CurrentClip(dev), v.X1, v.Y1};
}

// Plots one viewport-relative pixel, clipped, without marking the display
// changed (callers mark once per primitive). The target's page is not null.
inline void PlotRaw(const Target& t, int x, int y, std::uint8_t colour) {
  x += t.Ox;
  y += t.Oy;
  if (!t.Inside(x, y)) return;
  *t.At(x, y) = colour;
}

// Sets n >= 1 bytes at p to colour; runs up to 32 bytes as overlapping words
// instead of a call.
inline void FillBytes(std::uint8_t* p, std::size_t n, std::uint8_t colour) {
  const std::uint64_t word = std::uint64_t{0x0101010101010101} * colour;
  if (n >= 8) {
    if (n > 32) {
      std::memset(p, colour, n);
      return;
    }
    std::memcpy(p, &word, 8);
    std::memcpy(p + n - 8, &word, 8);
    if (n > 16) {
      std::memcpy(p + 8, &word, 8);
      std::memcpy(p + n - 16, &word, 8);
    }
  } else if (n >= 4) {
    const auto half = static_cast<std::uint32_t>(word);
    std::memcpy(p, &half, 4);
    std::memcpy(p + n - 4, &half, 4);
  } else if (n >= 2) {
    const auto quarter = static_cast<std::uint16_t>(word);
    std::memcpy(p, &quarter, 2);
    std::memcpy(p + n - 2, &quarter, 2);
  } else {
    *p = colour;
  }
}

// Fills the viewport-relative run x1..x2 of row y, clipped.
inline void FillRow(const Target& t, int x1, int x2, int y, std::uint8_t colour) {
  int ay = y + t.Oy;
  if (ay < t.Clip.Y1 || ay > t.Clip.Y2) return;
  if (x1 > x2) std::swap(x1, x2);
  int ax1 = std::max(x1 + t.Ox, t.Clip.X1);
  int ax2 = std::min(x2 + t.Ox, t.Clip.X2);
  if (ax1 > ax2) return;
  FillBytes(t.At(ax1, ay), static_cast<std::size_t>(ax2 - ax1 + 1), colour);
}

// Fills the viewport-relative run y1..y2 of column x, clipped.
inline void FillColumn(const Target& t, int x, int y1, int y2, std::uint8_t colour) {
  int ax = x + t.Ox;
  if (ax < t.Clip.X1 || ax > t.Clip.X2) return;
  if (y1 > y2) std::swap(y1, y2);
  int ay1 = std::max(y1 + t.Oy, t.Clip.Y1);
  int ay2 = std::min(y2 + t.Oy, t.Clip.Y2);
  if (ay1 > ay2) return;
  std::uint8_t* p = t.At(ax, ay1);
  for (int ay = ay1; ay <= ay2; ++ay, p += t.Width) *p = colour;
}

std::uint8_t DrawColour() { return static_cast<std::uint8_t>(State().Colour & 15); }

std::uint8_t FillColour() {
  const FillStyle& f = State().Fill;
  return f.Pattern == FillPattern::kEmpty ? 0 : static_cast<std::uint8_t>(f.Colour & 15);
}

// In: viewport-relative end points, both drawn. Out: the line's pixels inside the
// clip box set to colour (Bresenham's walk, the same pixels for every path below).
void LineRaw(const Target& t, int x1, int y1, int x2, int y2, std::uint8_t colour) {
  if (t.Page == nullptr) return;
  // Horizontal and vertical lines light every pixel between their ends (clipped).
  if (y1 == y2) {
    FillRow(t, x1, x2, y1, colour);
    return;
  }
  if (x1 == x2) {
    FillColumn(t, x1, y1, y2, colour);
    return;
  }
  // A line wholly outside the clip box draws nothing: skip the walk.
  const int ox = t.Ox;
  const int oy = t.Oy;
  if (std::max(x1, x2) + ox < t.Clip.X1 || std::min(x1, x2) + ox > t.Clip.X2 ||
      std::max(y1, y2) + oy < t.Clip.Y1 || std::min(y1, y2) + oy > t.Clip.Y2) {
    return;
  }
  int dx = std::abs(x2 - x1);
  int dy = -std::abs(y2 - y1);
  int sx = x1 < x2 ? 1 : -1;
  int sy = y1 < y2 ? 1 : -1;
  int err = dx + dy;
  // Walk in absolute coordinates; a line wholly inside the clip box needs no test a pixel.
  x1 += ox;
  y1 += oy;
  x2 += ox;
  y2 += oy;
  if (t.Inside(x1, y1) && t.Inside(x2, y2)) {
    const std::ptrdiff_t step_x = sx;
    const std::ptrdiff_t step_y = sy * static_cast<std::ptrdiff_t>(t.Width);
    std::uint8_t* p = t.At(x1, y1);
    const std::uint8_t* const last = t.At(x2, y2);
    // The walk below steps along the longer axis at every pixel (the test e2 >= dy
    // always holds when dx >= -dy, and e2 <= dx when -dy > dx), so only the other
    // axis is tested.
    if (dx >= -dy) {
      for (;;) {
        *p = colour;
        if (p == last) break;
        const int e2 = 2 * err;
        err += dy;
        p += step_x;
        if (e2 <= dx) {
          err += dx;
          p += step_y;
        }
      }
    } else {
      for (;;) {
        *p = colour;
        if (p == last) break;
        const int e2 = 2 * err;
        if (e2 >= dy) {
          err += dy;
          p += step_x;
        }
        err += dx;
        p += step_y;
      }
    }
    return;
  }
  for (;;) {
    if (t.Inside(x1, y1)) *t.At(x1, y1) = colour;
    if (x1 == x2 && y1 == y2) break;
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x1 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y1 += sy;
    }
  }
}

// Calls row(y, half_width) for the ellipse's rows dy = 0..ry, giving for each
// the half width of the outline's span (midpoint ellipse algorithm), and
// plot(dx, dy) for each outline point of the first quadrant.
template <typename Plot>
void EllipseQuadrant(int rx, int ry, Plot plot) {
  if (rx <= 0 || ry <= 0) {
    // Degenerate: a straight line along the other axis.
    if (rx <= 0) {
      for (int y = 0; y <= std::max(ry, 0); ++y) plot(0, y);
    } else {
      for (int x = 0; x <= rx; ++x) plot(x, 0);
    }
    return;
  }
  const std::int64_t a2 = static_cast<std::int64_t>(rx) * rx;
  const std::int64_t b2 = static_cast<std::int64_t>(ry) * ry;
  int x = 0;
  int y = ry;
  // Region 1: slope above -1.
  std::int64_t d1 = 4 * b2 - 4 * a2 * ry + a2;  // 4 * (b2 - a2*ry + a2/4)
  while (b2 * x < a2 * y) {
    plot(x, y);
    if (d1 < 0) {
      d1 += 4 * b2 * (2 * x + 3);
    } else {
      d1 += 4 * b2 * (2 * x + 3) + 4 * a2 * (-2 * y + 2);
      --y;
    }
    ++x;
  }
  // Region 2.
  std::int64_t d2 = b2 * (2 * x + 1) * (2 * x + 1) +
                    4 * a2 * (static_cast<std::int64_t>(y) - 1) * (y - 1) - 4 * a2 * b2;
  while (y >= 0) {
    plot(x, y);
    if (d2 > 0) {
      d2 += 4 * a2 * (-2 * y + 3);
    } else {
      d2 += 4 * b2 * (2 * x + 2) + 4 * a2 * (-2 * y + 3);
      ++x;
    }
    --y;
  }
}

void EllipseOutline(const Target& t, int cx, int cy, int rx, int ry, std::uint8_t colour) {
  if (t.Page == nullptr) return;
  EllipseQuadrant(rx, ry, [&](int dx, int dy) {
    PlotRaw(t, cx + dx, cy + dy, colour);
    PlotRaw(t, cx - dx, cy + dy, colour);
    PlotRaw(t, cx + dx, cy - dy, colour);
    PlotRaw(t, cx - dx, cy - dy, colour);
  });
}

// For each glyph row byte, the eight pixels it sets as a word in memory order: byte d
// is 0xFF when dot d (bit 0x80 >> d) is set.
constexpr std::array<std::uint64_t, 256> MakeRowMasks() {
  std::array<std::uint64_t, 256> masks{};
  for (unsigned bits = 0; bits < 256; ++bits) {
    for (unsigned dot = 0; dot < 8; ++dot) {
      if (bits & (0x80u >> dot)) {
        const unsigned byte = std::endian::native == std::endian::little ? dot : 7 - dot;
        masks[bits] |= std::uint64_t{0xFF} << (8 * byte);
      }
    }
  }
  return masks;
}
constexpr std::array<std::uint64_t, 256> kRowMasks = MakeRowMasks();

// One 8x8 glyph at size 1 with its top-left at absolute (ax, ay); the whole cell
// lies inside the clip box. Each row is one read-modify-write of eight pixels.
inline void GlyphUnclipped(const Target& t, int ax, int ay, const std::uint8_t* rows,
                           std::uint8_t colour) {
  std::uint8_t* line = t.At(ax, ay);
  const std::uint64_t ink = std::uint64_t{0x0101010101010101} * colour;
  for (int row = 0; row < 8; ++row, line += t.Width) {
    const std::uint64_t mask = kRowMasks[rows[row]];
    if (mask == 0) continue;
    std::uint64_t pixels;
    std::memcpy(&pixels, line, 8);
    pixels = (pixels & ~mask) | (ink & mask);
    std::memcpy(line, &pixels, 8);
  }
}

void DrawBitmapText(int x, int y, std::string_view text) {
  const Target t = CurrentTarget();
  if (t.Page == nullptr) return;
  const int size = State().Text.Size;
  const std::uint8_t colour = DrawColour();
  for (unsigned char ch : text) {
    const std::uint8_t* rows = kFont8x8[ch];
    const int ax = x + t.Ox;
    const int ay = y + t.Oy;
    const int cell = 8 * size;
    if (ax + cell - 1 < t.Clip.X1 || ax > t.Clip.X2 || ay + cell - 1 < t.Clip.Y1 ||
        ay > t.Clip.Y2) {
      // The whole cell is clipped away.
    } else if (size == 1 && t.Inside(ax, ay) && t.Inside(ax + 7, ay + 7)) {
      GlyphUnclipped(t, ax, ay, rows, colour);
    } else {
      for (int row = 0; row < 8; ++row) {
        std::uint8_t bits = rows[row];
        if (bits == 0) continue;
        for (int dot = 0; dot < 8; ++dot) {
          if ((bits & (0x80 >> dot)) == 0) continue;
          for (int sy = 0; sy < size; ++sy) {
            FillRow(t, x + dot * size, x + dot * size + size - 1, y + row * size + sy, colour);
          }
        }
      }
    }
    x += 8 * size;
  }
}

// Copies n pixels of one row between two separate buffers; mask 0x0F keeps each
// pixel's low 4 bits (a put image), 0xFF copies them as they are. Rows of 8 to 16
// pixels, as the saved symbol cells are, go as two overlapping words.
inline void CopyRow(std::uint8_t* dst, const std::uint8_t* src, std::size_t n, std::uint8_t mask) {
  const std::uint64_t word_mask = std::uint64_t{0x0101010101010101} * mask;
  if (n >= 8 && n <= 16) {
    std::uint64_t head, tail;
    std::memcpy(&head, src, 8);
    std::memcpy(&tail, src + n - 8, 8);
    head &= word_mask;
    tail &= word_mask;
    std::memcpy(dst, &head, 8);
    std::memcpy(dst + n - 8, &tail, 8);
    return;
  }
  if (mask == 0xFF) {
    std::memcpy(dst, src, n);
    return;
  }
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, src + i, 8);
    word &= word_mask;
    std::memcpy(dst + i, &word, 8);
  }
  for (; i < n; ++i) dst[i] = src[i] & mask;
}

const StrokedGlyph* GlyphOf(unsigned char ch) {
  if (ch < kStrokedFirstChar || ch > kStrokedLastChar) return nullptr;
  return &kStrokedGlyphs[ch - kStrokedFirstChar];
}

// Advance of a character in font units (a blank's width for missing glyphs).
int StrokedAdvance(unsigned char ch) {
  const StrokedGlyph* g = GlyphOf(ch);
  if (g == nullptr) g = GlyphOf(' ');
  return g->Right - g->Left;
}

void DrawStrokedTextAt(int x, int y, std::string_view text) {
  const Target t = CurrentTarget();
  if (t.Page == nullptr) return;
  const std::uint8_t colour = DrawColour();
  const double scale = StrokedScale(State().Text.Size);
  int pen = 0;  // font units from x
  for (unsigned char ch : text) {
    const StrokedGlyph* g = GlyphOf(ch);
    if (g != nullptr) {
      int px = 0, py = 0;
      for (int i = 0; i < g->Count; ++i) {
        const StrokedPoint& p = kStrokedPoints[g->First + i];
        int nx = x + static_cast<int>(std::lround((pen + p.X - g->Left) * scale));
        int ny = y + static_cast<int>(std::lround(p.Y * scale));
        if (!p.PenUp) LineRaw(t, px, py, nx, ny, colour);
        px = nx;
        py = ny;
      }
    }
    pen += StrokedAdvance(ch);
  }
}

}  // namespace

double StrokedScale(int size) {
  // Size 4 gives 17/16 pixel per font unit; the scale grows in proportion.
  size = std::clamp(size, 1, 10);
  return size * (17.0 / 64.0);
}

bool DetectVgaAdapter() { return true; }

void SetGraphicsMode(GraphicsMode mode) {
  Dev().SetMode(mode == GraphicsMode::kEga640x350TwoPages ? DisplayMode::kEga640x350
                                                          : DisplayMode::kVga640x480);
  ResetDrawingState();
}

void ResetDrawingState() {
  DrawingState& s = State();
  s.Viewport = Viewport{0, 0, Dev().Width() - 1, Dev().Height() - 1, true};
  s.Colour = 15;
  s.Fill = FillStyle{FillPattern::kSolid, 15};
  s.Text = TextStyle{};
}

int MaxX() { return Dev().Width() - 1; }
int MaxY() { return Dev().Height() - 1; }

void SetViewport(int x1, int y1, int x2, int y2, bool clip) {
  State().Viewport = Viewport{x1, y1, x2, y2, clip};
}

Viewport GetViewport() { return State().Viewport; }

void ClearDevice() {
  std::uint8_t* page = Dev().PageData(Dev().ActivePage());
  if (page == nullptr) return;
  std::fill(page, page + static_cast<std::size_t>(Dev().Width()) * Dev().Height(), 0);
  Dev().MarkChanged();
}

void SetColor(int colour) { State().Colour = colour & 15; }
int GetColor() { return State().Colour; }

void SetFillStyle(FillPattern pattern, int colour) {
  State().Fill = FillStyle{pattern, colour & 15};
}
FillStyle GetFillStyle() { return State().Fill; }

void SetPaletteRgb(int entry, int r, int g, int b) {
  if (entry < 0 || entry >= kPaletteEntries) return;
  Dev().SetPaletteEntry(entry, entry);
  SetColourRegisterRgb(entry, r, g, b);
}

void SetPaletteEntry(int entry, int colour_register) {
  Dev().SetPaletteEntry(entry, colour_register);
}

void SetColourRegisterRgb(int colour_register, int r, int g, int b) {
  auto c = [](int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 63)); };
  Dev().SetColourRegister(colour_register, Rgb6{c(r), c(g), c(b)});
}

void SetActivePage(int page) { Dev().SetActivePage(page); }
void SetVisualPage(int page) { Dev().SetVisualPage(page); }

void Bar(int x1, int y1, int x2, int y2) {
  const Target t = CurrentTarget();
  if (t.Page != nullptr) {
    if (y1 > y2) std::swap(y1, y2);
    if (x1 > x2) std::swap(x1, x2);
    // Only the part inside the clip box, row by row.
    const int ay1 = std::max(y1 + t.Oy, t.Clip.Y1);
    const int ay2 = std::min(y2 + t.Oy, t.Clip.Y2);
    const int ax1 = std::max(x1 + t.Ox, t.Clip.X1);
    const int ax2 = std::min(x2 + t.Ox, t.Clip.X2);
    if (ax1 <= ax2) {
      const std::uint8_t colour = FillColour();
      const std::size_t n = static_cast<std::size_t>(ax2 - ax1 + 1);
      for (int ay = ay1; ay <= ay2; ++ay) std::memset(t.At(ax1, ay), colour, n);
    }
  }
  Dev().MarkChanged();
}

void Rectangle(int x1, int y1, int x2, int y2) {
  const Target t = CurrentTarget();
  const std::uint8_t c = DrawColour();
  LineRaw(t, x1, y1, x2, y1, c);
  LineRaw(t, x2, y1, x2, y2, c);
  LineRaw(t, x2, y2, x1, y2, c);
  LineRaw(t, x1, y2, x1, y1, c);
  Dev().MarkChanged();
}

void Line(int x1, int y1, int x2, int y2) {
  const Target t = CurrentTarget();
  if (y1 == y2 && t.Page != nullptr) {
    FillRow(t, x1, x2, y1, DrawColour());  // the common horizontal run, without the walk
  } else {
    LineRaw(t, x1, y1, x2, y2, DrawColour());
  }
  Dev().MarkChanged();
}

void DrawColouredRuns(const ColouredRun* runs, std::size_t count) {
  const Target t = CurrentTarget();
  if (t.Page != nullptr) {
    for (std::size_t i = 0; i < count; ++i) {
      const ColouredRun& r = runs[i];
      FillRow(t, r.X1, r.X2, r.Y, static_cast<std::uint8_t>(r.Colour & 15));
    }
  }
  Dev().MarkChanged();
}

void DrawHorizontalRuns(const HorizontalRun* runs, std::size_t count) {
  const Target t = CurrentTarget();
  if (t.Page != nullptr) {
    const std::uint8_t colour = DrawColour();
    for (std::size_t i = 0; i < count; ++i) FillRow(t, runs[i].X1, runs[i].X2, runs[i].Y, colour);
  }
  Dev().MarkChanged();
}

// The walk of LineRaw without clipping: every pixel in order, consecutive pixels of one
// row joined into one run.
void AppendLineRuns(int x1, int y1, int x2, int y2, std::vector<HorizontalRun>& out) {
  if (y1 == y2) {
    out.push_back(HorizontalRun{y1, std::min(x1, x2), std::max(x1, x2)});
    return;
  }
  const int dx = std::abs(x2 - x1);
  const int dy = -std::abs(y2 - y1);
  const int sx = x1 < x2 ? 1 : -1;
  const int sy = y1 < y2 ? 1 : -1;
  int err = dx + dy;
  HorizontalRun run{y1, x1, x1};
  for (;;) {
    if (y1 != run.Y) {
      out.push_back(HorizontalRun{run.Y, std::min(run.X1, run.X2), std::max(run.X1, run.X2)});
      run = HorizontalRun{y1, x1, x1};
    } else {
      run.X2 = x1;
    }
    if (x1 == x2 && y1 == y2) break;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x1 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y1 += sy;
    }
  }
  out.push_back(HorizontalRun{run.Y, std::min(run.X1, run.X2), std::max(run.X1, run.X2)});
}

void PutPixel(int x, int y, int colour) {
  const Target t = CurrentTarget();
  if (t.Page != nullptr) PlotRaw(t, x, y, static_cast<std::uint8_t>(colour & 15));
  Dev().MarkChanged();
}

int GetPixel(int x, int y) {
  return Dev().PixelAt(Dev().ActivePage(), x + State().Viewport.X1, y + State().Viewport.Y1);
}

void Circle(int x, int y, int r) { Ellipse(x, y, r, r); }

void Ellipse(int x, int y, int rx, int ry) {
  EllipseOutline(CurrentTarget(), x, y, std::max(rx, 0), std::max(ry, 0), DrawColour());
  Dev().MarkChanged();
}

void FillEllipse(int x, int y, int rx, int ry) {
  rx = std::max(rx, 0);
  ry = std::max(ry, 0);
  const Target t = CurrentTarget();
  if (t.Page != nullptr) {
    // Widest outline point of each row, then the rows filled inside the outline.
    std::vector<int> half(static_cast<std::size_t>(ry) + 1, -1);
    EllipseQuadrant(rx, ry, [&](int dx, int dy) { half[dy] = std::max(half[dy], dx); });
    const std::uint8_t fill = FillColour();
    for (int dy = 0; dy <= ry; ++dy) {
      if (half[dy] < 0) continue;
      FillRow(t, x - half[dy], x + half[dy], y + dy, fill);
      if (dy != 0) FillRow(t, x - half[dy], x + half[dy], y - dy, fill);
    }
    EllipseOutline(t, x, y, rx, ry, DrawColour());
  }
  Dev().MarkChanged();
}

void SetTextStyle(TextFont font, int size) {
  State().Text = TextStyle{font, std::clamp(size, 1, 10)};
}

TextStyle GetTextStyle() { return State().Text; }

void DrawText(int x, int y, std::string_view text) {
  NoteDrawnText(x, y, text);
  if (State().Text.Font == TextFont::kBitmap8x8) {
    DrawBitmapText(x, y, text);
  } else {
    DrawStrokedTextAt(x, y, text);
  }
  Dev().MarkChanged();
}

int TextWidth(std::string_view text) {
  if (State().Text.Font == TextFont::kBitmap8x8) {
    return static_cast<int>(text.size()) * 8 * State().Text.Size;
  }
  int units = 0;
  for (unsigned char ch : text) units += StrokedAdvance(ch);
  return static_cast<int>(std::lround(units * StrokedScale(State().Text.Size)));
}

int TextHeight() {
  if (State().Text.Font == TextFont::kBitmap8x8) return 8 * State().Text.Size;
  return static_cast<int>(std::lround(kStrokedCellHeight * StrokedScale(State().Text.Size)));
}

std::size_t ImageSize(int x1, int y1, int x2, int y2) {
  std::size_t w = static_cast<std::size_t>(std::abs(x2 - x1)) + 1;
  std::size_t h = static_cast<std::size_t>(std::abs(y2 - y1)) + 1;
  return 4 + (w + 1) / 2 * h;
}

PixelImage GetImage(int x1, int y1, int x2, int y2) {
  PixelImage image;
  GetImage(x1, y1, x2, y2, image);
  return image;
}

void GetImage(int x1, int y1, int x2, int y2, PixelImage& image) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  image.Width = x2 - x1 + 1;
  image.Height = y2 - y1 + 1;
  image.Pixels.resize(static_cast<std::size_t>(image.Width) * image.Height);
  DisplayDevice& dev = Dev();
  const std::uint8_t* page = dev.ActivePixels();
  const int width = dev.Width();
  const int height = dev.Height();
  const int ax1 = x1 + State().Viewport.X1;
  const int ay1 = y1 + State().Viewport.Y1;
  // Columns and rows of the rectangle that lie on the screen.
  const int c1 = std::max(0, -ax1);
  const int c2 = std::min(image.Width - 1, width - 1 - ax1);
  const int r1 = std::max(0, -ay1);
  const int r2 = std::min(image.Height - 1, height - 1 - ay1);
  // The part outside the screen (all of it in text mode) reads as 0.
  if (page == nullptr || c1 != 0 || c2 != image.Width - 1 || r1 != 0 || r2 != image.Height - 1)
    std::fill(image.Pixels.begin(), image.Pixels.end(), std::uint8_t{0});
  if (page == nullptr || c1 > c2) return;
  if (r1 > r2) return;
  const std::size_t n = static_cast<std::size_t>(c2 - c1 + 1);
  const std::size_t w = static_cast<std::size_t>(image.Width);
  std::uint8_t* dst = image.Pixels.data() + static_cast<std::size_t>(r1) * w + c1;
  const std::uint8_t* src = page + static_cast<std::size_t>(ay1 + r1) * width + (ax1 + c1);
  for (int row = r1; row <= r2; ++row, dst += w, src += width) CopyRow(dst, src, n, 0xFF);
}

void PutImage(int x, int y, const PixelImage& image) {
  if (image.Pixels.size() < static_cast<std::size_t>(image.Width) * image.Height) return;
  const Target t = CurrentTarget();
  if (t.Page != nullptr && image.Width > 0 && image.Height > 0) {
    const int ax = x + t.Ox;
    const int ay = y + t.Oy;
    // Columns and rows of the image inside the clip box.
    const int c1 = std::max(0, t.Clip.X1 - ax);
    const int c2 = std::min(image.Width - 1, t.Clip.X2 - ax);
    const int r1 = std::max(0, t.Clip.Y1 - ay);
    const int r2 = std::min(image.Height - 1, t.Clip.Y2 - ay);
    if (c1 <= c2 && r1 <= r2) {
      const std::size_t n = static_cast<std::size_t>(c2 - c1 + 1);
      const std::size_t w = static_cast<std::size_t>(image.Width);
      const std::uint8_t* src = image.Pixels.data() + static_cast<std::size_t>(r1) * w + c1;
      std::uint8_t* dst = t.At(ax + c1, ay + r1);
      for (int row = r1; row <= r2; ++row, src += w, dst += t.Width) CopyRow(dst, src, n, 0x0F);
    }
  }
  Dev().MarkChanged();
}

std::uint8_t* PixelsInsideClip(int x, int y, int w, int h) {
  const Target t = CurrentTarget();
  if (t.Page == nullptr || w < 1 || h < 1) return nullptr;
  const int ax = x + t.Ox, ay = y + t.Oy;
  if (!t.Inside(ax, ay) || !t.Inside(ax + w - 1, ay + h - 1)) return nullptr;
  return t.At(ax, ay);
}

}  // namespace platform
