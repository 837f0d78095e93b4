// The Moon phase picture of the equatorial and horizon views: a disc with the lit part in
// yellow (colour 14) and the dark part in near-black (colour 11), built row by row from
// horizontal lines, the terminator approximated by the cosine of the phase angle.
#pragma once

#include <array>
#include <vector>

namespace views {

// Entry i (0 ... 100) = sqrt(1 - (i / 100)^2) to six decimals: the half-width of a circle of
// radius 1 at height i / 100 from its centre (entry 0 is 1, entry 50 0.866025, entry 100 0).
extern const std::array<double, 101> HalfChordTable;

inline constexpr int kMoonLitColour = 14;
inline constexpr int kMoonDarkColour = 11;

// The phase of the picture. Purpose: the fractions of each row's two halves that take the
// first colour, and the two colours.
struct MoonPhaseShape {
  double E = 0;     // phase angle after the reduction steps, degrees
  double K = 0;     // outer fraction of the left half in the first colour
  double Left = 0;  // the right half is in the first colour for its inner fraction 1 - Left
  bool Waning = false;
  int FirstColour = kMoonDarkColour;
  int SecondColour = kMoonLitColour;
};

// In: the Earth's heliocentric longitude and the Moon's apparent geocentric longitude,
// degrees (0 ... 360). Out: the shape. Equal longitudes give New Moon, 180 degrees apart
// Full Moon.
MoonPhaseShape MoonPhaseFor(double earth_longitude, double moon_longitude);

// One horizontal line of the picture, absolute to the selected area: xa ... xb at y.
struct MoonPhaseLine {
  int Y = 0;
  int Xa = 0;
  int Xb = 0;
  int Colour = 0;
  friend bool operator==(const MoonPhaseLine&, const MoonPhaseLine&) = default;
};

// In: the bounding box's left edge x0 and top y0, radius r (pixels, r >= 1), the shape.
// Out: the lines in drawing order (a later line covers an earlier one): 2r - 1 rows from
// y0 + 1 to y0 + 2r - 1, each spanning x0 + r - w ... x0 + r + w. A line whose two ends
// coincide is empty and left out, so New Moon is wholly dark and Full Moon wholly lit.
std::vector<MoonPhaseLine> MoonPhaseLines(int x0, int y0, int r, const MoonPhaseShape& shape);

// Draws the picture for the latest all-bodies result (shell::Eph: the Earth's heliocentric
// longitude and the Moon's longitude) with its bounding box at (x0, y0), radius r, in the
// selected area. The drawing colour is 15 afterwards.
void DrawMoonPhase(int x0, int y0, int r);

}  // namespace views
