// One translation of a host's key presses to DOS key codes, for every host.
//
// A host describes a key press the way a browser does: by the key's name as in
// KeyboardEvent.key ("Enter", "ArrowLeft", "F5", "PageUp", "Tab") or the
// character it types in the user's layout ("a", "A", "ä", "<"), with the Ctrl,
// Shift and Alt keys held. The browser host passes its events as they come;
// the window host names its SDL keycodes (sdl/sdl_keys.h); the key script's
// named keys are written as such presses (headless.h).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace platform {

struct HostKey {
  std::string_view Key;  // a key name or one typed character, UTF-8
  bool Ctrl = false;
  bool Shift = false;
  bool Alt = false;
};

// The codes of a key press, one or an extended key's two (0, code):
//   F1..F10              plain 59..68, Shift 84..93, Ctrl 94..103, Alt 104..113
//                        (Ctrl counts before Alt, Alt before Shift)
//   Tab                  9; with Shift 0, 15
//   Enter, Backspace     13, 8; with Ctrl 10, 127
//   Escape (also "Esc")  27
//   the cursor block     ArrowUp/Down/Left/Right, PageUp/Down, Home, End,
//                        Insert, Delete as extended keys; with Ctrl the PC's
//                        Ctrl forms of Left, Right, PageUp, PageDown, Home, End
//   a character          its code page 437 code; Ctrl + a letter the control
//                        code 1..26; with Ctrl and Alt together (AltGr) the
//                        character itself
// Empty for keys the program does not know: F11 and above, Shift alone, dead
// keys, a character code page 437 cannot show or a control character, a
// character typed with Alt alone or a non-letter with Ctrl alone.
std::vector<std::uint8_t> HostKeyCodes(const HostKey& key);

}  // namespace platform
