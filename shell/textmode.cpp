#include "shell/textmode.h"

#include "platform/textscreen.h"

namespace shell {

namespace {
platform::CursorShape SavedCursor;
}  // namespace

// In: the text screen's cursor shape. Out: remembered.
void SaveCursorShape() { SavedCursor = platform::GetCursorShape(); }

// Out: the cursor switched off (start and end line 32).
void HideCursor() { platform::SetCursorShape(32, 32); }

// Out: the remembered cursor shape in force again.
void RestoreCursorShape() { platform::SetCursorShape(SavedCursor.StartLine, SavedCursor.EndLine); }

// In: column 1..80, row 1..25, text. Out: up to 80 characters written there.
void WriteAt(int column, int row, const std::string& text) {
  platform::GotoXY(column, row);
  platform::Write(std::string_view(text).substr(0, 80));
}

// In/out: text; 'a'..'z' become 'A'..'Z'.
void UpperCaseInPlace(std::string& text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
}

}  // namespace shell
