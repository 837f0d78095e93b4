// The local horizon profile: read once at start-up from the user-edited text file
// HORIZONT.DAT, never written, drawn by the horizon view as a line over its chart.
//
// File format (text, one point per line, in increasing azimuth):
//   COLUMN  CONTENT
//   1 ...   azimuth in degrees from north through east (0 N, 90 E, 180 S, 270 W), ended by
//           a blank; of a longer text only the first 9 characters count
//   ...     one or more blanks
//   ...     altitude in degrees above the mathematical horizon, ended by a blank (anything
//           after it is a comment) or by the end of the line; only its first 10 characters
//           count
// Only the first 20 characters of a line are read. Numbers: optional sign, digits, optional
// point and fraction, optional exponent; a text that is not such a number counts as 0.
// Values are stored in hundredths of a degree, azimuths limited to 0 ... 36000 and
// altitudes to 0 ... 9000 (negative values count as 0).
//
// A line is skipped when it is empty, starts with a blank, or has no altitude after its
// azimuth. Points beyond the 359th are ignored. A missing or unreadable file, or one without
// a single point, gives a flat horizon at 0 degrees. Reading never stops the program.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace views {

inline constexpr int kHorizonTableSize = 360;                     // entries, closing point included
inline constexpr int kHorizonFilePoints = kHorizonTableSize - 1;  // points taken from the file
inline constexpr std::size_t kHorizonLineLength = 20;
inline constexpr std::uint16_t kHorizonAzimuthLimit = 36000;
inline constexpr std::uint16_t kHorizonAltitudeLimit = 9000;

// The local horizon. Purpose: the points of the profile line in file order, entry 0 for the
// first point; after the last file point comes a closing point at azimuth 36000 with the
// altitude of the first point.
struct HorizonProfile {
  std::uint16_t HorizonPointCount = 0;                             // closing point included
  std::array<std::uint16_t, kHorizonTableSize> HorizonAzimuth{};   // 0.01 deg from north, <= 36000
  std::array<std::uint16_t, kHorizonTableSize> HorizonAltitude{};  // 0.01 deg, <= 9000
};

// The program's horizon, filled by LoadHorizonProfile at start-up: a member of the
// views' ViewState (view_state.h).
extern HorizonProfile& Horizon;

// The name the file is opened by (the file system matches it without regard to case).
inline constexpr const char* kHorizonFileName = "Horizont.dat";

// Reads kHorizonFileName from the current directory into Horizon. Leaves no I/O status
// pending. Called once by the start-up sequence.
void LoadHorizonProfile();

// Reads the named file into `profile` (same rules). Returns false when the file was missing
// or unreadable and the flat horizon was used; leaves no I/O status pending.
bool LoadHorizonProfileFrom(const std::string& file_name, HorizonProfile& profile);

// One line of the file -> azimuth and altitude in hundredths of a degree, limited. Returns
// false for a line that gives no point (empty, starting with a blank, or no altitude).
bool ParseHorizonLine(std::string_view line, std::uint16_t& azimuth, std::uint16_t& altitude);

// A number text as the run time converts it: optional sign, digits, optional point and
// fraction digits, optional exponent (e or E, optional sign, digits). Any other text gives 0.
double HorizonNumber(std::string_view text);

// The flat horizon at 0 degrees: the points (0, 0) and the closing point (36000, 0).
HorizonProfile FlatHorizon();

}  // namespace views
