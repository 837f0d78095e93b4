// The browser host (WebAssembly build only, library zen_platform_web).
//
// Shows the visual page or the text screen on the page's canvas, whose backing
// store has the mode's own size (640x480, 640x350, 640x400); the page scales it
// to 4:3. A present copies to the canvas only the rectangles that changed since
// the previous one (screen_frame.h). Keys come from the page's keyboard events
// (host_keys.h), time from the browser's clock; the program's waits give the
// browser control (ASYNCIFY).
// The working folder is written through to the browser's storage after every
// change, file by file (persisting_files.h); in a private session (the page
// was opened with options in its link) it is a copy in memory and nothing is
// kept. The lock of the folder (folder_lock.h) is a cross-tab lock of the
// browser (Web Locks) there, and the tab that takes it reads the folder afresh
// from the storage first, so it works on what the last holder left.
//
// The page passes two options besides the program's parameters:
//   keys   a key script (headless.h syntax), run in virtual time as the
//          headless host runs it
//   clock  the virtual clock's first instant, as the launcher's --clock
// With either, the run is scripted: the virtual clock starts at `clock`
// (default 2000-01-01T12:00:00), keys typed on the page are ignored while the
// script lasts, and blinking text and the cursor stay shown, so the canvas
// equals the headless host's snapshot. Where the headless host would take its
// final snapshot and end the run, the program instead waits for a key; from
// then on the page's keyboard drives the program and the clock runs on in real
// time. While the script's virtual clock is ahead of the real time since the
// start, nothing is presented: the canvas shows the picture at the script's end.
// A bad option ends the run with its message and exit code 2.
//
// While the program waits for a key the canvas carries data-idle="true".
#pragma once

#include <memory>
#include <string>

#include "platform/host.h"

namespace platform {

// Makes the browser host. Returns nullptr with a message in `error` when the
// page's key script or clock is not valid.
std::unique_ptr<Host> CreateWebHost(std::string& error);

}  // namespace platform
