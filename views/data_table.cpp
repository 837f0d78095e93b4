#include "views/data_table.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "astro/angles.h"
#include "platform/graphics.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/offered_keys.h"
#include "shell/screen.h"
#include "shell/sky_clock.h"
#include "shell/state.h"
#include "views/screen_body.h"

namespace views {

namespace {

// The blanks before the last column: three, but for Saturn two, plus one when
// Saturn is nearer than 10 AU to the Earth, so its decimal point keeps its column.
std::string DistanceSeparator(ScreenBody body, const astro::Ephemeris& eph) {
  if (body != ScreenBody::kSaturn) return "   ";
  return eph.Planet(astro::Planet::kSaturn).Delta < 10 ? "   " : "  ";
}

// The rectangle a table of `kind` covers at (x, y): right and bottom edge. The
// rows are longer than the nominal boxes (x + 425, x + 408, x + 610): a row of
// the heliocentric table takes up to 56 cells, of the equatorial and horizon
// tables up to 54, of the Jupiter-moons table 79. The
// saved, cleared and restored rectangle reaches to the end of the longest row,
// so that closing the table leaves none of its characters behind.
int TableRight(int x, ViewKind kind) {
  switch (kind) {
    case ViewKind::kHeliocentric: return x + 8 * 56 - 1;
    case ViewKind::kJupiterMoons: return x + 8 * 79 - 1;
    default: return x + 8 * 54 - 1;
  }
}
int TableBottom(int y, ViewKind kind) { return kind == ViewKind::kJupiterMoons ? y + 40 : y + 115; }

// The equatorial and horizon tables: the geocentric bodies, the Sun and the Moon.
bool Geocentric(ViewKind kind) {
  return kind == ViewKind::kEquatorial || kind == ViewKind::kHorizon;
}

}  // namespace

platform::PixelImage SaveImage(int x1, int y1, int x2, int y2) {
  try {
    return platform::GetImage(x1, y1, x2, y2);
  } catch (const std::bad_alloc&) {
    std::fputs("Runtime error 203: heap overflow (no memory for a screen image)\n", stderr);
    std::exit(203);
  }
}

int DataTableRowCount(ViewKind kind) {
  switch (kind) {
    case ViewKind::kHeliocentric: return 9;
    case ViewKind::kEquatorial:
    case ViewKind::kHorizon: return 10;
    case ViewKind::kJupiterMoons: return 2;
    default: return 0;
  }
}

std::string DataTableHeading(ViewKind kind) {
  switch (kind) {
    case ViewKind::kHeliocentric: return "  Planet     longitude         Latitude      Distance";
    case ViewKind::kEquatorial: return "Planet    Rigth Ascension   Deklination    Distance";
    case ViewKind::kHorizon: return "Planet    Azimuth           Altitude       Distance";
    case ViewKind::kJupiterMoons:
      return "Planet     Rigth Ascension  Declination     Azimuth       Altitude";
    default: return "";
  }
}

// In: a view kind, row from 0 at the top, the computed record. Out: the row's text
// (numbers as FormatAngle gives them: kDegrees angles, kHours hours, kDecimal AU,
// kRounded km).
std::string DataTableRow(ViewKind kind, int row, const astro::Ephemeris& eph) {
  using astro::AngleText;
  using astro::FormatAngle;
  if (kind == ViewKind::kJupiterMoons) {
    // Jupiter, then the Sun: right ascension, declination, azimuth, altitude.
    if (row < 0 || row > 1) return "";
    const ScreenBodyCoords c = CoordsOf(eph, row == 0 ? ScreenBody::kJupiter : ScreenBody::kSun);
    return std::string(row == 0 ? "Jupiter :" : "Sun     :") +
           FormatAngle(AngleText::kHours, c.RA) + "  " + FormatAngle(AngleText::kDegrees, c.Dec) +
           "  " + FormatAngle(AngleText::kDegrees, c.Azimuth) + "  " +
           FormatAngle(AngleText::kDegrees, c.Altitude);
  }
  if (row < 0 || row >= DataTableRowCount(kind)) return "";
  const auto body = static_cast<ScreenBody>(row + 1);
  const ScreenBodyCoords c = CoordsOf(eph, body);
  if (kind == ViewKind::kHeliocentric) {
    return "          " + FormatAngle(AngleText::kDegrees, c.L) + "   " +
           FormatAngle(AngleText::kDegrees, c.B) + DistanceSeparator(body, eph) +
           FormatAngle(AngleText::kDecimal, c.R);
  }
  // Equatorial and horizon tables: the first two columns and the distance of the
  // body (the Moon's in whole kilometres).
  const bool equatorial = kind == ViewKind::kEquatorial;
  const AngleText distance_text =
      body == ScreenBody::kMoon ? AngleText::kRounded : AngleText::kDecimal;
  return "        " +
         FormatAngle(equatorial ? AngleText::kHours : AngleText::kDegrees,
                     equatorial ? c.RA : c.Azimuth) +
         "   " + FormatAngle(AngleText::kDegrees, equatorial ? c.Dec : c.Altitude) +
         DistanceSeparator(body, eph) + FormatAngle(distance_text, c.Distance);
}

void ShowDataTable(int x, int y, ViewKind kind, bool wait_for_key) {
  if (DataTableRowCount(kind) == 0) return;
  const int right = TableRight(x, kind);
  const int bottom = TableBottom(y, kind);
  platform::PixelImage saved;

  // 1. Save and compute.
  shell::UpdateZoneOfPlace();
  if (kind != ViewKind::kJupiterMoons) {
    saved = SaveImage(x, y, right, bottom);
    platform::DrawText(x + 120, y + 60, "Calculating now    ");
    platform::PresentNow();  // seen while the long series are summed
    astro::ComputeEphemeris(shell::Sky.Year, shell::Sky.Month, shell::Sky.Day, shell::Sky.Hour,
                            shell::Sky.Minute, shell::Sky.Second, shell::Sky.Longitude,
                            shell::Sky.Latitude, shell::Sky.TimeZone, true, shell::Eph);
  } else {
    astro::ComputeSunAndJupiter(shell::Sky.Year, shell::Sky.Month, shell::Sky.Day, shell::Sky.Hour,
                                shell::Sky.Minute, shell::Sky.Second, shell::Sky.Longitude,
                                shell::Sky.Latitude, shell::Sky.TimeZone, true, shell::Eph);
    saved = SaveImage(x, y, right, bottom);
  }

  // 2. Clear the ground (the equatorial and horizon tables keep the view's legend at x).
  platform::Bar(Geocentric(kind) ? x + 64 : x, y, right, bottom);

  // 3. The table.
  platform::DrawnTextCapture drawn;
  const int rows = DataTableRowCount(kind);
  if (kind == ViewKind::kJupiterMoons) {
    platform::DrawText(x, y, DataTableHeading(kind));
    for (int r = 0; r < rows; ++r)
      platform::DrawText(x, y + 14 + 10 * r, DataTableRow(kind, r, shell::Eph));
  } else {
    if (kind == ViewKind::kHeliocentric)
      shell::DrawBodyLegend(x + 5, y + 14, shell::LegendKind::kHeliocentric, true);
    else
      shell::DrawBodyLegend(205, 25, shell::LegendKind::kHorizon, true);
    platform::SetColor(15);
    platform::DrawText(x, y, DataTableHeading(kind));
    for (int r = 0; r < rows; ++r) {
      platform::SetColor(r % 2 == 0 ? 15 : 14);
      platform::DrawText(x, y + 15 + 10 * r, DataTableRow(kind, r, shell::Eph));
    }
    platform::SetColor(15);
  }

  // 4. Wait and put the pixels back; the saved image goes with this scope.
  if (wait_for_key) {
    const platform::OfferedKeysScope offered({{"Esc"}, false, "Esc", drawn.Lines()});
    while (!platform::KeyWaiting()) {
    }
    platform::PutImage(x, y, saved);
  }
  // 5. The key that closed the table, and any other, does nothing more.
  platform::DiscardKeys();
  // 6. The legend back in its normal colours.
  if (Geocentric(kind)) shell::DrawBodyLegend(205, 25, shell::LegendKind::kHorizon, false);
}

}  // namespace views
