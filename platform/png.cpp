// PNG reading and writing through libpng's simplified interface.
#include "platform/png.h"

#include <png.h>

#include <cstring>
#include <filesystem>

namespace platform {

// Writes to FILE.tmp first and renames it, so a failed write leaves nothing.
bool WritePng(const std::string& file, const RgbImage& image, std::string& error) {
  if (image.width <= 0 || image.height <= 0 ||
      image.rgb.size() < static_cast<std::size_t>(image.width) * image.height * 3) {
    error = "empty picture";
    return false;
  }
  const std::string temp = file + ".tmp";
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGB;
  bool ok = png_image_write_to_file(&png, temp.c_str(), 0, image.rgb.data(), 0, nullptr) != 0;
  if (!ok) error = std::string("cannot write ") + file + ": " + png.message;
  png_image_free(&png);
  std::error_code ec;
  if (ok) {
    std::filesystem::rename(temp, file, ec);
    if (ec) {
      ok = false;
      error = "cannot write " + file + ": " + ec.message();
    }
  }
  if (!ok) std::filesystem::remove(temp, ec);
  return ok;
}

bool ReadPng(const std::string& file, RgbImage& image, std::string& error) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&png, file.c_str()) == 0) {
    error = "cannot read " + file + ": " + png.message;
    png_image_free(&png);
    return false;
  }
  png.format = PNG_FORMAT_RGB;
  RgbImage result;
  result.width = static_cast<int>(png.width);
  result.height = static_cast<int>(png.height);
  result.rgb.resize(PNG_IMAGE_SIZE(png));
  if (png_image_finish_read(&png, nullptr, result.rgb.data(), 0, nullptr) == 0) {
    error = "cannot read " + file + ": " + png.message;
    png_image_free(&png);
    return false;
  }
  png_image_free(&png);
  image = std::move(result);
  return true;
}

}  // namespace platform
