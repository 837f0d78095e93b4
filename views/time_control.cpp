#include "views/time_control.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/clock.h"
#include "platform/graphics.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/offered_keys.h"
#include "shell/config.h"
#include "shell/screen.h"
#include "shell/sky_clock.h"
#include "shell/state.h"
#include "zones/zones.h"

namespace views {

using shell::ScreenArea;

namespace {

constexpr int kTypingColour = 15;
constexpr std::uint8_t kFullBlock = 219;

// One animation step per frame of a 60 Hz window, in microseconds. The pace
// follows the platform's steady clock: real time in a window, the virtual clock
// in a headless run, so there it takes the same steps on any machine.
constexpr std::int64_t kFramePeriodUs = 16667;
// Longest sleep of the real-time loop between looks at the clock and the keys.
constexpr int kRealTimeNapMs = 20;

// In: x, y and a text of 8x8 cells. Draws it in the drawing colour.
void DrawCells(int x, int y, std::string_view text) { platform::DrawText(x, y, text); }

// The last column (relative to the selected area) left of the area's right
// frame line. The line editor and the dialogs draw and clear no further, so a
// long entry never eats into the frame around them.
int FieldRightEdge() {
  const platform::Viewport v = platform::GetViewport();
  return v.X2 - v.X1 - 1;
}

// True when the 8x8 cell at column x lies wholly left of the frame.
bool CellFits(int x) { return x + 7 <= FieldRightEdge(); }

// A bar in the current fill style from (x1, y1) to (x2, y2), cut at the frame.
void BarInField(int x1, int y1, int x2, int y2) {
  x2 = std::min(x2, FieldRightEdge());
  if (x2 >= x1) platform::Bar(x1, y1, x2, y2);
}

// The right edge (exclusive) of what ReadLineAt left at field_x for `text`.
int TypedReach(int field_x, const std::string& text) {
  return field_x + 8 * static_cast<int>(text.size()) + 8;
}

// Reads one field of a dialog: clears the field box (field_x, row) to
// (box_right, row + 8), widened to what the previous try left on the row, draws
// the prompt at (x, row) and reads a number at (field_x, row). `reach` grows to
// the right edge of the typed text.
double ReadDialogField(int x, int row, int field_x, int box_right, std::string_view prompt,
                       int& row_reach, int& reach) {
  BarInField(field_x, row, std::max(box_right, row_reach), row + 8);
  DrawCells(x, row, prompt);
  std::string text = ReadLineAt(field_x, row);
  row_reach = TypedReach(field_x, text);
  reach = std::max(reach, row_reach);
  return TextToNumber(text);
}

}  // namespace

// ---- Instant ----------------------------------------------------------------

void NormaliseInstant() {
  shell::UpdateZoneOfPlace();
  const astro::CalendarDate d = astro::JulianToCalendar(
      astro::CalendarToJulian(shell::Sky.Year, shell::Sky.Month, shell::Sky.Day, shell::Sky.Hour,
                              shell::Sky.Minute, shell::Sky.Second));
  shell::Sky.Year = d.Year;
  shell::Sky.Month = d.Month;
  shell::Sky.Day = d.Day;
  shell::Sky.Hour = d.Hour;
  shell::Sky.Minute = d.Minute;
  shell::Sky.Second = d.Second;
}

// ---- Line editor -----------------------------------------------------------------

std::string ReadLineAt(int x, int y) {
  std::string text;
  const int start = x;
  const platform::OfferedKeysScope offered({{"Enter", "Backspace"}, true, ""});
  // Draws one cell's text at column cx when the cell fits in the field.
  auto draw_cell = [y](int cx, std::string_view cell) {
    if (CellFits(cx)) DrawCells(cx, y, cell);
  };
  for (;;) {
    draw_cell(x, "_");
    const platform::WholeKey whole = platform::ReadKeyWhole();
    if (whole.Extended) continue;
    const std::uint8_t key = whole.Code;
    if (key >= 32 && key <= 125) {
      platform::SetColor(0);
      draw_cell(x, "_");
      platform::SetColor(kTypingColour);
      const char ch = static_cast<char>(key);
      draw_cell(x, std::string_view(&ch, 1));
      text.push_back(ch);
      x += 8;
    } else if ((key == platform::keys::kBackspace || key == platform::keys::kDelete127) &&
               x > start) {
      platform::SetColor(0);
      draw_cell(x, "_");
      x -= 8;
      const char block = static_cast<char>(kFullBlock);
      draw_cell(x, std::string_view(&block, 1));
      platform::SetColor(kTypingColour);
      text.pop_back();
    } else if (key == platform::keys::kEnter) {
      platform::SetColor(0);
      draw_cell(x, "_");
      platform::SetColor(kTypingColour);
      return text;
    }
  }
}

double TextToNumber(std::string_view text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  auto digits = [&] {
    std::size_t from = i;
    while (i < n && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    return i - from;
  };
  while (i < n && text[i] == ' ') ++i;
  const std::size_t begin = i;
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t mantissa = digits();
  if (i < n && text[i] == '.') {
    ++i;
    mantissa += digits();
  }
  if (mantissa == 0) return 0;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    if (digits() == 0) return 0;
  }
  const std::size_t end = i;
  while (i < n && text[i] == ' ') ++i;
  if (i != n) return 0;
  std::string number(text.substr(begin, end - begin));
  errno = 0;
  double value = std::strtod(number.c_str(), nullptr);
  if (errno == ERANGE && std::fabs(value) > 1) return 0;
  if (!std::isfinite(value)) return 0;
  return value;
}

bool RoundTo16(double value, int16_t& rounded) {
  if (!std::isfinite(value)) return false;
  double r = std::round(value);
  if (r < -32768.0 || r > 32767.0) return false;
  rounded = static_cast<int16_t>(r);
  return true;
}

// ---- Dialogs -------------------------------------------------------------------------

void EnterDate(int x, int y, shell::ScreenArea area, shell::ScreenArea return_area, int16_t& year,
               int16_t& month, int16_t& day) {
  shell::SelectArea(area);
  struct Field {
    const char* Prompt;
    int Lowest, Highest;
    int16_t* Out;
  };
  const Field fields[3] = {
      {"Year  :", 1, 9998, &year}, {"Month :", 1, 12, &month}, {"Day   :", 1, 31, &day}};
  int reach = x + 100;
  for (int f = 0; f < 3; ++f) {
    const int row = y + 10 * f;
    int row_reach = 0;
    for (;;) {
      double v = ReadDialogField(x, row, x + 60, x + 110, fields[f].Prompt, row_reach, reach);
      int16_t r = 0;
      if (RoundTo16(v, r) && r >= fields[f].Lowest && r <= fields[f].Highest) {
        *fields[f].Out = r;
        break;
      }
    }
  }
  BarInField(x, y, std::max(x + 100, reach), y + 27);
  shell::SelectArea(return_area);
}

void EnterTime(int x, int y, shell::ScreenArea area, shell::ScreenArea return_area, int16_t& hour,
               int16_t& minute, int16_t& second) {
  shell::SelectArea(area);
  struct Field {
    const char* Prompt;
    int Highest;
    int16_t* Out;
  };
  const Field fields[3] = {
      {"Hour    :", 23, &hour}, {"Minute  :", 59, &minute}, {"Second  :", 59, &second}};
  // The fields end at x + 130, so the dialog clears to there at the end.
  int reach = x + 130;
  for (int f = 0; f < 3; ++f) {
    const int row = y + 10 * f;
    int row_reach = 0;
    for (;;) {
      double v = ReadDialogField(x, row, x + 80, x + 130, fields[f].Prompt, row_reach, reach);
      if (v < 0) v = 0;
      int16_t r = 0;
      if (RoundTo16(v, r) && r <= fields[f].Highest) {
        *fields[f].Out = r;
        break;
      }
    }
  }
  BarInField(x, y, reach, y + 27);
  shell::SelectArea(return_area);
}

void EnterReal(int x, int y, shell::ScreenArea area, shell::ScreenArea return_area, double lowest,
               double highest, std::string_view prompt, double& value) {
  shell::SelectArea(area);
  const int field_x = x + 8 * static_cast<int>(prompt.size()) + 8;
  do {
    DrawCells(x, y, prompt);
    std::string text = ReadLineAt(field_x, y);
    value = TextToNumber(text);
    BarInField(x, y, std::max(field_x + 48, TypedReach(field_x, text)), y + 8);
  } while (!(lowest <= value && value <= highest));
  shell::SelectArea(return_area);
}

void EnterStep(int x, int y, shell::ScreenArea area, shell::ScreenArea return_area,
               std::string_view prompt, int16_t& value) {
  shell::SelectArea(area);
  const int field_x = x + 8 * static_cast<int>(prompt.size()) + 8;
  DrawCells(x, y, prompt);
  std::string text = ReadLineAt(field_x, y);
  double v = TextToNumber(text);
  BarInField(x, y, std::max(field_x + 48, TypedReach(field_x, text)), y + 8);
  if (v > 9999) v = 60;
  // A negative value too large for 16 bits would wrap; it becomes -60, the
  // mirror of the rule above.
  if (v < -32768) v = -60;
  int16_t r = 0;
  RoundTo16(v, r);
  value = r;
  shell::SelectArea(return_area);
}

// ---- 16-bit step arithmetic ----------------------------------------------------

int16_t AddWrapped16(int16_t field, int16_t step) {
  return static_cast<int16_t>(
      static_cast<uint16_t>(static_cast<uint16_t>(field) + static_cast<uint16_t>(step)));
}

int16_t SubtractWrapped16(int16_t field, int16_t step) {
  return static_cast<int16_t>(
      static_cast<uint16_t>(static_cast<uint16_t>(field) - static_cast<uint16_t>(step)));
}

// ---- Time keys -------------------------------------------------------------------

std::vector<std::string> TimeKeyNames(const TimeKeySettings& settings) {
  std::vector<std::string> names = {"Left", "Right"};
  if (settings.Step) names.emplace_back("F4");
  for (const char* name : {"F", "B", "R", "D", "T"}) names.emplace_back(name);
  if (settings.ClockKey) names.emplace_back("A");
  if (settings.ZoneKey) names.emplace_back("Z");
  if (settings.PrecisionKeys) {
    names.emplace_back("G");
    names.emplace_back("U");
  }
  return names;
}

TimeKeySettings TimeKeySettingsFor(ViewKind kind) {
  TimeKeySettings s;
  switch (kind) {
    case ViewKind::kHeliocentric:
      s.Field = SteppedField::kHour;
      s.Step = &shell::Sky.HelioStepHours;
      s.DateTime = {25, 350, ScreenArea::kSidePanel, ScreenArea::kOrbitPicture};
      s.StepDialog = {15, 350, ScreenArea::kSidePanel, ScreenArea::kOrbitPicture};
      s.StepPrompt = "Interval h :";
      s.PrecisionKeys = true;
      break;
    case ViewKind::kHorizon:
      s.Step = &shell::Sky.HorizonStepMinutes;
      s.DateTime = {320, 35, ScreenArea::kInfoBand, ScreenArea::kSkyPicture};
      s.StepDialog = {300, 45, ScreenArea::kInfoBand, ScreenArea::kSkyPicture};
      s.StepPrompt = "Interval in min. :";
      s.ZoneKey = true;
      s.ZoneDialog = {300, 45, ScreenArea::kInfoBand, ScreenArea::kSkyPicture};
      s.PrecisionKeys = true;
      break;
    case ViewKind::kJupiterMoons:
      s.Step = &shell::Sky.JupiterStepMinutes;
      s.DateTime = {320, 25, ScreenArea::kInfoBand, ScreenArea::kSkyPicture};
      s.StepDialog = {320, 35, ScreenArea::kInfoBand, ScreenArea::kSkyPicture};
      s.StepPrompt = "Interval in min. :";
      s.ZoneKey = true;
      s.ZoneDialog = {320, 35, ScreenArea::kInfoBand, ScreenArea::kSkyPicture};
      s.ClockKey = true;
      break;
    case ViewKind::kEquatorial:
    default:
      s.Step = &shell::Sky.EquatorialStepMinutes;
      s.DateTime = {320, 35, ScreenArea::kInfoBand, ScreenArea::kSkyPicture};
      s.StepDialog = {320, 45, ScreenArea::kInfoBand, ScreenArea::kSkyPicture};
      s.StepPrompt = "Interval in min. :";
      s.ZoneKey = true;
      s.ZoneDialog = {300, 45, ScreenArea::kInfoBand, ScreenArea::kSkyPicture};
      s.ClockKey = true;
      s.PrecisionKeys = true;
      break;
  }
  return s;
}

namespace {

// In: six instant fields, in or out of their calendar ranges. Out: whether the
// instant they make lies within 0001-01-01 00:00:00 ... 9998-12-31 23:59:59,
// the years the engine and its date and time texts are made for. Instants are
// whole seconds, so half a second of margin makes the test exact.
bool WithinEngineYears(int16_t year, int16_t month, int16_t day, int16_t hour, int16_t minute,
                       int16_t second) {
  static const double kFirst = astro::CalendarToJulian(1, 1, 1, 0, 0, 0);
  static const double kLast = astro::CalendarToJulian(9998, 12, 31, 23, 59, 59);
  constexpr double kHalfSecond = 0.5 / 86400.0;
  const double jd = astro::CalendarToJulian(year, month, day, hour, minute, second);
  return jd > kFirst - kHalfSecond && jd < kLast + kHalfSecond;
}

}  // namespace

bool StepInstant(const TimeKeySettings& settings, int sign) {
  int16_t step = settings.Step ? *settings.Step : 0;
  const bool hours = settings.Field == SteppedField::kHour;
  // A named zone's clock may go forward or back within the step: the step moves
  // the instant itself, and the local fields are shown from it.
  if (shell::ZoneOfPlace() != zones::kNoZone) {
    const std::int64_t seconds = std::int64_t{step} * (hours ? 3600 : 60) * (sign >= 0 ? 1 : -1);
    return shell::StepInstantInZone(seconds, WithinEngineYears);
  }
  int16_t& field = hours ? shell::Sky.Hour : shell::Sky.Minute;
  const int16_t moved = sign >= 0 ? AddWrapped16(field, step) : SubtractWrapped16(field, step);
  if (!WithinEngineYears(shell::Sky.Year, shell::Sky.Month, shell::Sky.Day,
                         hours ? moved : shell::Sky.Hour, hours ? shell::Sky.Minute : moved,
                         shell::Sky.Second))
    return false;
  field = moved;
  return true;
}

// In: settings, direction, the view's update. Steps and redraws, one step per
// frame, until a key is waiting; the key stays waiting.
// The pace: each step is presented at once, then the loop sleeps until the
// step after it is due, one frame period later; a sleep that lasted too long
// shortens the next one. The sleep is never longer than one period, and a
// loop that has fallen behind does not hurry to catch up.
void AnimateTime(const TimeKeySettings& settings, int sign, const ViewProcedure& update) {
  auto now_us = [] { return platform::MonotonicMilliseconds() * 1000; };
  std::int64_t due = now_us();
  do {
    // A step that would leave the engine's years ends the animation there, as
    // a key would; the view then waits for the next key.
    if (!StepInstant(settings, sign)) return;
    if (update) update();
    platform::PresentNow();
    const std::int64_t now = now_us();
    due += kFramePeriodUs;
    if (due < now) due = now;
    const std::int64_t rest = std::min(due - now, kFramePeriodUs);
    platform::SleepMs(static_cast<int>(rest / 1000));
  } while (!platform::KeyWaiting());
}

void FollowRealTime(const ViewProcedure& update) {
  do {
    const int remembered = shell::Sky.Second;
    platform::DateTime now = shell::ReadLocalClock();
    while (now.Second == remembered) {
      if (platform::KeyWaiting()) return;
      const int to_next_second = (100 - now.Hundredths) * 10;
      platform::SleepMs(std::clamp(to_next_second, 1, kRealTimeNapMs));
      now = shell::ReadLocalClock();
    }
    shell::StoreInstant(now);
    if (update) update();
  } while (!platform::KeyWaiting());
}

bool HandleTimeKey(const TimeKeySettings& settings, std::uint8_t code, bool extended,
                   const ViewProcedure& update, const ViewProcedure& after_step_dialog) {
  auto redraw = [&] {
    if (update) update();
  };
  if (extended) {
    switch (code) {
      case platform::keys::kLeft:
        if (StepInstant(settings, +1)) redraw();
        return true;
      case platform::keys::kRight:
        if (StepInstant(settings, -1)) redraw();
        return true;
      case platform::keys::kF4:
        if (!settings.Step) return false;
        EnterStep(settings.StepDialog.X, settings.StepDialog.Y, settings.StepDialog.Area,
                  settings.StepDialog.ReturnArea, settings.StepPrompt, *settings.Step);
        if (after_step_dialog) after_step_dialog();
        return true;
      default: return false;
    }
  }
  const DialogPlace& dt = settings.DateTime;
  switch (code) {
    case 'F': AnimateTime(settings, +1, update); return true;
    case 'B': AnimateTime(settings, -1, update); return true;
    case 'R': FollowRealTime(update); return true;
    case 'D':
      EnterDate(dt.X, dt.Y, dt.Area, dt.ReturnArea, shell::Sky.Year, shell::Sky.Month,
                shell::Sky.Day);
      redraw();
      return true;
    case 'T':
      EnterTime(dt.X, dt.Y, dt.Area, dt.ReturnArea, shell::Sky.Hour, shell::Sky.Minute,
                shell::Sky.Second);
      redraw();
      return true;
    case 'A':
      if (!settings.ClockKey) return false;
      shell::ReadSystemClock();
      redraw();
      return true;
    case 'Z':
      if (!settings.ZoneKey) return false;
      EnterReal(settings.ZoneDialog.X, settings.ZoneDialog.Y, settings.ZoneDialog.Area,
                settings.ZoneDialog.ReturnArea, shell::kZoneMin, shell::kZoneMax,
                "Time-Zone UTC+[h] :", shell::Sky.TimeZone);
      // A zone typed in is a fixed zone: the place's named zone no longer holds.
      shell::Sky.ZoneName.clear();
      redraw();
      return true;
    case 'G':
    case 'U':
      if (!settings.PrecisionKeys) return false;
      shell::Sky.HighPrecision = code == 'G';
      redraw();
      return true;
    default: return false;
  }
}

}  // namespace views
