// Text-screen drawing shared by the database screens (see text_layout.h).
#include "place/text_layout.h"

#include "place/diskfiles.h"
#include "platform/keyboard.h"
#include "platform/offered_keys.h"
#include "platform/textscreen.h"
#include "shell/textmode.h"

namespace place {

void Put(int column, int row, const std::string& text, std::uint8_t attribute) {
  platform::WriteTextAt(column, row, text, attribute);
}

void Blank(int column, int row, int count, std::uint8_t attribute) {
  // The count must not be negative: the cast would turn it into a huge length.
  Put(column, row, std::string(static_cast<std::size_t>(count), ' '), attribute);
}

void ClearTo(int background) {
  // The colour has to be set before the clear, which fills the screen with it.
  platform::SetTextBackground(background);
  platform::ClearScreen();
}

void DrawFrame(int separator1, int separator2) {
  // 76 characters fill columns 3 to 78; with a corner or tee at each end a line spans columns 2 to
  // 79.
  const std::string double_line(76, '\xCD');                // ═
  const std::string single_line(76, '\xC4');                // ─
  Put(2, 1, "\xC9" + double_line + "\xBB", kBlackOnGrey);   // ╔ ╗
  Put(2, 25, "\xC8" + double_line + "\xBC", kBlackOnGrey);  // ╚ ╝
  for (int row = 2; row <= 24; ++row) {
    Put(2, row, "\xBA", kBlackOnGrey);  // ║
    Put(79, row, "\xBA", kBlackOnGrey);
  }
  // Drawn after the sides, so that the tees replace the "║" already standing at both ends of the
  // row.
  for (int row : {separator1, separator2}) {
    if (row > 0) Put(2, row, "\xC7" + single_line + "\xB6", kBlackOnGrey);  // ╟ ╢
  }
}

namespace {

// A notice alone on the black screen, white at (column, row 12), until a key
// is waiting; the cursor is hidden meanwhile. Reads the key when `take_key`.
void ShowNotice(int column, const std::string& text, bool take_key) {
  // The shape is saved before hiding, so the restore at the end brings back the caller's cursor
  // and not the hidden one.
  shell::SaveCursorShape();
  shell::HideCursor();
  ClearTo(0);
  Put(column, 12, text, kWhiteOnBlack);
  // A named object, so the offer lasts through the wait and ends when the function returns.
  const platform::OfferedKeysScope offered({{"Enter"}, false, "Enter"});
  // Only polls: the key stays queued, and unless it is taken below, the next reader gets it.
  while (!platform::KeyWaiting()) {
  }
  if (take_key) platform::ReadKeyWhole();
  shell::RestoreCursorShape();
}

}  // namespace

void ShowWriteProtected() { ShowNotice(25, "Disk is write-protected !", false); }

void ShowTablesInUse() { ShowNotice(19, "Tables in use by another Zenitharo window !", true); }

void ShowLockRefused(platform::LockRefusal why) {
  switch (why) {
    // The one notice here that leaves its key unread; the other two consume theirs.
    case platform::LockRefusal::kWriteProtected: ShowWriteProtected(); break;
    case platform::LockRefusal::kUnusable:
      ShowNotice(20, "Tables cannot be locked (ZENITHARO.LCK) !", true);
      break;
    // Takes every remaining reason, so a new LockRefusal value would show the tables-in-use notice
    // until it gets its own case.
    default: ShowTablesInUse(); break;
  }
}

void DeleteIfPresent(const std::string& name) {
  // Checking first makes a missing file a quiet no-op, with no delete attempted.
  if (FileExistsIn("", name)) DeleteFileNamed(name);
}

}  // namespace place
