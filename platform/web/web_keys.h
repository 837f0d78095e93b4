// The browser's keyboard events as DOS key codes, for the web host.
//
// A browser names a key by its KeyboardEvent.key value: the character it
// types in the user's layout ("a", "A", "ä", "<") or a name ("Enter",
// "ArrowLeft", "F5", "PageUp"). The numeric keypad without Num Lock already
// comes named as the cursor block ("ArrowUp", "Home"), so it needs no rule.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace platform {

struct BrowserKey {
  std::string_view Key;  // KeyboardEvent.key, UTF-8
  bool Ctrl = false;
  bool Shift = false;
  bool Alt = false;
};

// The codes the window host gives for the same key: named keys and their Ctrl,
// Shift and Alt forms as ordinary or extended codes (0, code), Ctrl + letter as
// the control code 1..26, a typed character as its code page 437 code. Empty
// for keys the program does not know (Shift alone, a character code page 437
// cannot show, a character typed with Ctrl or Alt held).
std::vector<std::uint8_t> BrowserKeyCodes(const BrowserKey& key);

}  // namespace platform
