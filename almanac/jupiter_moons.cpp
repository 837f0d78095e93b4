// Jupiter's four great moons by the higher-accuracy method of Meeus, Astronomical Algorithms
// (2nd ed., 1998), chapter 44: Lieske's theory E5 as the sums of periodic terms in each moon's
// longitude (Sigma), the tangent of its latitude and its radius vector, referred to Jupiter's
// equator, then turned to the ecliptic of the date and projected for the viewer.
//
// Light time. The Earth at TT t sees Jupiter as it was at t - tau (tau = Delta / c), and a moon
// as it was at t - tau - Z R / c, R Jupiter's radius and Z the moon's distance beyond the plane
// of the sky through Jupiter (up to 26 radii: 6 s for Callisto; the same effect as Meeus's
// correction of X by |Z| / K). A shadow on the disc at Jupiter's time t - tau was cast by the
// moon at t - tau - |Z| R / c (Z as the Sun sees it); an eclipse happens at the moon's own time.
#include "almanac/jupiter_moons.h"

#include <cmath>

#include "astro/planets.h"

namespace almanac {

namespace {

constexpr double kRad = 0.017453292519943295;
constexpr double kLightDaysPerAu = 0.0057755183;
constexpr double kLightDaysPerRadius = 71492.0 / 299792.458 / 86400;  // Jupiter's radius

// The arguments of the terms: the moons' mean longitudes l, the longitudes of their perijoves
// (pi) and nodes (omega) on Jupiter's equator, the node psi of that equator on the ecliptic,
// Jupiter's perihelion (PiJ), the mean anomalies G and G' of Jupiter and Saturn, the great
// libration Phi; in the latitude terms also the moon's true longitude and its Sigma.
enum Arg : int {
  kNone,
  kL1,
  kL2,
  kL3,
  kL4,
  kP1,
  kP2,
  kP3,
  kP4,
  kW1,
  kW2,
  kW3,
  kW4,
  kPsi,
  kPiJ,
  kG,
  kGp,
  kPhi,
  kTrueL,
  kSigma,
  kArgCount
};

struct Factor {
  Arg Of = kNone;
  double Times = 0;
};

// Amplitude times sin or cos (sum of Times * argument + Phase degrees).
struct Term {
  double Amplitude;
  Factor Factors[5];
  double Phase = 0;
};

// The tables of Meeus, chapter 44 (higher accuracy), moon by moon.
// clang-format off
constexpr Term kSigma1[] = {
    {0.47259, {{kL1, 2}, {kL2, -2}}},
    {-0.03478, {{kP3, 1}, {kP4, -1}}},
    {0.01081, {{kL2, 1}, {kL3, -2}, {kP3, 1}}},
    {0.00738, {{kPhi, 1}}},
    {0.00713, {{kL2, 1}, {kL3, -2}, {kP2, 1}}},
    {-0.00674, {{kP1, 1}, {kP3, 1}, {kPiJ, -2}, {kG, -2}}},
    {0.00666, {{kL2, 1}, {kL3, -2}, {kP4, 1}}},
    {0.00445, {{kL1, 1}, {kP3, -1}}},
    {-0.00354, {{kL1, 1}, {kL2, -1}}},
    {-0.00317, {{kPsi, 2}, {kPiJ, -2}}},
    {0.00265, {{kL1, 1}, {kP4, -1}}},
    {-0.00186, {{kG, 1}}},
    {0.00162, {{kP2, 1}, {kP3, -1}}},
    {0.00158, {{kL1, 4}, {kL2, -4}}},
    {-0.00155, {{kL1, 1}, {kL3, -1}}},
    {-0.00138, {{kW3, 1}, {kPsi, 1}, {kPiJ, -2}, {kG, -2}}},
    {-0.00115, {{kL1, 2}, {kL2, -4}, {kW2, 2}}},
    {0.00089, {{kP2, 1}, {kP4, -1}}},
    {0.00085, {{kL1, 1}, {kP3, 1}, {kPiJ, -2}, {kG, -2}}},
    {0.00083, {{kW2, 1}, {kW3, -1}}},
    {0.00053, {{kW2, -1}, {kPsi, 1}}},
};
constexpr Term kSigma2[] = {
    {1.06476, {{kL2, 2}, {kL3, -2}}},
    {0.04256, {{kL1, 1}, {kL2, -2}, {kP3, 1}}},
    {0.03581, {{kL2, 1}, {kP3, -1}}},
    {0.02395, {{kL1, 1}, {kL2, -2}, {kP4, 1}}},
    {0.01984, {{kL2, 1}, {kP4, -1}}},
    {-0.01778, {{kPhi, 1}}},
    {0.01654, {{kL2, 1}, {kP2, -1}}},
    {0.01334, {{kL2, 1}, {kL3, -2}, {kP2, 1}}},
    {0.01294, {{kP3, 1}, {kP4, -1}}},
    {-0.01142, {{kL2, 1}, {kL3, -1}}},
    {-0.01057, {{kG, 1}}},
    {-0.00775, {{kPsi, 2}, {kPiJ, -2}}},
    {0.00524, {{kL1, 2}, {kL2, -2}}},
    {-0.0046, {{kL1, 1}, {kL3, -1}}},
    {0.00316, {{kW3, 1}, {kPsi, 1}, {kPiJ, -2}, {kG, -2}}},
    {-0.00203, {{kP1, 1}, {kP3, 1}, {kPiJ, -2}, {kG, -2}}},
    {0.00146, {{kW3, -1}, {kPsi, 1}}},
    {-0.00145, {{kG, 2}}},
    {0.00125, {{kW4, -1}, {kPsi, 1}}},
    {-0.00115, {{kL1, 1}, {kL3, -2}, {kP3, 1}}},
    {-0.00094, {{kL2, 2}, {kW2, -2}}},
    {0.00086, {{kL1, 2}, {kL2, -4}, {kW2, 2}}},
    {-0.00086, {{kG, -2}, {kGp, 5}}, 52.225},
    {-0.00078, {{kL2, 1}, {kL4, -1}}},
    {-0.00064, {{kL3, 3}, {kL4, -7}, {kP4, 4}}},
    {0.00064, {{kP1, 1}, {kP4, -1}}},
    {-0.00063, {{kL1, 1}, {kL3, -2}, {kP4, 1}}},
    {0.00058, {{kW3, 1}, {kW4, -1}}},
    {0.00056, {{kPsi, 2}, {kPiJ, -2}, {kG, -2}}},
    {0.00056, {{kL2, 2}, {kL4, -2}}},
    {0.00055, {{kL1, 2}, {kL3, -2}}},
    {0.00052, {{kL3, 3}, {kL4, -7}, {kP3, 1}, {kP4, 3}}},
    {-0.00043, {{kL1, 1}, {kP3, -1}}},
    {0.00041, {{kL2, 5}, {kL3, -5}}},
    {0.00041, {{kP4, 1}, {kPiJ, -1}}},
    {0.00032, {{kW2, 1}, {kW3, -1}}},
    {0.00032, {{kL3, 2}, {kPiJ, -2}, {kG, -2}}},
};
constexpr Term kSigma3[] = {
    {0.1649, {{kL3, 1}, {kP3, -1}}},
    {0.09081, {{kL3, 1}, {kP4, -1}}},
    {-0.06907, {{kL2, 1}, {kL3, -1}}},
    {0.03784, {{kP3, 1}, {kP4, -1}}},
    {0.01846, {{kL3, 2}, {kL4, -2}}},
    {-0.0134, {{kG, 1}}},
    {-0.01014, {{kPsi, 2}, {kPiJ, -2}}},
    {0.00704, {{kL2, 1}, {kL3, -2}, {kP3, 1}}},
    {-0.0062, {{kL2, 1}, {kL3, -2}, {kP2, 1}}},
    {-0.00541, {{kL3, 1}, {kL4, -1}}},
    {0.00381, {{kL2, 1}, {kL3, -2}, {kP4, 1}}},
    {0.00235, {{kW3, -1}, {kPsi, 1}}},
    {0.00198, {{kW4, -1}, {kPsi, 1}}},
    {0.00176, {{kPhi, 1}}},
    {0.0013, {{kL3, 3}, {kL4, -3}}},
    {0.00125, {{kL1, 1}, {kL3, -1}}},
    {-0.00119, {{kG, -2}, {kGp, 5}}, 52.225},
    {0.00109, {{kL1, 1}, {kL2, -1}}},
    {-0.001, {{kL3, 3}, {kL4, -7}, {kP4, 4}}},
    {0.00091, {{kW3, 1}, {kW4, -1}}},
    {0.0008, {{kL3, 3}, {kL4, -7}, {kP3, 1}, {kP4, 3}}},
    {-0.00075, {{kL2, 2}, {kL3, -3}, {kP3, 1}}},
    {0.00072, {{kP1, 1}, {kP3, 1}, {kPiJ, -2}, {kG, -2}}},
    {0.00069, {{kP4, 1}, {kPiJ, -1}}},
    {-0.00058, {{kL3, 2}, {kL4, -3}, {kP4, 1}}},
    {-0.00057, {{kL3, 1}, {kL4, -2}, {kP4, 1}}},
    {0.00056, {{kL3, 1}, {kP3, 1}, {kPiJ, -2}, {kG, -2}}},
    {-0.00052, {{kL2, 1}, {kL3, -2}, {kP1, 1}}},
    {-0.0005, {{kP2, 1}, {kP3, -1}}},
    {0.00048, {{kL3, 1}, {kL4, -2}, {kP3, 1}}},
    {-0.00045, {{kL2, 2}, {kL3, -3}, {kP4, 1}}},
    {-0.00041, {{kP2, 1}, {kP4, -1}}},
    {-0.00038, {{kG, 2}}},
    {-0.00037, {{kP3, 1}, {kP4, -1}, {kW3, 1}, {kW4, -1}}},
    {-0.00032, {{kL3, 3}, {kL4, -7}, {kP3, 2}, {kP4, 2}}},
    {0.0003, {{kL3, 4}, {kL4, -4}}},
    {0.00029, {{kL3, 1}, {kP4, 1}, {kPiJ, -2}, {kG, -2}}},
    {-0.00028, {{kW3, 1}, {kPsi, 1}, {kPiJ, -2}, {kG, -2}}},
    {0.00026, {{kL3, 1}, {kPiJ, -1}, {kG, -1}}},
    {0.00024, {{kL2, 1}, {kL3, -3}, {kL4, 2}}},
    {0.00021, {{kL3, 2}, {kPiJ, -2}, {kG, -2}}},
    {-0.00021, {{kL3, 1}, {kP2, -1}}},
    {0.00017, {{kL3, 2}, {kP3, -2}}},
};
constexpr Term kSigma4[] = {
    {0.84287, {{kL4, 1}, {kP4, -1}}},
    {0.03431, {{kP3, -1}, {kP4, 1}}},
    {-0.03305, {{kPsi, 2}, {kPiJ, -2}}},
    {-0.03211, {{kG, 1}}},
    {-0.01862, {{kL4, 1}, {kP3, -1}}},
    {0.01186, {{kW4, -1}, {kPsi, 1}}},
    {0.00623, {{kL4, 1}, {kP4, 1}, {kPiJ, -2}, {kG, -2}}},
    {0.00387, {{kL4, 2}, {kP4, -2}}},
    {-0.00284, {{kG, -2}, {kGp, 5}}, 52.225},
    {-0.00234, {{kP4, -2}, {kPsi, 2}}},
    {-0.00223, {{kL3, 1}, {kL4, -1}}},
    {-0.00208, {{kL4, 1}, {kPiJ, -1}}},
    {0.00178, {{kP4, -2}, {kW4, 1}, {kPsi, 1}}},
    {0.00134, {{kP4, 1}, {kPiJ, -1}}},
    {0.00125, {{kL4, 2}, {kPiJ, -2}, {kG, -2}}},
    {-0.00117, {{kG, 2}}},
    {-0.00112, {{kL3, 2}, {kL4, -2}}},
    {0.00107, {{kL3, 3}, {kL4, -7}, {kP4, 4}}},
    {0.00102, {{kL4, 1}, {kPiJ, -1}, {kG, -1}}},
    {0.00096, {{kL4, 2}, {kW4, -1}, {kPsi, -1}}},
    {0.00087, {{kW4, -2}, {kPsi, 2}}},
    {-0.00085, {{kL3, 3}, {kL4, -7}, {kP3, 1}, {kP4, 3}}},
    {0.00085, {{kL3, 1}, {kL4, -2}, {kP4, 1}}},
    {-0.00081, {{kL4, 2}, {kPsi, -2}}},
    {0.00071, {{kL4, 1}, {kP4, 1}, {kPiJ, -2}, {kG, -3}}},
    {0.00061, {{kL1, 1}, {kL4, -1}}},
    {-0.00056, {{kW3, -1}, {kPsi, 1}}},
    {-0.00054, {{kL3, 1}, {kL4, -2}, {kP3, 1}}},
    {0.00051, {{kL2, 1}, {kL4, -1}}},
    {0.00042, {{kPsi, 2}, {kPiJ, -2}, {kG, -2}}},
    {0.00039, {{kP4, 2}, {kW4, -2}}},
    {0.00036, {{kP4, -1}, {kW4, -1}, {kPsi, 1}, {kPiJ, 1}}},
    {0.00035, {{kG, -1}, {kGp, 2}}, 188.37},
    {-0.00035, {{kL4, 1}, {kP4, -1}, {kPsi, -2}, {kPiJ, 2}}},
    {-0.00032, {{kL4, 1}, {kP4, 1}, {kPiJ, -2}, {kG, -1}}},
    {0.0003, {{kG, -2}, {kGp, 2}}, 149.15},
    {0.00029, {{kL3, 3}, {kL4, -7}, {kP3, 2}, {kP4, 2}}},
    {0.00028, {{kL4, 1}, {kP4, -1}, {kPsi, 2}, {kPiJ, -2}}},
    {-0.00028, {{kL4, 2}, {kW4, -2}}},
    {-0.00027, {{kP3, 1}, {kP4, -1}, {kW3, 1}, {kW4, -1}}},
    {-0.00026, {{kG, -3}, {kGp, 5}}, 188.37},
    {0.00025, {{kW3, -1}, {kW4, 1}}},
    {-0.00025, {{kL2, 1}, {kL3, -3}, {kL4, 2}}},
    {-0.00023, {{kL3, 3}, {kL4, -3}}},
    {0.00021, {{kL4, 2}, {kPiJ, -2}, {kG, -3}}},
    {-0.00021, {{kL3, 2}, {kL4, -3}, {kP4, 1}}},
    {0.00019, {{kL4, 1}, {kP4, -1}, {kG, -1}}},
    {-0.00019, {{kL4, 2}, {kP3, -1}, {kP4, -1}}},
    {-0.00018, {{kL4, 1}, {kP4, -1}, {kG, 1}}},
    {-0.00016, {{kL4, 1}, {kP3, 1}, {kPiJ, -2}, {kG, -2}}},
};
constexpr Term kTanB1[] = {
    {0.0006393, {{kW1, -1}, {kTrueL, 1}}},
    {0.0001825, {{kW2, -1}, {kTrueL, 1}}},
    {0.0000329, {{kW3, -1}, {kTrueL, 1}}},
    {-0.0000311, {{kPsi, -1}, {kTrueL, 1}}},
    {0.0000093, {{kW4, -1}, {kTrueL, 1}}},
    {0.0000075, {{kL2, -4}, {kW2, 1}, {kTrueL, 3}, {kSigma, -1.9927}}},
    {0.0000046, {{kPsi, 1}, {kPiJ, -2}, {kG, -2}, {kTrueL, 1}}},
};
constexpr Term kTanB2[] = {
    {0.0081004, {{kW2, -1}, {kTrueL, 1}}},
    {0.0004512, {{kW3, -1}, {kTrueL, 1}}},
    {-0.0003284, {{kPsi, -1}, {kTrueL, 1}}},
    {0.000116, {{kW4, -1}, {kTrueL, 1}}},
    {0.0000272, {{kL1, 1}, {kL3, -2}, {kW2, 1}, {kSigma, 1.0146}}},
    {-0.0000144, {{kW1, -1}, {kTrueL, 1}}},
    {0.0000143, {{kPsi, 1}, {kPiJ, -2}, {kG, -2}, {kTrueL, 1}}},
    {0.0000035, {{kPsi, -1}, {kG, 1}, {kTrueL, 1}}},
    {-0.0000028, {{kL1, 1}, {kL3, -2}, {kW3, 1}, {kSigma, 1.0146}}},
};
constexpr Term kTanB3[] = {
    {0.0032402, {{kW3, -1}, {kTrueL, 1}}},
    {-0.0016911, {{kPsi, -1}, {kTrueL, 1}}},
    {0.0006847, {{kW4, -1}, {kTrueL, 1}}},
    {-0.0002797, {{kW2, -1}, {kTrueL, 1}}},
    {0.0000321, {{kPsi, 1}, {kPiJ, -2}, {kG, -2}, {kTrueL, 1}}},
    {0.0000051, {{kPsi, -1}, {kG, 1}, {kTrueL, 1}}},
    {-0.0000045, {{kPsi, -1}, {kG, -1}, {kTrueL, 1}}},
    {-0.0000045, {{kPsi, 1}, {kPiJ, -2}, {kTrueL, 1}}},
    {0.0000037, {{kPsi, 1}, {kPiJ, -2}, {kG, -3}, {kTrueL, 1}}},
    {0.000003, {{kL2, 2}, {kW2, 1}, {kTrueL, -3}, {kSigma, 4.03}}},
    {-0.0000021, {{kL2, 2}, {kW3, 1}, {kTrueL, -3}, {kSigma, 4.03}}},
};
constexpr Term kTanB4[] = {
    {-0.0076579, {{kPsi, -1}, {kTrueL, 1}}},
    {0.0044134, {{kW4, -1}, {kTrueL, 1}}},
    {-0.0005112, {{kW3, -1}, {kTrueL, 1}}},
    {0.0000773, {{kPsi, 1}, {kPiJ, -2}, {kG, -2}, {kTrueL, 1}}},
    {0.0000104, {{kPsi, -1}, {kG, 1}, {kTrueL, 1}}},
    {-0.0000102, {{kPsi, -1}, {kG, -1}, {kTrueL, 1}}},
    {0.0000088, {{kPsi, 1}, {kPiJ, -2}, {kG, -3}, {kTrueL, 1}}},
    {-0.0000038, {{kPsi, 1}, {kPiJ, -2}, {kG, -1}, {kTrueL, 1}}},
};
constexpr Term kRadius1[] = {
    {-0.0041339, {{kL1, 2}, {kL2, -2}}},
    {-0.0000387, {{kL1, 1}, {kP3, -1}}},
    {-0.0000214, {{kL1, 1}, {kP4, -1}}},
    {0.000017, {{kL1, 1}, {kL2, -1}}},
    {-0.0000131, {{kL1, 4}, {kL2, -4}}},
    {0.0000106, {{kL1, 1}, {kL3, -1}}},
    {-0.0000066, {{kL1, 1}, {kP3, 1}, {kPiJ, -2}, {kG, -2}}},
};
constexpr Term kRadius2[] = {
    {0.0093848, {{kL1, 1}, {kL2, -1}}},
    {-0.0003116, {{kL2, 1}, {kP3, -1}}},
    {-0.0001744, {{kL2, 1}, {kP4, -1}}},
    {-0.0001442, {{kL2, 1}, {kP2, -1}}},
    {0.0000553, {{kL2, 1}, {kL3, -1}}},
    {0.0000523, {{kL1, 1}, {kL3, -1}}},
    {-0.000029, {{kL1, 2}, {kL2, -2}}},
    {0.0000164, {{kL2, 2}, {kW2, -2}}},
    {0.0000107, {{kL1, 1}, {kL3, -2}, {kP3, 1}}},
    {-0.0000102, {{kL2, 1}, {kP1, -1}}},
    {-0.0000091, {{kL1, 2}, {kL3, -2}}},
};
constexpr Term kRadius3[] = {
    {-0.0014388, {{kL3, 1}, {kP3, -1}}},
    {-0.0007919, {{kL3, 1}, {kP4, -1}}},
    {0.0006342, {{kL2, 1}, {kL3, -1}}},
    {-0.0001761, {{kL3, 2}, {kL4, -2}}},
    {0.0000294, {{kL3, 1}, {kL4, -1}}},
    {-0.0000156, {{kL3, 3}, {kL4, -3}}},
    {0.0000156, {{kL1, 1}, {kL3, -1}}},
    {-0.0000153, {{kL1, 1}, {kL2, -1}}},
    {0.000007, {{kL2, 2}, {kL3, -3}, {kP3, 1}}},
    {-0.0000051, {{kL3, 1}, {kP3, 1}, {kPiJ, -2}, {kG, -2}}},
};
constexpr Term kRadius4[] = {
    {-0.0073546, {{kL4, 1}, {kP4, -1}}},
    {0.0001621, {{kL4, 1}, {kP3, -1}}},
    {0.0000974, {{kL3, 1}, {kL4, -1}}},
    {-0.0000543, {{kL4, 1}, {kP4, 1}, {kPiJ, -2}, {kG, -2}}},
    {-0.0000271, {{kL4, 2}, {kP4, -2}}},
    {0.0000182, {{kL4, 1}, {kPiJ, -1}}},
    {0.0000177, {{kL3, 2}, {kL4, -2}}},
    {-0.0000167, {{kL4, 2}, {kW4, -1}, {kPsi, -1}}},
    {0.0000167, {{kW4, -1}, {kPsi, 1}}},
    {-0.0000155, {{kL4, 2}, {kPiJ, -2}, {kG, -2}}},
    {0.0000142, {{kL4, 2}, {kPsi, -2}}},
    {0.0000105, {{kL1, 1}, {kL4, -1}}},
    {0.0000092, {{kL2, 1}, {kL4, -1}}},
    {-0.0000089, {{kL4, 1}, {kPiJ, -1}, {kG, -1}}},
    {-0.0000062, {{kL4, 1}, {kP4, 1}, {kPiJ, -2}, {kG, -3}}},
    {0.0000048, {{kL4, 2}, {kW4, -2}}},
};
// clang-format on

struct Table {
  const Term* Terms;
  int Count;
};
template <int N>
constexpr Table Of(const Term (&terms)[N]) {
  return {terms, N};
}
constexpr Table kSigmas[4] = {Of(kSigma1), Of(kSigma2), Of(kSigma3), Of(kSigma4)};
constexpr Table kTanBs[4] = {Of(kTanB1), Of(kTanB2), Of(kTanB3), Of(kTanB4)};
constexpr Table kRadii[4] = {Of(kRadius1), Of(kRadius2), Of(kRadius3), Of(kRadius4)};
constexpr double kMeanDistance[4] = {5.90569, 9.39657, 14.98832, 26.36273};  // radii

double Sum(const Table& table, const double (&args)[kArgCount], bool cosine) {
  double sum = 0;
  for (int i = 0; i < table.Count; ++i) {
    const Term& term = table.Terms[i];
    double angle = term.Phase * kRad;
    for (const Factor& f : term.Factors) angle += f.Times * args[f.Of];
    sum += term.Amplitude * (cosine ? std::cos(angle) : std::sin(angle));
  }
  return sum;
}

struct Vector {
  double X = 0, Y = 0, Z = 0;
};

// The turn from Jupiter's equator (x toward the node of the equator on Jupiter's orbit) to the
// ecliptic and equinox of the date: Meeus's steps with I (equator on orbit), psi - Omega and i,
// Omega (Jupiter's orbit on the ecliptic).
struct EquatorFrame {
  double CosI, SinI, CosPhi, SinPhi, CosInc, SinInc, CosNode, SinNode;
  Vector Turn(Vector v) const {
    const Vector a{v.X, v.Y * CosI - v.Z * SinI, v.Y * SinI + v.Z * CosI};
    const Vector b{a.X * CosPhi - a.Y * SinPhi, a.X * SinPhi + a.Y * CosPhi, a.Z};
    const Vector c{b.X, b.Y * CosInc - b.Z * SinInc, b.Y * SinInc + b.Z * CosInc};
    return {c.X * CosNode - c.Y * SinNode, c.X * SinNode + c.Y * CosNode, c.Z};
  }
};

// The moon `k` (0 Io ... 3 Callisto) at the TT Julian Day `tt` as the moon's own time, relative
// to Jupiter's centre, in radii, ecliptic and equinox of the date.
Vector Jovicentric(int k, double tt) {
  const double t = tt - 2443000.5;  // days
  double a[kArgCount] = {};
  a[kL1] = (106.07719 + 203.488955790 * t) * kRad;
  a[kL2] = (175.73161 + 101.374724735 * t) * kRad;
  a[kL3] = (120.55883 + 50.317609207 * t) * kRad;
  a[kL4] = (84.44459 + 21.571071177 * t) * kRad;
  a[kP1] = (97.0881 + 0.16138586 * t) * kRad;
  a[kP2] = (154.8663 + 0.04726307 * t) * kRad;
  a[kP3] = (188.1840 + 0.00712734 * t) * kRad;
  a[kP4] = (335.2868 + 0.00184000 * t) * kRad;
  a[kW1] = (312.3346 - 0.13279386 * t) * kRad;
  a[kW2] = (100.4411 - 0.03263064 * t) * kRad;
  a[kW3] = (119.1942 - 0.00717703 * t) * kRad;
  a[kW4] = (322.6186 - 0.00175934 * t) * kRad;
  const double gamma = 0.33033 * std::sin((163.679 + 0.0010512 * t) * kRad) +
                       0.03439 * std::sin((34.486 - 0.0161731 * t) * kRad);
  a[kPhi] = (199.6766 + 0.17379190 * t) * kRad;
  a[kPsi] = (316.5182 - 0.00000208 * t) * kRad;
  a[kG] = (30.23756 + 0.0830925701 * t + gamma) * kRad;
  a[kGp] = (31.97853 + 0.0334597339 * t) * kRad;
  a[kPiJ] = 13.469942 * kRad;
  const double mean[4] = {a[kL1], a[kL2], a[kL3], a[kL4]};
  a[kSigma] = Sum(kSigmas[k], a, false) * kRad;
  a[kTrueL] = mean[k] + a[kSigma];
  const double latitude = std::atan(Sum(kTanBs[k], a, false));
  const double radius = kMeanDistance[k] * (1 + Sum(kRadii[k], a, true));
  // From the node psi along Jupiter's equator (the precession from B1950 that Meeus adds to
  // both the true longitude and psi cancels here).
  const double u = a[kTrueL] - a[kPsi];
  const Vector v{radius * std::cos(u) * std::cos(latitude),
                 radius * std::sin(u) * std::cos(latitude), radius * std::sin(latitude)};
  // The frame of the date (Meeus: P from B1950, I, Jupiter's orbit of the date, Table 31.A).
  const double t0 = (tt - 2433282.423) / 36525;
  const double precession = (1.3966626 + 0.0003088 * t0) * t0;
  const double tc = (tt - 2451545.0) / 36525;
  const double tilt = (3.120262 + 0.0006 * tc) * kRad;
  const double node = (100.464407 + tc * (1.0209774 + tc * (0.00040315 + tc * 0.000000404))) * kRad;
  const double inc = (1.303267 + tc * (-0.0054965 + tc * (0.00000466 - tc * 0.000000002))) * kRad;
  const double phi = a[kPsi] + precession * kRad - node;
  const EquatorFrame f{std::cos(tilt), std::sin(tilt), std::cos(phi),  std::sin(phi),
                       std::cos(inc),  std::sin(inc),  std::cos(node), std::sin(node)};
  return f.Turn(v);
}

// Jupiter's rotation pole in the ecliptic of the date (the frame of Jovicentric at `tt`).
Vector Pole(double tt) {
  const double t = tt - 2443000.5;
  const double t0 = (tt - 2433282.423) / 36525;
  const double precession = (1.3966626 + 0.0003088 * t0) * t0;
  const double tc = (tt - 2451545.0) / 36525;
  const double tilt = (3.120262 + 0.0006 * tc) * kRad;
  const double node = (100.464407 + tc * (1.0209774 + tc * (0.00040315 + tc * 0.000000404))) * kRad;
  const double inc = (1.303267 + tc * (-0.0054965 + tc * (0.00000466 - tc * 0.000000002))) * kRad;
  const double phi = (316.5182 - 0.00000208 * t + precession) * kRad - node;
  const EquatorFrame f{std::cos(tilt), std::sin(tilt), std::cos(phi),  std::sin(phi),
                       std::cos(inc),  std::sin(inc),  std::cos(node), std::sin(node)};
  return f.Turn({0, 0, 1});
}

// What a viewer looking at Jupiter in the direction of ecliptic longitude `lon` and latitude
// `lat` (radians) sees: the sky axes turned so that the pole's projection is +Y.
struct Projection {
  double SinLon, CosLon, SinLat, CosLat, SinD, CosD;
  Projection(double lon, double lat, const Vector& pole)
      : SinLon(std::sin(lon)), CosLon(std::cos(lon)), SinLat(std::sin(lat)), CosLat(std::cos(lat)) {
    const Vector p = Raw(pole);
    const double d = std::atan2(p.X, p.Y);
    SinD = std::sin(d);
    CosD = std::cos(d);
  }
  // X west, Y toward the ecliptic's north, Z away from the viewer (before the turn by D).
  Vector Raw(const Vector& v) const {
    const double west = v.X * SinLon - v.Y * CosLon;
    const double along = v.X * CosLon + v.Y * SinLon;  // in the ecliptic, toward the line of sight
    return {west, v.Z * CosLat - along * SinLat, v.Z * SinLat + along * CosLat};
  }
  MoonOffset Of(const Vector& v) const {
    const Vector r = Raw(v);
    return {r.X * CosD - r.Y * SinD, r.X * SinD + r.Y * CosD, r.Z};
  }
};

Vector Rectangular(const astro::HelioCoords& h) {
  const double l = h.L * kRad, b = h.B * kRad;
  return {h.R * std::cos(b) * std::cos(l), h.R * std::cos(b) * std::sin(l), h.R * std::sin(b)};
}

}  // namespace

JupiterMoonsView JupiterMoonsAt(astro::JulianDate tt) {
  const Vector earth = Rectangular(astro::HeliocentricPosition(astro::Planet::kEarth, tt, true));
  // Jupiter where the light reaching the Earth at tt left it.
  double tau = 0;
  Vector jupiter, seen;
  for (int i = 0; i < 3; ++i) {
    jupiter = Rectangular(astro::HeliocentricPosition(astro::Planet::kJupiter, tt - tau, true));
    seen = {jupiter.X - earth.X, jupiter.Y - earth.Y, jupiter.Z - earth.Z};
    tau = kLightDaysPerAu * std::sqrt(seen.X * seen.X + seen.Y * seen.Y + seen.Z * seen.Z);
  }
  const double jt = tt - tau;  // Jupiter's time
  const Vector pole = Pole(jt);
  const Projection from_earth(std::atan2(seen.Y, seen.X),
                              std::atan2(seen.Z, std::hypot(seen.X, seen.Y)), pole);
  const Projection from_sun(std::atan2(jupiter.Y, jupiter.X),
                            std::atan2(jupiter.Z, std::hypot(jupiter.X, jupiter.Y)), pole);
  JupiterMoonsView out;
  out.EarthDistance = tau / kLightDaysPerAu;
  for (int k = 0; k < 4; ++k) {
    const Vector first = Jovicentric(k, jt);
    // The moon at its own time, as the Earth sees it.
    const double own = jt - from_earth.Of(first).Z * kLightDaysPerRadius;
    const Vector moon = Jovicentric(k, own);
    out.FromEarth[static_cast<size_t>(k)] = from_earth.Of(moon);
    const double z_sun = from_sun.Of(first).Z;
    out.FromSun[static_cast<size_t>(k)] =
        z_sun < 0 ? from_sun.Of(Jovicentric(k, jt + z_sun * kLightDaysPerRadius))
                  : from_sun.Of(moon);
  }
  return out;
}

}  // namespace almanac
