// The common loop of the four sky views.
//
// A view describes itself once (ViewDefinition): its kind number, its screen
// build, its update, its own keys, and what follows its step dialog. The loop
// builds the screen, then waits for keys and dispatches them until Escape:
//   1. the view's own key table (F1, F10, Up, Down, M, F7, ...);
//   2. the shared time keys of views/time_control.h (Left, Right, F, B, R, D, T,
//      F4 and, where the view has them, A, Z, G, U), which call the update;
//   3. any other key does nothing.
// Letters are compared in upper case; an extended key (code 0, then its second
// code) is told apart from an ordinary one, so the letter A (65) and F7 (0, 65)
// are different keys.
//
// Sketch of a view (the equatorial view is one):
//
//   views::ViewDefinition EquatorialViewDefinition() {
//     views::ViewDefinition view;
//     view.Kind = views::ViewKind::kEquatorial;
//     view.Build = BuildEquatorialScreen;  // ends with its first update
//     view.Update = UpdateEquatorialView;
//     view.Keys = {{views::Letter('M'), ToggleMoonPhase},
//                  {views::Extended(platform::keys::kF1), ShowEquatorialHelp}, ...};
//     view.AfterStepDialog = [] { shell::DrawStepLabel(...); };
//     return view;
//   }
//   void EquatorialView() { views::RunViewLoop(EquatorialViewDefinition()); }
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "views/time_control.h"

namespace views {

// One key as the loop reads it: the code (letters in upper case) and whether it
// was the second code of an extended key.
struct ViewKey {
  std::uint8_t Code = 0;
  bool Extended = false;
  friend bool operator==(const ViewKey&, const ViewKey&) = default;
};

// An ordinary key (a letter is taken in upper case) / an extended key by its
// second code (platform::keys::kF1 ...).
constexpr ViewKey Letter(char c) {
  std::uint8_t code = static_cast<std::uint8_t>(c);
  if (code >= 'a' && code <= 'z') code = static_cast<std::uint8_t>(code - 32);
  return ViewKey{code, false};
}
constexpr ViewKey Extended(std::uint8_t second_code) { return ViewKey{second_code, true}; }
inline constexpr ViewKey kEscapeKey{27, false};

// Waits until a key is available (polling), reads it, upper-cases a letter and
// reads the second code of an extended key.
ViewKey ReadViewKey();

using ViewAction = std::function<void()>;

// One entry of a view's key table.
struct ViewKeyBinding {
  ViewKey Key;
  ViewAction Action;
};

// One sky view as the loop needs it. Purpose: the parts by which the four views
// differ, so that one loop runs them all.
struct ViewDefinition {
  ViewKind Kind = ViewKind::kEquatorial;  // which view (its time keys, table and help)
  ViewAction Build;                       // everything drawn on entry, including the first update
  ViewAction Update;                      // normalise, compute, draw the bodies and the time panel
  std::vector<ViewKeyBinding> Keys;       // the view's own keys; looked up before the time keys
  ViewAction AfterStepDialog;             // F4: what follows the step dialog (step label, ...)
  std::optional<shell::ScreenArea> AreaOnExit;  // area selected after Escape, if any
  // The time keys of the view; empty step pointer: views::TimeKeySettingsFor(kind).
  TimeKeySettings TimeKeys;
};

// Runs the view until Escape: build, then read and dispatch keys. An animation
// or real-time loop leaves the key that stopped it waiting, so it is dispatched
// at once (Escape during an animation leaves the view in one key press).
void RunViewLoop(const ViewDefinition& view);

// Dispatches one key as the loop does; returns false for Escape (the loop ends),
// true otherwise. For tests and views that need the dispatch alone.
bool DispatchViewKey(const ViewDefinition& view, const TimeKeySettings& time_keys, ViewKey key);

}  // namespace views
