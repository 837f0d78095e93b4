// PNG reading and writing through libpng's simplified interface.
#include "platform/png.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/std_streams.h"

namespace platform {

namespace {

// Writes all bytes to the descriptor; false with errno set on a failed write.
bool WriteAll(int fd, const std::vector<unsigned char>& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Opens the file (creating or truncating it with `create`), writes the bytes and
// closes it; false with a message in `error` when any of that fails.
bool WriteBytes(const std::string& file, const std::string& shown, bool create,
                const std::vector<unsigned char>& bytes, std::string& error) {
  const int fd =
      ::open(file.c_str(), O_WRONLY | O_CLOEXEC | (create ? O_CREAT | O_TRUNC : 0), 0644);
  int failure = fd < 0 ? errno : 0;
  if (fd >= 0) {
    if (!WriteAll(fd, bytes)) failure = errno;
    if (::close(fd) != 0 && failure == 0) failure = errno;
  }
  if (failure != 0) error = "cannot write " + shown + ": " + std::strerror(failure);
  return failure == 0;
}

}  // namespace

// The picture is made in memory first. A new file, an empty one or a PNG gets it
// through FILE.tmp and a rename, so a failed write leaves nothing; any other
// ordinary file is refused and left as it is (std_streams.h); anything
// else that is there already (a device, a pipe) is written directly and never
// replaced or removed.
bool WritePng(const std::string& file, const RgbImage& image, std::string& error) {
  if (image.Width <= 0 || image.Height <= 0 ||
      image.Rgb.size() < static_cast<std::size_t>(image.Width) * image.Height * 3) {
    error = "empty picture";
    return false;
  }
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.Width);
  png.height = static_cast<png_uint_32>(image.Height);
  png.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> bytes(PNG_IMAGE_PNG_SIZE_MAX(png));
  png_alloc_size_t size = bytes.size();
  const bool encoded =
      png_image_write_to_memory(&png, bytes.data(), &size, 0, image.Rgb.data(), 0, nullptr) != 0;
  if (!encoded) error = std::string("cannot write ") + file + ": " + png.message;
  png_image_free(&png);
  if (!encoded) return false;
  bytes.resize(size);

  struct stat st;
  if (::stat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    return WriteBytes(file, file, false, bytes, error);  // a folder: "Is a directory"
  }
  if (!MayReplaceFile(file, kPngSignature, "a PNG picture", error)) return false;
  const std::string temp = file + ".tmp";
  bool ok = WriteBytes(temp, file, true, bytes, error);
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
  result.Width = static_cast<int>(png.width);
  result.Height = static_cast<int>(png.height);
  result.Rgb.resize(PNG_IMAGE_SIZE(png));
  if (png_image_finish_read(&png, nullptr, result.Rgb.data(), 0, nullptr) == 0) {
    error = "cannot read " + file + ": " + png.message;
    png_image_free(&png);
    return false;
  }
  png_image_free(&png);
  image = std::move(result);
  return true;
}

}  // namespace platform
