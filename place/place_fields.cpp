// Stored forms of the location and diary fields (see place_fields.h).
#include "place/place_fields.h"

#include <cmath>
#include <cstdio>

#include "shell/config.h"

namespace place {

namespace {

// Characters first..last (1-based, inclusive) of text; missing ones are blanks.
std::string Chars(const std::string& text, std::size_t first, std::size_t last) {
  // Padding up to the last position first lets a short or empty text give blanks, where substr
  // would throw on a start beyond the end. Positions count from 1, so a first of 0 would wrap
  // around.
  std::string padded = text;
  if (padded.size() < last) padded.resize(last, ' ');
  return padded.substr(first - 1, last - first + 1);
}

// One character (1-based); a blank beyond the text.
char CharAt(const std::string& text, std::size_t position) {
  return position <= text.size() ? text[position - 1] : ' ';
}

// Degrees in characters d1..d2, minutes and seconds in the two pairs after them.
double StoredAngle(const std::string& stored, std::size_t degree_digits) {
  // d2 is the last degree digit, which puts minutes and seconds at fixed offsets after it.
  // "+0081236" with three degree digits reads 008, 12 and 36: 8 + 0.2 + 0.01 = 8.21.
  std::size_t d2 = 1 + degree_digits;
  double degrees = shell::ParseNumber(Chars(stored, 2, d2));
  double minutes = shell::ParseNumber(Chars(stored, d2 + 1, d2 + 2));
  double seconds = shell::ParseNumber(Chars(stored, d2 + 3, d2 + 4));
  double value = degrees + minutes / 60.0 + seconds / 3600.0;
  // The sign is applied to the whole sum, so minutes and seconds count away from zero too. A blank
  // or missing sign reads as plus.
  return CharAt(stored, 1) == '-' ? -value : value;
}

}  // namespace

double StoredLongitudeDegrees(const std::string& stored) { return StoredAngle(stored, 3); }
double StoredLatitudeDegrees(const std::string& stored) { return StoredAngle(stored, 2); }

double StoredZoneHours(const std::string& stored) {
  std::string text;
  for (char c : stored) {
    if (c != ' ') text.push_back(c);
  }
  std::size_t pos = 0;
  bool negative = false;
  // Either sign is stepped over, but only "-" sets the flag.
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
  std::size_t digits = 0, fraction_digits = 0;
  double hours = 0, scale = 1;
  for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos, ++digits) {
    hours = hours * 10 + (text[pos] - '0');
  }
  if (pos < text.size() && text[pos] == '.') {
    for (++pos; pos < text.size() && text[pos] >= '0' && text[pos] <= '9';
         ++pos, ++fraction_digits) {
      // Each further digit weighs a tenth of the one before: "5.75" becomes 5 + 0.7 + 0.05.
      scale /= 10;
      hours += (text[pos] - '0') * scale;
    }
  }
  // Leftover characters ("5x") or no digit at all ("+", ".") make the value 0, while "5." and ".5"
  // pass because one digit on either side is enough.
  if (pos != text.size() || digits + fraction_digits == 0) return 0;
  return negative ? -hours : hours;
}

std::string StoredZoneText(double hours, std::size_t width) {
  // Whole hundredths let rounding carry into the hours: 5.999 gives 600, written as "6".
  long hundredths = std::lround(std::fabs(hours) * 100);
  char number[32];
  if (hundredths % 100 == 0) {
    std::snprintf(number, sizeof number, "%ld", hundredths / 100);
  } else if (hundredths % 10 == 0) {
    std::snprintf(number, sizeof number, "%ld.%ld", hundredths / 100, hundredths / 10 % 10);
  } else {
    // The two-digit form keeps an inner zero: 505 becomes "5.05", not "5.5".
    std::snprintf(number, sizeof number, "%ld.%02ld", hundredths / 100, hundredths % 100);
  }
  // A small negative value that rounds to zero gets "+", so "-0" is never stored.
  std::string text = std::string(" ") + (hours < 0 && hundredths != 0 ? '-' : '+') + number;
  // " +12.75" does not fit six characters: it loses its leading blank.
  if (text.size() > width && text.size() - 1 <= width) text.erase(0, 1);
  text.resize(width, ' ');
  return text;
}

std::string ShownLongitude(const std::string& stored) {
  std::string s = Chars(stored, 1, 8);
  // The degree sign lands at position 7, the place LongitudeFromEntry tests and counts from.
  return std::string(" ") + s[0] + " " + s.substr(1, 3) + "\xF8 " + s.substr(4, 2) + "' " +
         s.substr(6, 2) + "\"";
}

std::string ShownLatitude(const std::string& stored) {
  std::string s = Chars(stored, 1, 7);
  // Two blanks after the sign make up for the missing third degree digit, keeping the degree sign
  // at position 7 as in the longitude.
  return std::string(" ") + s[0] + "  " + s.substr(1, 2) + "\xF8 " + s.substr(3, 2) + "' " +
         s.substr(5, 2) + "\"";
}

std::string LongitudeFromEntry(const std::string& entry, const std::string& stored_before) {
  if (CharAt(entry, 7) != '\xF8') return stored_before;
  std::string out;
  // These positions pick the sign and the digits out of the shown form, skipping blanks and marks:
  // " + 008° 12' 36"" gives "+0081236" again.
  for (std::size_t p : {2, 4, 5, 6, 9, 10, 13, 14}) out.push_back(CharAt(entry, p));
  return out;
}

std::string LatitudeFromEntry(const std::string& entry, const std::string& stored_before) {
  if (CharAt(entry, 7) != '\xF8') return stored_before;
  std::string out;
  for (std::size_t p : {2, 5, 6, 9, 10, 13, 14}) out.push_back(CharAt(entry, p));
  return out;
}

std::string ZoneFromEntry(const std::string& entry, const std::string& stored_before,
                          std::size_t zone_width) {
  // An entry that does not parse counts as 0 here and so does not keep the stored text.
  double hours = StoredZoneHours(entry);
  if (hours < shell::kZoneMin || hours > shell::kZoneMax) return stored_before;
  return StoredZoneText(hours, zone_width);
}

std::string SortDate(const std::string& date, const std::string& time) {
  // Year first and fixed widths make text order the order of time: "03/09/2024" and "21:05:00"
  // give "20240309210500".
  return Chars(date, 7, 10) + Chars(date, 1, 2) + Chars(date, 4, 5) + Chars(time, 1, 2) +
         Chars(time, 4, 5) + Chars(time, 7, 8);
}

std::string DateSearchKey(const std::string& date) {
  // Midnight as the time puts the key at or before each complete entry of that day.
  return Chars(date, 7, 10) + Chars(date, 1, 2) + Chars(date, 4, 5) + "000000";
}

std::string DiaryDate(const std::string& yyyymmdd) {
  return Chars(yyyymmdd, 5, 6) + "/" + Chars(yyyymmdd, 7, 8) + "/" + Chars(yyyymmdd, 1, 4);
}

}  // namespace place
