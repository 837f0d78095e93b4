// The refiners of every almanac search: once an event is bracketed, Brent's method (inverse
// quadratic interpolation, secant and bisection) refines a root, golden section an extremum.
#pragma once

#include <functional>

namespace almanac {

// A root of f in [a, b], where fa = f(a) and fb = f(b) have opposite signs (or one is zero):
// an instant within `tolerance` of the root (same unit as a and b; the searches use days),
// in at most 100 evaluations of f.
double BrentRoot(const std::function<double(double)>& f, double a, double b, double fa, double fb,
                 double tolerance);

// The minimum of f in [a, b] by golden section: the middle of the last interval, once it is
// no wider than `width` (f unimodal there).
double GoldenSectionMinimum(const std::function<double(double)>& f, double a, double b,
                            double width);

}  // namespace almanac
