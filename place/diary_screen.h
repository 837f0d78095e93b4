// The astronomical diary screen: dated notes in MYBOOK.DBF (MYBKNDX1.TBX on
// KEYWORD, MYBKNDX2.TBX on SORTDATE), one entry at a time in date or key-word
// order, with search, edit and new entries.
#pragma once

namespace place {

// Runs the screen in text mode until F9, Escape or Backspace; no effect on
// shell::Sky. Leaves the text screen cleared to black. Engine errors are not
// reported here; one left pending when the screen ends is cleared, so that it
// cannot surface in another screen later.
void DiaryScreen();

}  // namespace place
