// The browser's key names as DOS key codes.
#include "platform/web/web_keys.h"

#include <gtest/gtest.h>

#include "platform/keyboard.h"

namespace platform {
namespace {

using Codes = std::vector<std::uint8_t>;

// One table pairs a browser key name and its modifiers with the bytes BrowserKeyCodes must return,
// and one test walks through it. Typed characters and keys such as Enter give a single byte,
// function and navigation keys a 0 followed by a second byte, and keys without a code an empty
// list.
struct Case {
  const char* Key;
  bool Ctrl, Shift, Alt;
  Codes Expected;
};

// A one-character name is a typed character, so "F" gives 0x46 while "F1" is a function key. Ctrl
// with a letter gives its place in the alphabet whatever the case: "a" is 1, "Z" is 26.
TEST(WebKeysTest, KeysGiveTheWindowsCodes) {
  const Case cases[] = {
      {"F1", false, false, false, {0, keys::kF1}},
      {"F10", false, false, false, {0, keys::kF10}},
      {"F3", false, true, false, {0, 86}},
      {"F5", true, false, false, {0, keys::kCtrlF5}},
      {"F6", true, true, false, {0, keys::kCtrlF6}},  // Ctrl counts before Shift
      {"F10", false, false, true, {0, 113}},
      {"F11", false, false, false, {}},
      {"F", false, false, false, {0x46}},  // a typed capital F
      {"Enter", false, false, false, {keys::kEnter}},
      {"Enter", true, false, false, {keys::kCtrlEnter}},
      {"Escape", false, false, false, {keys::kEscape}},
      {"Backspace", true, false, false, {keys::kDelete127}},
      {"Tab", false, false, false, {keys::kTab}},
      {"Tab", false, true, false, {0, keys::kShiftTab}},
      {"ArrowUp", true, false, false, {0, keys::kUp}},
      {"ArrowLeft", true, false, false, {0, keys::kCtrlLeft}},
      {"PageUp", true, false, false, {0, keys::kCtrlPgUp}},
      {"PageDown", false, false, false, {0, keys::kPgDn}},
      {"Home", true, false, false, {0, keys::kCtrlHome}},
      {"Delete", false, false, false, {0, keys::kDel}},
      {"a", true, false, false, {1}},
      {"Z", true, true, false, {26}},
      {"ä", false, false, false, {132}},
      {"<", false, true, false, {'<'}},
      {" ", false, false, false, {' '}},
      {"@", true, false, true, {'@'}},  // AltGr comes as Ctrl and Alt
      {"x", false, false, true, {}},
      {"1", true, false, false, {}},
      {"€", false, false, false, {}},  // code page 437 has no euro sign
      {"Shift", false, true, false, {}},
      {"Dead", false, false, false, {}},
  };
  for (const Case& c : cases) {
    // The message names the modifiers because key names repeat: "F10", "Enter" and "Tab" each
    // stand in several rows.
    EXPECT_EQ(BrowserKeyCodes(BrowserKey{c.Key, c.Ctrl, c.Shift, c.Alt}), c.Expected)
        << c.Key << " ctrl " << c.Ctrl << " shift " << c.Shift << " alt " << c.Alt;
  }
}

}  // namespace
}  // namespace platform
