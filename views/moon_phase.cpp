// Moon phase picture: phase angles, the rows of horizontal lines, and the drawing.
#include "views/moon_phase.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/display.h"
#include "platform/graphics.h"
#include "shell/state.h"
#include "views/view_state.h"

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

using ChordRow = MoonPhaseCache::ChordRow;

// In: radius r >= 1. Out: rows 0 ... r (row 0 unused); they depend on the radius only, so the
// rows of the last radius are kept (the views' MoonPhaseCache).
const std::vector<ChordRow>& ChordRowsFor(int r) {
  MoonPhaseCache& cache = TheViewState().MoonPhase;
  std::vector<ChordRow>& rows = cache.Rows;
  if (r != cache.Radius) {
    rows.assign(static_cast<std::size_t>(r) + 1, ChordRow{});
    for (int d = 1; d <= r; ++d) {
      const double t = 1.0 - static_cast<double>(d) / r;
      const double w = r * HalfChordTable[static_cast<std::size_t>(RoundToPixel(100.0 * t))];
      rows[static_cast<std::size_t>(d)] = ChordRow{RoundToPixel(r - w), w};
    }
    cache.Radius = r;
  }
  return rows;
}

// In: the chords of radius r, row d, shape; emit(a, b, colour) for each line of the row,
// relative to the box corner, in drawing order: first colour (outer left part, inner right
// part), second colour (inner left part, outer right part); empty segments left out. Out:
// the number of lines.
template <class Emit>
int RowSegments(const std::vector<ChordRow>& chords, int r, int d, const MoonPhaseShape& shape,
                Emit emit) {
  const double w = chords[static_cast<std::size_t>(d)].W;
  const int xl = chords[static_cast<std::size_t>(d)].Xl;
  const int xm1 = RoundToPixel(xl + shape.K * w);
  const int xm2 = RoundToPixel(2.0 * r - xl - shape.Left * w);
  int count = 0;
  auto add = [&](int a, int b, int colour) {
    if (a == b) return;  // an empty segment would still light its end pixel
    emit(a, b, colour);
    ++count;
  };
  add(xl, xm1, shape.FirstColour);
  add(r, xm2, shape.FirstColour);
  add(xm1, r, shape.SecondColour);
  add(xm2, 2 * r - xl, shape.SecondColour);
  return count;
}

// In: the chords of radius r, row d drawn at y, box corner x0, shape; out: room for four lines.
// Out: the number of lines of the row (RowSegments), absolute to the selected area.
int RowLines(const std::vector<ChordRow>& chords, int x0, int r, int d, int y,
             const MoonPhaseShape& shape, MoonPhaseLine* out) {
  return RowSegments(chords, r, d, shape, [&](int a, int b, int colour) {
    *out++ = MoonPhaseLine{y, x0 + a, x0 + b, colour};
  });
}

}  // namespace

const std::array<double, 101> HalfChordTable = MakeHalfChordTable();

MoonPhaseShape MoonPhaseFor(double earth_longitude, double moon_longitude) {
  MoonPhaseShape s;
  double E = earth_longitude - moon_longitude + 180.0 + 180.0;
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
  double left = 1.0;  // also at exactly 90 degrees, where either fraction draws a fair quarter
  if (E > 90.0) {
    left = K;
    K = 1.0;
  }
  s.E = E;
  s.K = K;
  s.Left = left;
  s.Waning = waning;
  s.FirstColour = waning ? kMoonLitColour : kMoonDarkColour;
  s.SecondColour = waning ? kMoonDarkColour : kMoonLitColour;
  return s;
}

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

// The lines of MoonPhaseLines go to the page in one call of runs (each drawn and clipped as
// its Line would be), each row's lines in their order.
void DrawMoonPhase(int x0, int y0, int r) {
  const MoonPhaseShape shape = MoonPhaseFor(shell::Eph.Sun.EarthL, shell::Eph.Moon.Lambda);
  if (r >= 1) {
    const std::vector<ChordRow>& chords = ChordRowsFor(r);
    std::vector<platform::ColouredRun>& runs = TheViewState().MoonPhase.Runs;
    runs.resize(static_cast<std::size_t>(4 * (2 * r - 1)));
    std::size_t count = 0;
    // Row d of the upper half (y0 + d) and of the lower half (y0 + 2r - d) have the same
    // lines, and each run touches its own row only. The runs of a row chain end to end, so
    // they cover lo ... hi without a gap: a lower row whose span and whose mirror lie wholly
    // inside the viewport and the page is a copy of the upper row once that is drawn; any
    // other lower row is drawn from its runs.
    using Mirror = MoonPhaseCache::MirrorRow;
    std::vector<Mirror>& mirrors = TheViewState().MoonPhase.Mirrors;
    mirrors.clear();
    mirrors.reserve(static_cast<std::size_t>(r));
    const platform::Viewport vp = platform::GetViewport();
    platform::DisplayDevice& display = platform::TheDisplay();
    const int width = display.Width(), height = display.Height();
    // Rows and columns (relative to the viewport) inside both the viewport and the page.
    const int row_first = std::max(0, -vp.Y1), row_last = std::min(vp.Y2, height - 1) - vp.Y1;
    const int col_first = std::max(0, -vp.X1), col_last = std::min(vp.X2, width - 1) - vp.X1;
    const bool graphics = !display.IsText();
    // A box wholly inside the viewport and the page needs no clipping: each row is filled
    // straight in the page, its whole span in the first colour and then the second colour's
    // segments (which the runs draw after the first colour's, so they cover them), and its
    // mirror row is a copy of it.
    if (graphics && y0 + 1 >= row_first && y0 + 2 * r - 1 <= row_last && x0 >= col_first &&
        x0 + 2 * r <= col_last) {
      std::uint8_t* const left = display.ActivePixels() + vp.X1 + x0;
      const auto first = static_cast<std::uint8_t>(shape.FirstColour & 15);
      const auto second = static_cast<std::uint8_t>(shape.SecondColour & 15);
      for (int d = 1; d <= r; ++d) {
        int lo = 1 << 30, hi = -(1 << 30), late = 0;
        int late_from[4], late_to[4];
        RowSegments(chords, r, d, shape, [&](int a, int b, int colour) {
          lo = std::min(lo, std::min(a, b));
          hi = std::max(hi, std::max(a, b));
          if (colour == shape.SecondColour) {
            late_from[late] = std::min(a, b);
            late_to[late++] = std::max(a, b);
          }
        });
        if (lo > hi) continue;
        std::uint8_t* up = left + static_cast<std::size_t>(vp.Y1 + y0 + d) * width;
        std::memset(up + lo, first, static_cast<std::size_t>(hi - lo + 1));
        for (int k = 0; k < late; ++k)
          std::memset(up + late_from[k], second,
                      static_cast<std::size_t>(late_to[k] - late_from[k] + 1));
        if (d != r)  // the middle row once
          std::memcpy(left + static_cast<std::size_t>(vp.Y1 + y0 + 2 * r - d) * width + lo, up + lo,
                      static_cast<std::size_t>(hi - lo + 1));
      }
      display.MarkChanged();  // once, as the runs would
      platform::SetColor(15);
      return;
    }
    platform::ColouredRun* out = runs.data();
    for (int d = 1; d <= r; ++d) {
      const int y_up = y0 + d, y_down = y0 + 2 * r - d;
      int lo = 1 << 30, hi = -(1 << 30);
      platform::ColouredRun* const first = out;
      const int n = RowSegments(chords, r, d, shape, [&](int a, int b, int colour) {
        *out++ = platform::ColouredRun{y_up, x0 + a, x0 + b, colour};
        lo = std::min(lo, std::min(a, b));
        hi = std::max(hi, std::max(a, b));
      });
      if (n == 0 || d == r) continue;  // the middle row once
      lo += x0;
      hi += x0;
      const bool copy = graphics && y_up >= row_first && y_up <= row_last && y_down >= row_first &&
                        y_down <= row_last && lo >= col_first && hi <= col_last;
      if (copy) {
        mirrors.push_back(Mirror{d, lo, hi});
      } else {
        for (int k = 0; k < n; ++k) {
          *out = first[k];
          out->Y = y_down;
          ++out;
        }
      }
    }
    count = static_cast<std::size_t>(out - runs.data());
    platform::DrawColouredRuns(runs.data(), count);
    if (!mirrors.empty()) {
      std::uint8_t* page = display.ActivePixels();
      const auto at = [&](int x, int y) {
        return page + static_cast<std::size_t>(vp.Y1 + y) * static_cast<std::size_t>(width) +
               (vp.X1 + x);
      };
      for (const Mirror& m : mirrors)
        std::memcpy(at(m.Lo, y0 + 2 * r - m.D), at(m.Lo, y0 + m.D),
                    static_cast<std::size_t>(m.Hi - m.Lo + 1));
    }
  }
  platform::SetColor(15);
}

}  // namespace views
