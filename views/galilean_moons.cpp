// Galilean moons: the low-accuracy theory of the four great satellites, epoch JD 2415020.0.
#include "views/galilean_moons.h"

#include <cmath>

#include "astro/angles.h"

namespace views {
namespace {

constexpr double kRadiansPerDegree = 0.0174532925;

double SinD(double degrees) { return std::sin(degrees * kRadiansPerDegree); }
double CosD(double degrees) { return std::cos(degrees * kRadiansPerDegree); }

// In: s = sin of an angle, |s| <= 1. Out: the angle in degrees, -90 ... 90, computed as
// arctan(s / sqrt(1 - s^2)), or s * pi / 2 (in radians) when |s| = 1.
double ArcSinDegrees(double s) {
  const double c2 = 1.0 - s * s;
  double radians;
  if (c2 <= 0.0) {
    radians = s * 3.14159265358979 / 2.0;
  } else {
    radians = std::atan(s / std::sqrt(c2));
  }
  return radians / kRadiansPerDegree;
}

}  // namespace

GalileanMoons ComputeGalileanMoons(double JD) {
  const double d = JD - 2415020.0;
  const double V = 134.63 + 0.00111587 * d;
  const double M = 358.476 + 0.9856003 * d;                   // the Earth's mean anomaly
  const double N = 225.328 + 0.0830853 * d + 0.33 * SinD(V);  // Jupiter's mean anomaly
  const double J = 221.647 + 0.9025179 * d - 0.33 * SinD(V);
  const double A = 1.916 * SinD(M) + 0.02 * SinD(2 * M);
  const double B = 5.552 * SinD(N) + 0.167 * SinD(2 * N);
  const double K = J + A - B;
  const double R = 1.00014 - 0.01672 * CosD(M) - 0.00014 * CosD(2 * M);  // Earth, AU
  const double r = 5.20867 - 0.25192 * CosD(N) - 0.0061 * CosD(2 * N);   // Jupiter, AU
  const double delta = std::sqrt(R * R + r * r - 2 * R * r * CosD(K));   // Earth-Jupiter
  double s = R / delta * SinD(K);
  if (s > 1) s = 1;
  if (s < -1) s = -1;
  const double psi = ArcSinDegrees(s);
  const double lambda = 238.05 + 0.083091 * d + 0.33 * SinD(V) + B;  // Jupiter heliocentric
  const double Ds = 3.07 * SinD(lambda + 44.5);
  const double De =
      Ds - 2.15 * SinD(psi) * CosD(lambda + 24) - 1.31 * (r - delta) / delta * SinD(lambda - 99.4);
  const double sin_de = SinD(De);
  const double t = d - delta / 173;  // light time, days

  std::array<double, 4> u = {
      84.5506 + 203.405863 * t + psi - B,
      41.5015 + 101.2916323 * t + psi - B,
      109.977 + 50.2345169 * t + psi - B,
      176.3586 + 21.4879802 * t + psi - B,
  };
  const double G = 187.3 + 50.310674 * t;
  const double H = 311.1 + 21.569229 * t;

  const std::array<double, 4> radius = {
      5.9061 - 0.0244 * CosD(2 * (u[0] - u[1])),
      9.3972 - 0.0889 * CosD(2 * (u[1] - u[2])),
      14.9894 - 0.0227 * CosD(G),
      26.3649 - 0.1944 * CosD(H),
  };
  const std::array<double, 4> correction = {
      0.472 * SinD(2 * (u[0] - u[1])),
      1.073 * SinD(2 * (u[1] - u[2])),
      0.174 * SinD(G),
      0.845 * SinD(H),
  };

  GalileanMoons moons;
  for (int k = 0; k < kGalileanMoonCount; ++k) {
    const double uk = u[k] + correction[k];
    GalileanMoon& m = moons[k];
    m.R = radius[k];
    m.X = radius[k] * SinD(uk);
    m.Y = radius[k] * CosD(uk) * sin_de;
    m.U = uk;
    astro::NormalizeDegrees(m.U);
    if (m.U >= 360.0) m.U -= 360.0;  // a tiny negative angle reduces to 360 in floating point
  }
  return moons;
}

}  // namespace views
