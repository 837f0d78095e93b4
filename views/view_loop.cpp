/*
 * Runs one sky view from its definition. RunViewLoop settles the time keys, builds the screen and
 * offers the key names, then passes each key from ReadViewKey to DispatchViewKey until that
 * returns false. The view's own bindings come before the shared time keys.
 */
#include "views/view_loop.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/keyboard.h"
#include "platform/offered_keys.h"
#include "shell/screen.h"

namespace views {

ViewKey ReadViewKey() {
  while (!platform::KeyWaiting()) {
  }
  const platform::WholeKey whole = platform::ReadKeyWhole();
  // Returns before the case folding, which would turn a second code of 97 to 122 into another key.
  if (whole.Extended) return Extended(whole.Code);
  std::uint8_t code = whole.Code;
  if (code >= 'a' && code <= 'z') code = static_cast<std::uint8_t>(code - 32);
  return ViewKey{code, false};
}

bool DispatchViewKey(const ViewDefinition& view, const TimeKeySettings& time_keys, ViewKey key) {
  // Tested before the table, so a binding for Escape never runs.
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

void RunViewLoop(const ViewDefinition& view) {
  // A null Step discards the whole of view.TimeKeys, not just that field.
  const TimeKeySettings time_keys =
      view.TimeKeys.Step ? view.TimeKeys : TimeKeySettingsFor(view.Kind);
  if (view.Build) view.Build();
  platform::KeyOffer offer;
  std::vector<std::string> names;
  for (const ViewKeyBinding& binding : view.Keys) {
    names.push_back(platform::KeyScriptName({binding.Key.Code, binding.Key.Extended}));
  }
  for (std::string& name : TimeKeyNames(time_keys)) names.push_back(std::move(name));
  names.emplace_back("Esc");
  for (std::string& name : names) {
    // A view key that overrides a time key yields its name twice; only the first is kept.
    if (!name.empty() &&
        std::find(offer.Keys.begin(), offer.Keys.end(), name) == offer.Keys.end()) {
      offer.Keys.push_back(std::move(name));
    }
  }
  const platform::OfferedKeysScope offered(std::move(offer));
  while (DispatchViewKey(view, time_keys, ReadViewKey())) {
  }
  if (view.AreaOnExit) shell::SelectArea(*view.AreaOnExit);
}

}  // namespace views
