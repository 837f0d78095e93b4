// The stored forms of the location and diary fields and their conversions.
//
// CITY.DBF (all character fields):
//   LONGITUDE  "+DDDMMSS": "+" west / "-" east, degrees, minutes, seconds
//   LATITUDE   "+DDMMSS":  "+" north / "-" south
//   ZONE       C(6): a blank, the sign and the hours with their fraction, left
//              aligned: " +1   ", " -8   ", " +5.5 ", " +5.75", " -3.5 ", " +14  ";
//              "+12.75" without the blank, which does not fit.
//              It is read by its value, wherever the blanks are, so the older
//              form with the hours in characters 4 and 5 (" -  8 ") and a text
//              that another program stripped of its leading blank ("-8") read
//              alike.
// MYBOOK.DBF:
//   DATE "mm/dd/yyyy", TIME "hh:mm:ss", SORTDATE "yyyymmddhhmmss"
// Numbers that do not parse count as 0 (the run-time's number conversion: a
// blank after the digits makes the whole number 0).
#pragma once

#include <string>

namespace place {

// The field picture of the longitude and latitude edit fields (16 characters:
// the degree sign is code page 437 character 248).
inline constexpr char kLongitudePicture[] = " 7 199\xF8 59' 59\" ";
inline constexpr char kLatitudePicture[] = " 7  89\xF8 59' 59\" ";

// Stored LONGITUDE -> degrees, west positive: DDD + MM / 60 + SS / 3600,
// negated when the first character is "-".
double StoredLongitudeDegrees(const std::string& stored);
// Stored LATITUDE -> degrees, north positive.
double StoredLatitudeDegrees(const std::string& stored);
// Stored ZONE -> hours: the text without its blanks is an optional sign, digits
// and an optional fraction ("-3.5", "+5.75", "8"); anything else counts as 0.
double StoredZoneHours(const std::string& stored);
// Hours -> the stored ZONE text of `width` characters (the form above; the hours
// rounded to two decimals, trailing zeros dropped).
std::string StoredZoneText(double hours, std::size_t width = 6);
// The zone edit field: the sign, then four places for the hours ("5.75"); a
// typed entry replaces the old one ("+1" gives +1, never +10).
inline constexpr char kZonePicture[] = " 7ZZZZ";

// How the location screen shows the stored texts:
//   "+0081236" -> " + 008° 12' 36\""     "+472500" -> " +  47° 25' 00\""
std::string ShownLongitude(const std::string& stored);
std::string ShownLatitude(const std::string& stored);

// The edit form's texts back to the stored forms. Longitude: when the entry has
// the degree sign at position 7, its characters 2, 4, 5, 6, 9, 10, 13, 14;
// otherwise the stored text stays as it was. Latitude: characters 2, 5, 6, 9,
// 10, 13, 14 likewise. Zone: the value of the entry in the stored form, cut to
// `zone_width`; an entry outside shell::kZoneMin..kZoneMax keeps the stored text.
std::string LongitudeFromEntry(const std::string& entry, const std::string& stored_before);
std::string LatitudeFromEntry(const std::string& entry, const std::string& stored_before);
std::string ZoneFromEntry(const std::string& entry, const std::string& stored_before,
                          std::size_t zone_width);

// Diary: SORTDATE from DATE "mm/dd/yyyy" and TIME "hh:mm:ss" (year, month,
// day, hour, minute, second; short texts are padded with blanks first).
std::string SortDate(const std::string& date, const std::string& time);
// The date search key: year, month and day of "mm/dd/yyyy", then "000000".
std::string DateSearchKey(const std::string& date);
// "YYYYMMDD" (DateStamp) -> "mm/dd/yyyy".
std::string DiaryDate(const std::string& yyyymmdd);

}  // namespace place
