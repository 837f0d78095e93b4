// Fuzz target: arbitrary bytes as HORIZONT.DAT. The reader must never fail and must leave a
// profile within its tables: 2 to 360 points, azimuths up to 36000 and altitudes up to 9000
// hundredths, the closing point at 36000 with the first point's altitude, and no I/O status
// pending. The bytes are also parsed as one line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/files.h"
#include "views/horizon_profile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  platform::MemoryFileSystem mem;
  platform::ScopedFileSystem use(&mem);
  platform::TakeIoStatus();
  mem.Contents("HORIZONT.DAT").assign(data, data + size);

  views::LoadHorizonProfile();
  const views::HorizonProfile& p = views::Horizon;
  const int n = p.HorizonPointCount;
  if (n < 2 || n > views::kHorizonTableSize) std::abort();
  for (int i = 0; i < n; ++i) {
    if (p.HorizonAzimuth[i] > views::kHorizonAzimuthLimit) std::abort();
    if (p.HorizonAltitude[i] > views::kHorizonAltitudeLimit) std::abort();
  }
  if (p.HorizonAzimuth[n - 1] != views::kHorizonAzimuthLimit) std::abort();
  if (p.HorizonAltitude[n - 1] != p.HorizonAltitude[0]) std::abort();
  if (platform::IoStatus() != platform::kIoOk) std::abort();
  if (mem.OpenCount() != 0) std::abort();

  std::uint16_t azimuth = 0, altitude = 0;
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  if (views::ParseHorizonLine(line, azimuth, altitude)) {
    if (azimuth > views::kHorizonAzimuthLimit || altitude > views::kHorizonAltitudeLimit)
      std::abort();
  }
  (void)views::HorizonNumber(line);
  return 0;
}
