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
  lines.reserve(static_cast<std::size_t>(4 * (2 * r - 1)));
  auto add = [&](int y, int a, int b, int colour) {
    if (a == b) return;  // an empty segment would still light its end pixel
    lines.push_back(MoonPhaseLine{y, x0 + a, x0 + b, colour});
  };
  const std::vector<ChordRow>& chords = ChordRowsFor(r);
  auto row = [&](int d, int y) {
    const double w = chords[static_cast<std::size_t>(d)].w;
    const int xl = chords[static_cast<std::size_t>(d)].xl;
    const int xm1 = RoundToPixel(xl + shape.K * w);
    const int xm2 = RoundToPixel(2.0 * r - xl - shape.Left * w);
    add(y, xl, xm1, shape.firstColour);
    add(y, r, xm2, shape.firstColour);
    add(y, xm1, r, shape.secondColour);
    add(y, xm2, 2 * r - xl, shape.secondColour);
  };
  for (int i = 1; i <= r; ++i) row(i, y0 + i);
  for (int i = 1; i <= r - 1; ++i) row(r - i, y0 + r + i);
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
  while (i < n && a[i] == b[i]) ++i;
  return i;
}

// In: the lines of one row (all at the same y), the viewport, the display and its active
// page. Out: the row drawn with only the pixels that differ from what the screen shows, in
// runs of one colour; false (nothing drawn) when the row does not lie wholly inside the
// viewport and the page.
bool DrawChangedRow(const MoonPhaseLine* first, const MoonPhaseLine* last,
                    const platform::Viewport& vp, const platform::DisplayDevice& display,
                    const std::uint8_t* page) {
  const int width = display.Width(), height = display.Height();
  const int y = vp.y1 + first->y;
  if (first->y < 0 || y > vp.y2 || y >= height) return false;
  int lo = first->xa, hi = first->xa;
  for (const MoonPhaseLine* l = first; l != last; ++l) {
    lo = std::min({lo, l->xa, l->xb});
    hi = std::max({hi, l->xa, l->xb});
  }
  if (lo < 0 || vp.x1 + hi > vp.x2 || vp.x1 + hi >= width) return false;
  constexpr std::uint8_t kUntouched = 0xFF;
  std::array<std::uint8_t, 256> want;
  if (hi - lo >= static_cast<int>(want.size())) return false;
  std::fill_n(want.begin(), hi - lo + 1, kUntouched);
  for (const MoonPhaseLine* l = first; l != last; ++l) {
    std::fill(want.begin() + (std::min(l->xa, l->xb) - lo), want.begin() + (std::max(l->xa, l->xb) - lo + 1),
              static_cast<std::uint8_t>(l->colour & 15));
  }
  const std::uint8_t* row = page + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + vp.x1;
  // Pixels that already show what is wanted are passed over (an untouched pixel, 0xFF,
  // never matches one); at a difference the run of one wanted colour is drawn.
  const int n = hi - lo + 1;
  int x = lo;
  for (;;) {
    x = lo + NextDifference(want.data(), row + lo, x - lo, n);
    if (x > hi) break;
    const std::uint8_t colour = want[x - lo];
    if (colour == kUntouched) {
      ++x;
      continue;
    }
    int end = x;
    while (end + 1 <= hi && want[end + 1 - lo] == colour && row[end + 1] != colour) ++end;
    platform::SetColor(colour);
    platform::Line(x, first->y, end, first->y);
    x = end + 1;
  }
  return true;
}

}  // namespace

// In: box corner and radius; reads shell::Eph. Draws in the selected area, colour 15 after.
// Only the pixels that differ from the screen are drawn again; the result is the same as
// drawing every line (the picture changes only a little from one time step to the next).
void DrawMoonPhase(int x0, int y0, int r) {
  const MoonPhaseShape shape = MoonPhaseFor(shell::Eph.Sun.EarthL, shell::Eph.Moon.Lambda);
  const std::vector<MoonPhaseLine> lines = MoonPhaseLines(x0, y0, r, shape);
  const platform::Viewport vp = platform::GetViewport();
  const platform::DisplayDevice& display = platform::TheDisplay();
  const bool graphics = !display.IsText();
  const std::uint8_t* page = display.ActivePixels();
  std::size_t i = 0;
  while (i < lines.size()) {
    std::size_t end = i;
    while (end < lines.size() && lines[end].y == lines[i].y) ++end;
    if (!graphics || !DrawChangedRow(&lines[i], &lines[end], vp, display, page)) {
      for (std::size_t k = i; k < end; ++k) {
        platform::SetColor(lines[k].colour);
        platform::Line(lines[k].xa, lines[k].y, lines[k].xb, lines[k].y);
      }
    }
    i = end;
  }
  platform::SetColor(15);
}

}  // namespace views
