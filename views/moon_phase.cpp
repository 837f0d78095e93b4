// Moon phase picture: phase angles, the rows of horizontal lines, and the drawing.
#include "views/moon_phase.h"

#include <cmath>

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

int RoundToPixel(double v) { return static_cast<int>(std::lround(v)); }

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
  auto row = [&](int d, int y) {
    const double t = 1.0 - static_cast<double>(d) / r;
    const double w = r * HalfChordTable[static_cast<std::size_t>(RoundToPixel(100.0 * t))];
    const int xl = RoundToPixel(r - w);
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

// In: box corner and radius; reads shell::Eph. Draws in the selected area, colour 15 after.
void DrawMoonPhase(int x0, int y0, int r) {
  const MoonPhaseShape shape = MoonPhaseFor(shell::Eph.Sun.EarthL, shell::Eph.Moon.Lambda);
  for (const MoonPhaseLine& line : MoonPhaseLines(x0, y0, r, shape)) {
    platform::SetColor(line.colour);
    platform::Line(line.xa, line.y, line.xb, line.y);
  }
  platform::SetColor(15);
}

}  // namespace views
