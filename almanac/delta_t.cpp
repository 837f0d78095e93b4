// Delta T from the measured values of the last decades and the Espenak-Meeus model.
//
// Sources:
//  - 1955.0 ... 1999.0: the yearly values of The Astronomical Almanac (page K9);
//    2000.0 ... 2024.0: the IERS/USNO yearly values (TT - UT1 = 32.184 s + (TAI - UTC) -
//    (UT1 - UTC)), both to 0.01 s.
//  - Everywhere else from -1999 to +3000: F. Espenak and J. Meeus, "Five Millennium Canon of
//    Solar Eclipses: -1999 to +3000", NASA TP-2006-214141 (2006), section 2.6, the piecewise
//    polynomials; outside that span their long-term parabola -20 + 32 u^2, u = (y - 1820)/100.
//  - After the last measured year the model's 2005-2050 polynomial takes over: its offset from
//    the last measured value shrinks linearly to nothing at 2050, so Delta T has no jump.
#include "almanac/delta_t.h"

#include <array>
#include <cmath>

namespace almanac {

namespace {

constexpr double kFirstMeasuredYear = 1955;
// Hundredths of a second at January 1 of 1955, 1956, ... 2024.
constexpr std::array<int, 70> kMeasured = {
    3107, 3135, 3168, 3218, 3268, 3315, 3359, 3400, 3447, 3503,  // 1955
    3573, 3654, 3743, 3829, 3920, 4018, 4117, 4223, 4337, 4449,  // 1965
    4548, 4646, 4752, 4853, 4959, 5054, 5138, 5217, 5296, 5379,  // 1975
    5434, 5487, 5532, 5582, 5630, 5686, 5757, 5831, 5912, 5998,  // 1985
    6078, 6163, 6230, 6297, 6347, 6383, 6409, 6430, 6447, 6457,  // 1995
    6469, 6485, 6515, 6546, 6578, 6607, 6632, 6660, 6691, 6728,  // 2005
    6764, 6810, 6859, 6897, 6922, 6936, 6936, 6929, 6920, 6918,  // 2015
};
constexpr double kLastMeasuredYear = kFirstMeasuredYear + kMeasured.size() - 1;
constexpr double kBlendEndYear = 2050;

double LongTermParabola(double y) {
  const double u = (y - 1820) / 100;
  return -20 + 32 * u * u;
}

// The Espenak-Meeus polynomials (seconds), y the decimal year.
double EspenakMeeus(double y) {
  if (y < -500 || y >= 2150) return LongTermParabola(y);
  if (y < 500) {
    const double u = y / 100;
    return 10583.6 - 1014.41 * u + 33.78311 * u * u - 5.952053 * u * u * u -
           0.1798452 * std::pow(u, 4) + 0.022174192 * std::pow(u, 5) +
           0.0090316521 * std::pow(u, 6);
  }
  if (y < 1600) {
    const double u = (y - 1000) / 100;
    return 1574.2 - 556.01 * u + 71.23472 * u * u + 0.319781 * u * u * u -
           0.8503463 * std::pow(u, 4) - 0.005050998 * std::pow(u, 5) +
           0.0083572073 * std::pow(u, 6);
  }
  if (y < 1700) {
    const double t = y - 1600;
    return 120 - 0.9808 * t - 0.01532 * t * t + t * t * t / 7129;
  }
  if (y < 1800) {
    const double t = y - 1700;
    return 8.83 + 0.1603 * t - 0.0059285 * t * t + 0.00013336 * t * t * t -
           std::pow(t, 4) / 1174000;
  }
  if (y < 1860) {
    const double t = y - 1800;
    return 13.72 - 0.332447 * t + 0.0068612 * t * t + 0.0041116 * t * t * t -
           0.00037436 * std::pow(t, 4) + 0.0000121272 * std::pow(t, 5) -
           0.0000001699 * std::pow(t, 6) + 0.000000000875 * std::pow(t, 7);
  }
  if (y < 1900) {
    const double t = y - 1860;
    return 7.62 + 0.5737 * t - 0.251754 * t * t + 0.01680668 * t * t * t -
           0.0004473624 * std::pow(t, 4) + std::pow(t, 5) / 233174;
  }
  if (y < 1920) {
    const double t = y - 1900;
    return -2.79 + 1.494119 * t - 0.0598939 * t * t + 0.0061966 * t * t * t -
           0.000197 * std::pow(t, 4);
  }
  if (y < 1941) {
    const double t = y - 1920;
    return 21.20 + 0.84493 * t - 0.076100 * t * t + 0.0020936 * t * t * t;
  }
  if (y < 1961) {
    const double t = y - 1950;
    return 29.07 + 0.407 * t - t * t / 233 + t * t * t / 2547;
  }
  if (y < 1986) {
    const double t = y - 1975;
    return 45.45 + 1.067 * t - t * t / 260 - t * t * t / 718;
  }
  if (y < 2005) {
    const double t = y - 2000;
    return 63.86 + 0.3345 * t - 0.060374 * t * t + 0.0017275 * t * t * t +
           0.000651814 * std::pow(t, 4) + 0.00002373599 * std::pow(t, 5);
  }
  if (y < 2050) {
    const double t = y - 2000;
    return 62.92 + 0.32217 * t + 0.005589 * t * t;
  }
  return -20 + 32 * std::pow((y - 1820) / 100, 2) - 0.5628 * (2150 - y);
}

}  // namespace

double DeltaTSeconds(double year) {
  if (year >= kFirstMeasuredYear && year <= kLastMeasuredYear) {
    // Linear between the yearly values.
    const double x = year - kFirstMeasuredYear;
    const auto i = static_cast<size_t>(std::floor(x));
    if (i + 1 >= kMeasured.size()) return kMeasured.back() / 100.0;
    const double f = x - static_cast<double>(i);
    return (kMeasured[i] + f * (kMeasured[i + 1] - kMeasured[i])) / 100.0;
  }
  if (year > kLastMeasuredYear && year < kBlendEndYear) {
    const double offset = kMeasured.back() / 100.0 - EspenakMeeus(kLastMeasuredYear);
    const double share = (kBlendEndYear - year) / (kBlendEndYear - kLastMeasuredYear);
    return EspenakMeeus(year) + offset * share;
  }
  return EspenakMeeus(year);
}

double DecimalYear(astro::JulianDate jd) { return 2000.0 + (jd - 2451544.5) / 365.25; }

astro::JulianDate TerrestrialTime(astro::JulianDate utc) {
  return utc + DeltaTSeconds(DecimalYear(utc)) / 86400.0;
}

}  // namespace almanac
