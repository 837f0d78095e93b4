#include "views/view_loop.h"

#include "platform/keyboard.h"
#include "shell/screen.h"

namespace views {

// Waits for a key (polling), reads it. Out: the code with a letter in upper case,
// or the second code of an extended key with `extended` set.
ViewKey ReadViewKey() {
  while (!platform::KeyWaiting()) {
  }
  std::uint8_t code = platform::ReadKey();
  if (code == 0) return Extended(platform::ReadKey());
  if (code >= 'a' && code <= 'z') code = static_cast<std::uint8_t>(code - 32);
  return ViewKey{code, false};
}

// In: the view, its time-key settings and one key. Out: false for Escape; every
// other key is dispatched (the view's table first, then the time keys) or ignored.
bool DispatchViewKey(const ViewDefinition& view, const TimeKeySettings& time_keys, ViewKey key) {
  if (key == kEscapeKey) return false;
  for (const ViewKeyBinding& binding : view.Keys) {
    if (binding.Key == key) {
      if (binding.Action) binding.Action();
      return true;
    }
  }
  HandleTimeKey(time_keys, key.Code, key.Extended, view.Update, view.AfterStepDialog);
  return true;
}

// In: the view. Runs it until Escape, then selects AreaOnExit (if any).
void RunViewLoop(const ViewDefinition& view) {
  const TimeKeySettings time_keys =
      view.TimeKeys.Step ? view.TimeKeys : TimeKeySettingsFor(view.Kind);
  if (view.Build) view.Build();
  while (DispatchViewKey(view, time_keys, ReadViewKey())) {
  }
  if (view.AreaOnExit) shell::SelectArea(*view.AreaOnExit);
}

}  // namespace views
