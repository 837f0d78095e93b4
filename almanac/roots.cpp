// Brent's method for the almanac's searches (see roots.h).
#include "almanac/roots.h"

#include <algorithm>
#include <cmath>

namespace almanac {

// Both refiners shrink an interval using values of f alone, one new evaluation per step. BrentRoot
// carries b as its best estimate and c as the point across the sign change; GoldenSectionMinimum
// carries two interior probes and reuses one in each pass. The caller supplies the bracket, and
// neither function widens it.
double BrentRoot(const std::function<double(double)>& f, double a, double b, double fa, double fb,
                 double tolerance) {
  if (fa == 0) return a;
  if (fb == 0) return b;
  double c = a, fc = fa, d = b - a, e = d;
  for (int iteration = 0; iteration < 100; ++iteration) {
    // b has crossed to c's side of zero, so the root now lies between a and b.
    if ((fb > 0) == (fc > 0)) {
      c = a;
      fc = fa;
      d = e = b - a;
    }
    if (std::fabs(fc) < std::fabs(fb)) {
      a = b;
      b = c;
      c = a;
      fa = fb;
      fb = fc;
      fc = fa;
    }
    const double tol = 2e-16 * std::fabs(b) + 0.5 * tolerance;
    const double m = 0.5 * (c - b);
    if (std::fabs(m) <= tol || fb == 0) return b;
    if (std::fabs(e) >= tol && std::fabs(fa) > std::fabs(fb)) {
      double p, q, r;
      const double s = fb / fa;
      if (a == c) {
        p = 2 * m * s;
        q = 1 - s;
      } else {
        q = fa / fc;
        r = fb / fc;
        p = s * (2 * m * q * (q - r) - (b - a) * (r - 1));
        q = (q - 1) * (r - 1) * (s - 1);
      }
      if (p > 0)
        q = -q;
      else
        p = -p;
      // Interpolation is accepted only within about three quarters of the way to c and below half
      // the step before last; otherwise bisect.
      if (2 * p < std::min(3 * m * q - std::fabs(tol * q), std::fabs(e * q))) {
        e = d;
        d = p / q;
      } else {
        d = m;
        e = d;
      }
    } else {
      d = m;
      e = d;
    }
    a = b;
    fa = fb;
    b += std::fabs(d) > tol ? d : (m > 0 ? tol : -tol);
    fb = f(b);
  }
  return b;
}

double GoldenSectionMinimum(const std::function<double(double)>& f, double a, double b,
                            double width) {
  constexpr double kGolden = 0.6180339887498949;
  double x1 = b - kGolden * (b - a), x2 = a + kGolden * (b - a);
  double f1 = f(x1), f2 = f(x2);
  while (b - a > width) {
    if (f1 < f2) {
      b = x2;
      // kGolden squared equals 1 - kGolden, so the old x1 already is the new x2: [0, 1] probed at
      // 0.382 and 0.618 becomes [0, 0.618] probed at 0.236 and 0.382.
      x2 = x1;
      f2 = f1;
      x1 = b - kGolden * (b - a);
      f1 = f(x1);
    } else {
      a = x1;
      x1 = x2;
      f1 = f2;
      x2 = a + kGolden * (b - a);
      f2 = f(x2);
    }
  }
  return 0.5 * (a + b);
}

}  // namespace almanac
