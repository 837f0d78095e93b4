// The 80x25 text screen of the virtual PC.
//
// Columns count 1..80 and rows 1..25 from the top-left, as on the PC console.
// Output goes to TheDisplay()'s text cells in the current text attribute
// (bits 0-3 foreground, bits 4-6 background, bit 7 blink). Colours:
//   0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta, 6 brown, 7 light grey,
//   8 dark grey, 9 light blue, 10 light green, 11 light cyan, 12 light red,
//   13 light magenta, 14 yellow, 15 white; add kBlink to a foreground to blink.
// Texts are code page 437 bytes.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/display.h"

namespace platform {

inline constexpr int kBlink = 128;

// Switches the display to the 80x25 colour text mode (from graphics or text):
// all cells blank on attribute 07h, cursor at (1, 1) with shape 6..7, text
// attribute 07h.
void RestoreTextMode();
bool InTextMode();

// Current text attribute used by ClearScreen, Write and ClearToEndOfLine.
void SetTextColor(int colour);       // foreground 0..15, plus kBlink to blink
void SetTextBackground(int colour);  // background 0..7 (higher values: low 3 bits)
void SetTextAttribute(std::uint8_t attribute);
std::uint8_t GetTextAttribute();

// Fills the whole screen with blanks in the current attribute; cursor to (1, 1).
void ClearScreen();
// Blanks from the cursor to the end of its row in the current attribute.
void ClearToEndOfLine();

// Cursor position, 1-based; values outside the screen are limited to it.
void GotoXY(int column, int row);
int WhereX();
int WhereY();

// Writes the text at the cursor in the current attribute and moves the cursor
// on. A line that reaches column 80 wraps to the next row; writing past the end
// of row 25 scrolls the screen up one row. "\r" returns to column 1, "\n" goes
// down one row (scrolling at the bottom).
void Write(std::string_view text);
void WriteLine(std::string_view text);  // Write, then "\r\n"

// Writes the text at (column, row) in the given attribute without moving the
// cursor; characters beyond column 80 are dropped (no wrap).
void WriteTextAt(int column, int row, std::string_view text, std::uint8_t attribute);
// The cell at (column, row), 1-based; outside the screen: a blank on 07h.
TextCell ReadCell(int column, int row);

// Text cursor shape: start and end scan line (0..15; a start line of 32 switches
// the cursor off). GetCursorShape reads back what was last set (the video
// BIOS read-cursor service).
struct CursorShape {
  int StartLine = 6;
  int EndLine = 7;
};
void SetCursorShape(int start_line, int end_line);
CursorShape GetCursorShape();

}  // namespace platform
