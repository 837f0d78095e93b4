// The virtual PC as one object: every piece of state the machine has.
//
// The display card, the drawing library's state, the text screen's attribute,
// the key queue, the host that drives the machine, the quit flag, the I/O
// status word, the installed file system and the clock's sources live in one
// plain struct. The free functions of display.h, graphics.h, textscreen.h,
// keyboard.h, host.h, files.h and clock.h work on TheMachine(); nothing else in
// the platform keeps machine state of its own, so ResetPlatform() (host.h) is
// one assignment of a fresh Machine and cannot forget a piece.
//
// What stays outside, on purpose (each checked against the library's symbols):
//   - the host file system (files.cpp, HostFileSystemOfProcess): it owns the
//     working folder's handle, which the launcher opens before the program runs
//     and which is the process's, not the machine's; Machine::Files names only a
//     file system installed over it;
//   - the folder locks (folder_lock.cpp: MemoryLocks, HeldLocks and the host's
//     lock hooks): a lock is held by its FolderLock object until released, across
//     any reset, and the held ones are let go at exit;
//   - the kill switch's settings and event count (kill_switch.cpp): read once
//     from the environment and counted over the whole run of the process;
//   - the standard streams' failure flags (std_streams.cpp): they decide the
//     process's exit code, whatever ran since;
//   - the quit signals noted (host.cpp, QuitSignals, QuitSignalPending): a signal
//     handler may touch nothing but a sig_atomic_t of its own;
//   - the drawn-text capture that is on (offered_keys.cpp, Capture): it points
//     to a capture on the stack of the screen drawing, for that scope only;
//   - the drawing library's pointer to the machine (graphics.cpp, CachedMachine):
//     a cache of TheMachine()'s address, which a reset keeps in place;
//   - the browser host's page state (web/web_host.cpp: HostAlive, SeedsStored,
//     BrowserFiles, PageLocks): they mirror what the page and the browser's
//     storage and locks hold, which outlive any reset;
//   - the fonts and code page tables (fonts.h), the key names (host_keys.cpp,
//     headless.cpp's NamedKeys, offered_keys.cpp's NamesByCodes), the code page's reverse map (keyboard.cpp,
//     ReverseMap) and the clock's first and last instants (clock.cpp): constant
//     data, some built once at first use and never changed after.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/graphics.h"
#include "platform/host.h"
#include "platform/offered_keys.h"

namespace platform {

class FileSystem;

// The drawing library's state (graphics.h). The machine starts in text mode, so
// the viewport is that mode's whole screen, as ResetDrawingState sets it there.
struct DrawingState {
  platform::Viewport Viewport{0, 0, 639, kTextRows * 16 - 1, true};
  int Colour = 15;
  FillStyle Fill;
  TextStyle Text;
};

// The keyboard (keyboard.h): the codes typed and not yet read, plus the counters
// that let a polling loop sleep and a forced quit end.
struct KeyboardState {
  std::deque<std::uint8_t> Queue;
  std::uint64_t ChangeAtLastMiss = ~0ULL;  // display change count at the last empty poll
  int ForcedEscapes = 0;
};

// The clock's sources (clock.h): the program's zone and the stand-in for the
// system clock; nullptr for each is zone 0 and the system clock.
struct ClockState {
  ClockZoneSource Zone = nullptr;
  HostUtcSource HostUtc = nullptr;
};

struct Machine {
  DisplayDevice Display;
  DrawingState Drawing;
  std::uint8_t TextAttribute = 0x07;  // attribute of text written on the text screen
  KeyboardState Keys;
  std::unique_ptr<platform::Host> Host;  // nullptr: the default headless host, made at first use
  bool Quit = false;                     // quit requested (host.h)
  int IoStatus = 0;                      // the I/O status word (files.h)
  FileSystem* Files = nullptr;           // installed file system, not owned; nullptr: the host's
  ClockState Clock;
  KeyOffer Offer;  // the keys the showing screen offers (offered_keys.h)
  std::uint64_t OfferChange = 0;
};

// The process's one machine.
Machine& TheMachine();

}  // namespace platform
