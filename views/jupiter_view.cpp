// Jupiter-moons view: phase angle, moon cells, shadows and eclipses, the drawing of moons,
// shadows, orbit plan and legend, and the view's keys.
#include "views/jupiter_view.h"

#include <cmath>

#include "astro/ephemeris.h"
#include "platform/keyboard.h"
#include "shell/screen.h"
#include "shell/sky_clock.h"
#include "shell/state.h"
#include "views/data_table.h"
#include "views/events_table.h"
#include "views/help_panel.h"
#include "views/view_loop.h"

namespace views {

using shell::ScreenArea;

namespace {

// Shows Jupiter's disc with its four moons, their shadows and eclipses, and a small plan of the
// orbits. UpdateJupiterView computes the ephemeris and the moons, stores place, shadow and eclipse
// state for each moon in the shared Jupiter state, and then DrawJupiterMoons and DrawOrbitPlan
// paint from it. Moving parts save the pixels beneath them and put them back before the next
// drawing. The disc must therefore be on the screen before the moons are drawn, the moons must be
// removed before the disc changes, and ForgetJupiterCells must run whenever the picture is wiped.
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
  for (std::uint8_t p : cell.Pixels) {
    if (p != 0) return true;
  }
  return false;
}

// Jupiter's disc at the scene's centre with the radius of shell::Sky; drawing colour 15.
void DrawJupiterDisc() {
  platform::SetFillStyle(platform::FillPattern::kSolid, kJupiterDiscColour);
  platform::SetColor(kJupiterDiscColour);
  const int R = shell::Sky.JupiterDiscRadius;
  platform::FillEllipse(Jupiter.Cx, Jupiter.Cy, R, R);
  platform::SetColor(15);
}

void DrawJupiterStepLabel() {
  shell::DrawStepLabel(20, 112, ScreenArea::kInfoBand, kStepLabelColour,
                       shell::Sky.JupiterStepMinutes);
  // Leaves the picture area selected, because UpdateJupiterView draws its moons in whatever area
  // is current.
  shell::SelectArea(ScreenArea::kSkyPicture);
}

void ShowJupiterHelp() {
  ShowHelpPanel(kKind, ScreenArea::kSkyPicture);
  // The panel has replaced the picture, so the saved pixels are dropped before the update;
  // otherwise it would paste them into the new one.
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

double JupiterPhaseAngle(double earth_l, double jupiter_l, double jupiter_lambda) {
  double s = earth_l + 180.0;
  if (s >= 360.0) s -= 360.0;
  // The terms in s cancel, which leaves jupiter_lambda - jupiter_l + 720; the 720 keeps the value
  // positive for the truncation below.
  double a = (180.0 - (jupiter_l - s)) - (s - (jupiter_lambda - 180.0)) + 720.0;
  a -= 360.0 * std::trunc(a / 360.0);
  // Turns the remainder into a small signed angle. With l = 5 and lambda = 355 the remainder is
  // 350 and the result -10; with 100 and 110 it is 10. The limit of 20 is enough because Jupiter's
  // phase angle stays near 12 degrees at most.
  if (a > 20.0) a -= 360.0;
  return a;
}

// Positive X lies to the left on the screen, and the final - 2 puts the centre of the 3 x 3 block
// on the moon. With R = 20, cx = 320 and X = 5, -100.5 rounds to the even -100, so the cell starts
// at 218 and the block covers 219 ... 221. Visibility is decided before x is limited: a moon at
// 700 gets a cell at 630 whose background can still be saved, but its block is not drawn.
MoonCellPlace MoonCellFor(const GalileanMoon& moon, int R, int cx, int cy) {
  int x = cx + RoundHalfEven(-moon.X * R - 0.5) - 2;
  const int y = cy + RoundHalfEven(-moon.Y * R / 1.3715 + 0.5) - 2;
  MoonCellPlace c;
  c.Visible = x >= 3 && x <= 630;
  if (x < 2) x = 2;
  if (x > 630) x = 630;
  c.X = static_cast<int16_t>(x);
  c.Y = static_cast<int16_t>(y);
  return c;
}

// The shadow's sideways shift, in the same unit as the orbit radius and with the sign of the phase
// angle. For an orbit radius of 15, an angle of 10 degrees gives 0.174 x 15, about 2.6. k counts
// from 1.
double MoonShadowOffset(double phase_angle, int k) {
  return std::sin(phase_angle * kRadiansPerDegree) *
         MoonOrbitRadius[static_cast<std::size_t>(k - 1)];
}

bool MoonInJupiterShadow(const GalileanMoon& moon, double shadow_offset) {
  double W = 0;
  // The test keeps the root from a negative argument. The half width 0.5 + W is 1 at Y = 0, 0.9 at
  // Y = 0.6, and 0.5 from |Y| = 1 on. U must also lie within 30 degrees of 180, the far side of
  // the orbit.
  if (std::fabs(moon.Y) < 1) W = std::sqrt(1 - moon.Y * moon.Y) / 2;
  return shadow_offset - 0.5 - W < moon.X && moon.X < shadow_offset + 0.5 + W && moon.U > 150 &&
         moon.U < 210;
}

bool MoonShadowOnDisc(const GalileanMoon& moon, int cell_x, double shadow_offset, int R, int cx) {
  // The same shift as in DrawJupiterMoons, so the test applies to the place where the block will
  // go. It is subtracted because X grows to the left: with R = 20, an offset of 2.6 moves the
  // shadow 52 pixels left. The window is two disc radii to each side.
  const double x = cell_x - shadow_offset * R;
  return (moon.U > 320 || moon.U < 40) && cx - 2 * R < x && x < cx + 2 * R;
}

// U is 0 at the near point of the orbit, so the near side wraps through 360. Exactly 60 and 300
// count as behind.
bool MoonInFrontOfDisc(double u) { return u > 300 || u < 60; }

// A step past the limit ends on the limit, and at the largest size the radius stays as it is.
int LargerJupiterDisc(int R) {
  R += kJupiterDiscStep;
  return R > kJupiterDiscLargest ? kJupiterDiscLargest : R;
}

int SmallerJupiterDisc(int R) {
  R -= kJupiterDiscStep;
  return R < kJupiterDiscSmallest ? kJupiterDiscSmallest : R;
}

// U = 0 lies straight below the centre, 90 to the left and 180 above, so the plan is seen with the
// observer at the bottom and left agrees with the main picture. An orbit radius of 15 at scale 4
// lies 60 pixels from the centre.
ChartPoint OrbitPlanDash(double u, int k, int x0, int y0, double scale) {
  const double r = MoonOrbitRadius[static_cast<std::size_t>(k - 1)] * scale;
  ChartPoint p;
  p.X = static_cast<int16_t>(std::lround(x0 - std::sin(u * kRadiansPerDegree) * r));
  p.Y = static_cast<int16_t>(std::lround(y0 + std::cos(u * kRadiansPerDegree) * r));
  return p;
}

// Shadows go newest first: a later shadow may have saved an earlier one's pixels.
void RemoveJupiterMoons() {
  for (int k = kGalileanMoonCount - 1; k >= 0; --k) {
    JupiterMoonState& m = Jupiter.Moons[k];
    if (m.ShadowDrawn) platform::PutImage(m.ShadowX, m.ShadowY, m.ShadowBackground);
    m.ShadowDrawn = false;
  }
  // Cells come after the shadows, since a shadow's saved pixels may contain a moon that would
  // otherwise come back. Their own order does not matter, as all cells were saved before any moon
  // was drawn.
  for (JupiterMoonState& m : Jupiter.Moons) {
    if (m.BackgroundSaved) platform::PutImage(m.CellX, m.CellY, m.Background);
    m.BackgroundSaved = false;
  }
}

// Drops the saved pixels without putting them back. Clearing DashDrawn also makes DrawOrbitPlan
// paint its central disc again.
void ForgetJupiterCells() {
  for (JupiterMoonState& m : Jupiter.Moons) {
    m.BackgroundSaved = false;
    m.ShadowDrawn = false;
    m.DashDrawn = false;
  }
}

// Each moon is drawn after its own shadow and after the moons and shadows before it.
void DrawJupiterMoons(int cx, int cy) {
  const int R = shell::Sky.JupiterDiscRadius;
  for (JupiterMoonState& m : Jupiter.Moons) m.Place = MoonCellFor(m.Moon, R, cx, cy);
  // Old moons and shadows must be gone before the new backgrounds are read, or they would be saved
  // as part of the picture.
  RemoveJupiterMoons();
  for (JupiterMoonState& m : Jupiter.Moons) {
    // The cell position is kept apart from Place, because the update overwrites Place before the
    // old cell has been put back.
    m.CellX = m.Place.X;
    m.CellY = m.Place.Y;
    m.Background = platform::GetImage(m.CellX, m.CellY, m.CellX + kMoonCellSize - 1,
                                      m.CellY + kMoonCellSize - 1);
    m.BackgroundSaved = true;
  }
  for (int k = 0; k < kGalileanMoonCount; ++k) {
    JupiterMoonState& m = Jupiter.Moons[k];
    const int dimming = m.MoonEclipsed ? 4 : 0;
    if (m.ShadowOnDisc) {
      m.ShadowX = static_cast<int16_t>(RoundHalfEven(m.CellX - m.ShadowOffset * R));
      m.ShadowY = m.CellY;
      m.ShadowBackground = platform::GetImage(m.ShadowX, m.ShadowY, m.ShadowX + kMoonCellSize - 1,
                                              m.ShadowY + kMoonCellSize - 1);
      DrawBlock(m.ShadowX, m.ShadowY, 0);
      m.ShadowDrawn = true;
    }
    // The background was saved before this round's moons were drawn, so another moon is not taken
    // for the disc. A moon that is not in front disappears as soon as one pixel of its cell
    // touches the disc.
    const bool may_draw = !OverDisc(m.Background) || MoonInFrontOfDisc(m.Moon.U);
    if (may_draw && m.Place.Visible) DrawBlock(m.CellX, m.CellY, MoonColour[k] - dimming);
  }
}

void DrawOrbitPlan(int x0, int y0, double scale) {
  // The first moon's flag stands for the whole plan: the centre is painted only when no dash has
  // been drawn since the last ForgetJupiterCells. Its radius is one unit of the plan's scale.
  if (!Jupiter.Moons[0].DashDrawn) {
    platform::SetFillStyle(platform::FillPattern::kSolid, kJupiterDiscColour);
    platform::SetColor(kJupiterDiscColour);
    const int r = static_cast<int>(scale);
    platform::FillEllipse(x0, y0, r, r);
    platform::SetColor(15);
  }
  for (int k = 0; k < kGalileanMoonCount; ++k) {
    JupiterMoonState& m = Jupiter.Moons[k];
    const ChartPoint p = OrbitPlanDash(m.Moon.U, k + 1, x0, y0, scale);
    // The old dash is removed before the new background is read; otherwise an overlapping dash
    // would be saved and later put back.
    if (m.DashDrawn) platform::PutImage(m.DashX, m.DashY, m.DashBackground);
    m.DashBackground = platform::GetImage(p.X, p.Y, p.X + 1, p.Y);
    platform::PutPixel(p.X, p.Y, MoonColour[k]);
    platform::PutPixel(p.X + 1, p.Y, MoonColour[k]);
    m.DashX = p.X;
    m.DashY = p.Y;
    m.DashDrawn = true;
  }
}

void DrawMoonLegend(int x, int y) {
  for (int k = 1; k <= kGalileanMoonCount; ++k) {
    const int colour = MoonColour[static_cast<std::size_t>(k - 1)];
    // Moon k has its block in rows 10k - 9 to 10k - 7, so 1 ... 3 for the first and 11 ... 13 for
    // the second. The name starts two pixels above its block.
    for (int dy = 10 * k - 9; dy <= 10 * k - 7; ++dy) {
      for (int dx = 1; dx <= 3; ++dx) platform::PutPixel(x + dx, y + dy, colour);
    }
    platform::SetColor(15);
    platform::DrawText(x + 10, y + 10 * k - 11, MoonName[static_cast<std::size_t>(k - 1)]);
  }
  platform::DrawText(555, 112, "F1 Help");
}

// Needs the picture area selected on entry and leaves it selected. The ephemeris comes first
// because the moons use its instant and the phase angle its longitudes; within the loop, the
// eclipse and shadow tests need the offset computed just before them.
void UpdateJupiterView() {
  using shell::Sky;
  shell::UpdateZoneOfPlace();
  astro::ComputeSunAndJupiter(Sky.Year, Sky.Month, Sky.Day, Sky.Hour, Sky.Minute, Sky.Second,
                              Sky.Longitude, Sky.Latitude, Sky.TimeZone, false, shell::Eph);
  const GalileanMoons moons = ComputeGalileanMoons(shell::Eph.Instant);
  const astro::BodyPosition& jupiter = shell::Eph.Planet(astro::Planet::kJupiter);
  Jupiter.JupiterPhaseAngle = JupiterPhaseAngle(shell::Eph.Sun.EarthL, jupiter.L, jupiter.Lambda);
  const int R = Sky.JupiterDiscRadius;
  for (int k = 0; k < kGalileanMoonCount; ++k) {
    JupiterMoonState& m = Jupiter.Moons[k];
    m.Moon = moons[k];
    m.Place = MoonCellFor(m.Moon, R, Jupiter.Cx, Jupiter.Cy);
    m.ShadowOffset = MoonShadowOffset(Jupiter.JupiterPhaseAngle, k + 1);
    m.MoonEclipsed = MoonInJupiterShadow(m.Moon, m.ShadowOffset);
    m.ShadowOnDisc = MoonShadowOnDisc(m.Moon, m.Place.X, m.ShadowOffset, R, Jupiter.Cx);
  }
  DrawJupiterMoons(Jupiter.Cx, Jupiter.Cy);
  DrawOrbitPlan(kPlanX, kPlanY, kPlanScale);
  shell::SelectArea(ScreenArea::kInfoBand);
  platform::SetColor(15);
  platform::SetFillStyle(platform::FillPattern::kSolid, 0);
  shell::DrawTimePanel(10, 10);
  shell::SelectArea(ScreenArea::kSkyPicture);
}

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
  shell::Sky.JupiterDiscRadius =
      static_cast<int16_t>(LargerJupiterDisc(shell::Sky.JupiterDiscRadius));
  shell::SelectArea(ScreenArea::kSkyPicture);
  // Moons go before the disc is painted; putting back their old pixels afterwards would leave
  // pieces of the former picture on it.
  RemoveJupiterMoons();
  DrawJupiterDisc();
  UpdateJupiterView();
}

// Down: the largest disc wiped, the disc 5 pixels smaller (at least 10) drawn again.
void ReduceJupiterDisc() {
  shell::Sky.JupiterDiscRadius =
      static_cast<int16_t>(SmallerJupiterDisc(shell::Sky.JupiterDiscRadius));
  shell::SelectArea(ScreenArea::kSkyPicture);
  RemoveJupiterMoons();
  platform::SetFillStyle(platform::FillPattern::kEmpty, 0);
  platform::SetColor(0);
  // Wiping at the largest radius removes a disc of whatever size was shown, as the old radius has
  // already been overwritten. Colour 0 blackens the outline as well.
  platform::FillEllipse(Jupiter.Cx, Jupiter.Cy, kJupiterDiscLargest, kJupiterDiscLargest);
  DrawJupiterDisc();
  UpdateJupiterView();
}

ViewDefinition JupiterViewDefinition(int cx, int cy) {
  using platform::keys::kDown;
  using platform::keys::kF1;
  using platform::keys::kF10;
  using platform::keys::kUp;
  // The build and key functions take no arguments, so the centre is passed to them through the
  // shared state and must be set before the loop runs.
  Jupiter.Cx = cx;
  Jupiter.Cy = cy;
  ViewDefinition view;
  view.Kind = kKind;
  view.Build = BuildJupiterScreen;
  view.Update = UpdateJupiterView;
  view.Keys = {
      {Extended(kUp), EnlargeJupiterDisc},
      {Extended(kDown), ReduceJupiterDisc},
      {Extended(kF1), ShowJupiterHelp},
      {Extended(kF10),
       [] {
         shell::SelectArea(ScreenArea::kInfoBand);
         ShowDataTable(20, 80, kKind, true);
         shell::SelectArea(ScreenArea::kSkyPicture);
       }},
      {Letter('E'),
       [] {
         if (ShowEventsTable(kKind)) UpdateJupiterView();
       }},
  };
  view.AfterStepDialog = DrawJupiterStepLabel;
  return view;
}

// Runs the view with Jupiter at (cx, cy) until Escape.
void JupiterMoonsView(int cx, int cy) { RunViewLoop(JupiterViewDefinition(cx, cy)); }

}  // namespace views
