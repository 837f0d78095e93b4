// The per-body steps of the apparent place and of the coordinate transformations for up to
// kMaxBatch bodies at once, taking their sines, cosines and arc tangents together from the vector
// evaluator. The single-body operations of angles.h and planets.h are these with n = 1; the
// all-bodies computation calls them for all bodies in one go.
#pragma once

#include "astro/planets.h"

namespace astro::detail {

inline constexpr int kMaxBatch = 16;

// The vector helpers run on whole groups of 8 lanes; the working arrays hold kMaxBatch entries and
// the input lanes past n are set to 0 (PadLanes), so they compute harmless values nobody reads.
inline int Lanes(int n) { return (n + 7) & ~7; }
inline void PadLanes(double* a, int n) {
  for (int i = n; i < Lanes(n); ++i) a[i] = 0;
}

// Ecliptic lambda, beta and obliquity (degrees) -> RA (hours), Dec (degrees). Longer lists are
// taken kMaxBatch bodies at a time, as are those of the two operations below.
void EclipticToEquatorialMany(const double* lambda, const double* beta, double epsilon, int n,
                              double* ra, double* dec);

// Equatorial -> azimuth from the south through the west and altitude.
void EquatorialToHorizontalMany(double longitude, double latitude, const double* ra,
                                const double* dec, double theta, int n, double* azimuth,
                                double* altitude);

// Apparent places of n planets (heliocentric positions at jd, PlanetNumbers) seen
// from the Earth, with one light-time pass each when light_time is true.
void ApparentPlanetPositionMany(const HelioCoords* planets, const int* planet_numbers, int n,
                                const HelioCoords& earth, JulianDate jd, double delta_psi,
                                bool light_time, GeocentricCoords* out);

}  // namespace astro::detail
