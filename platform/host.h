// The host that runs the virtual PC: a window (platform/sdl/sdl_host.h) or the
// headless host for tests and demos (platform/headless.h).
//
// The program's code is synchronous: it draws into TheDisplay() and reads keys
// deep inside its screens. The host gets control only when the program polls or
// waits for a key (keyboard.h) or reads the clock or sleeps (clock.h); then it
// takes in its input events and presents the visual page, at most at the
// screen's refresh rate.
//
// How the program ends when the window is closed or the key script is used up
// ("quit requested"):
//   1. The host calls RequestQuit(). From then on KeyWaiting() is always true and
//      ReadKey() returns Escape (27) once the queued codes are read, so every
//      screen leaves by its own Escape path, and the main sequence reaches its
//      closing steps (text mode, exit screen) and ends with exit code 0.
//   2. A screen that does not leave on Escape (a field that must be finished
//      with Enter, say) would read Escape for ever: after kForcedEscapeLimit
//      forced Escapes ReadKey() throws QuitNow. The program's main catches it
//      and runs the closing steps itself. No other code should catch QuitNow.
//   3. At the end main calls platform::FinishRun (launcher.h), which lets the
//      host take the final snapshot and writes the last text screen to stdout.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/clock.h"

namespace platform {

// Thrown by ReadKey() after kForcedEscapeLimit forced Escapes (see above).
struct QuitNow {};
inline constexpr int kForcedEscapeLimit = 10000;

// Process-wide "quit requested" flag.
void RequestQuit();
bool QuitRequested();

// SIGTERM, SIGHUP and SIGINT request quit: their handler only notes that one
// came (async-signal-safe), and the next QuitRequested() turns that into the
// quit request, so the program ends as when its window is closed (exit code 0).
// A host that sleeps on its events wakes at least once a second to see it. A
// second such signal before the program has ended ends it at once, as the
// signal does by default. Installed by the launcher before the host is made.
void InstallQuitSignals();

// A host. Purpose: the seam between the synchronous program and the machine it
// runs on (window and real time, or script and virtual time).
class Host {
 public:
  virtual ~Host() = default;

  // The key queue is empty and the program polls. Take in pending input without
  // blocking and present if due. idle: nothing was drawn since the previous poll
  // that found no key, so the host may sleep a few milliseconds on its events
  // (the headless host treats an idle poll as waiting for a key).
  virtual void PollInput(bool idle) = 0;
  // The key queue is empty and the program waits for a key: present, then
  // sleep on events until input arrives or quit is requested.
  virtual void WaitForInput() = 0;

  // The clock (clock.h), in UTC. Now is a clock poll (the window host paces
  // close readings); PeekNow reads it without that, for dating files.
  virtual DateTime Now() = 0;
  virtual DateTime PeekNow() { return Now(); }
  virtual void Sleep(int milliseconds) = 0;
  // The steady reading of MonotonicMilliseconds (clock.h); by default the
  // machine's real steady clock. A host with a virtual clock gives that.
  virtual std::int64_t MonotonicMs();

  // Show the screen at once (see PresentNow below).
  virtual void PresentNow() {}

  // The run is over: the headless host takes its final snapshot if it has not
  // yet; the window host presents the last picture (the farewell screen) and
  // keeps it until a key, the window's closing or 5 s, unless the window was
  // closed already or a final report was just held.
  virtual void Finish() {}

  // A report that ends the program is on the screen (see HoldFinalReport below).
  // The window host presents it and keeps it until a key is pressed, the window
  // is closed or kFinalReportSeconds have passed; the headless host goes on at once.
  virtual void HoldFinalReport() {}

  // Night mode (night.h): every picture this host shows, and every snapshot it
  // takes, is mapped to red. The launcher sets it from --night; the window host
  // also turns it on and off on its own key (Ctrl+Alt+N).
  void SetNight(bool on) { night_ = on; }
  bool Night() const { return night_; }

 private:
  bool night_ = false;
};

inline constexpr int kFinalReportSeconds = 10;

// Lets the user read a report that ends the program (an error the program
// cannot go on after) before the run ends: the current host's HoldFinalReport.
void HoldFinalReport();

// Shows what has been drawn at once, outside the usual presenting at key polls,
// sleeps and clock readings. A screen that draws a notice ("Please wait, loading
// data !", "Calculating now") before long work without key polls calls it after
// drawing the notice, so that the notice is seen during the work.
void PresentNow();

// The current host. Until InstallHost is called, a headless host with an empty
// key script and the virtual clock at 2000-01-01 00:00:00 is used, so tests that
// draw and read keys need no set-up (a key read then ends the program as above).
Host& CurrentHost();
// Makes `host` the current host (nullptr: back to the default headless host).
void InstallHost(std::unique_ptr<Host> host);

// Makes the current host one for the command-line tools, which have no screen
// and read no keys: the machine's own clock (HostUtcNow) in the machine's own
// zone (MachineZoneHours, local_time.h), real sleeps, and a key read requests
// quit. So the files a tool writes are dated by the same clock path as the
// program's, on the user's calendar.
void InstallToolHost();

// Resets the whole virtual PC for a test: the machine (machine.h) back to its
// start, so text mode, drawing state, empty key queue, quit flag and
// forced-Escape count cleared, no I/O status, the host file system, the clock's
// zone and system clock, and the default host.
void ResetPlatform();

// Internal to the keyboard: the count of forced Escapes.
int ForcedEscapeCount();

}  // namespace platform
