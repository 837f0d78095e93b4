// Fuzz target: arbitrary bytes as Location.cfg. Reading must succeed and leave a
// place within its ranges (longitude up to 180 and latitude up to 90 degrees
// either way, a zone from -12 to +14 hours, a name of at most 32 characters), no
// file open and no I/O status pending. A place whose name is plain text is then
// written and read back: the coordinates and the zone come back to two decimals.
#include "shell/config.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/files.h"
#include "shell/state.h"

namespace {

void ExpectInRange() {
  const shell::SkyState& s = shell::Sky;
  if (!(std::fabs(s.Longitude) <= 180) || !(std::fabs(s.Latitude) <= 90)) std::abort();
  if (!(s.TimeZone >= shell::kZoneMin && s.TimeZone <= shell::kZoneMax)) std::abort();
  if (s.PlaceName.size() > 32) std::abort();
}

bool PlainText(const std::string& s) {
  for (char c : s) {
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E || c == '=')
      return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  platform::MemoryFileSystem mem;
  platform::ScopedFileSystem use(&mem);
  platform::TakeIoStatus();
  mem.Contents("Location.cfg").assign(data, data + size);
  shell::SkyState& s = shell::Sky;
  s.LocationFileName = "Location.cfg";
  s.PlaceName.clear();
  s.Longitude = s.Latitude = s.TimeZone = 0;

  if (shell::LoadLocationConfig() != 0) std::abort();
  ExpectInRange();
  if (platform::IoStatus() != platform::kIoOk || mem.OpenCount() != 0) std::abort();

  if (PlainText(s.PlaceName)) {
    const shell::SkyState read = s;
    shell::SaveLocationConfig();
    s.PlaceName.clear();
    s.Longitude = s.Latitude = s.TimeZone = 0;
    if (shell::LoadLocationConfig() != 0) std::abort();
    ExpectInRange();
    if (std::fabs(s.Longitude - read.Longitude) > 0.0051 ||
        std::fabs(s.Latitude - read.Latitude) > 0.0051)
      std::abort();
    if (std::fabs(s.TimeZone - read.TimeZone) > 0.0051) std::abort();
    if (mem.OpenCount() != 0) std::abort();
  }
  platform::TakeIoStatus();
  return 0;
}
