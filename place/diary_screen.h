// The astronomical diary screen: dated notes in MYBOOK.DBF (MYBKNDX1.TBX on
// KEYWORD, MYBKNDX2.TBX on SORTDATE), one entry at a time in date or key-word
// order, with search, edit and new entries.
#pragma once

namespace place {

// Runs the screen in text mode until F9, Escape or Backspace; no effect on
// shell::Sky. Leaves the text screen cleared to black. It holds the folder
// lock (platform/folder_lock.h) while it runs; when another program holds it,
// it shows the tables-in-use notice and returns at once, touching no file.
// A table that cannot be opened, and a save that fails, are told on row 24
// (the page count then is that of the disk, "?" without a table); a failed
// save gives the entry form back as typed, to try again or drop it with
// Escape. An engine error left pending when the screen ends is cleared, so
// that it cannot surface in another screen later.
void DiaryScreen();

}  // namespace place
