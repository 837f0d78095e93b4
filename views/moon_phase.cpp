// Moon phase picture: phase angles, the rows of horizontal lines, and the drawing.
#include "views/moon_phase.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/display.h"
#include "platform/graphics.h"
#include "shell/state.h"

namespace views {
namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;

std::array<double, 101> MakeHalfChordTable() {
  std::array<double, 101> table{};
  for (int i = 0; i <= 100; ++i) {
    const double h = i / 100.0;
    table[static_cast<std::size_t>(i)] = std::round(std::sqrt(1.0 - h * h) * 1e6) / 1e6;
  }
  return table;
}

// In: a coordinate. Out: rounded half away from zero, as std::lround does; the values of a
// picture (well inside +-1e9) without the library call, anything else through std::lround.
int RoundToPixel(double v) {
  if (!(v > -1e9 && v < 1e9)) return static_cast<int>(std::lround(v));
  const int whole = static_cast<int>(v);  // toward zero
  const double fraction = v - whole;      // exact
  return whole + (fraction >= 0.5) - (fraction <= -0.5);
}

// The chord of row d (1 ... r) of a picture of radius r: its left end xl and its half width w.
struct ChordRow {
  int xl = 0;
  double w = 0;
};

// In: radius r >= 1. Out: rows 0 ... r (row 0 unused); they depend on the radius only, so the
// rows of the last radius are kept.
const std::vector<ChordRow>& ChordRowsFor(int r) {
  static int cachedRadius = 0;
  static std::vector<ChordRow> rows;
  if (r != cachedRadius) {
    rows.assign(static_cast<std::size_t>(r) + 1, ChordRow{});
    for (int d = 1; d <= r; ++d) {
      const double t = 1.0 - static_cast<double>(d) / r;
      const double w = r * HalfChordTable[static_cast<std::size_t>(RoundToPixel(100.0 * t))];
      rows[static_cast<std::size_t>(d)] = ChordRow{RoundToPixel(r - w), w};
    }
    cachedRadius = r;
  }
  return rows;
}

// In: the chords of radius r, row d drawn at y, box corner x0, shape; out: room for four lines.
// Out: the number of lines of the row, in drawing order: first colour (outer left part, inner
// right part), second colour (inner left part, outer right part); empty segments left out.
int RowLines(const std::vector<ChordRow>& chords, int x0, int r, int d, int y,
             const MoonPhaseShape& shape, MoonPhaseLine* out) {
  const double w = chords[static_cast<std::size_t>(d)].w;
  const int xl = chords[static_cast<std::size_t>(d)].xl;
  const int xm1 = RoundToPixel(xl + shape.K * w);
  const int xm2 = RoundToPixel(2.0 * r - xl - shape.Left * w);
  int count = 0;
  auto add = [&](int a, int b, int colour) {
    if (a == b) return;  // an empty segment would still light its end pixel
    out[count++] = MoonPhaseLine{y, x0 + a, x0 + b, colour};
  };
  add(xl, xm1, shape.firstColour);
  add(r, xm2, shape.firstColour);
  add(xm1, r, shape.secondColour);
  add(xm2, 2 * r - xl, shape.secondColour);
  return count;
}

}  // namespace

const std::array<double, 101> HalfChordTable = MakeHalfChordTable();

// In: longitudes in degrees. Out: E, K, Left and the colour order of the picture.
MoonPhaseShape MoonPhaseFor(double earthLongitude, double moonLongitude) {
  MoonPhaseShape s;
  double E = earthLongitude - moonLongitude + 180.0 + 180.0;
  if (E > 360.0) E -= 360.0;
  bool waning = false;
  double A = E;
  if (E > 180.0 && E < 360.0) {
    waning = true;
    E -= 180.0;
    A = E;
  }
  if (E > 270.0) {
    A = 360.0 - E;
    E = 360.0 - E;
  }
  if (E > 90.0) A = 180.0 - E;
  if (E > 89.5 && E < 90.5) A = 89.0;
  double K = 1.0 - std::cos(A * kRadiansPerDegree);
  if (K > 1.0) K -= 1.0;
  double Left = 1.0;  // also at exactly 90 degrees, where either fraction draws a fair quarter
  if (E > 90.0) {
    Left = K;
    K = 1.0;
  }
  s.E = E;
  s.K = K;
  s.Left = Left;
  s.waning = waning;
  s.firstColour = waning ? kMoonLitColour : kMoonDarkColour;
  s.secondColour = waning ? kMoonDarkColour : kMoonLitColour;
  return s;
}

// In: box corner (x0, y0), radius r, shape. Out: the lines of the upper half (rows 1 ... r)
// then the lower half (rows 1 ... r - 1), each row in the order first colour (outer left part,
// inner right part), second colour (inner left part, outer right part).
std::vector<MoonPhaseLine> MoonPhaseLines(int x0, int y0, int r, const MoonPhaseShape& shape) {
  std::vector<MoonPhaseLine> lines;
  if (r < 1) return lines;
  lines.resize(static_cast<std::size_t>(4 * (2 * r - 1)));  // room for every line, cut below
  MoonPhaseLine* out = lines.data();
  const std::vector<ChordRow>& chords = ChordRowsFor(r);
  for (int i = 1; i <= r; ++i) out += RowLines(chords, x0, r, i, y0 + i, shape, out);
  for (int i = 1; i <= r - 1; ++i) out += RowLines(chords, x0, r, r - i, y0 + r + i, shape, out);
  lines.resize(static_cast<std::size_t>(out - lines.data()));
  return lines;
}

namespace {

// In: two runs of n bytes, a start i. Out: the first index from i on where they differ, n if
// none; eight bytes at a time.
int NextDifference(const std::uint8_t* a, const std::uint8_t* b, int i, int n) {
  if constexpr (std::endian::native == std::endian::little) {
    for (; i + 8 <= n; i += 8) {
      std::uint64_t wa, wb;
      std::memcpy(&wa, a + i, 8);
      std::memcpy(&wb, b + i, 8);
      if (wa != wb) return i + std::countr_zero(wa ^ wb) / 8;
    }
  }
  if constexpr (std::endian::native == std::endian::little) {
    if (i < n && n >= 8) {  // the last word, overlapping the one before
      std::uint64_t wa, wb;
      std::memcpy(&wa, a + n - 8, 8);
      std::memcpy(&wb, b + n - 8, 8);
      const std::uint64_t diff = (wa ^ wb) >> (8 * (i - (n - 8)));
      return diff == 0 ? n : i + std::countr_zero(diff) / 8;
    }
  }
  while (i < n && a[i] == b[i]) ++i;
  return i;
}

// What one row of lines asks of the screen, kept from the row's last drawing: the lines, the
// span lo ... hi they cover and the wanted colour of each pixel there (0xFF: untouched). It
// depends on the lines only, so it is made again only when the row's lines change.
struct RowPicture {
  int count = -1;
  std::array<MoonPhaseLine, 4> lines{};
  int lo = 0, hi = 0;
  bool fits = false;  // hi - lo < 256, the size of want
  std::array<std::uint8_t, 256> want{};
};
constexpr std::uint8_t kUntouched = 0xFF;

// In: count (1 ... 4) lines of one row. Out: picture made for them.
void MakeRowPicture(const MoonPhaseLine* lines, int count, RowPicture& picture) {
  picture.count = count;
  std::copy(lines, lines + count, picture.lines.begin());
  int lo = lines[0].xa, hi = lines[0].xa;
  for (int k = 0; k < count; ++k) {
    lo = std::min(lo, std::min(lines[k].xa, lines[k].xb));
    hi = std::max(hi, std::max(lines[k].xa, lines[k].xb));
  }
  picture.lo = lo;
  picture.hi = hi;
  picture.fits = hi - lo < static_cast<int>(picture.want.size());
  if (!picture.fits) return;
  std::uint8_t* want = picture.want.data();
  std::memset(want, kUntouched, static_cast<std::size_t>(hi - lo + 1));
  for (int k = 0; k < count; ++k) {
    const MoonPhaseLine& l = lines[k];
    const int a = std::min(l.xa, l.xb), b = std::max(l.xa, l.xb);
    std::memset(want + (a - lo), l.colour & 15, static_cast<std::size_t>(b - a + 1));
  }
}

// In: count (1 ... 4) lines of one row (all at the same y), the viewport, the display, its
// active page and the row's kept picture. Out: the row drawn with only the pixels that differ
// from what the screen shows, in runs of one colour; false (nothing drawn) when the row does
// not lie wholly inside the viewport and the page.
bool DrawChangedRow(const MoonPhaseLine* lines, int count, const platform::Viewport& vp,
                    const platform::DisplayDevice& display, const std::uint8_t* page,
                    RowPicture& picture) {
  const int width = display.Width(), height = display.Height();
  const int rowY = lines[0].y;
  const int y = vp.y1 + rowY;
  if (rowY < 0 || y < 0 || y > vp.y2 || y >= height) return false;
  if (picture.count != count || !std::equal(lines, lines + count, picture.lines.begin()))
    MakeRowPicture(lines, count, picture);
  const int lo = picture.lo, hi = picture.hi;
  if (lo < 0 || vp.x1 + lo < 0 || vp.x1 + hi > vp.x2 || vp.x1 + hi >= width) return false;
  if (!picture.fits) return false;
  const std::uint8_t* want = picture.want.data();
  // The screen's pixels of lo ... hi: shown[x - lo] is the pixel of x.
  const std::uint8_t* shown =
      page + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + (vp.x1 + lo);
  // Pixels that already show what is wanted are passed over (an untouched pixel, 0xFF,
  // never matches one); at a difference the run of one wanted colour is drawn.
  const int n = hi - lo + 1;
  int x = lo;
  for (;;) {
    x = lo + NextDifference(want, shown, x - lo, n);
    if (x > hi) break;
    const std::uint8_t colour = want[x - lo];
    if (colour == kUntouched) {
      ++x;
      continue;
    }
    int end = x;
    while (end + 1 <= hi && want[end + 1 - lo] == colour && shown[end + 1 - lo] != colour) ++end;
    platform::SetColor(colour);
    platform::Line(x, rowY, end, rowY);
    x = end + 1;
  }
  return true;
}

}  // namespace

// In: box corner and radius; reads shell::Eph. Draws in the selected area, colour 15 after.
// Only the pixels that differ from the screen are drawn again; the result is the same as
// drawing every line (the picture changes only a little from one time step to the next).
// The rows are those of MoonPhaseLines, in its order.
void DrawMoonPhase(int x0, int y0, int r) {
  const MoonPhaseShape shape = MoonPhaseFor(shell::Eph.Sun.EarthL, shell::Eph.Moon.Lambda);
  if (r >= 1) {
    const platform::Viewport vp = platform::GetViewport();
    const platform::DisplayDevice& display = platform::TheDisplay();
    const bool graphics = !display.IsText();
    const std::uint8_t* page = display.ActivePixels();
    const std::vector<ChordRow>& chords = ChordRowsFor(r);
    static std::vector<RowPicture> pictures;  // one a row, rows from the top
    const std::size_t rows = static_cast<std::size_t>(2 * r - 1);
    if (pictures.size() < rows) pictures.resize(rows);
    std::array<MoonPhaseLine, 4> lines;
    auto drawRow = [&](std::size_t slot, int d, int y) {
      const int count = RowLines(chords, x0, r, d, y, shape, lines.data());
      if (count == 0) return;
      if (graphics && DrawChangedRow(lines.data(), count, vp, display, page, pictures[slot])) return;
      for (int k = 0; k < count; ++k) {
        platform::SetColor(lines[k].colour);
        platform::Line(lines[k].xa, lines[k].y, lines[k].xb, lines[k].y);
      }
    };
    std::size_t slot = 0;
    for (int i = 1; i <= r; ++i) drawRow(slot++, i, y0 + i);
    for (int i = 1; i <= r - 1; ++i) drawRow(slot++, r - i, y0 + r + i);
  }
  platform::SetColor(15);
}

}  // namespace views
