// Jupiter-moons view: phase angle, moon cells, shadows and eclipses, the drawing of moons,
// shadows, orbit plan and legend, and the view's keys.
#include "views/jupiter_view.h"

#include <cmath>

#include "astro/ephemeris.h"
#include "platform/keyboard.h"
#include "views/data_table.h"
#include "views/help_panel.h"
#include "shell/screen.h"
#include "shell/state.h"
#include "views/view_loop.h"

namespace views {

using shell::ScreenArea;

JupiterScene Jupiter;

namespace {

constexpr ViewKind kKind = ViewKind::kJupiterMoons;
constexpr int kFrameColour = 7;
constexpr int kStepLabelColour = 9;
constexpr int kPlanX = 500, kPlanY = 230;
constexpr double kPlanScale = 4;
constexpr double kRadiansPerDegree = 0.017453292519943295;

// Nearest whole number, halves to even (the floating-point unit's own rounding).
int RoundHalfEven(double v) { return static_cast<int>(std::nearbyint(v)); }

// The 3 x 3 block (x + 1 ... x + 3, y + 1 ... y + 3) in a colour.
void DrawBlock(int x, int y, int colour) {
  for (int dy = 1; dy <= 3; ++dy) {
    for (int dx = 1; dx <= 3; ++dx) platform::PutPixel(x + dx, y + dy, colour);
  }
}

// True when a saved cell holds any pixel that is not black (it lies over the disc).
bool OverDisc(const platform::PixelImage& cell) {
  for (std::uint8_t p : cell.pixels) {
    if (p != 0) return true;
  }
  return false;
}

// Jupiter's disc at the scene's centre with the radius of shell::Sky; drawing colour 15.
void DrawJupiterDisc() {
  platform::SetFillStyle(platform::FillPattern::Solid, kJupiterDiscColour);
  platform::SetColor(kJupiterDiscColour);
  const int R = shell::Sky.JupiterDiscRadius;
  platform::FillEllipse(Jupiter.cx, Jupiter.cy, R, R);
  platform::SetColor(15);
}

void DrawJupiterStepLabel() {
  shell::DrawStepLabel(20, 112, ScreenArea::kInfoBand, kStepLabelColour,
                       shell::Sky.JupiterStepMinutes);
  shell::SelectArea(ScreenArea::kSkyPicture);
}

void ShowJupiterHelp() {
  ShowHelpPanel(kKind, ScreenArea::kSkyPicture);
  ForgetJupiterCells();
  shell::ClearArea(ScreenArea::kSkyPicture, 0);
  shell::SelectArea(ScreenArea::kInfoBand);
  // The example table's rows reach beyond x = 620 and its ground and the panel's rule cross
  // the frames: clear to the frame and frame both areas again, so nothing of the panel stays.
  platform::Bar(20, 80, 637, 112);
  shell::FrameArea(ScreenArea::kSkyPicture, kFrameColour);
  shell::FrameArea(ScreenArea::kInfoBand, kFrameColour);
  DrawMoonLegend(180, 16);
  shell::SelectArea(ScreenArea::kSkyPicture);
  DrawJupiterDisc();
  UpdateJupiterView();
  DrawJupiterStepLabel();
}

}  // namespace

// In: longitudes in degrees. Out: the phase angle, (-340, 20].
double JupiterPhaseAngle(double earthL, double jupiterL, double jupiterLambda) {
  double s = earthL + 180.0;
  if (s >= 360.0) s -= 360.0;
  double a = (180.0 - (jupiterL - s)) - (s - (jupiterLambda - 180.0)) + 720.0;
  a -= 360.0 * std::trunc(a / 360.0);
  if (a > 20.0) a -= 360.0;
  return a;
}

// In: the moon, disc radius R, Jupiter's centre. Out: the cell corner and visibility.
MoonCellPlace MoonCellFor(const GalileanMoon& moon, int R, int cx, int cy) {
  int x = cx + RoundHalfEven(-moon.X * R - 0.5) - 2;
  const int y = cy + RoundHalfEven(-moon.Y * R / 1.3715 + 0.5) - 2;
  MoonCellPlace c;
  c.visible = x >= 3 && x <= 630;
  if (x < 2) x = 2;
  if (x > 630) x = 630;
  c.x = static_cast<int16_t>(x);
  c.y = static_cast<int16_t>(y);
  return c;
}

double MoonShadowOffset(double phaseAngle, int k) {
  return std::sin(phaseAngle * kRadiansPerDegree) * MoonOrbitRadius[static_cast<std::size_t>(k - 1)];
}

bool MoonInJupiterShadow(const GalileanMoon& moon, double shadowOffset) {
  double W = 0;
  if (std::fabs(moon.Y) < 1) W = std::sqrt(1 - moon.Y * moon.Y) / 2;
  return shadowOffset - 0.5 - W < moon.X && moon.X < shadowOffset + 0.5 + W && moon.u > 150 &&
         moon.u < 210;
}

bool MoonShadowOnDisc(const GalileanMoon& moon, int cellX, double shadowOffset, int R, int cx) {
  const double x = cellX - shadowOffset * R;
  return (moon.u > 320 || moon.u < 40) && cx - 2 * R < x && x < cx + 2 * R;
}

bool MoonInFrontOfDisc(double u) { return u > 300 || u < 60; }

int LargerJupiterDisc(int R) {
  R += kJupiterDiscStep;
  return R > kJupiterDiscLargest ? kJupiterDiscLargest : R;
}

int SmallerJupiterDisc(int R) {
  R -= kJupiterDiscStep;
  return R < kJupiterDiscSmallest ? kJupiterDiscSmallest : R;
}

// In: u degrees, moon 1 ... 4, plan centre and pixels per Jupiter radius. Out: dash pixel.
ChartPoint OrbitPlanDash(double u, int k, int x0, int y0, double scale) {
  const double r = MoonOrbitRadius[static_cast<std::size_t>(k - 1)] * scale;
  ChartPoint p;
  p.x = static_cast<int16_t>(std::lround(x0 - std::sin(u * kRadiansPerDegree) * r));
  p.y = static_cast<int16_t>(std::lround(y0 + std::cos(u * kRadiansPerDegree) * r));
  return p;
}

// Out: shadows and moon cells put back; no cell is remembered. Shadows go newest first: a
// later shadow may have saved an earlier one's pixels.
void RemoveJupiterMoons() {
  for (int k = GalileanMoonCount - 1; k >= 0; --k) {
    JupiterMoonState& m = Jupiter.moons[k];
    if (m.shadowDrawn) platform::PutImage(m.shadowX, m.shadowY, m.shadowBackground);
    m.shadowDrawn = false;
  }
  for (JupiterMoonState& m : Jupiter.moons) {
    if (m.backgroundSaved) platform::PutImage(m.cellX, m.cellY, m.background);
    m.backgroundSaved = false;
  }
}

void ForgetJupiterCells() {
  for (JupiterMoonState& m : Jupiter.moons) {
    m.backgroundSaved = false;
    m.shadowDrawn = false;
    m.dashDrawn = false;
  }
}

// In: the moons and tests of this update in Jupiter.moons, Jupiter's centre (cx, cy).
// Out: the old shadows and moons put back, the new backgrounds saved, shadows and visible
// moons drawn, each moon after its own shadow and after the moons and shadows before it.
void DrawJupiterMoons(int cx, int cy) {
  const int R = shell::Sky.JupiterDiscRadius;
  for (JupiterMoonState& m : Jupiter.moons) m.place = MoonCellFor(m.moon, R, cx, cy);
  RemoveJupiterMoons();
  for (JupiterMoonState& m : Jupiter.moons) {
    m.cellX = m.place.x;
    m.cellY = m.place.y;
    m.background = platform::GetImage(m.cellX, m.cellY, m.cellX + kMoonCellSize - 1,
                                      m.cellY + kMoonCellSize - 1);
    m.backgroundSaved = true;
  }
  for (int k = 0; k < GalileanMoonCount; ++k) {
    JupiterMoonState& m = Jupiter.moons[k];
    const int dimming = m.MoonEclipsed ? 4 : 0;
    if (m.ShadowOnDisc) {
      m.shadowX = static_cast<int16_t>(RoundHalfEven(m.cellX - m.ShadowOffset * R));
      m.shadowY = m.cellY;
      m.shadowBackground = platform::GetImage(m.shadowX, m.shadowY, m.shadowX + kMoonCellSize - 1,
                                              m.shadowY + kMoonCellSize - 1);
      DrawBlock(m.shadowX, m.shadowY, 0);
      m.shadowDrawn = true;
    }
    const bool mayDraw = !OverDisc(m.background) || MoonInFrontOfDisc(m.moon.u);
    if (mayDraw && m.place.visible) DrawBlock(m.cellX, m.cellY, MoonColour[k] - dimming);
  }
}

// In: plan centre and pixels per Jupiter radius, the moons of this update. Out: dashes moved.
void DrawOrbitPlan(int x0, int y0, double scale) {
  if (!Jupiter.moons[0].dashDrawn) {
    platform::SetFillStyle(platform::FillPattern::Solid, kJupiterDiscColour);
    platform::SetColor(kJupiterDiscColour);
    const int r = static_cast<int>(scale);
    platform::FillEllipse(x0, y0, r, r);
    platform::SetColor(15);
  }
  for (int k = 0; k < GalileanMoonCount; ++k) {
    JupiterMoonState& m = Jupiter.moons[k];
    const ChartPoint p = OrbitPlanDash(m.moon.u, k + 1, x0, y0, scale);
    if (m.dashDrawn) platform::PutImage(m.dashX, m.dashY, m.dashBackground);
    m.dashBackground = platform::GetImage(p.x, p.y, p.x + 1, p.y);
    platform::PutPixel(p.x, p.y, MoonColour[k]);
    platform::PutPixel(p.x + 1, p.y, MoonColour[k]);
    m.dashX = p.x;
    m.dashY = p.y;
    m.dashDrawn = true;
  }
}

// In: legend position in area 4. Out: blocks, names and "F1 Help".
void DrawMoonLegend(int x, int y) {
  for (int k = 1; k <= GalileanMoonCount; ++k) {
    const int colour = MoonColour[static_cast<std::size_t>(k - 1)];
    for (int dy = 10 * k - 9; dy <= 10 * k - 7; ++dy) {
      for (int dx = 1; dx <= 3; ++dx) platform::PutPixel(x + dx, y + dy, colour);
    }
    platform::SetColor(15);
    platform::DrawText(x + 10, y + 10 * k - 11, MoonName[static_cast<std::size_t>(k - 1)]);
  }
  platform::DrawText(555, 112, "F1 Help");
}

// In: shell::Sky. Out: Sky normalised, Eph's Sun and Jupiter filled, moons, shadows, plan and
// time panel redrawn; area 3 selected.
void UpdateJupiterView() {
  using shell::Sky;
  astro::ComputeSunAndJupiter(Sky.Year, Sky.Month, Sky.Day, Sky.Hour, Sky.Minute, Sky.Second,
                              Sky.Longitude, Sky.Latitude, Sky.TimeZone, false, shell::Eph);
  const GalileanMoons moons = ComputeGalileanMoons(shell::Eph.Instant);
  const astro::BodyPosition& jupiter = shell::Eph.Planet(astro::Planet::Jupiter);
  Jupiter.JupiterPhaseAngle = JupiterPhaseAngle(shell::Eph.Sun.EarthL, jupiter.L, jupiter.Lambda);
  const int R = Sky.JupiterDiscRadius;
  for (int k = 0; k < GalileanMoonCount; ++k) {
    JupiterMoonState& m = Jupiter.moons[k];
    m.moon = moons[k];
    m.place = MoonCellFor(m.moon, R, Jupiter.cx, Jupiter.cy);
    m.ShadowOffset = MoonShadowOffset(Jupiter.JupiterPhaseAngle, k + 1);
    m.MoonEclipsed = MoonInJupiterShadow(m.moon, m.ShadowOffset);
    m.ShadowOnDisc = MoonShadowOnDisc(m.moon, m.place.x, m.ShadowOffset, R, Jupiter.cx);
  }
  DrawJupiterMoons(Jupiter.cx, Jupiter.cy);
  DrawOrbitPlan(kPlanX, kPlanY, kPlanScale);
  shell::SelectArea(ScreenArea::kInfoBand);
  platform::SetColor(15);
  platform::SetFillStyle(platform::FillPattern::Solid, 0);
  shell::DrawTimePanel(10, 10);
  shell::SelectArea(ScreenArea::kSkyPicture);
}

// Out: the view's screen afresh with its first update; area 3 selected.
void BuildJupiterScreen() {
  ForgetJupiterCells();
  shell::ResetChangedText();
  platform::ClearDevice();
  shell::JupiterPalette();
  shell::SelectArea(ScreenArea::kSkyPicture);
  shell::FrameArea(ScreenArea::kSkyPicture, kFrameColour);
  shell::FrameArea(ScreenArea::kInfoBand, kFrameColour);
  shell::SelectArea(ScreenArea::kInfoBand);
  DrawMoonLegend(180, 16);
  shell::SelectArea(ScreenArea::kSkyPicture);
  DrawJupiterDisc();
  UpdateJupiterView();
  DrawJupiterStepLabel();
}

// Up: the disc 5 pixels larger (at most 35), drawn under the moons again.
void EnlargeJupiterDisc() {
  shell::Sky.JupiterDiscRadius = static_cast<int16_t>(LargerJupiterDisc(shell::Sky.JupiterDiscRadius));
  shell::SelectArea(ScreenArea::kSkyPicture);
  RemoveJupiterMoons();
  DrawJupiterDisc();
  UpdateJupiterView();
}

// Down: the largest disc wiped, the disc 5 pixels smaller (at least 10) drawn again.
void ReduceJupiterDisc() {
  shell::Sky.JupiterDiscRadius = static_cast<int16_t>(SmallerJupiterDisc(shell::Sky.JupiterDiscRadius));
  shell::SelectArea(ScreenArea::kSkyPicture);
  RemoveJupiterMoons();
  platform::SetFillStyle(platform::FillPattern::Empty, 0);
  platform::SetColor(0);
  platform::FillEllipse(Jupiter.cx, Jupiter.cy, kJupiterDiscLargest, kJupiterDiscLargest);
  DrawJupiterDisc();
  UpdateJupiterView();
}

// In: Jupiter's centre. Out: the view's kind, screen build, update and keys for the loop.
ViewDefinition JupiterViewDefinition(int cx, int cy) {
  using platform::keys::kDown;
  using platform::keys::kF1;
  using platform::keys::kF10;
  using platform::keys::kUp;
  Jupiter.cx = cx;
  Jupiter.cy = cy;
  ViewDefinition view;
  view.kind = kKind;
  view.build = BuildJupiterScreen;
  view.update = UpdateJupiterView;
  view.keys = {
      {Extended(kUp), EnlargeJupiterDisc},
      {Extended(kDown), ReduceJupiterDisc},
      {Extended(kF1), ShowJupiterHelp},
      {Extended(kF10),
       [] {
         shell::SelectArea(ScreenArea::kInfoBand);
         ShowDataTable(20, 80, kKind, true);
         shell::SelectArea(ScreenArea::kSkyPicture);
       }},
  };
  view.afterStepDialog = DrawJupiterStepLabel;
  return view;
}

// Runs the view with Jupiter at (cx, cy) until Escape.
void JupiterMoonsView(int cx, int cy) { RunViewLoop(JupiterViewDefinition(cx, cy)); }

}  // namespace views
