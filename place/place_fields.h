// The stored forms of the location and diary fields and their conversions.
//
// CITY.DBF (all character fields):
//   LONGITUDE  "+DDDMMSS": "+" west / "-" east, degrees, minutes, seconds
//   LATITUDE   "+DDMMSS":  "+" north / "-" south
//   ZONE       " S HH ": second character the sign, fourth and fifth the hours
// MYBOOK.DBF:
//   DATE "mm/dd/yyyy", TIME "hh:mm:ss", SORTDATE "yyyymmddhhmmss"
// Numbers that do not parse count as 0 (the run-time's number conversion: a
// blank after the digits makes the whole number 0).
#pragma once

#include <string>

namespace place {

// The field picture of the longitude and latitude edit fields (16 characters:
// the degree sign is code page 437 character 248).
extern const char* const kLongitudePicture;
extern const char* const kLatitudePicture;

// Stored LONGITUDE -> degrees, west positive: DDD + MM / 60 + SS / 3600,
// negated when the first character is "-".
double StoredLongitudeDegrees(const std::string& stored);
// Stored LATITUDE -> degrees, north positive.
double StoredLatitudeDegrees(const std::string& stored);
// Stored ZONE -> hours: the number in characters 4 and 5, negated when
// character 2 is "-".
double StoredZoneHours(const std::string& stored);

// How the location screen shows the stored texts:
//   "+0081236" -> " + 008° 12' 36\""     "+472500" -> " +  47° 25' 00\""
std::string ShownLongitude(const std::string& stored);
std::string ShownLatitude(const std::string& stored);

// The edit form's texts back to the stored forms. Longitude: when the entry has
// the degree sign at position 7, its characters 2, 4, 5, 6, 9, 10, 13, 14;
// otherwise the stored text stays as it was. Latitude: characters 2, 5, 6, 9,
// 10, 13, 14 likewise. Zone: the entry with a blank put in front when its first
// character is not a blank, cut to `zone_width`.
std::string LongitudeFromEntry(const std::string& entry, const std::string& stored_before);
std::string LatitudeFromEntry(const std::string& entry, const std::string& stored_before);
std::string ZoneFromEntry(const std::string& entry, std::size_t zone_width);

// Diary: SORTDATE from DATE "mm/dd/yyyy" and TIME "hh:mm:ss" (year, month,
// day, hour, minute, second; short texts are padded with blanks first).
std::string SortDate(const std::string& date, const std::string& time);
// The date search key: year, month and day of "mm/dd/yyyy", then "000000".
std::string DateSearchKey(const std::string& date);
// "YYYYMMDD" (DateStamp) -> "mm/dd/yyyy".
std::string DiaryDate(const std::string& yyyymmdd);

}  // namespace place
