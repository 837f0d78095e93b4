#include "shell/config.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/textscreen.h"
#include "shell/state.h"
#include "shell/textmode.h"
#include "zones/zones.h"

namespace shell {

namespace {

// The name reports on standard error begin with.
constexpr const char* kProgramName = "zenitharo";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Longitude, latitude, zone and name of the built-in place, used when a file
// gives a coordinate or a zone out of range: the place's name then shows that
// the file did not hold a usable place.
void ApplyLocationDefaults() {
  Sky.Longitude = -8.21;
  Sky.Latitude = 47.42;
  Sky.PlaceName = kDefaultPlaceName;
  Sky.TimeZone = 1;
  Sky.ZoneName.clear();
}

// Splits "8.21EL" into the number before the last two characters and the
// two-letter hemisphere suffix.
void SplitHemisphere(const std::string& value, std::string* number, std::string* suffix) {
  if (value.size() >= 2) {
    *number = value.substr(0, value.size() - 2);
    *suffix = value.substr(value.size() - 2);
  } else {
    number->clear();
    *suffix = value;
  }
}

// SaveLocationConfig writes the new file as "<name>.$$$" and renames it over
// the old one (platform::WriteFileAtomically); a save cut short before the
// rename leaves that file behind, with the old file still whole beside it.
void RemoveInterruptedSave() {
  const std::string left_over = platform::AtomicTempName(Sky.LocationFileName);
  const int pending = platform::TakeIoStatus();
  if (platform::FileExists(left_over)) platform::DeleteFile(left_over);
  platform::TakeIoStatus();
  platform::SetIoStatus(pending);
}

}  // namespace

double ParseNumber(const std::string& text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && text[i] == ' ') ++i;
  const std::size_t start = i;
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < n && IsDigit(text[i])) ++i, ++digits;
  if (i < n && text[i] == '.') {
    ++i;
    while (i < n && IsDigit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return 0;
  if (i < n && (text[i] == 'E' || text[i] == 'e')) {
    std::size_t j = i + 1;
    if (j < n && (text[j] == '+' || text[j] == '-')) ++j;
    std::size_t exp_digits = 0;
    while (j < n && IsDigit(text[j])) ++j, ++exp_digits;
    if (exp_digits == 0) return 0;
    i = j;
  }
  if (i != n) return 0;
  double v = std::strtod(text.c_str() + start, nullptr);
  return std::isfinite(v) ? v : 0;
}

void ParseConfigLine(const std::string& line) {
  const std::size_t eq = line.rfind('=');
  if (eq == std::string::npos) return;
  std::string key = line.substr(0, eq + 1);
  std::string value = line.substr(eq + 1);
  UpperCaseInPlace(key);
  if (key == "TZ=") {
    // The zone's name keeps its letter case; the table finds it in any case.
    value.erase(0, value.find_first_not_of(' '));
    value.erase(value.find_last_not_of(' ') + 1);
    const int zone = zones::FindZone(value);
    if (value.empty()) {
      Sky.ZoneName.clear();
    } else if (zone == zones::kNoZone) {
      ApplyLocationDefaults();
    } else {
      Sky.ZoneName = zones::ZoneName(zone);
    }
    return;
  }
  UpperCaseInPlace(value);
  std::string number, suffix;
  if (key == "PLACE=") {
    Sky.PlaceName = value.substr(0, kPlaceNameLength);
  } else if (key == "LONGITUDE=") {
    SplitHemisphere(value, &number, &suffix);
    Sky.Longitude = ParseNumber(number);
    if (suffix == "EL") Sky.Longitude = -Sky.Longitude;
    if (std::fabs(Sky.Longitude) > 180) ApplyLocationDefaults();
  } else if (key == "LATITUDE=") {
    SplitHemisphere(value, &number, &suffix);
    Sky.Latitude = ParseNumber(number);
    if (suffix == "SB") Sky.Latitude = -Sky.Latitude;
    if (std::fabs(Sky.Latitude) > 90) ApplyLocationDefaults();
  } else if (key == "ZONE=") {
    Sky.TimeZone = ParseNumber(value);
    if (Sky.TimeZone > kZoneMax || Sky.TimeZone < kZoneMin) ApplyLocationDefaults();
  }
}

int LoadLocationConfig() {
  RemoveInterruptedSave();
  platform::TextFile file(Sky.LocationFileName);
  if (!file.Reset()) {
    int code = platform::TakeIoStatus();
    return code != 0 ? code : platform::kIoFileNotFound;
  }
  std::vector<std::string> lines;
  std::string line;
  do {
    file.ReadLine(&line);  // at the end of the file the line comes back empty
    if (platform::IoStatus() != 0) break;
    lines.push_back(line);
  } while (!file.Eof());
  file.Close();
  // Written in UTF-8 by this program and by most editors, in CP437 by older
  // releases; the line limit counts characters, so it applies after decoding.
  platform::DecodeEditedLines(lines);
  for (const std::string& text : lines) ParseConfigLine(text.substr(0, kConfigLineLength));
  return platform::TakeIoStatus();
}

std::string LocationConfigText() {
  std::string place = Sky.PlaceName;
  place.erase(place.find_last_not_of(' ') + 1);
  char longitude[64], latitude[64], zone[32];
  std::snprintf(longitude, sizeof longitude, "%.2f%s", std::fabs(Sky.Longitude),
                Sky.Longitude < 0 ? "EL" : "WL");
  std::snprintf(latitude, sizeof latitude, "%.2f%s", std::fabs(Sky.Latitude),
                Sky.Latitude < 0 ? "SB" : "NB");
  // Whole zones as a whole number (ZONE=1), others with their fraction to the
  // hundredth (ZONE=5.5, ZONE=5.75, ZONE=-3.5). A named zone writes its standard
  // offset at the instant (its summer time is the zone's to give).
  double hours = Sky.TimeZone;
  if (const int named = zones::FindZone(Sky.ZoneName); named != zones::kNoZone) {
    const std::int64_t local =
        zones::SecondsOfCivil(Sky.Year, Sky.Month, Sky.Day, Sky.Hour, Sky.Minute, Sky.Second);
    hours = zones::StandardOffsetAt(named, local - std::lround(Sky.TimeZone * 3600)) / 3600.0;
  }
  long hundredths = std::lround(hours * 100);
  if (hundredths % 100 == 0) {
    std::snprintf(zone, sizeof zone, "%ld", hundredths / 100);
  } else {
    std::snprintf(zone, sizeof zone, "%.2f", hundredths / 100.0);
    std::string text = zone;
    text.erase(text.find_last_not_of('0') + 1);
    std::snprintf(zone, sizeof zone, "%s", text.c_str());
  }
  std::string text = "PLACE=" + platform::Cp437ToUtf8(place) + "\r\n" + "LONGITUDE=" + longitude +
                     "\r\n" + "LATITUDE=" + latitude + "\r\n" + "ZONE=" + zone + "\r\n";
  if (!Sky.ZoneName.empty()) text += "TZ=" + Sky.ZoneName + "\r\n";
  return text;
}

int SaveLocationConfig() {
  if (platform::WriteFileAtomically(Sky.LocationFileName, LocationConfigText())) return 0;
  const int code = platform::TakeIoStatus();
  return code != 0 ? code : platform::kIoWriteError;
}

void ReportIoError(int code, const std::string& file) {
  const char* what = code == platform::kIoReadError ? "cannot read" : "cannot open";
  ShowFinalReport("Runtime error " + std::to_string(code) + ": " + what + " " + file);
}

void ShowFinalReport(const std::string& text) {
  platform::Write(text);
  std::fprintf(stderr, "%s: %s\n", kProgramName, text.c_str());
  std::fflush(stderr);
  platform::HoldFinalReport();
}

}  // namespace shell
