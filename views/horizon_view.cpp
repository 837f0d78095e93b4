// Horizon view: chart projection, grid, horizon line, screen build, update and keys.
#include "views/horizon_view.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "astro/ephemeris.h"
#include "astro/time.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/offered_keys.h"
#include "platform/textscreen.h"
#include "shell/screen.h"
#include "shell/state.h"
#include "views/data_table.h"
#include "views/events_table.h"
#include "views/help_panel.h"
#include "views/horizon_profile.h"
#include "views/moon_phase.h"
#include "views/symbol_layer.h"
#include "views/time_control.h"
#include "views/view_loop.h"
#include "views/view_state.h"

namespace views {

using shell::HorizonChart;
using shell::ScreenArea;

// Draws the horizon chart and answers its keys. HorizonViewDefinition hands the view loop its
// build, update and key functions; the build goes through DrawHorizonScreen to DrawHorizonChart,
// which draws the grid and the profile line and then runs UpdateHorizonView. The update computes
// the ephemeris for the instant in shell::Sky, turns it into pixels with HorizonPosition, moves
// the symbols and draws the horizon line again. Bodies and profile count azimuth from different
// directions, so their two conversions must be changed together. HorizonHooks must be filled
// before F2, C or W is used.
HorizonScreenHooks HorizonHooks;

// Tests the entries in their order of declaration and stops at the first empty one, so a second
// gap shows only once the first is filled. A new hook needs its own test here, because the key
// handlers call the hooks without checking them.
const char* MissingHorizonScreen() {
  if (!HorizonHooks.LocationScreen) return "HorizonHooks.LocationScreen";
  if (!HorizonHooks.DiaryScreen) return "HorizonHooks.DiaryScreen";
  if (!HorizonHooks.DrawWorldMap) return "HorizonHooks.DrawWorldMap";
  if (!HorizonHooks.PlotPlace) return "HorizonHooks.PlotPlace";
  return nullptr;
}

namespace {

constexpr ViewKind kKind = ViewKind::kHorizon;
constexpr int kGridColour = 11;
constexpr int kLabelColour = 12;
constexpr int kFrameColour = 13;
constexpr int kStepLabelColour = 12;
constexpr int kMoonX = 540, kMoonY = 30, kMoonRadius = 37;

int RoundToPixel(double v) { return static_cast<int>(std::lround(v)); }

// Grid, horizon line and bodies of the current mode on the cleared area 3.
void DrawHorizonChart() {
  // The grid leaves drawing colour 15 behind, and the profile line after it is drawn in that
  // colour. The update comes last and leaves area 4 selected, so a caller that goes on drawing in
  // the chart must select area 3 again.
  DrawHorizonGrid(shell::Sky.HorizonMode);
  DrawHorizonProfile(shell::Sky.HorizonMode);
  UpdateHorizonView();
}

// F2: the world map with the observer's place until a key is waiting (the key stays for the
// loop), then the chart again.
void ShowWorldMap() {
  shell::SelectArea(ScreenArea::kSkyPicture);
  shell::ClearArea(ScreenArea::kSkyPicture, 0);
  HorizonHooks.DrawWorldMap(320, 173, 580, 1.2, 15);
  HorizonHooks.PlotPlace(shell::PlaceMark::kCircledDot, shell::Sky.Longitude, shell::Sky.Latitude,
                         1, 2);
  shell::DrawStrokedText(450, 313, 6, 2, "Our Planet");
  // The scope object lives until the function returns, so it still stands while the chart is drawn
  // again below.
  const platform::OfferedKeysScope offered({{"Esc"}, false, "Esc"});
  while (!platform::KeyWaiting()) {
  }
  platform::SetColor(15);
  shell::ClearArea(ScreenArea::kSkyPicture, 0);
  DrawHorizonChart();
}

// C and W: a text-mode screen, then the view afresh.
void RunTextScreen(void (*screen)()) {
  platform::ClearDevice();
  platform::RestoreTextMode();
  screen();
  // The graphics mode has to be back before the palette and the drawing. The whole screen is built
  // anew from shell::Sky, so a place changed in the location screen shows in the panel and in the
  // chart.
  platform::SetGraphicsMode(platform::GraphicsMode::kVga640x480);
  platform::ClearDevice();
  shell::ViewPalette();
  DrawHorizonScreen();
  UpdateHorizonView();
}

void EnterHorizonView() {
  shell::ResetChangedText();
  ClearSymbolsDrawn();
  platform::SetFillStyle(platform::FillPattern::kEmpty, 0);
  platform::ClearDevice();
  shell::ViewPalette();
  DrawHorizonScreen();
}

}  // namespace

// Adding the offset turns the engine's azimuth into degrees from the chart's left edge, and sums
// above 360 wrap round. In mode 1 east is 270: 270 + 180 = 450 becomes 90, giving x = 160.
// South-west, 45 degrees at altitude 30, gives x = 400 and y = 233; in mode 2 it gives (45 + 90) x
// 3.5556 = 480. A sum of exactly 360 is not wrapped, which puts north at x = 640 in mode 1.
ChartPoint HorizonPosition(double azimuth, double altitude, double offset, double factor) {
  if (azimuth + offset > 360.0) azimuth -= 360.0;
  ChartPoint p;
  p.X = static_cast<int16_t>(RoundToPixel((azimuth + offset) * 1.7777777777 * factor));
  p.Y = static_cast<int16_t>(RoundToPixel(350.0 - altitude * kHorizonPixelsPerDegreeAlt));
  return p;
}

void DrawHorizonGrid(HorizonChart mode) {
  // m is the width factor: a vertical line stands every 10 degrees of azimuth, so there are 36
  // lines about 17.8 pixels apart for the whole horizon and 18 lines about 35.6 pixels apart for
  // the southern half.
  const int m = mode == HorizonChart::kSouthernHalf ? 2 : 1;
  platform::SetColor(kGridColour);
  // One line for every 10 degrees of altitude from 0 to 80, the last at y = 39. The labels below
  // go on to 90, whose line would lie on the top edge.
  for (int i = 0; i <= 8; ++i) {
    const int y = RoundToPixel(350.0 - i * 38.8888889);
    platform::Line(1, y, 637, y);
  }
  for (int j = 1; j <= 36 / m; ++j) {
    const int x = RoundToPixel(j * 17.7777778 * m);
    platform::Line(x, 1, x, 347);
  }
  platform::SetColor(kLabelColour);
  for (int j = 1; j <= 9; ++j) {
    // The base of 353 instead of 350 starts each label 3 pixels below its line: 10 degrees has its
    // line at y = 311 and its text at y = 314.
    platform::DrawText(2, RoundToPixel(353.0 - 10 * j * 3.888888888888), std::to_string(10 * j));
  }
  struct Label {
    int X;
    const char* Text;
  };
  // The x values are set by hand near the scale positions. East belongs at 90 x 1.7778 = 160 and
  // its text starts at 157, a little to the left; the labels at both ends are moved inwards to
  // stay on the chart. They do not follow a change of scale.
  static constexpr Label kWhole[] = {{1, "N"},    {73, "NE"}, {157, "E"},  {233, "SE"}, {317, "S"},
                                     {393, "SW"}, {477, "W"}, {553, "NW"}, {631, "N"}};
  static constexpr Label kSouth[] = {{2, "E"}, {153, "SE"}, {318, "S"}, {473, "SW"}, {630, "W"}};
  if (m == 1) {
    for (const Label& l : kWhole) platform::DrawText(l.X, 340, l.Text);
  } else {
    for (const Label& l : kSouth) platform::DrawText(l.X, 340, l.Text);
  }
  platform::SetColor(15);
}

namespace {

// In: a chart, Horizon filled. Out: the pixels of the polyline joining the points in
// file order (the first segment starts at the first point itself), unclipped, as runs sorted
// by row and joined where they touch. One colour, so the order of the segments does not
// matter. Made again only when the profile or the mode changes.
const std::vector<platform::HorizontalRun>& HorizonProfileRuns(HorizonChart mode) {
  HorizonLineCache& cache = TheViewState().HorizonLine;
  std::vector<platform::HorizontalRun>& runs = cache.Runs;
  const bool south = mode == HorizonChart::kSouthernHalf;
  // The cap keeps the comparison and the loop below inside the tables. With a count of 0 the loop
  // adds nothing and the line is empty.
  const int count = std::min<int>(Horizon.HorizonPointCount, kHorizonTableSize);
  const auto n = static_cast<std::ptrdiff_t>(count);
  // Entries from n onwards are not drawn, so they are not compared. The counts must match as well,
  // or a shortened profile could pass for the start of the old one.
  if (cache.Made && south == cache.SouthernHalf &&
      cache.MadeFrom.HorizonPointCount == Horizon.HorizonPointCount &&
      std::equal(Horizon.HorizonAzimuth.begin(), Horizon.HorizonAzimuth.begin() + n,
                 cache.MadeFrom.HorizonAzimuth.begin()) &&
      std::equal(Horizon.HorizonAltitude.begin(), Horizon.HorizonAltitude.begin() + n,
                 cache.MadeFrom.HorizonAltitude.begin())) {
    return runs;
  }
  const double scale = south ? 3.555555555 : 1.777777777;
  // Profile azimuths count from north, so here the offset is subtracted, unlike in
  // HorizonPosition. South (18000) falls on x = 320 in both modes: 180 x 1.7778, or (180 - 90) x
  // 3.5556. In the southern half, points east of north but before east get a negative x.
  const double offset = south ? 90.0 : 0.0;
  std::vector<platform::HorizontalRun> pixels;
  int previous_x = 0, previous_y = 0;
  for (int i = 0; i < count; ++i) {
    const double x = (Horizon.HorizonAzimuth[i] / 100.0 - offset) * scale;
    const double y = Horizon.HorizonAltitude[i] / 100.0 * 3.888888889;
    const int px = RoundToPixel(x);
    const int py = kHorizonLine - RoundToPixel(y);
    if (i == 0) {
      previous_x = px;
      previous_y = py;
    }
    platform::AppendLineRuns(previous_x, previous_y, px, py, pixels);
    previous_x = px;
    previous_y = py;
  }
  // The joining loop looks only at the last run kept, which works only with runs sorted by row and
  // then by left end. On one row, 10 ... 12 and 13 ... 15 become 10 ... 15; the + 1 joins
  // neighbours that do not overlap.
  std::sort(pixels.begin(), pixels.end(),
            [](const auto& a, const auto& b) { return a.Y != b.Y ? a.Y < b.Y : a.X1 < b.X1; });
  runs.clear();
  for (const platform::HorizontalRun& p : pixels) {
    if (!runs.empty() && runs.back().Y == p.Y && p.X1 <= runs.back().X2 + 1) {
      runs.back().X2 = std::max(runs.back().X2, p.X2);
    } else {
      runs.push_back(p);
    }
  }
  cache.Made = true;
  cache.SouthernHalf = south;
  // A full copy, so that a profile later changed in place is noticed by the comparison above.
  cache.MadeFrom = Horizon;
  return runs;
}

}  // namespace

void DrawHorizonProfile(HorizonChart mode) {
  const std::vector<platform::HorizontalRun>& runs = HorizonProfileRuns(mode);
  platform::DrawHorizontalRuns(runs.data(), runs.size());
}

void UpdateHorizonView() {
  using shell::Sky;
  const bool whole = Sky.HorizonMode != HorizonChart::kSouthernHalf;
  const double offset = whole ? 180.0 : 90.0;
  const double factor = whole ? 1.0 : 2.0;
  NormaliseInstant();
  astro::ComputeEphemeris(Sky.Year, Sky.Month, Sky.Day, Sky.Hour, Sky.Minute, Sky.Second,
                          Sky.Longitude, Sky.Latitude, Sky.TimeZone, Sky.HighPrecision, shell::Eph);
  for (int body = 1; body <= kSymbolBodies; ++body) {
    const ScreenBodyCoords c = CoordsOf(shell::Eph, static_cast<ScreenBody>(body));
    const ChartPoint p = HorizonPosition(c.Azimuth, c.Altitude, offset, factor);
    BodyScreenX[body] = p.X;
    BodyScreenY[body] = p.Y;
    if (whole && BodyScreenX[body] > 640) {
      BodyScreenX[body] = static_cast<int16_t>(BodyScreenX[body] - 640);
    }
  }
  shell::SelectArea(ScreenArea::kInfoBand);
  shell::DrawTimePanel(10, 10);
  shell::SelectArea(ScreenArea::kSkyPicture);
  MoveBodySymbols(kSymbolBodies, SymbolVisibility::kHorizon);
  // The line takes the current drawing colour, so the colour is set again after the symbols have
  // been moved.
  platform::SetColor(15);
  DrawHorizonProfile(Sky.HorizonMode);
  shell::SelectArea(ScreenArea::kInfoBand);
  DrawMoonPhase(kMoonX, kMoonY, kMoonRadius);
}

// Resets the remembered text and symbols itself, so it can be called directly after the help panel
// or a text screen. It ends by running the update through DrawHorizonChart, with area 4 selected.
void DrawHorizonScreen() {
  shell::SelectArea(ScreenArea::kSkyPicture);
  shell::FrameArea(ScreenArea::kSkyPicture, kFrameColour);
  shell::FrameArea(ScreenArea::kInfoBand, kFrameColour);
  shell::SelectArea(ScreenArea::kInfoBand);
  shell::ClearArea(ScreenArea::kInfoBand, 0);
  shell::ResetChangedText();
  shell::DrawBodyLegend(205, 25, shell::LegendKind::kHorizon, false);
  shell::SelectArea(ScreenArea::kSkyPicture);
  ClearSymbolsDrawn();
  platform::SetFillStyle(platform::FillPattern::kEmpty, 0);
  shell::SelectArea(ScreenArea::kInfoBand);
  shell::DrawLocationPanel(10, 65);
  shell::DrawStepLabel(20, 112, ScreenArea::kInfoBand, kStepLabelColour,
                       shell::Sky.HorizonStepMinutes);
  platform::DrawText(555, 112, "F1 Help");
  shell::ClearArea(ScreenArea::kSkyPicture, 0);
  shell::SelectArea(ScreenArea::kSkyPicture);
  DrawHorizonChart();
}

void SwitchHorizonMode() {
  shell::Sky.HorizonMode = shell::Sky.HorizonMode == HorizonChart::kWholeHorizon
                               ? HorizonChart::kSouthernHalf
                               : HorizonChart::kWholeHorizon;
  ClearSymbolsDrawn();
  platform::SetFillStyle(platform::FillPattern::kEmpty, 0);
  shell::ClearArea(ScreenArea::kSkyPicture, 0);
  shell::SelectArea(ScreenArea::kSkyPicture);
  DrawHorizonChart();
}

ViewDefinition HorizonViewDefinition() {
  using platform::keys::kF1;
  using platform::keys::kF10;
  using platform::keys::kF2;
  using platform::keys::kF7;
  ViewDefinition view;
  view.Kind = kKind;
  view.Build = EnterHorizonView;
  view.Update = UpdateHorizonView;
  view.AreaOnExit = ScreenArea::kSkyPicture;
  // The handlers for C and W read HorizonHooks when the key is pressed, not when this list is
  // built, so the hooks may be filled after the definition is made.
  view.Keys = {
      {Extended(kF7), SwitchHorizonMode},
      {Extended(kF2), ShowWorldMap},
      {Letter('C'), [] { RunTextScreen(HorizonHooks.LocationScreen); }},
      {Letter('W'), [] { RunTextScreen(HorizonHooks.DiaryScreen); }},
      {Extended(kF1),
       [] {
         // The help panel puts its example table in the lower band too, so both areas are rebuilt,
         // not only the chart.
         ShowHelpPanel(kKind, ScreenArea::kSkyPicture);
         DrawHorizonScreen();
       }},
      {Extended(kF10),
       [] {
         shell::SelectArea(ScreenArea::kInfoBand);
         ShowDataTable(215, 10, kKind, true);
       }},
      {Letter('E'),
       [] {
         if (ShowEventsTable(kKind)) UpdateHorizonView();
       }},
  };
  // Position and colour must stay the same as in DrawHorizonScreen, so that the new step replaces
  // the old label.
  view.AfterStepDialog = [] {
    shell::DrawStepLabel(20, 112, ScreenArea::kInfoBand, kStepLabelColour,
                         shell::Sky.HorizonStepMinutes);
  };
  return view;
}

// Runs the horizon view until Escape; area 3 is selected afterwards.
void HorizonView() { RunViewLoop(HorizonViewDefinition()); }

}  // namespace views
