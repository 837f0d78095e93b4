// Text-mode helpers shared by the location and diary screens: the cursor shape,
// writing at a position, and upper-casing a text.
#pragma once

#include <string>

namespace shell {

// Reads the text cursor's start and end scan lines and remembers them.
void SaveCursorShape();
// Sets start and end line to 32, which switches the cursor off.
void HideCursor();
// Sets the lines remembered by SaveCursorShape again (6..7 when none were saved).
void RestoreCursorShape();

// Writes text (code page 437) at column, row (1-based) in the current text
// attribute; at most 80 characters are written. The cursor ends after the text.
void WriteAt(int column, int row, const std::string& text);

// Converts every ASCII letter of the text to upper case; other bytes stay.
void UpperCaseInPlace(std::string& text);

}  // namespace shell
