// PNG files in the web edition: there is no file to hand a picture to (the page
// shows the canvas), so snapshots are refused and the PNG library is not built.
#include "platform/png.h"

namespace platform {

bool WritePng(const std::string&, const RgbImage&, std::string& error) {
  error = "this build writes no PNG files";
  return false;
}

bool ReadPng(const std::string&, RgbImage&, std::string& error) {
  error = "this build reads no PNG files";
  return false;
}

}  // namespace platform
