#include "shell/textmode.h"

#include "platform/textscreen.h"
#include "shell/program.h"

namespace shell {

// In: the text screen's cursor shape. Out: remembered.
void SaveCursorShape() { TheProgram().SavedCursor = platform::GetCursorShape(); }

// Out: the cursor switched off (start and end line 32).
void HideCursor() { platform::SetCursorShape(32, 32); }

// Out: the remembered cursor shape in force again.
void RestoreCursorShape() {
  const platform::CursorShape& saved = TheProgram().SavedCursor;
  platform::SetCursorShape(saved.StartLine, saved.EndLine);
}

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
