// Reads instants "Y M D h m s longitude latitude zone high" from standard input, one per line,
// and prints every field of the computed Ephemeris with full precision as tab-separated
// key=value items (for the independent check script).
#include <cstdio>
#include <string>

#include "astro/ephemeris.h"

namespace {

void Put(std::string& line, const std::string& key, double v) {
  char buf[64];
  // Seventeen significant digits are enough to read back exactly the same double.
  std::snprintf(buf, sizeof buf, "%.17g", v);
  line += "\t" + key + "=" + buf;
}

// A template because the Moon, the Sun and the planets are passed as they are stored; a group only
// needs these six fields by name.
template <typename Group>
void PutSky(std::string& line, const std::string& name, const Group& g) {
  Put(line, name + ".Lambda", g.Lambda);
  Put(line, name + ".Beta", g.Beta);
  Put(line, name + ".RA", g.RA);
  Put(line, name + ".Dec", g.Dec);
  Put(line, name + ".Azimuth", g.Azimuth);
  Put(line, name + ".Altitude", g.Altitude);
}

}  // namespace

int main() {
  int y, mo, d, h, mi, s, high;
  double lon, lat, zone;
  // Anything but ten converted values ends the loop, be it the end of input or a malformed item.
  // scanf treats line breaks as ordinary white space, so an incomplete line would take its missing
  // values from the next.
  while (std::scanf("%d %d %d %d %d %d %lf %lf %lf %d", &y, &mo, &d, &h, &mi, &s, &lon, &lat, &zone,
                    &high) == 10) {
    // ComputeEphemeris normalises the instant in the caller's variables, so it gets 16-bit copies.
    // The "fields" item printed afterwards therefore shows the normalised instant, not the input.
    int16_t Y = static_cast<int16_t>(y), Mo = static_cast<int16_t>(mo), D = static_cast<int16_t>(d),
            H = static_cast<int16_t>(h), Mi = static_cast<int16_t>(mi), S = static_cast<int16_t>(s);
    astro::Ephemeris e;
    astro::ComputeEphemeris(Y, Mo, D, H, Mi, S, lon, lat, zone, high != 0, e);
    char fields[96];
    std::snprintf(fields, sizeof fields, "%d %d %d %d %d %d", Y, Mo, D, H, Mi, S);
    std::string line = std::string("fields=") + fields;
    line += "\tLocalDate=" + e.LocalDate + "\tLocalTime=" + e.LocalTime;
    line += "\tUtcDate=" + e.UtcDate + "\tUtcTime=" + e.UtcTime;
    Put(line, "Instant", e.Instant);
    Put(line, "SiderealHours", e.SiderealHours);
    PutSky(line, "Moon", e.Moon);
    Put(line, "Moon.Distance", e.Moon.Distance);
    Put(line, "Moon.Parallax", e.Moon.Parallax);
    PutSky(line, "Sun", e.Sun);
    Put(line, "Sun.EarthL", e.Sun.EarthL);
    Put(line, "Sun.EarthB", e.Sun.EarthB);
    Put(line, "Sun.EarthR", e.Sun.EarthR);
    // Planets count from 1, and the keys P1, P2 and so on follow that numbering.
    for (int p = 1; p <= astro::kPlanetCount; ++p) {
      const astro::BodyPosition& b = e.Planet(p);
      const std::string name = "P" + std::to_string(p);
      PutSky(line, name, b);
      Put(line, name + ".L", b.L);
      Put(line, name + ".B", b.B);
      Put(line, name + ".R", b.R);
      Put(line, name + ".Delta", b.Delta);
    }
    std::puts(line.c_str());
  }
  return 0;
}
