// Key presses to DOS key codes, the one table of every host (see host_keys.h).
#include "platform/host_keys.h"

#include "platform/keyboard.h"

namespace platform {

namespace {

// A named key with its Ctrl form (0: the same as without Ctrl); extended:
// queued as 0, code.
struct NamedKey {
  std::string_view Name;
  std::uint8_t Code;
  std::uint8_t CtrlCode;
  bool Extended;
};

constexpr NamedKey kNamedKeys[] = {
    {"Enter", keys::kEnter, keys::kCtrlEnter, false},
    {"Escape", keys::kEscape, 0, false},
    {"Esc", keys::kEscape, 0, false},
    {"Backspace", keys::kBackspace, keys::kDelete127, false},
    {"ArrowUp", keys::kUp, 0, true},
    {"ArrowDown", keys::kDown, 0, true},
    {"ArrowLeft", keys::kLeft, keys::kCtrlLeft, true},
    {"ArrowRight", keys::kRight, keys::kCtrlRight, true},
    {"PageUp", keys::kPgUp, keys::kCtrlPgUp, true},
    {"PageDown", keys::kPgDn, keys::kCtrlPgDn, true},
    {"Home", keys::kHome, keys::kCtrlHome, true},
    {"End", keys::kEnd, keys::kCtrlEnd, true},
    {"Insert", keys::kInsert, 0, true},
    {"Delete", keys::kDel, 0, true},
};

// The character of a key value that is one well-formed UTF-8 character.
bool SingleCharacter(std::string_view s, char32_t& out) {
  std::size_t i = 0;
  return !s.empty() && NextUtf8Character(s, i, out) && i == s.size();
}

}  // namespace

std::vector<std::uint8_t> HostKeyCodes(const HostKey& key) {
  const std::string_view k = key.Key;
  // F1..F10: plain 59..68, Shift 84..93, Ctrl 94..103, Alt 104..113.
  if (k.size() >= 2 && k.size() <= 3 && k[0] == 'F' && k[1] >= '1' && k[1] <= '9') {
    const int n = k.size() == 2 ? k[1] - '0' : (k[1] == '1' && k[2] == '0' ? 10 : 0);
    if (n == 0) return {};
    int code = 58 + n;
    if (key.Ctrl) {
      code = 93 + n;
    } else if (key.Alt) {
      code = 103 + n;
    } else if (key.Shift) {
      code = 83 + n;
    }
    return {0, static_cast<std::uint8_t>(code)};
  }
  if (k == "Tab") {
    if (key.Shift) return {0, keys::kShiftTab};
    return {keys::kTab};
  }
  for (const NamedKey& named : kNamedKeys) {
    if (k != named.Name) continue;
    const std::uint8_t code = key.Ctrl && named.CtrlCode != 0 ? named.CtrlCode : named.Code;
    if (named.Extended) return {0, code};
    return {code};
  }
  char32_t cp = 0;
  if (!SingleCharacter(k, cp)) return {};
  // Ctrl + letter gives the control code 1..26, as on the PC.
  if (key.Ctrl && !key.Alt) {
    if (cp >= 'a' && cp <= 'z') return {static_cast<std::uint8_t>(cp - 'a' + 1)};
    if (cp >= 'A' && cp <= 'Z') return {static_cast<std::uint8_t>(cp - 'A' + 1)};
    return {};
  }
  // A character typed with Ctrl and Alt together is AltGr on many layouts.
  if (key.Alt && !key.Ctrl) return {};
  if (cp < 32 || cp == 127) return {};
  const auto code = UnicodeToCp437(cp);
  if (!code) return {};
  return {*code};
}

}  // namespace platform
