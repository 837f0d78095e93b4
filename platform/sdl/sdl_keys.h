// The window's key events as key presses of the shared table (host_keys.h).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>

#include "platform/host_keys.h"

namespace platform {

// The key press of an SDL key event with the modifiers `mod` (SDL_Keymod
// bits): the name of a key without a character (Enter, the cursor block, the
// keypad's cursor block without Num Lock, F1..F10, ...) or, with Ctrl held and
// Alt not, the letter a..z. None for every other key: a character comes from
// the window's text input events instead, and the window's own keys (F11,
// Alt+Enter) are the host's to take before.
std::optional<HostKey> SdlHostKey(SDL_Keycode sym, std::uint16_t mod);

}  // namespace platform
