// The headless host: keys from a script, a virtual clock, PNG snapshots.
//
// Key script syntax (whitespace between items is ignored):
//   a plain character     types that character (UTF-8, mapped to code page 437;
//                         "Berlin" types six keys; a script that is not
//                         well-formed UTF-8 is refused)
//   <Name>                a named key, case-insensitive; "-" and "+" inside the
//                         name are ignored (<Ctrl-F5> = <CtrlF5> = <ctrl+f5>):
//                         Esc Enter CtrlEnter Backspace Tab Space Del Ins
//                         Home End Up Down Left Right PgUp PgDn
//                         F1 .. F10 CtrlF5 CtrlF6 CtrlPgUp CtrlPgDn
//                         CtrlHome CtrlEnd CtrlLeft CtrlRight ShiftTab
//                         lt (types "<") gt (types ">")
//   <code:N>              the raw code N (0..255) as one queued byte
//   <snap:FILE>           takes a PNG snapshot of the screen into FILE now
//   <wait:N>              the next key arrives only after N virtual seconds
//                         (decimals allowed, at most kMaxWaitSeconds: 10000
//                         years, more than the clock's years 1 to 9998 span).
//                         A program that waits for a key gets it at once with
//                         the clock moved on, in one step whatever N is: also
//                         one that keeps polling with nothing drawn and no
//                         clock reading or sleep between its polls. A program that
//                         polls and draws (animation) or follows the clock
//                         (real time) sees virtual time pass by its sleeps, by
//                         1 ms a clock reading and by kPollFrameMs a poll that
//                         finds no key
// Keys are handed out one at a time, when the program's key queue is empty and
// it polls or waits, so a key discard never eats the rest of the script.
//
// When the script is used up and the program waits for a key (ReadKey, an idle
// KeyWaiting poll, or more than kBusyPollLimit polls in a row with drawing in
// between, e.g. an animation), the host takes the final snapshot (if a file was
// given) and requests quit (host.h).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/host.h"

namespace platform {

// The longest <wait:N>: 10000 years of 365.2425 days, in seconds.
inline constexpr std::int64_t kMaxWaitSeconds = 315'569'520'000;

// One item of a key script.
struct KeyScriptStep {
  enum class Kind : std::uint8_t { kKeys, kSnapshot, kWait };
  Kind Kind = Kind::kKeys;
  std::vector<std::uint8_t> Codes;  // Keys: the codes of one key (0, x for extended)
  std::string File;                 // Snapshot: the file name
  std::int64_t WaitMs = 0;          // Wait: virtual milliseconds
  friend bool operator==(const KeyScriptStep&, const KeyScriptStep&) = default;
};

// Parses a key script. On error returns false and sets `error` to a message
// naming the bad item (e.g. "unknown key name <Foo>").
bool ParseKeyScript(std::string_view script, std::vector<KeyScriptStep>& steps, std::string& error);

// Writes the screen as it shows now (TheDisplay().Render()) to a PNG file, in
// its true colours, or mapped to red when `night` (night.h). Returns false,
// with a message in `error`, when the file cannot be written.
bool TakeSnapshot(const std::string& file, std::string& error, bool night = false);

struct HeadlessOptions {
  std::vector<KeyScriptStep> Script;
  // The virtual clock's first instant. As a local time (StartIsUtc false) it
  // is local civil time of the program's zone: the first clock reading turns it
  // into UTC with the zone the program states then (clock.h), so the program
  // reads this time whatever its zone.
  DateTime Start;
  bool StartIsUtc = false;
  std::string FinalSnapshot;  // empty: none
  // Called where the script is used up and the program waits, in place of the
  // final snapshot and the quit request (a host that goes on with live input).
  std::function<void()> AtEnd;
};

// The headless host. Purpose: run the program without a window, driven by a key
// script, in virtual time, leaving PNG snapshots.
class HeadlessHost : public Host {
 public:
  static constexpr int kBusyPollLimit = 2000;
  static constexpr int kPollFrameMs = 10;
  // Where the sum of the script's waits stops (milliseconds from year 1,
  // about three million years: never reached by a clock that can be shown).
  static constexpr std::int64_t kClockCeilingMs = 100'000'000'000'000'000;

  explicit HeadlessHost(HeadlessOptions options);

  void PollInput(bool idle) override;
  void WaitForInput() override;
  DateTime Now() override;
  DateTime PeekNow() override;
  void Sleep(int milliseconds) override;
  // The virtual clock's milliseconds since the start (a clock reading: 1 ms on).
  std::int64_t MonotonicMs() override;
  void Finish() override;

  // Virtual milliseconds since the start instant.
  std::int64_t ElapsedMs() const { return now_ms_ - start_ms_; }
  bool ScriptUsedUp() const { return next_ >= options_.Script.size(); }
  // Snapshots that could not be written so far (each also recorded as a failed
  // output of the run, std_streams.h).
  int FailedSnapshots() const { return failed_snapshots_; }

 private:
  // Hands out script items until one key is queued; returns false when none
  // can be queued now (waiting) or the script is used up.
  bool FeedNextKey(bool allow_wait_jump);
  void EndOfScript();
  void Snapshot(const std::string& file);
  // Turns a local start into UTC at the first reading (see HeadlessOptions).
  void FixStart();

  HeadlessOptions options_;
  std::size_t next_ = 0;
  std::int64_t start_ms_ = 0;
  std::int64_t now_ms_ = 0;
  std::int64_t not_before_ms_ = 0;
  int busy_polls_ = 0;
  bool paced_ = false;     // the clock was read or a sleep made since the last poll
  int waiting_polls_ = 0;  // idle polls in a row with nothing paced between them
  bool final_taken_ = false;
  bool start_fixed_ = false;
  int failed_snapshots_ = 0;
};

// For tests: installs a headless host running `script` (key script syntax above)
// with the virtual clock starting at `start` (a ParseClockStart form) and returns
// it (the platform owns it). A bad script or instant is reported on stderr and
// leaves an empty script / the clock at 2000-01-01T12:00:00.
HeadlessHost* InstallHeadlessHost(std::string_view script,
                                  std::string_view start = "2000-01-01T12:00:00",
                                  const std::string& final_snapshot = "");

}  // namespace platform
