// Jupiter's four great moons for the almanac: the higher-accuracy method of Meeus, Astronomical
// Algorithms (2nd ed., 1998), chapter 44 (Lieske's theory E5: the periodic terms of each moon's
// longitude, latitude and radius vector), with light time, as seen from the Earth (transits and
// occultations) and from the Sun (shadows on the disc and eclipses). The Jupiter-moons view keeps
// its own, simpler theory.
#pragma once

#include <array>

#include "astro/time.h"

namespace almanac {

// A moon's place relative to Jupiter's centre as seen from a viewer, in Jupiter's equatorial
// radii: X in the sky plane along Jupiter's equator (positive west), Y along the projection of
// its rotation axis (positive north), Z along the line of sight (positive beyond Jupiter, i.e.
// negative when the moon is between the viewer and the planet).
struct MoonOffset {
  double X = 0, Y = 0, Z = 0;
};

// Index 0 Io, 1 Europa, 2 Ganymede, 3 Callisto.
using MoonOffsets = std::array<MoonOffset, 4>;

struct JupiterMoonsView {
  MoonOffsets FromEarth;  // as the Earth sees them
  // As the Sun sees them: with Z < 0 the place that casts the shadow now falling on the disc,
  // with Z > 0 the moon as it is when the Earth sees it (for its eclipse).
  MoonOffsets FromSun;
  double EarthDistance = 0;  // Jupiter's distance from the Earth, AU (light-time corrected)
};

// Polar over equatorial radius of Jupiter's disc.
inline constexpr double kJupiterFlattening = 0.935;

// The moons at the terrestrial time `tt` (TT Julian Day) of an observer on the Earth.
JupiterMoonsView JupiterMoonsAt(astro::JulianDate tt);

}  // namespace almanac
