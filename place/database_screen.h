// The common loop of the two database screens (the diary and the location
// screen).
//
// A screen describes itself once (DatabaseScreen): its table, its layout, its
// entry, its drawing after each key, its own keys and what leaving does. The
// loop:
//   1. takes the folder lock (platform/folder_lock.h); when it is refused, shows
//      the notice of the refusal and returns, touching no file;
//   2. when the folder takes no new file, shows the write-protected notice;
//      otherwise clears the screen to light grey, draws the layout, hides the
//      cursor, clears the trouble line (ScreenState::TroubleLine), enters, then reads keys whole and dispatches them until one
//      leaves, drawing the record after each; then leaves (Leave) and clears
//      the screen to black;
//   3. deletes MEMO.TMP (still under the lock).
// The dispatch of a key, in this order: BeforeEachKey; F9 and Backspace leave;
// the cursor keys move in the table (TableHandle::MoveByKey); F4 makes the
// next index the master and draws the index marker; then the screen's own key
// table; any other key does nothing. An ordinary key (Escape, 27) and an
// extended one by its second code are different keys.
//
// Sketch of a screen:
//
//   void DiaryScreen() {
//     place::DatabaseScreen screen;
//     screen.Table = &place::TheScreenState().Book;
//     screen.DrawLayout = DrawLayout;
//     screen.Enter = [] { ...open the table, show the first record... };
//     screen.DrawIndexMarker = [] { DrawIndexMarker(); };
//     screen.DrawRecord = ShowRecord;
//     screen.Keys = {{place::kEscapeKey, place::LeaveScreen},
//                    {place::Extended(platform::keys::kF1), place::Stay(HelpScreen)}};
//     screen.Leave = CloseBook;
//     place::RunDatabaseScreen(screen);
//   }
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "place/table_access.h"
#include "platform/keyboard.h"

namespace place {

// A key as the loop reads it (platform::ReadKeyWhole).
using ScreenKey = platform::WholeKey;
constexpr ScreenKey Ordinary(std::uint8_t code) { return ScreenKey{code, false}; }
constexpr ScreenKey Extended(std::uint8_t second_code) { return ScreenKey{second_code, true}; }
inline constexpr ScreenKey kEscapeKey = Ordinary(platform::keys::kEscape);

using ScreenAction = std::function<void()>;
// What a key does; returns true when the screen is to be left.
using ScreenKeyAction = std::function<bool()>;
// A key action after which the screen stays.
ScreenKeyAction Stay(ScreenAction action);
// The key action that leaves the screen.
inline bool LeaveScreen() { return true; }

// One entry of a screen's key table.
struct ScreenKeyBinding {
  ScreenKey Key;
  ScreenKeyAction Action;
};

// One database screen as the loop needs it. Purpose: the parts by which the
// two screens differ, so that one loop runs both.
struct DatabaseScreen {
  TableHandle* Table = nullptr;  // the screen's table in TheScreenState(): the moves and F4
  ScreenAction DrawLayout;       // frame, labels and boxes on the light grey screen
  ScreenAction Enter;            // after the layout: open the table, the first record drawn
  ScreenAction DrawIndexMarker;  // F4: after the change of the master index
  ScreenAction BeforeEachKey;    // before every key's dispatch, if set
  // After every key: the current record, and the engine-error check of a
  // screen that makes one there.
  ScreenAction DrawRecord;
  std::vector<ScreenKeyBinding> Keys;  // the screen's own keys
  ScreenAction Leave;                  // close the table and deal with an engine error left pending
};

// Runs the screen as described above.
void RunDatabaseScreen(const DatabaseScreen& screen);

// Dispatches one key as the loop does; returns true when the key leaves the
// screen. For tests that need the dispatch alone.
bool DispatchScreenKey(const DatabaseScreen& screen, ScreenKey key);

}  // namespace place
