/*
 * Draws the help page of each of the four sky views and holds it on the screen until a key
 * arrives. Control runs from ShowHelpPanel through DrawHelpPanel to one drawing routine per view
 * kind, which sets fixed lines of text, arrows and, for the heliocentric view, a sample picture at
 * fixed pixels. Three of the kinds also get an example data table in the info band, to which the
 * arrows point down. All routines share the graphics state, so the selected area, drawing colour
 * and fill style left by one step carry over into the next.
 */
#include "views/help_panel.h"

#include <string_view>

#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/offered_keys.h"
#include "shell/screen.h"
#include "views/data_table.h"
#include "views/screen_body.h"

namespace views {

using shell::ScreenArea;

namespace {

// One line of 8x8 text at (x, y).
struct HelpLine {
  // Pixels within the area selected at the time of drawing, not on the whole screen.
  int X, Y;
  // Does not own its characters. The lines here are literals, which live as long as the program;
  // text built at run time would have to outlive the DrawText call.
  std::string_view Text;
};

// In: a colour and lines of text. Out: the lines drawn in that colour (it stays set).
void DrawLines(int colour, std::initializer_list<HelpLine> lines) {
  platform::SetColor(colour);
  for (const HelpLine& l : lines) platform::DrawText(l.X, l.Y, l.Text);
}

// A down-pointing arrow at x from y = top to y = 345, in the drawing colour.
void DrawArrow(int x, int top) {
  // The tip stays at y = 345, with its wings starting at y = 335, so top should be less than 335
  // for a shaft to show above the head; the shortest arrow here starts at 325.
  platform::Line(x, top, x, 345);
  platform::Line(x - 5, 335, x, 345);
  platform::Line(x + 5, 335, x, 345);
}

// The four lines about distances, shared by the equatorial and horizon panels.
constexpr HelpLine kDistanceLines[] = {{470, 280, "Distance from Earth"},
                                       {470, 292, "Planets in AE"},
                                       {470, 302, "( 1AE = 149 Mio km )"},
                                       {470, 314, "Moon in kilometers."}};

// In: a colour. Out: the four distance lines drawn in it.
void DrawDistanceLines(int colour) {
  platform::SetColor(colour);
  // An array does not convert to the initializer_list that DrawLines takes, hence a loop of its
  // own.
  for (const HelpLine& l : kDistanceLines) platform::DrawText(l.X, l.Y, l.Text);
}

// Heliocentric: a sample of the heliocentric drawing and the keys (kOrbitPicture).
void DrawHeliocentricHelp() {
  // Same centre, radius and colour as the Sun of the heliocentric view; a change there needs one
  // here for the sample to match.
  platform::SetFillStyle(platform::FillPattern::kSolid, 14);
  platform::SetColor(14);
  platform::FillEllipse(240, 240, 4, 4);
  platform::SetFillStyle(platform::FillPattern::kSolid, 0);

  platform::SetColor(11);
  // Concentric with the Sun; the largest circle spans 20 to 460 on both axes.
  for (int r : {30, 100, 150, 220}) platform::Circle(240, 240, r);
  // The angles follow HelioPosition: 0 degrees above the Sun, 90 to its left, 270 to its right. A
  // hex escape takes in every hex digit that follows it, so the character after \xF8 must not be
  // 0-9 or a letter from A to F in either case.
  DrawLines(11, {{30, 240, "90\xF8"}, {420, 240, "270\xF8"}, {220, 30, "0/360\xF8"}});

  // The symbols stand at fixed pixels, not at results of HelioPosition, so date and zoom do not
  // move them. The Earth, for example, is 110 left of and 100 below the Sun, about 149 pixels away
  // and so next to the circle of radius 150.
  shell::DrawBodySymbol(true, 250, 260, BodyNumber(ScreenBody::kMercury), 1);
  shell::DrawBodySymbol(true, 180, 148, BodyNumber(ScreenBody::kVenus), 2);
  shell::DrawBodySymbol(true, 130, 340, BodyNumber(ScreenBody::kEarth), 13);
  shell::DrawBodySymbol(true, 400, 79, BodyNumber(ScreenBody::kMars), 4);
  DrawLines(15,
            {{270, 258, "Mercury"}, {200, 150, "Venus"}, {150, 340, "Earth"}, {420, 78, "Mars"}});
  DrawLines(3, {{221, 223, "Sun  "}});

  // Blanks the lower right part of the circles before the key list is written over it, using the
  // solid fill in colour 0 set after the Sun. The label "Earth" starts at x = 150 and is 5 * 8 =
  // 40 pixels wide, so it ends just short of the bar's left edge at 200.
  platform::Bar(200, 300, 477, 470);
  DrawLines(15, {{210, 300, "Operate"}});
  // Text only: Up, Down and F10 are bound in HelioViewDefinition, so a change of keys there has to
  // be repeated here.
  DrawLines(5, {{210, 320, "F   Animation Forwards "},
                {210, 330, "B   Animation Backwards"},
                {210, 340, "D   Enter Date    "},
                {210, 350, "T   Enter Time   "},
                {210, 360, "R   Realtime"},
                {210, 380, "Arrow left  Time Forwards"},
                {210, 390, "Arrow right Time Backwards"},
                {210, 400, "Arrow up    Expand"},
                {210, 410, "Arrow down  Reduce"},
                {210, 430, "F4  Enter Interval"},
                {210, 440, "F10 Show Data-Table"},
                {210, 460, "ESC Mainmenu"}});
}

// Equatorial, horizon, Jupiter moons: the frame, title and keys of the band panels (kSkyPicture).
void DrawBandFrame(std::string_view title, std::initializer_list<HelpLine> keys) {
  platform::SetColor(9);
  // Divides the panel: the key lists passed in lie at y = 70 to 140, the explanations of each view
  // from y = 205 down.
  platform::Line(0, 180, 639, 180);
  DrawLines(14, {{30, 20, title}});
  DrawLines(15, {{30, 50, "Operate"}});
  DrawLines(5, keys);
}

// Equatorial: keys and explanations of the equatorial view (kSkyPicture).
void DrawEquatorialHelp() {
  DrawBandFrame("Sun, moon and planets aequatorial", {{30, 70, "F   Animation Forwards "},
                                                      {30, 80, "B   Animation Backwards"},
                                                      {30, 90, "D   Enter Date    "},
                                                      {30, 100, "T   Enter Time   "},
                                                      {30, 120, "M   Moon On/Off"},
                                                      {30, 140, "R   Realtime"},
                                                      {310, 70, "Arrow left  Time Forwards"},
                                                      {310, 80, "Arrow right Time Backwards"},
                                                      {310, 100, "F4  Enter Interval"},
                                                      {310, 120, "F10 Show Data-Table"},
                                                      {310, 140, "ESC Mainmenu"}});
  DrawLines(15, {{20, 220, "Rigth ascension (RA/\xE0) and declination (DA/\xEB) are importend "},
                 {20, 230, "coordinates in astronomy. Stars have nearly constant RA and DA."}});
  // Takes colour 15 from the DrawLines call above; the arrows of the other panels have a SetColor
  // of their own.
  DrawArrow(590, 325);
  DrawDistanceLines(15);
  DrawLines(15, {{20, 280, "UTC   : Worldtime / Greenwich"},
                 {20, 290, "Local : Time-Zone : PT / MT .."}});
  DrawLines(12, {{20, 320, "Interval : 1440 min. =>"}, {20, 330, "Interval between calculating."}});
}

// Horizon: keys and explanations of the horizon view (kSkyPicture).
void DrawHorizonHelp() {
  DrawBandFrame("Graphic horizon", {{30, 70, "F   Animation Forwards "},
                                    {30, 80, "B   Animation Backwards"},
                                    {30, 90, "D   Enter Date    "},
                                    {30, 100, "T   Enter Time   "},
                                    {30, 120, "C   Change Location"},
                                    {30, 130, "W   Diary"},
                                    {30, 140, "R   Realtime"},
                                    {310, 70, "Arrow left  Time Forwards"},
                                    {310, 80, "Arrow right Time Backwards"},
                                    {310, 100, "F2  Worldmap with City"},
                                    {310, 110, "F4  Enter Interval"},
                                    {310, 120, "F7  Expand / Reduce"},
                                    {310, 130, "F10 Show Data-Table"},
                                    {310, 140, "ESC Mainmenu"}});
  platform::SetColor(10);
  // The arrow runs down past the altitude text. With its wings it reaches x = 325, while that text
  // starts at x = 350, so neither can move far without crossing the other.
  DrawArrow(320, 245);
  DrawLines(10, {{290, 205, "Azimuth : "},
                 {290, 220, "  0\xF8 = South  90\xF8 = West  180\xF8 = North"},
                 {290, 230, "270\xF8 = East   45\xF8 = Souteast  etc."}});
  platform::SetColor(14);
  DrawArrow(450, 275);
  DrawLines(14,
            {{350, 250, "Altitude, positive above the"}, {350, 260, "horizon, negative below."}});
  platform::SetColor(6);
  // Starts below the last distance line, which lies at y = 314 and is 8 pixels high.
  DrawArrow(590, 325);
  DrawDistanceLines(6);
  DrawLines(9, {{20, 205, "UTC   : Worldtime / Greenwich"},
                {20, 217, "Local : Time-Zone : PT / MT .."},
                {20, 240, "Location with Coordinates : "},
                {20, 252, "EL = Longitude East"},
                {20, 262, "WL = Longitude West"},
                {20, 272, "NB = Latitude  North"},
                {20, 282, "SB = Latitude  South"}});
  DrawLines(4, {{20, 310, "The Horizon may be edited"}, {20, 320, "in the file HORIZONT.DAT."}});
}

// Jupiter moons: keys and explanations of the Jupiter-moons view (kSkyPicture).
void DrawJupiterHelp() {
  DrawBandFrame("Jupiter with his four brightest moons", {{30, 70, "F   Animation Forwards "},
                                                          {30, 80, "B   Animation Backwards"},
                                                          {30, 90, "D   Enter Date    "},
                                                          {30, 100, "T   Enter Time   "},
                                                          {30, 120, "R   Realtime"},
                                                          {30, 140, "ESC Mainmenu"},
                                                          {310, 70, "Arrow left  Time Forwards"},
                                                          {310, 80, "Arrow right Time Backwards"},
                                                          {310, 100, "Arrow up    Expand Jupiter"},
                                                          {310, 110, "Arrow down  Reduce Jupiter"},
                                                          {310, 130, "F4  Enter Interval"},
                                                          {310, 140, "F10 Show Data-Table"}});
  platform::SetColor(10);
  DrawArrow(400, 290);
  DrawLines(10, {{290, 250, "Azimuth : "},
                 {290, 260, "  0\xF8 = South  90\xF8 = West  180\xF8 = North"},
                 {290, 270, "270\xF8 = East   45\xF8 = Souteast  etc."}});
  platform::SetColor(14);
  DrawArrow(530, 325);
  DrawLines(14, {{450, 290, "Altitude, postive "},
                 {450, 300, "above the horizon,"},
                 {450, 310, "negative below."}});
  platform::SetColor(4);
  // Starts under the two lines about observing and passes left of the azimuth text, which begins
  // at x = 290.
  DrawArrow(210, 250);
  DrawLines(4, {{200, 220, "You can observe jupiter with its four brightest"},
                {200, 230, "moons with a good binocular. Try it !"}});
  platform::SetColor(6);
  DrawArrow(60, 270);
  DrawLines(6, {{20, 220, "Date and Time."}});
}

// The example table of a band panel in kInfoBand, then `area` selected again.
void DrawExampleTable(ViewKind kind, ScreenArea area) {
  // The table goes into another area, so the caller's area is selected again below; otherwise any
  // later drawing of the panel would land in the info band.
  shell::SelectArea(ScreenArea::kInfoBand);
  platform::SetColor(15);
  if (kind == ViewKind::kJupiterMoons)
    ShowDataTable(20, 80, kind, false);
  else
    ShowDataTable(215, 10, kind, false);
  shell::SelectArea(area);
  platform::SetColor(15);
}

}  // namespace

// Draws the panel without waiting for a key. The area is cleared before its text is drawn, and in
// each case the panel ends with `area` selected. The heliocentric panel has no example table, as
// its sample picture takes that place.
void DrawHelpPanel(ViewKind kind, ScreenArea area) {
  // The Jupiter panel computes and draws its table before it clears its area.
  if (kind == ViewKind::kJupiterMoons) DrawExampleTable(kind, area);
  shell::SelectArea(area);
  shell::ClearArea(area, 0);
  switch (kind) {
    case ViewKind::kHeliocentric: DrawHeliocentricHelp(); break;
    case ViewKind::kEquatorial:
      DrawEquatorialHelp();
      DrawExampleTable(kind, area);
      break;
    case ViewKind::kHorizon:
      DrawHorizonHelp();
      DrawExampleTable(kind, area);
      break;
    case ViewKind::kJupiterMoons: DrawJupiterHelp(); break;
    // Any other kind leaves the area cleared and empty, and ShowHelpPanel still waits for a key on
    // it.
    default: break;
  }
}

// Draws the panel, waits for a key and returns with `area` selected. The capture is created before
// the drawing so that its lines can be handed to the offered keys, and being declared first it is
// also destroyed after them.
void ShowHelpPanel(ViewKind kind, ScreenArea area) {
  platform::DrawnTextCapture drawn;
  DrawHelpPanel(kind, area);
  const platform::OfferedKeysScope offered({{"Esc"}, false, "Esc", drawn.Lines()});
  // Ends on any key, not just the Esc on offer. The loop leaves the key unread, and DiscardKeys
  // then drops it, so that the key closing the panel is not also taken as a command by the view.
  while (!platform::KeyWaiting()) {
  }
  platform::DiscardKeys();
  shell::SelectArea(area);
  // UpdateHelioView wipes only the cells of its symbols, so the circles and text of the sample
  // would stay without this; the view's F1 handler then draws the Sun and the planets again. For
  // the other kinds the panel is still on the screen on return, and redrawing is left to the
  // caller.
  if (kind == ViewKind::kHeliocentric) shell::ClearArea(area, 0);
}

}  // namespace views
