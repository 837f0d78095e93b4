// Positions of Jupiter's four great moons (Io, Europa, Ganymede, Callisto) as seen from the
// Earth, from a low-accuracy theory with the epoch 1900 January 0.5 (Julian Day 2415020.0):
// circular orbits with one main perturbation each, tilted by the Earth's planetocentric
// declination. Used by the Jupiter-moons view on every update.
#pragma once

#include <array>

namespace views {

inline constexpr int kGalileanMoonCount = 4;  // 1 Io, 2 Europa, 3 Ganymede, 4 Callisto

// One moon as seen from the Earth.
struct GalileanMoon {
  double U = 0;  // degrees, 0 <= u < 360, from inferior conjunction (0 in front, 180 behind)
  double R = 0;  // Jupiter radii, distance from Jupiter's centre
  double X = 0;  // Jupiter radii along Jupiter's equator, r sin u (positive: west of the centre)
  double Y = 0;  // Jupiter radii across it, r cos u sin De (positive: south of the equator line)
};

// The mean orbit radii in Jupiter radii, index k - 1 for moon k (also used for drawing).
inline constexpr std::array<double, kGalileanMoonCount> MoonOrbitRadius = {5.9061, 9.3972, 14.9894,
                                                                           26.3649};

using GalileanMoons = std::array<GalileanMoon, kGalileanMoonCount>;

// In: JD, the UTC-based Julian Day of the instant (no dynamical-time correction).
// Out: the four moons, index k - 1 for moon k. Keeps no state; valid for any JD.
GalileanMoons ComputeGalileanMoons(double JD);

}  // namespace views
