// Equatorial view: chart projection, grid, update and the view's keys.
#include "views/equatorial_view.h"

#include <cmath>

#include "astro/ephemeris.h"
#include "astro/time.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "shell/screen.h"
#include "shell/state.h"
#include "views/data_table.h"
#include "views/events_table.h"
#include "views/help_panel.h"
#include "views/moon_phase.h"
#include "views/symbol_layer.h"
#include "views/time_control.h"
#include "views/view_loop.h"

namespace views {

using shell::ScreenArea;
namespace {

// Draws the sky as a flat chart of right ascension against declination with the bodies' symbols on
// it, above a band with the time, the legend and the Moon's phase. The view loop gets the
// functions through the ViewDefinition: Build draws the whole screen, Update recomputes the bodies
// and redraws what changes, and the keys show panels or call Update again. They share shell::Sky,
// shell::Eph and the selected area, so each piece of drawing depends on the area selected before
// it.
constexpr ViewKind kKind = ViewKind::kEquatorial;
constexpr int kGridColour = 11;
constexpr int kLabelColour = 12;
constexpr int kStepLabelColour = 12;
constexpr int kMoonX = 530, kMoonY = 30, kMoonRadius = 37;

int RoundToPixel(double v) { return static_cast<int>(std::lround(v)); }

// The lower band's fixed texts: legend, step label, "F1 Help" (area 4 selected after).
void DrawLowerBandTexts() {
  shell::SelectArea(ScreenArea::kInfoBand);
  shell::DrawBodyLegend(205, 25, shell::LegendKind::kEquatorial, false);
  shell::DrawStepLabel(20, 112, ScreenArea::kInfoBand, kStepLabelColour,
                       shell::Sky.EquatorialStepMinutes);
  platform::DrawText(20, 82, "F1 Help");
}

void ShowEquatorialHelp() {
  ShowHelpPanel(kKind, ScreenArea::kSkyPicture);
  shell::SelectArea(ScreenArea::kInfoBand);
  shell::ClearArea(ScreenArea::kInfoBand, 0);
  shell::ResetChangedText();
  DrawLowerBandTexts();
  shell::SelectArea(ScreenArea::kSkyPicture);
  shell::ClearArea(ScreenArea::kSkyPicture, 0);
  // The grid goes down before the update, so that the symbols are drawn over it and not under it.
  DrawEquatorialGrid();
  // The example table's ground reaches the lower band's frame: frame the band again.
  shell::FrameArea(ScreenArea::kInfoBand, 13);
  UpdateEquatorialView();
}

}  // namespace

ChartPoint EquatorialPosition(double RA, double dec) {
  // Right ascension is in hours of 15 degrees, with 0h in the middle: 18h gives 450, wrapped to
  // 90, a quarter of the way across. One subtraction is enough for 0h to 24h; 12h gives exactly
  // 360 and stays at the right end.
  double a = RA * 15.0 + 180.0;
  if (a > 360.0) a -= 360.0;
  ChartPoint p;
  p.X = static_cast<int16_t>(RoundToPixel(a * kEquatorialPixelsPerDegreeRA));
  p.Y = static_cast<int16_t>(RoundToPixel(175.0 - dec * kEquatorialPixelsPerDegreeDec));
  return p;
}

std::string EquatorialHourLabel(int j) {
  // Column 1 reads 13, column 12 reads 00 and column 24 reads 12, matching the half-turn shift in
  // EquatorialPosition. The second modulo keeps a negative j within 0 to 23.
  const int hours = ((j + 12) % 24 + 24) % 24;
  std::string label;
  label += static_cast<char>('0' + hours / 10);
  label += static_cast<char>('0' + hours % 10);
  return label;
}

void DrawEquatorialGrid() {
  platform::SetColor(kGridColour);
  for (int i = 0; i <= 18; ++i) {
    // Counted from the bottom, i = 9 gives 175, the line of declination 0, and i = 18 gives 0.
    // Dividing by 2.0 matters: integer division would put two neighbouring lines on the same row.
    const int y = RoundToPixel(350.0 - i / 2.0 * 38.8888888);
    platform::Line(1, y, 637, y);
  }
  for (int j = 1; j <= 24; ++j) {
    const int x = RoundToPixel(j * 26.66667);
    platform::Line(x, 1, x, 347);
    platform::SetColor(kLabelColour);
    platform::DrawText(RoundToPixel(j * 26.66667 + 7), 178, EquatorialHourLabel(j));
    platform::SetColor(kGridColour);
  }
  platform::SetColor(kLabelColour);
  platform::Line(1, 175, 639, 175);
  for (int j = 1; j <= 18; ++j) {
    const std::string degrees = std::to_string(5 * j);
    platform::DrawText(2, RoundToPixel(177.0 - 10 * j * 1.944444444444), "+" + degrees);
    platform::DrawText(2, RoundToPixel(167.0 + 10 * j * 1.944444444444), "-" + degrees);
  }
  platform::DrawText(2, 340, "-45");
  platform::SetColor(15);
  shell::FrameArea(ScreenArea::kSkyPicture, 13);
}

void UpdateEquatorialView() {
  using shell::Sky;
  NormaliseInstant();
  astro::ComputeEphemeris(Sky.Year, Sky.Month, Sky.Day, Sky.Hour, Sky.Minute, Sky.Second,
                          Sky.Longitude, Sky.Latitude, Sky.TimeZone, Sky.HighPrecision, shell::Eph);
  for (int body = 1; body <= kSymbolBodies; ++body) {
    const ScreenBodyCoords c = CoordsOf(shell::Eph, static_cast<ScreenBody>(body));
    const ChartPoint p = EquatorialPosition(c.RA, c.Dec);
    BodyScreenX[body] = p.X;
    BodyScreenY[body] = p.Y;
    // Column 640 stays, while 641 wraps round to 1.
    if (BodyScreenX[body] > 640) BodyScreenX[body] = static_cast<int16_t>(BodyScreenX[body] - 640);
  }
  shell::SelectArea(ScreenArea::kInfoBand);
  shell::DrawTimePanel(10, 10);
  shell::SelectArea(ScreenArea::kSkyPicture);
  MoveBodySymbols(kSymbolBodies, SymbolVisibility::kEquatorial);
  shell::SelectArea(ScreenArea::kInfoBand);
  if (Sky.MoonShown) {
    DrawMoonPhase(kMoonX, kMoonY, kMoonRadius);
    Sky.MoonPhaseDrawn = true;
  } else if (Sky.MoonPhaseDrawn) {
    // MoonPhaseDrawn limits the erasing to the first update after the disc is switched off. The
    // right edge 604 is kMoonX + 2 * kMoonRadius (530 + 74), so these numbers must change
    // together.
    platform::Bar(kMoonX, kMoonY, 604, 114);
    Sky.MoonPhaseDrawn = false;
  }
}

void BuildEquatorialScreen() {
  shell::ResetChangedText();
  ClearSymbolsDrawn();
  platform::SetFillStyle(platform::FillPattern::kEmpty, 0);
  platform::ClearDevice();
  shell::ViewPalette();
  shell::SelectArea(ScreenArea::kSkyPicture);
  shell::FrameArea(ScreenArea::kSkyPicture, 9);
  shell::FrameArea(ScreenArea::kInfoBand, 13);
  DrawEquatorialGrid();
  UpdateEquatorialView();
  DrawLowerBandTexts();
  // UpdateEquatorialView and DrawLowerBandTexts both leave the info band selected, so the sky
  // picture is selected again here.
  shell::SelectArea(ScreenArea::kSkyPicture);
}

void ToggleMoonPhase() {
  shell::Sky.MoonShown = !shell::Sky.MoonShown;
  UpdateEquatorialView();
}

ViewDefinition EquatorialViewDefinition() {
  using platform::keys::kF1;
  using platform::keys::kF10;
  ViewDefinition view;
  view.Kind = kKind;
  view.Build = BuildEquatorialScreen;
  view.Update = UpdateEquatorialView;
  view.Keys = {
      {Letter('M'), ToggleMoonPhase},
      {Extended(kF1), ShowEquatorialHelp},
      {Extended(kF10),
       [] {
         shell::SelectArea(ScreenArea::kInfoBand);
         // No update follows, because with wait_for_key true the table itself puts back the pixels
         // it covered.
         ShowDataTable(215, 10, kKind, true);
       }},
      {Letter('E'),
       [] {
         if (ShowEventsTable(kKind)) UpdateEquatorialView();
       }},
  };
  view.AfterStepDialog = [] {
    shell::DrawStepLabel(20, 112, ScreenArea::kInfoBand, kStepLabelColour,
                         shell::Sky.EquatorialStepMinutes);
  };
  return view;
}

// Runs the equatorial view until Escape.
void EquatorialView() { RunViewLoop(EquatorialViewDefinition()); }

}  // namespace views
