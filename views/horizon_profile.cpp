// Horizon profile reader: HORIZONT.DAT -> Horizon (see horizon_profile.h for the format).
#include "views/horizon_profile.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/keyboard.h"

namespace views {

namespace {

constexpr std::size_t kAzimuthTextLength = 9;
constexpr std::size_t kAltitudeTextLength = 10;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// In: a value in degrees. Out: round(value x 100) limited to 0 ... limit.
std::uint16_t ToHundredths(double degrees, std::uint16_t limit) {
  const double h = std::round(degrees * 100.0);
  if (!(h > 0.0)) return 0;  // negative values (and zero) count as 0
  if (h > limit) return limit;
  return static_cast<std::uint16_t>(h);
}

}  // namespace

double HorizonNumber(std::string_view text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  const std::size_t digits_start = i;
  while (i < n && IsDigit(text[i])) ++i;
  if (i == digits_start) return 0;
  if (i < n && text[i] == '.') {
    ++i;
    const std::size_t fraction_start = i;
    while (i < n && IsDigit(text[i])) ++i;
    if (i == fraction_start) return 0;
  }
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    const std::size_t exponent_start = i;
    while (i < n && IsDigit(text[i])) ++i;
    if (i == exponent_start) return 0;
  }
  if (i != n) return 0;
  const std::string copy(text);
  return std::strtod(copy.c_str(), nullptr);
}

bool ParseHorizonLine(std::string_view line, std::uint16_t& azimuth, std::uint16_t& altitude) {
  if (line.size() > kHorizonLineLength) line = line.substr(0, kHorizonLineLength);
  const std::size_t blank = line.find(' ');
  if (blank == std::string_view::npos || blank == 0) return false;  // no blank / no azimuth
  std::string_view azimuth_text = line.substr(0, blank);
  std::size_t start = blank;
  while (start < line.size() && line[start] == ' ') ++start;
  if (start == line.size()) return false;  // nothing after the blanks
  std::size_t end = line.find(' ', start);
  if (end == std::string_view::npos) end = line.size();
  std::string_view altitude_text = line.substr(start, end - start);
  if (azimuth_text.size() > kAzimuthTextLength)
    azimuth_text = azimuth_text.substr(0, kAzimuthTextLength);
  if (altitude_text.size() > kAltitudeTextLength) {
    altitude_text = altitude_text.substr(0, kAltitudeTextLength);
  }
  azimuth = ToHundredths(HorizonNumber(azimuth_text), kHorizonAzimuthLimit);
  altitude = ToHundredths(HorizonNumber(altitude_text), kHorizonAltitudeLimit);
  return true;
}

HorizonProfile FlatHorizon() {
  HorizonProfile flat;
  flat.HorizonPointCount = 2;
  flat.HorizonAzimuth[1] = kHorizonAzimuthLimit;
  return flat;
}

bool LoadHorizonProfileFrom(const std::string& file_name, HorizonProfile& profile) {
  platform::TakeIoStatus();  // start clean: a pending status would stop every read
  HorizonProfile read;
  int points = 0;
  platform::TextFile file(file_name);
  std::vector<std::string> lines;
  if (file.Reset()) {
    std::string line;
    while (file.ReadLine(&line)) lines.push_back(line);
  }
  file.Close();
  // UTF-8 from most editors (a byte order mark, a comment with accents), CP437
  // from older ones; the line limit counts characters, so it applies after decoding.
  platform::DecodeEditedLines(lines);
  for (const std::string& line : lines) {
    std::uint16_t azimuth = 0, altitude = 0;
    if (!ParseHorizonLine(line, azimuth, altitude)) continue;
    read.HorizonAzimuth[points] = azimuth;
    read.HorizonAltitude[points] = altitude;
    ++points;
    if (points == kHorizonFilePoints) break;  // the tables are full; later lines are ignored
  }
  const bool readable = platform::TakeIoStatus() == platform::kIoOk;
  if (!readable || points == 0) {
    profile = FlatHorizon();
    return readable;
  }
  read.HorizonAzimuth[points] = kHorizonAzimuthLimit;
  read.HorizonAltitude[points] = read.HorizonAltitude[0];
  read.HorizonPointCount = static_cast<std::uint16_t>(points + 1);
  profile = read;
  return true;
}

// Reads HORIZONT.DAT of the current directory into Horizon.
void LoadHorizonProfile() { LoadHorizonProfileFrom(kHorizonFileName, Horizon); }

}  // namespace views
