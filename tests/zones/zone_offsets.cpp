// Reads lines "NAME UTC" (UTC in seconds since 1970) and writes for each the
// offset in seconds the program uses there, or "unknown" for a name the table
// lacks: the program's side of zoneinfo_test.py.
#include <cstdint>
#include <iostream>
#include <string>

#include "zones/zones.h"

int main() {
  std::string name;
  std::int64_t utc = 0;
  while (std::cin >> name >> utc) {
    const int zone = zones::FindZone(name);
    if (zone == zones::kNoZone) {
      std::cout << "unknown\n";
    } else {
      std::cout << zones::OffsetAt(zone, utc) << "\n";
    }
  }
  return 0;
}
