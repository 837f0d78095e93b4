// A kill switch for crash tests: the host file system counts its file events
// and can end the process with SIGKILL just before a chosen one.
//
// A file event is one write, one truncate, one create (an open in create mode),
// one rename or one remove of the host file system (HostFileSystem and its open
// files); reads, seeks, opens of existing files and closes are not events. The
// switch runs its event just before the operation, so a kill at event N leaves
// events 1 .. N-1 done and event N not begun.
//
// The switches exist only in builds made for the tests (the CMake option
// ZENITHARO_TEST_SWITCHES); in any other build an event does nothing and
// no environment is read. In a test build (read once, at the first event):
//   ZENITHARO_KILL_AT=N         raise SIGKILL at the N-th event (N >= 1)
//   ZENITHARO_COUNT_EVENTS=FILE on a normal exit, write the number of events
//                               of the run into FILE (a decimal number and a
//                               line feed); a run without any event writes none,
//                               nor does one where FILE is a symbolic link
// Without them the switch only counts. The events of a run depend only on what
// the program does with its files, so the same key script gives the same events
// on every machine.
#pragma once

namespace platform {

// One file event: counts it, and kills the process when it is the one chosen.
void KillSwitchEvent();

}  // namespace platform
