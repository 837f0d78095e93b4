// The 16-colour drawing library: viewport, clipping, primitives, text, images.
#include "platform/graphics.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/fonts.h"

namespace platform {

namespace {

// The process-wide drawing state.
struct DrawingState {
  Viewport viewport;
  int colour = 15;
  FillStyle fill;
  TextStyle text;
};

DrawingState& State() {
  static DrawingState state;
  return state;
}

DisplayDevice& Dev() { return TheDisplay(); }

// The clip rectangle in absolute coordinates: the viewport (clipping on) or
// the screen, always within the screen.
struct ClipBox {
  int x1, y1, x2, y2;
};

ClipBox CurrentClip() {
  const Viewport& v = State().viewport;
  int max_x = Dev().Width() - 1;
  int max_y = Dev().Height() - 1;
  if (!v.clip) return ClipBox{0, 0, max_x, max_y};
  return ClipBox{std::max(v.x1, 0), std::max(v.y1, 0), std::min(v.x2, max_x),
                 std::min(v.y2, max_y)};
}

// Plots one viewport-relative pixel, clipped, without marking the display
// changed (callers mark once per primitive).
inline void PlotRaw(const ClipBox& clip, int x, int y, std::uint8_t colour) {
  x += State().viewport.x1;
  y += State().viewport.y1;
  if (x < clip.x1 || x > clip.x2 || y < clip.y1 || y > clip.y2) return;
  std::uint8_t* page = Dev().PageData(Dev().ActivePage());
  if (page == nullptr) return;
  page[static_cast<std::size_t>(y) * Dev().Width() + x] = colour;
}

// Fills the viewport-relative run x1..x2 of row y, clipped.
void FillRow(const ClipBox& clip, int x1, int x2, int y, std::uint8_t colour) {
  const int ox = State().viewport.x1;
  const int oy = State().viewport.y1;
  int ay = y + oy;
  if (ay < clip.y1 || ay > clip.y2) return;
  if (x1 > x2) std::swap(x1, x2);
  int ax1 = std::max(x1 + ox, clip.x1);
  int ax2 = std::min(x2 + ox, clip.x2);
  if (ax1 > ax2) return;
  std::uint8_t* page = Dev().PageData(Dev().ActivePage());
  if (page == nullptr) return;
  std::fill(page + static_cast<std::size_t>(ay) * Dev().Width() + ax1,
            page + static_cast<std::size_t>(ay) * Dev().Width() + ax2 + 1, colour);
}

std::uint8_t DrawColour() { return static_cast<std::uint8_t>(State().colour & 15); }

std::uint8_t FillColour() {
  const FillStyle& f = State().fill;
  return f.pattern == FillPattern::Empty ? 0 : static_cast<std::uint8_t>(f.colour & 15);
}

void LineRaw(const ClipBox& clip, int x1, int y1, int x2, int y2, std::uint8_t colour) {
  // A line wholly outside the clip box draws nothing: skip the walk.
  const int ox = State().viewport.x1;
  const int oy = State().viewport.y1;
  if (std::max(x1, x2) + ox < clip.x1 || std::min(x1, x2) + ox > clip.x2 ||
      std::max(y1, y2) + oy < clip.y1 || std::min(y1, y2) + oy > clip.y2) {
    return;
  }
  int dx = std::abs(x2 - x1);
  int dy = -std::abs(y2 - y1);
  int sx = x1 < x2 ? 1 : -1;
  int sy = y1 < y2 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    PlotRaw(clip, x1, y1, colour);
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
  std::int64_t d2 = b2 * (2 * x + 1) * (2 * x + 1) + 4 * a2 * (static_cast<std::int64_t>(y) - 1) *
                                                          (y - 1) - 4 * a2 * b2;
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

void EllipseOutline(const ClipBox& clip, int cx, int cy, int rx, int ry, std::uint8_t colour) {
  EllipseQuadrant(rx, ry, [&](int dx, int dy) {
    PlotRaw(clip, cx + dx, cy + dy, colour);
    PlotRaw(clip, cx - dx, cy + dy, colour);
    PlotRaw(clip, cx + dx, cy - dy, colour);
    PlotRaw(clip, cx - dx, cy - dy, colour);
  });
}

void DrawBitmapText(int x, int y, std::string_view text) {
  const ClipBox clip = CurrentClip();
  const int size = State().text.size;
  const std::uint8_t colour = DrawColour();
  for (unsigned char ch : text) {
    for (int row = 0; row < 8; ++row) {
      std::uint8_t bits = kFont8x8[ch][row];
      if (bits == 0) continue;
      for (int dot = 0; dot < 8; ++dot) {
        if ((bits & (0x80 >> dot)) == 0) continue;
        for (int sy = 0; sy < size; ++sy) {
          for (int sx = 0; sx < size; ++sx) {
            PlotRaw(clip, x + dot * size + sx, y + row * size + sy, colour);
          }
        }
      }
    }
    x += 8 * size;
  }
}

const StrokedGlyph* GlyphOf(unsigned char ch) {
  if (ch < kStrokedFirstChar || ch > kStrokedLastChar) return nullptr;
  return &kStrokedGlyphs[ch - kStrokedFirstChar];
}

// Advance of a character in font units (a blank's width for missing glyphs).
int StrokedAdvance(unsigned char ch) {
  const StrokedGlyph* g = GlyphOf(ch);
  if (g == nullptr) g = GlyphOf(' ');
  return g->right - g->left;
}

void DrawStrokedTextAt(int x, int y, std::string_view text) {
  const ClipBox clip = CurrentClip();
  const std::uint8_t colour = DrawColour();
  const double scale = StrokedScale(State().text.size);
  int pen = 0;  // font units from x
  for (unsigned char ch : text) {
    const StrokedGlyph* g = GlyphOf(ch);
    if (g != nullptr) {
      int px = 0, py = 0;
      for (int i = 0; i < g->count; ++i) {
        const StrokedPoint& p = kStrokedPoints[g->first + i];
        int nx = x + static_cast<int>(std::lround((pen + p.x - g->left) * scale));
        int ny = y + static_cast<int>(std::lround(p.y * scale));
        if (!p.pen_up) LineRaw(clip, px, py, nx, ny, colour);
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
  Dev().SetMode(mode == GraphicsMode::Ega640x350TwoPages ? DisplayMode::Ega640x350
                                                         : DisplayMode::Vga640x480);
  ResetDrawingState();
}

void ResetDrawingState() {
  DrawingState& s = State();
  s.viewport = Viewport{0, 0, Dev().Width() - 1, Dev().Height() - 1, true};
  s.colour = 15;
  s.fill = FillStyle{FillPattern::Solid, 15};
  s.text = TextStyle{};
}

int MaxX() { return Dev().Width() - 1; }
int MaxY() { return Dev().Height() - 1; }

void SetViewport(int x1, int y1, int x2, int y2, bool clip) {
  State().viewport = Viewport{x1, y1, x2, y2, clip};
}

Viewport GetViewport() { return State().viewport; }

void ClearDevice() {
  std::uint8_t* page = Dev().PageData(Dev().ActivePage());
  if (page == nullptr) return;
  std::fill(page, page + static_cast<std::size_t>(Dev().Width()) * Dev().Height(), 0);
  Dev().MarkChanged();
}

void SetColor(int colour) { State().colour = colour & 15; }
int GetColor() { return State().colour; }

void SetFillStyle(FillPattern pattern, int colour) {
  State().fill = FillStyle{pattern, colour & 15};
}
FillStyle GetFillStyle() { return State().fill; }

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
  const ClipBox clip = CurrentClip();
  if (y1 > y2) std::swap(y1, y2);
  // Only the rows inside the clip box.
  const int oy = State().viewport.y1;
  y1 = std::max(y1, clip.y1 - oy);
  y2 = std::min(y2, clip.y2 - oy);
  const std::uint8_t colour = FillColour();
  for (int y = y1; y <= y2; ++y) FillRow(clip, x1, x2, y, colour);
  Dev().MarkChanged();
}

void Rectangle(int x1, int y1, int x2, int y2) {
  const ClipBox clip = CurrentClip();
  const std::uint8_t c = DrawColour();
  LineRaw(clip, x1, y1, x2, y1, c);
  LineRaw(clip, x2, y1, x2, y2, c);
  LineRaw(clip, x2, y2, x1, y2, c);
  LineRaw(clip, x1, y2, x1, y1, c);
  Dev().MarkChanged();
}

void Line(int x1, int y1, int x2, int y2) {
  LineRaw(CurrentClip(), x1, y1, x2, y2, DrawColour());
  Dev().MarkChanged();
}

void PutPixel(int x, int y, int colour) {
  PlotRaw(CurrentClip(), x, y, static_cast<std::uint8_t>(colour & 15));
  Dev().MarkChanged();
}

int GetPixel(int x, int y) {
  return Dev().PixelAt(Dev().ActivePage(), x + State().viewport.x1, y + State().viewport.y1);
}

void Circle(int x, int y, int r) { Ellipse(x, y, r, r); }

void Ellipse(int x, int y, int rx, int ry) {
  EllipseOutline(CurrentClip(), x, y, std::max(rx, 0), std::max(ry, 0), DrawColour());
  Dev().MarkChanged();
}

void FillEllipse(int x, int y, int rx, int ry) {
  rx = std::max(rx, 0);
  ry = std::max(ry, 0);
  const ClipBox clip = CurrentClip();
  // Widest outline point of each row, then the rows filled inside the outline.
  std::vector<int> half(static_cast<std::size_t>(ry) + 1, -1);
  EllipseQuadrant(rx, ry, [&](int dx, int dy) {
    half[dy] = std::max(half[dy], dx);
  });
  const std::uint8_t fill = FillColour();
  for (int dy = 0; dy <= ry; ++dy) {
    if (half[dy] < 0) continue;
    FillRow(clip, x - half[dy], x + half[dy], y + dy, fill);
    if (dy != 0) FillRow(clip, x - half[dy], x + half[dy], y - dy, fill);
  }
  EllipseOutline(clip, x, y, rx, ry, DrawColour());
  Dev().MarkChanged();
}

void SetTextStyle(TextFont font, int size) {
  State().text = TextStyle{font, std::clamp(size, 1, 10)};
}

TextStyle GetTextStyle() { return State().text; }

void DrawText(int x, int y, std::string_view text) {
  if (State().text.font == TextFont::Bitmap8x8) {
    DrawBitmapText(x, y, text);
  } else {
    DrawStrokedTextAt(x, y, text);
  }
  Dev().MarkChanged();
}

int TextWidth(std::string_view text) {
  if (State().text.font == TextFont::Bitmap8x8) {
    return static_cast<int>(text.size()) * 8 * State().text.size;
  }
  int units = 0;
  for (unsigned char ch : text) units += StrokedAdvance(ch);
  return static_cast<int>(std::lround(units * StrokedScale(State().text.size)));
}

int TextHeight() {
  if (State().text.font == TextFont::Bitmap8x8) return 8 * State().text.size;
  return static_cast<int>(std::lround(kStrokedCellHeight * StrokedScale(State().text.size)));
}

std::size_t ImageSize(int x1, int y1, int x2, int y2) {
  std::size_t w = static_cast<std::size_t>(std::abs(x2 - x1)) + 1;
  std::size_t h = static_cast<std::size_t>(std::abs(y2 - y1)) + 1;
  return 4 + (w + 1) / 2 * h;
}

PixelImage GetImage(int x1, int y1, int x2, int y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  PixelImage image;
  image.width = x2 - x1 + 1;
  image.height = y2 - y1 + 1;
  image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
  const int ox = State().viewport.x1;
  const int oy = State().viewport.y1;
  const int page = Dev().ActivePage();
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      image.pixels[static_cast<std::size_t>(y) * image.width + x] =
          Dev().PixelAt(page, x1 + x + ox, y1 + y + oy);
    }
  }
  return image;
}

void PutImage(int x, int y, const PixelImage& image) {
  if (image.pixels.size() < static_cast<std::size_t>(image.width) * image.height) return;
  const ClipBox clip = CurrentClip();
  for (int row = 0; row < image.height; ++row) {
    for (int col = 0; col < image.width; ++col) {
      PlotRaw(clip, x + col, y + row,
              image.pixels[static_cast<std::size_t>(row) * image.width + col] & 15);
    }
  }
  Dev().MarkChanged();
}

}  // namespace platform
