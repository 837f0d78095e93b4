// The 80x25 text screen: attribute, cursor, console-style output.
#include "platform/textscreen.h"

#include <algorithm>

#include "platform/graphics.h"
#include "platform/machine.h"

namespace platform {

namespace {

// Turns 1-based console calls into 0-based cell and cursor operations on the shared display, which
// holds the cells and the cursor. The current attribute lives in the shared machine state, so a
// colour change affects later output but not cells already written. Write follows and moves the
// cursor, while WriteTextAt uses neither the cursor nor the current attribute.
std::uint8_t& Attribute() { return TheMachine().TextAttribute; }

DisplayDevice& Dev() { return TheDisplay(); }

// Moves every row up by one and blanks the last row in the current attribute.
void ScrollUp() {
  // Goes from the top down, so each row is copied before the next step overwrites it.
  for (int row = 1; row < kTextRows; ++row) {
    for (int col = 0; col < kTextColumns; ++col) {
      Dev().SetCellAt(col, row - 1, Dev().CellAt(col, row));
    }
  }
  for (int col = 0; col < kTextColumns; ++col) {
    Dev().SetCellAt(col, kTextRows - 1, TextCell{' ', Attribute()});
  }
}

}  // namespace

void RestoreTextMode() {
  Dev().SetMode(DisplayMode::kText80x25);
  Attribute() = 0x07;
  ResetDrawingState();
}

bool InTextMode() { return Dev().IsText(); }

void SetTextColor(int colour) {
  // Keeps the background and replaces blink with the foreground: on 1Fh, colour 12 gives 1Ch and
  // 12 + kBlink gives 9Ch.
  Attribute() = static_cast<std::uint8_t>((Attribute() & 0x70) | (colour & 0x8F));
}

void SetTextBackground(int colour) {
  Attribute() = static_cast<std::uint8_t>((Attribute() & 0x8F) | ((colour & 7) << 4));
}

void SetTextAttribute(std::uint8_t attribute) { Attribute() = attribute; }
std::uint8_t GetTextAttribute() { return Attribute(); }

void ClearScreen() {
  for (int row = 0; row < kTextRows; ++row) {
    for (int col = 0; col < kTextColumns; ++col) {
      Dev().SetCellAt(col, row, TextCell{' ', Attribute()});
    }
  }
  Dev().SetCursorPosition(0, 0);
}

void ClearToEndOfLine() {
  for (int col = Dev().CursorColumn(); col < kTextColumns; ++col) {
    Dev().SetCellAt(col, Dev().CursorRow(), TextCell{' ', Attribute()});
  }
}

void GotoXY(int column, int row) { Dev().SetCursorPosition(column - 1, row - 1); }
int WhereX() { return Dev().CursorColumn() + 1; }
int WhereY() { return Dev().CursorRow() + 1; }

void Write(std::string_view text) {
  int col = Dev().CursorColumn();
  int row = Dev().CursorRow();
  auto new_line = [&]() {
    // The column stays as it is, so a bare "\n" continues below the same column. On the last row
    // the text moves up instead of `row`.
    if (row == kTextRows - 1) {
      ScrollUp();
    } else {
      ++row;
    }
  };
  for (unsigned char ch : text) {
    if (ch == '\r') {
      col = 0;
      continue;
    }
    if (ch == '\n') {
      new_line();
      continue;
    }
    Dev().SetCellAt(col, row, TextCell{ch, Attribute()});
    // Wraps as soon as column 80 is filled: 80 characters from column 1 followed by "\r\n" move
    // down two rows, and filling the bottom-right cell scrolls at once.
    if (++col == kTextColumns) {
      col = 0;
      new_line();
    }
  }
  Dev().SetCursorPosition(col, row);
}

void WriteLine(std::string_view text) {
  Write(text);
  Write("\r\n");
}

void WriteTextAt(int column, int row, std::string_view text, std::uint8_t attribute) {
  if (row < 1 || row > kTextRows) return;
  int col = column - 1;
  for (unsigned char ch : text) {
    if (col >= kTextColumns) break;
    // Characters left of the screen are skipped but still counted: "ABCD" at column -1 shows "CD"
    // from column 1.
    if (col >= 0) Dev().SetCellAt(col, row - 1, TextCell{ch, attribute});
    ++col;
  }
}

TextCell ReadCell(int column, int row) { return Dev().CellAt(column - 1, row - 1); }

void SetCursorShape(int start_line, int end_line) { Dev().SetCursorShape(start_line, end_line); }

CursorShape GetCursorShape() { return CursorShape{Dev().CursorStartLine(), Dev().CursorEndLine()}; }

}  // namespace platform
