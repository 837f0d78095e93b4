// Time control of the sky views: the graphic-mode line editor, the four entry
// dialogs (date, time, real number, step) and the time keys that every view
// shares (step, animation, real time, dialogs, precision). The clock reading
// itself is the shell's (shell/sky_clock.h).
//
// The current instant is the six 16-bit fields of shell::Sky in local civil
// time. A step adds to one field only (Hour in the heliocentric view, Minute in
// the others) with 16-bit wrap-around and no carry; the view's update then
// normalises all six fields through the all-bodies computation.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/screen.h"
#include "views/view_kind.h"

namespace views {

// ---- Instant ----------------------------------------------------------------

// Brings the six instant fields of Sky back into their calendar ranges by a
// conversion to a Julian Day and back (a step may have left them outside);
// with a named zone, first sets Sky.TimeZone to its offset at the instant
// (shell::UpdateZoneOfPlace).
void NormaliseInstant();

// ---- Line editor and dialogs -------------------------------------------------
// Positions are pixels relative to the selected area; all text is 8x8.

// Graphic-mode line editor at (x, y): typed characters 32..125 are echoed in
// colour 15, Backspace/Delete (8, 127) remove the last one (not beyond the start
// position), Enter ends. Returns the typed text (no length limit). Extended keys
// (0 and a second code) are read whole and ignored, so an arrow key does not
// type the letter of its second code. The field runs from the start to the
// area's right frame line: a character or the cursor whose cell does not fit
// there is not drawn (the character still counts, as it did when it vanished at
// the screen's edge), so the frame stays.
std::string ReadLineAt(int x, int y);

// The text as a real number: optional blanks, an optional sign, digits with an
// optional decimal point and an optional exponent, optional blanks. Anything
// else (empty text, "12a", "inf", a value too large for a double) gives 0.
double TextToNumber(std::string_view text);

// Date dialog: prompts "Year  :", "Month :", "Day   :" at x on rows y, y + 10,
// y + 20, fields at x + 60. Each field is asked again until its rounded value is
// valid: year 1..9998, month 1..12, day 1..31 (whatever the month). Draws in
// `area`, clears what it drew and selects `ReturnArea` at the end.
void EnterDate(int x, int y, shell::ScreenArea area, shell::ScreenArea return_area, int16_t& year,
               int16_t& month, int16_t& day);

// Time dialog: "Hour    :", "Minute  :", "Second  :" with fields at x + 80. Hour
// 0..23, minute and second 0..59 after rounding; a negative entry counts as 0,
// a text that is not a number gives 0; anything else is asked again.
void EnterTime(int x, int y, shell::ScreenArea area, shell::ScreenArea return_area, int16_t& hour,
               int16_t& minute, int16_t& second);

// One real value after `prompt`, asked again until lowest <= value <= highest.
void EnterReal(int x, int y, shell::ScreenArea area, shell::ScreenArea return_area, double lowest,
               double highest, std::string_view prompt, double& value);

// One whole number after `prompt`, asked once: above 9999 it becomes 60 (and
// below -32768, where it would not fit 16 bits, -60); stored rounded. Zero and
// negative steps are accepted.
void EnterStep(int x, int y, shell::ScreenArea area, shell::ScreenArea return_area,
               std::string_view prompt, int16_t& value);

// The value a dialog field keeps after rounding to the nearest whole number
// (halves away from zero); false when it does not fit a 16-bit integer.
bool RoundTo16(double value, int16_t& rounded);

// ---- 16-bit step arithmetic -------------------------------------------------

// field + step and field - step with 16-bit wrap-around (32767 + 1 = -32768).
int16_t AddWrapped16(int16_t field, int16_t step);
int16_t SubtractWrapped16(int16_t field, int16_t step);

// ---- Time keys ----------------------------------------------------------------

// Where one dialog of a view stands: position in `area`, area selected after it.
struct DialogPlace {
  int X = 0, Y = 0;
  shell::ScreenArea Area = shell::ScreenArea::kWholeScreen;
  shell::ScreenArea ReturnArea = shell::ScreenArea::kWholeScreen;
};

// The field a view steps.
enum class SteppedField : std::uint8_t { kHour, kMinute };

// What the time keys do in one view. Purpose: the one row of the table of dialog
// positions and time keys that belongs to a view (see TimeKeySettingsFor).
struct TimeKeySettings {
  SteppedField Field = SteppedField::kMinute;
  int16_t* Step = nullptr;  // the view's step field in Sky
  DialogPlace DateTime;     // D and T
  DialogPlace StepDialog;   // F4
  std::string StepPrompt;   // "Interval h :" or "Interval in min. :"
  bool ZoneKey = false;     // Z: time-zone dialog at ZoneDialog
  DialogPlace ZoneDialog;
  bool ClockKey = false;       // A: read the clock once
  bool PrecisionKeys = false;  // G / U: set / clear HighPrecision
};

// The key-script names of the time keys that `settings` gives (for the keys
// the view offers, platform/offered_keys.h).
std::vector<std::string> TimeKeyNames(const TimeKeySettings& settings);

// The settings of a view kind; any other value gives the equatorial row.
TimeKeySettings TimeKeySettingsFor(ViewKind kind);

// The view's update (normalise, compute, draw) and what follows a step dialog.
using ViewProcedure = std::function<void()>;

// Step the view's field once: sign +1 adds the step (Left arrow), -1 subtracts
// it (Right arrow). Does not redraw. A step that would take the instant before
// 0001-01-01 00:00:00 or after 9998-12-31 23:59:59 is not taken: the instant
// stays and the result is false (the arrow keys then do not redraw either).
bool StepInstant(const TimeKeySettings& settings, int sign);

// Animation: repeat { step by sign; update; wait for the next frame } until a key
// is waiting or a step is not taken at the ends of the years 1 to 9998. A key
// that stopped it is left waiting for the view.
void AnimateTime(const TimeKeySettings& settings, int sign, const ViewProcedure& update);

// Real time: repeat { wait until the clock's second differs from Sky.Second;
// read the clock; update } until a key is waiting; sleeps while it waits and
// leaves the key waiting.
void FollowRealTime(const ViewProcedure& update);

// Handles one time key of a view: Left, Right (extended 75, 77), F, B, R, D, T,
// F4 (extended 62, then after_step_dialog), and A, Z, G, U where the settings
// allow them. `code` is the key code with letters already in upper case.
// Returns false for any other key (nothing is done then).
bool HandleTimeKey(const TimeKeySettings& settings, std::uint8_t code, bool extended,
                   const ViewProcedure& update, const ViewProcedure& after_step_dialog);

}  // namespace views
