// The floor of the series work: bare sums of the periodic terms, with nothing kept but the sums.
#pragma once

// Plain scalar cosine.
double FloorSumScalar(const double* A, const double* B, const double* C, int n, double t);
// Vector cosines (libmvec), one clone per instruction set like the engine's evaluator.
double FloorSumVector(const double* A, const double* B, const double* C, int n, double t);

// The Moon's rows, padded with zero rows to whole vectors: the multipliers of D, M, M', F and the
// amplitudes of the longitude and distance table (first half) and of the latitude table (second
// half), then the additive terms as amplitude, phase and rate (degrees, degrees per century).
inline constexpr int kMoonFloorRows = 64;
inline constexpr int kMoonFloorAdditive = 16;
struct MoonFloorTerms {
  double D[kMoonFloorRows], M[kMoonFloorRows], Mp[kMoonFloorRows], F[kMoonFloorRows];
  double L[kMoonFloorRows], R[kMoonFloorRows];
  double Db[kMoonFloorRows], Mb[kMoonFloorRows], Mpb[kMoonFloorRows], Fb[kMoonFloorRows];
  double B[kMoonFloorRows];
  double AddA[kMoonFloorAdditive], AddB[kMoonFloorAdditive], AddC[kMoonFloorAdditive];
};
// The sum of every sine and cosine term of the Moon at t (Julian centuries), vector functions.
double FloorMoonVector(const MoonFloorTerms& m, double t);

// Pluto's rows padded to whole vectors: multipliers of J, S, P and the six coefficients.
inline constexpr int kPlutoFloorRows = 48;
struct PlutoFloorTerms {
  double J[kPlutoFloorRows], S[kPlutoFloorRows], P[kPlutoFloorRows];
  double LSin[kPlutoFloorRows], LCos[kPlutoFloorRows], BSin[kPlutoFloorRows];
  double BCos[kPlutoFloorRows], RSin[kPlutoFloorRows], RCos[kPlutoFloorRows];
};
// The sum of Pluto's terms at t (Julian centuries), vector functions.
double FloorPlutoVector(const PlutoFloorTerms& p, double t);
