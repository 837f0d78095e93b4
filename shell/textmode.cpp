/*
 * Thin helpers over the text screen; the saved cursor shape lives in the Program, so
 * SaveCursorShape has to run before HideCursor for RestoreCursorShape to bring the former shape
 * back.
 */
#include "shell/textmode.h"

#include "platform/textscreen.h"
#include "shell/program.h"

namespace shell {

void SaveCursorShape() { TheProgram().SavedCursor = platform::GetCursorShape(); }

void HideCursor() { platform::SetCursorShape(32, 32); }

void RestoreCursorShape() {
  const platform::CursorShape& saved = TheProgram().SavedCursor;
  platform::SetCursorShape(saved.StartLine, saved.EndLine);
}

void WriteAt(int column, int row, const std::string& text) {
  platform::GotoXY(column, row);
  // Cutting a view spares a copy of the string.
  platform::Write(std::string_view(text).substr(0, 80));
}

void UpperCaseInPlace(std::string& text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
}

}  // namespace shell
