// Night mode: colours mapped to red by their luminance.
#include "platform/night.h"

#include <cstddef>

namespace platform {

std::uint8_t Luminance(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  const int weighted = 299 * r + 587 * g + 114 * b;  // at most 255'000
  return static_cast<std::uint8_t>((weighted + 500) / 1000);
}

void ToNight(RgbImage& image) {
  for (std::size_t i = 0; i + 2 < image.Rgb.size(); i += 3) {
    image.Rgb[i] = Luminance(image.Rgb[i], image.Rgb[i + 1], image.Rgb[i + 2]);
    image.Rgb[i + 1] = 0;
    image.Rgb[i + 2] = 0;
  }
}

}  // namespace platform
