// Fuzz target: arbitrary bytes as an observation log given to the diary's
// import (OpenAstronomyLog 2.1 or CSV). Reading must refuse with a reason or
// give entries that fit the diary's fields; those entries, exported as either
// format, must read back as the same entries. The first byte picks the place:
// a fixed zone, or a named zone with summer time.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/zenitharo-db-log.h"
#include "zones/zones.h"

namespace {

using zendb::log::Entry;

bool Same(const std::vector<Entry>& a, const std::vector<Entry>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].Date != b[i].Date || a[i].Time != b[i].Time || a[i].Keyword != b[i].Keyword ||
        a[i].Subject != b[i].Subject || a[i].Lines != b[i].Lines) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  zendb::log::Place place;
  place.Name = "FUZZ";
  place.ZoneMinutes = (data[0] & 1) ? 60 : -330;
  if (data[0] & 2) place.Zone = zones::FindZone("Europe/Zurich");
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::vector<Entry> entries;
  zendb::log::ImportNotes notes;
  std::string error;
  if (!zendb::log::ReadLog(text, place, &entries, &notes, &error)) {
    if (error.empty()) std::abort();  // a refusal says why
    return 0;
  }
  for (const Entry& e : entries) {
    if (e.Date.size() != 10 || e.Time.size() != 8) std::abort();
  }
  for (const bool oal : {true, false}) {
    const std::string log =
        oal ? zendb::log::ExportOal(entries, place, "fuzz") : zendb::log::ExportCsv(entries, place);
    std::vector<Entry> back;
    zendb::log::ImportNotes back_notes;
    if (!zendb::log::ReadLog(log, place, &back, &back_notes, &error)) std::abort();
    if (!Same(entries, back)) std::abort();
  }
  return 0;
}
