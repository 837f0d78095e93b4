// Night mode of the hosts: every colour shown becomes a red of the colour's
// luminance (R = luminance, G = B = 0), so that an observer at the telescope
// keeps the eyes' dark adaptation. The screen itself keeps its colours; only
// what a host shows (the window, a snapshot taken in night mode) is mapped.
#pragma once

#include <cstdint>

#include "platform/display.h"

namespace platform {

// The luminance of an 8-bit colour, 0..255: 0.299 R + 0.587 G + 0.114 B,
// rounded (white 255, black 0).
std::uint8_t Luminance(std::uint8_t r, std::uint8_t g, std::uint8_t b);

// Maps every pixel of `image` to red by its luminance.
void ToNight(RgbImage& image);

}  // namespace platform
