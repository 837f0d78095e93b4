#include "views/heliocentric_view.h"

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
#include "views/symbol_layer.h"
#include "views/time_control.h"
#include "views/view_loop.h"

namespace views {

using shell::ScreenArea;

namespace {

constexpr ViewKind kKind = ViewKind::kHeliocentric;
constexpr int kSunX = 240, kSunY = 240;
constexpr int kEarthColourEntry = 13;
constexpr int kFrameColour = 13;
constexpr int kStepLabelColour = 12;

// The Sun: a filled disc of radius 4 in colour 14 at (240, 240) of the selected
// area; afterwards drawing colour 15 and solid fill in colour 0.
void DrawHelioSun() {
  platform::SetFillStyle(platform::FillPattern::kSolid, 14);
  platform::SetColor(14);
  platform::FillEllipse(kSunX, kSunY, 4, 4);
  platform::SetColor(15);
  platform::SetFillStyle(platform::FillPattern::kSolid, 0);
}

// Out: the step label in area 1 and the frames of areas 1 and 2 (area 1 selected).
void DrawStepLabelAndFrames() {
  shell::DrawStepLabel(20, 420, ScreenArea::kSidePanel, kStepLabelColour,
                       shell::Sky.HelioStepHours);
  shell::FrameArea(ScreenArea::kSidePanel, kFrameColour);
  shell::FrameArea(ScreenArea::kOrbitPicture, kFrameColour);
}

// In: a symbol cell's top-left corner. Out: the pixels (cx .. cx + 8,
// cy + 1 .. cy + 8) set to colour 0; the fill style is left as it was.
void WipeCell(int cx, int cy) {
  const platform::FillStyle fill = platform::GetFillStyle();
  platform::SetFillStyle(platform::FillPattern::kSolid, 0);
  platform::Bar(cx, cy + 1, cx + 8, cy + 8);
  platform::SetFillStyle(fill.Pattern, fill.Colour);
}

}  // namespace

HelioOffset HelioPosition(double L, double R) {
  const double a = (270.0 - L) / 57.2957795;
  HelioOffset o;
  o.Dx = static_cast<int16_t>(std::lround(std::cos(a) * R * 100.0 / HelioZoom));
  o.Dy = static_cast<int16_t>(std::lround(std::sin(a) * R * 100.0 / HelioZoom));
  return o;
}

void DrawHelioPlanets(int count) {
  bool shown[kSymbolBodies + 1];
  for (bool& s : shown) s = true;
  // The inner bodies are left out once the zoom packs them onto the Sun.
  if (HelioZoom > 3) shown[BodyNumber(ScreenBody::kMercury)] = false;
  if (HelioZoom > 4) shown[BodyNumber(ScreenBody::kVenus)] = false;
  if (HelioZoom > 8) shown[BodyNumber(ScreenBody::kEarth)] = false;
  if (HelioZoom > 12) shown[BodyNumber(ScreenBody::kMars)] = false;

  platform::SetColor(0);
  for (int i = 1; i <= count - 1 && i <= kSymbolBodies; ++i) {
    // Wipe the cell of the symbol drawn last. A cell that holds no symbol of
    // this visit (SymbolDrawn false) is left alone: it may come from another
    // view and lie over the Sun or the frame.
    // The eight lines (cx, cy + j)-(cx + 8, cy + j), j = 1..8, in colour 0 are
    // drawn as one black bar over the same pixels.
    if (SymbolDrawn[i]) WipeCell(SymbolCellX[i], SymbolCellY[i]);
    const int x = kSunX + BodyScreenX[i];
    const int y = kSunY + BodyScreenY[i];
    if (x > 10 && x < 470 && y > 10 && y < 470 && shown[i]) {
      const int colour_entry = i == BodyNumber(ScreenBody::kEarth) ? kEarthColourEntry : i;
      shell::DrawBodySymbol(false, x, y, i,
                            shell::Sky.BodyColour[static_cast<std::size_t>(colour_entry)]);
      SymbolCellX[i] = static_cast<int16_t>(x - 4);
      SymbolCellY[i] = static_cast<int16_t>(y - 4);
      SymbolDrawn[i] = true;
    }
  }
  platform::SetColor(15);
}

void UpdateHelioView() {
  using shell::Sky;
  shell::SelectArea(ScreenArea::kSidePanel);
  NormaliseInstant();
  astro::ComputeEphemeris(Sky.Year, Sky.Month, Sky.Day, Sky.Hour, Sky.Minute, Sky.Second,
                          Sky.Longitude, Sky.Latitude, Sky.TimeZone, Sky.HighPrecision, shell::Eph);
  for (int body = 1; body <= BodyNumber(ScreenBody::kPluto); ++body) {
    const ScreenBodyCoords c = CoordsOf(shell::Eph, static_cast<ScreenBody>(body));
    const HelioOffset o = HelioPosition(c.L, c.R);
    BodyScreenX[body] = o.Dx;
    BodyScreenY[body] = o.Dy;
  }
  shell::SelectArea(ScreenArea::kSidePanel);
  shell::DrawTimePanel(15, 220);
  shell::SelectArea(ScreenArea::kOrbitPicture);
  DrawHelioPlanets(kSymbolBodies);
}

void ZoomHelioIn() {
  HelioZoom *= 0.9;
  if (HelioZoom < kHelioZoomLowest) HelioZoom = kHelioZoomLowest;
}

void ZoomHelioOut() {
  HelioZoom *= 1.1;
  if (HelioZoom > kHelioZoomHighest) HelioZoom = kHelioZoomHighest;
}

void BuildHelioScreen() {
  HelioZoom = kHelioZoomStart;
  shell::ResetChangedText();
  ClearSymbolsDrawn();
  platform::ClearDevice();
  shell::ViewPalette();

  shell::SelectArea(ScreenArea::kSidePanel);
  shell::DrawBodyLegend(25, 90, shell::LegendKind::kHeliocentric, false);
  platform::DrawText(50, 450, "F1 Help");

  shell::SelectArea(ScreenArea::kOrbitPicture);
  DrawHelioSun();

  shell::DrawStepLabel(20, 420, ScreenArea::kSidePanel, kStepLabelColour,
                       shell::Sky.HelioStepHours);

  shell::SelectArea(ScreenArea::kOrbitPicture);
  UpdateHelioView();

  shell::FrameArea(ScreenArea::kSidePanel, kFrameColour);
  shell::FrameArea(ScreenArea::kOrbitPicture, kFrameColour);
}

ViewDefinition HelioViewDefinition() {
  using platform::keys::kDown;
  using platform::keys::kF1;
  using platform::keys::kF10;
  using platform::keys::kUp;
  ViewDefinition view;
  view.Kind = kKind;
  view.Build = BuildHelioScreen;
  view.Update = UpdateHelioView;
  view.AreaOnExit = ScreenArea::kSkyPicture;
  view.Keys = {
      {Extended(kUp),
       [] {
         ZoomHelioIn();
         UpdateHelioView();
       }},
      {Extended(kDown),
       [] {
         ZoomHelioOut();
         UpdateHelioView();
       }},
      {Extended(kF1),
       [] {
         ShowHelpPanel(kKind, ScreenArea::kOrbitPicture);
         DrawHelioSun();
         UpdateHelioView();
       }},
      {Extended(kF10), [] { ShowDataTable(20, 350, kKind, true); }},
      {Letter('E'),
       [] {
         if (ShowEventsTable(kKind)) UpdateHelioView();
       }},
  };
  // The step label lives in area 1; area 2 is selected again afterwards, so
  // that a data table that follows lands in the drawing square.
  view.AfterStepDialog = [] {
    DrawStepLabelAndFrames();
    shell::SelectArea(ScreenArea::kOrbitPicture);
  };
  return view;
}

// Runs the heliocentric view until Escape; area 3 is selected afterwards.
void HeliocentricView() { RunViewLoop(HelioViewDefinition()); }

}  // namespace views
