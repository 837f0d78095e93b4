// The texts of the event kinds and groups.
#include <array>

#include "almanac/events.h"

namespace almanac {

// Turns an event kind or group into its fixed text, using the enumerator's value as an index into
// a constant table, so each table must keep its enum's order.
std::string_view EventName(EventKind kind) {
  static constexpr std::array<std::string_view, 27> kNames = {
      "rise",
      "transit",
      "set",
      "horizon-rise",
      "horizon-set",
      "civil-dawn",
      "civil-dusk",
      "nautical-dawn",
      "nautical-dusk",
      "astronomical-dawn",
      "astronomical-dusk",
      "new-moon",
      "first-quarter",
      "full-moon",
      "last-quarter",
      "transit-start",
      "transit-end",
      "shadow-start",
      "shadow-end",
      "occultation-start",
      "occultation-end",
      "eclipse-start",
      "eclipse-end",
      "conjunction",
      "opposition",
      "greatest-elongation-east",
      "greatest-elongation-west",
  };
  // The value must lie in 0 ... 26, as operator[] does not check it; 3 gives "horizon-rise".
  return kNames[static_cast<size_t>(kind)];
}

std::string_view EventGroupName(EventGroup group) {
  // If kEventGroupCount grows without a new text here, this still compiles and the last entries
  // are empty.
  static constexpr std::array<std::string_view, kEventGroupCount> kNames = {
      "rise-set", "twilight", "phases", "jupiter", "phenomena"};
  return kNames[static_cast<size_t>(group)];
}

}  // namespace almanac
