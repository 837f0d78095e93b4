// The location configuration file: the observer's place kept between runs.
//
// Location.cfg is a DOS text file (lines end with CR LF) of KEY=value lines.
// The writer produces exactly these four lines, in this order:
//
//   LINE  CONTENT                                   EXAMPLE (8.21 E, 47.42 N, zone +1)
//   1     "PLACE=" + PlaceName, trailing blanks     PLACE=OBSERVATORY
//         dropped
//   2     "LONGITUDE=" + |Longitude|, 2 decimals,   LONGITUDE=8.21EL
//         + "EL" (Longitude < 0) or "WL"
//   3     "LATITUDE=" + |Latitude|, 2 decimals,     LATITUDE=47.42NB
//         + "SB" (Latitude < 0) or "NB"
//   4     "ZONE=" + TimeZone, to the hundredth,     ZONE=1, ZONE=5.5, ZONE=5.75
//         without trailing zeros (a named zone:
//         its standard offset)
//   5     "TZ=" + ZoneName, only for a named zone   TZ=Europe/Zurich
//
// With a TZ= line (an IANA zone name the program's zone table knows, in any
// letter case) TimeZone is that zone's offset at the instant (sky_clock.h);
// an unknown name is a bad line.
//
// The file is written in UTF-8, so that any editor shows the name right. The
// reader takes a file that is well-formed UTF-8 as UTF-8 (converted to the
// program's code page 437, "?" for a character it lacks) and any other as code
// page 437, as older releases wrote it. It accepts any number of lines in any
// order, keys in any letter case, and skips unknown keys and lines without "=".
#pragma once

#include <string>

namespace shell {

// Place name that goes with the default coordinates (8.21 deg east, 47.42 deg north).
inline constexpr const char* kDefaultPlaceName = "DEFAULT PLACE";
// Only this many characters of a longer line are used.
inline constexpr std::size_t kConfigLineLength = 50;

// Reads Sky.LocationFileName line by line into PlaceName, Longitude, Latitude,
// TimeZone and ZoneName of Sky; first removes the temporary file ("Location.$$$") that
// a save interrupted before its end leaves behind. Returns 0, or the I/O error
// code (2 file not found, ...) when the file cannot be opened or read; the
// status word is cleared either way.
int LoadLocationConfig();

// Interprets one line KEY=value into Sky (see the table above); unknown keys,
// lines without "=", and numbers that do not parse (taken as 0) are silent. A
// bad line, a LONGITUDE beyond 180, a LATITUDE beyond 90 or a ZONE outside
// kZoneMin..kZoneMax, gives the built-in place (kDefaultPlaceName at 8.21 deg
// east, 47.42 deg north, zone 1, no named zone); the lines after it still set
// their fields. TZ= with a name the zone table lacks is such a bad line; an
// empty TZ= leaves the zone fixed.
void ParseConfigLine(const std::string& line);

// The time zones a place may have, in hours (UTC-12 to UTC+14, the line
// islands of Kiribati): the range of ZONE= and of the time-zone dialog.
inline constexpr double kZoneMin = -12;
inline constexpr double kZoneMax = 14;

// Replaces Sky.LocationFileName with the four lines (five with a named zone)
// made from Sky. The file is
// written to a temporary name and renamed over the old one, so a failure leaves
// the old file whole and no temporary file behind. Returns 0, or the I/O error
// code of the failure (the status word is cleared either way); Sky is unchanged.
int SaveLocationConfig();

// The lines (CR LF after each) that SaveLocationConfig writes for Sky, in
// UTF-8 (the file is meant for any editor). The name goes without the blanks
// that pad it in the city table.
std::string LocationConfigText();

// Converts a number text as the run-time's Val does: leading blanks skipped,
// optional sign, digits with an optional fraction and exponent. Anything else,
// a trailing blank included, gives 0.
double ParseNumber(const std::string& text);

// The run-time's I/O error report "Runtime error <code>: cannot open <file>"
// ("cannot read" for code 100, a failure while reading), shown as
// ShowFinalReport does. The caller then ends the program with exit code `code`.
void ReportIoError(int code, const std::string& file);

// Shows a report that ends the program, where a window user sees it and a
// terminal user too: the text at the cursor of the text screen (a text longer
// than the row goes on at the start of the next, so a long file name is seen
// whole), the same text as one line "zenitharo: <text>" on standard error, then
// the host lets the user read it (platform::HoldFinalReport). The caller ends
// the run afterwards.
void ShowFinalReport(const std::string& text);

}  // namespace shell
