// SDL keycodes named for the shared key table (see sdl_keys.h).
#include "platform/sdl/sdl_keys.h"

#include <string_view>

namespace platform {

namespace {

// Translates an SDL keycode and modifier bits into a key press by searching two constant tables in
// order, then a letter range. The keypad table comes first but counts only with Num Lock off; the
// main table applies in either state, so keypad Enter works in both.
struct SdlKeyName {
  SDL_Keycode Sym;
  std::string_view Name;
};

constexpr SdlKeyName kKeys[] = {
    {SDLK_RETURN, "Enter"},
    {SDLK_KP_ENTER, "Enter"},
    {SDLK_ESCAPE, "Escape"},
    {SDLK_BACKSPACE, "Backspace"},
    {SDLK_TAB, "Tab"},
    {SDLK_UP, "ArrowUp"},
    {SDLK_DOWN, "ArrowDown"},
    {SDLK_LEFT, "ArrowLeft"},
    {SDLK_RIGHT, "ArrowRight"},
    {SDLK_PAGEUP, "PageUp"},
    {SDLK_PAGEDOWN, "PageDown"},
    {SDLK_HOME, "Home"},
    {SDLK_END, "End"},
    {SDLK_INSERT, "Insert"},
    {SDLK_DELETE, "Delete"},
    {SDLK_F1, "F1"},
    {SDLK_F2, "F2"},
    {SDLK_F3, "F3"},
    {SDLK_F4, "F4"},
    {SDLK_F5, "F5"},
    {SDLK_F6, "F6"},
    {SDLK_F7, "F7"},
    {SDLK_F8, "F8"},
    {SDLK_F9, "F9"},
    {SDLK_F10, "F10"},
};

// The keypad without Num Lock is the cursor block.
constexpr SdlKeyName kKeypadKeys[] = {
    {SDLK_KP_8, "ArrowUp"},     {SDLK_KP_2, "ArrowDown"}, {SDLK_KP_4, "ArrowLeft"},
    {SDLK_KP_6, "ArrowRight"},  {SDLK_KP_9, "PageUp"},    {SDLK_KP_3, "PageDown"},
    {SDLK_KP_7, "Home"},        {SDLK_KP_1, "End"},       {SDLK_KP_0, "Insert"},
    {SDLK_KP_PERIOD, "Delete"},
};

constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz";

}  // namespace

std::optional<HostKey> SdlHostKey(SDL_Keycode sym, std::uint16_t mod) {
  HostKey key;
  key.Ctrl = (mod & KMOD_CTRL) != 0;
  key.Shift = (mod & KMOD_SHIFT) != 0;
  key.Alt = (mod & KMOD_ALT) != 0;
  // With Num Lock on, keypad 8 matches neither table and ends as no key press; its digit arrives
  // as text.
  if ((mod & KMOD_NUM) == 0) {
    for (const SdlKeyName& k : kKeypadKeys) {
      if (k.Sym != sym) continue;
      key.Key = k.Name;
      return key;
    }
  }
  for (const SdlKeyName& k : kKeys) {
    if (k.Sym != sym) continue;
    key.Key = k.Name;
    return key;
  }
  // No text input event comes for Ctrl + letter.
  if (key.Ctrl && !key.Alt && sym >= SDLK_a && sym <= SDLK_z) {
    // Letter keycodes are consecutive, so Ctrl+C gives offset 2 and the one-character view "c".
    key.Key = kLetters.substr(static_cast<std::size_t>(sym - SDLK_a), 1);
    return key;
  }
  // The caller pushes no codes for this, so a plain letter is not entered twice, here and as text.
  return std::nullopt;
}

}  // namespace platform
