// The window's keycodes named for the shared key table.
#include "platform/sdl/sdl_keys.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

// Feeds a table of keycode and modifier pairs to SdlHostKey and checks the optional key that comes
// back. A row with a null name expects no key, so its three flags are never compared; every other
// row must match in name, Ctrl, Shift and Alt. The left and right forms of a modifier count as the
// same flag. Num Lock leaves Escape alone but turns keypad 7 from Home into no key.
struct Case {
  SDL_Keycode Sym;
  std::uint16_t Mod;
  const char* Name;  // nullptr: no key press
  bool Ctrl, Shift, Alt;
};

TEST(SdlKeysTest, KeycodesBecomeKeyNamesWithTheirModifiers) {
  const Case cases[] = {
      {SDLK_RETURN, KMOD_NONE, "Enter", false, false, false},
      {SDLK_KP_ENTER, KMOD_RCTRL, "Enter", true, false, false},
      {SDLK_ESCAPE, KMOD_NUM, "Escape", false, false, false},
      {SDLK_TAB, KMOD_LSHIFT, "Tab", false, true, false},
      {SDLK_LEFT, KMOD_LCTRL | KMOD_RALT, "ArrowLeft", true, false, true},
      {SDLK_PAGEDOWN, KMOD_NONE, "PageDown", false, false, false},
      {SDLK_DELETE, KMOD_RSHIFT, "Delete", false, true, false},
      {SDLK_F1, KMOD_NONE, "F1", false, false, false},
      {SDLK_F10, KMOD_LALT, "F10", false, false, true},
      {SDLK_F11, KMOD_NONE, nullptr, false, false, false},  // the window's own key
      {SDLK_F12, KMOD_NONE, nullptr, false, false, false},
      // The keypad is the cursor block without Num Lock, digits (text) with it.
      {SDLK_KP_7, KMOD_NONE, "Home", false, false, false},
      {SDLK_KP_3, KMOD_LCTRL, "PageDown", true, false, false},
      {SDLK_KP_0, KMOD_NONE, "Insert", false, false, false},
      {SDLK_KP_PERIOD, KMOD_NONE, "Delete", false, false, false},
      {SDLK_KP_7, KMOD_NUM, nullptr, false, false, false},
      {SDLK_KP_PERIOD, KMOD_NUM, nullptr, false, false, false},
      {SDLK_KP_5, KMOD_NONE, nullptr, false, false, false},
      // Letters only with Ctrl and without Alt: else they come as typed text.
      {SDLK_a, KMOD_NONE, nullptr, false, false, false},
      {SDLK_a, KMOD_LCTRL, "a", true, false, false},
      {SDLK_z, KMOD_RCTRL | KMOD_LSHIFT, "z", true, true, false},
      {SDLK_q, KMOD_LCTRL | KMOD_RALT, nullptr, false, false, false},
      {SDLK_q, KMOD_LALT, nullptr, false, false, false},
      {SDLK_1, KMOD_LCTRL, nullptr, false, false, false},
      {SDLK_LSHIFT, KMOD_LSHIFT, nullptr, false, false, false},
  };
  for (const Case& c : cases) {
    const std::optional<HostKey> got = SdlHostKey(c.Sym, c.Mod);
    // All rows share the same assertion lines, so a failure names its row by the numeric keycode
    // and modifier mask.
    const std::string where = "keycode " + std::to_string(c.Sym) + " mod " + std::to_string(c.Mod);
    if (c.Name == nullptr) {
      EXPECT_FALSE(got.has_value()) << where;
      // An empty optional must not be dereferenced, so a row without a key ends here.
      continue;
    }
    // ASSERT rather than EXPECT, because the lines below dereference got. A failure here ends the
    // test, and the rows after it are not run.
    ASSERT_TRUE(got.has_value()) << where;
    EXPECT_EQ(got->Key, c.Name) << where;
    EXPECT_EQ(got->Ctrl, c.Ctrl) << where;
    EXPECT_EQ(got->Shift, c.Shift) << where;
    EXPECT_EQ(got->Alt, c.Alt) << where;
  }
}

}  // namespace
}  // namespace platform
