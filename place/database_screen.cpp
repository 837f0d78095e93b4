// The common loop of the database screens (see database_screen.h).
#include "place/database_screen.h"

#include <algorithm>
#include <string>
#include <utility>

#include "place/diskfiles.h"
#include "place/screen_state.h"
#include "place/text_layout.h"
#include "platform/folder_lock.h"
#include "platform/offered_keys.h"
#include "platform/textscreen.h"
#include "shell/textmode.h"

namespace place {

// The closure owns the moved-in action, so a binding may outlive the caller's copy; its constant
// false is what keeps the loop running.
ScreenKeyAction Stay(ScreenAction action) {
  return [action = std::move(action)] {
    action();
    return false;
  };
}

bool DispatchScreenKey(const DatabaseScreen& screen, ScreenKey key) {
  namespace k = platform::keys;
  // Only this callback may be left empty; the others are called untested, and an empty
  // std::function throws when called.
  if (screen.BeforeEachKey) screen.BeforeEachKey();
  if (key == Extended(k::kF9) || key == Ordinary(k::kBackspace)) return true;
  // The Extended test keeps letters apart from cursor keys: "H" and the second code of Up are both
  // 72. A false from MoveByKey lets the key fall through to F4 and the bindings.
  if (key.Extended && screen.Table->MoveByKey(key.Code)) return false;
  if (key == Extended(k::kF4)) {
    screen.Table->NextIndex();
    screen.DrawIndexMarker();
    return false;
  }
  // The first match wins, so a later binding of the same key never runs.
  for (const ScreenKeyBinding& binding : screen.Keys) {
    if (binding.Key == key) return binding.Action();
  }
  return false;
}

void RunDatabaseScreen(const DatabaseScreen& screen) {
  // One program at a time works on the tables of a folder; the other one's
  // MEMO.TMP is left alone too.
  platform::FolderLock lock;
  if (!lock.Acquire()) {
    ShowLockRefused(lock.Refusal());
    return;
  }
  if (!DirectoryWritable()) {
    ShowWriteProtected();
  } else {
    ClearTo(7);
    screen.DrawLayout();
    shell::HideCursor();
    TheScreenState().TroubleLine.clear();
    screen.Enter();
    platform::KeyOffer offer;
    offer.Keys = {"Up", "Down", "PgUp", "PgDn", "CtrlPgUp", "CtrlPgDn", "F4"};
    for (const ScreenKeyBinding& binding : screen.Keys) {
      std::string name = platform::KeyScriptName({binding.Key.Code, binding.Key.Extended});
      // Keys without a script name are not offered, and a name already listed is not added twice.
      if (!name.empty() &&
          std::find(offer.Keys.begin(), offer.Keys.end(), name) == offer.Keys.end()) {
        offer.Keys.push_back(std::move(name));
      }
    }
    offer.Keys.emplace_back("F9");
    const platform::OfferedKeysScope offered(std::move(offer));
    for (bool leave = false; !leave;) {
      leave = DispatchScreenKey(screen, platform::ReadKeyWhole());
      // Drawn after the leaving key too, so this must come before Leave closes the table.
      screen.DrawRecord();
    }
    screen.Leave();
    platform::SetTextBackground(0);
    platform::ClearScreen();
  }
  DeleteIfPresent("MEMO.TMP");
}

}  // namespace place
