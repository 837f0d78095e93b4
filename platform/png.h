// PNG files of RGB pictures (libpng): snapshots and the reviewed pictures tests
// compare against.
#pragma once

#include <string>

#include "platform/display.h"

namespace platform {

// Writes an 8-bit RGB PNG. Returns false with a message in `error` on failure
// (nothing is left behind then).
bool WritePng(const std::string& file, const RgbImage& image, std::string& error);
// Reads a PNG (any colour type) as 8-bit RGB. Returns false with a message in
// `error` when the file is missing or not a PNG.
bool ReadPng(const std::string& file, RgbImage& image, std::string& error);

}  // namespace platform
