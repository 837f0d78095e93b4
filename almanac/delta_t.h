// Delta T = TT - UT: the difference between the uniform time of the theories and the Earth's
// rotation, in seconds. The engine takes its instants as UTC used as TT; the almanac evaluates
// the theories at TT = UTC + Delta T and reports UTC.
#pragma once

#include "astro/time.h"

namespace almanac {

// Delta T in seconds for a decimal year (2000.0 = 2000 January 1, 0h): measured values for
// 1955 ... 2024, the polynomials of Espenak and Meeus elsewhere from -1999 to +3000, and their
// long-term parabola outside that span.
double DeltaTSeconds(double year);

// The decimal year of a Julian Day (2000.0 + days from J2000 / 365.25).
double DecimalYear(astro::JulianDate jd);

// TT for a UTC Julian Day.
astro::JulianDate TerrestrialTime(astro::JulianDate utc);

}  // namespace almanac
