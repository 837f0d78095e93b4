// The picture of the window host: what the display device shows, in a 32-bit
// pixel buffer of the window's size, brought up to date with only the pixels
// that changed since the previous update. No SDL code, so that it can be tested
// without a window.
//
// Layout: every mode is shown in a 4:3 frame of 640x480 logical pixels (the
// 350-line and 400-line modes stretched to it, each logical line showing source
// row line * height / 480), scaled by the largest whole factor that fits the
// buffer (at least 1) and centred; the rest of the buffer is black.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/display.h"

namespace platform {

// A rectangle of the buffer, in its pixels.
struct FrameRect {
  int x = 0, y = 0, w = 0, h = 0;
  friend bool operator==(const FrameRect&, const FrameRect&) = default;
};

// A 32-bit pixel buffer: pixel (x, y) at pixels[y * pitch + x]. A colour is
// stored as (r << r_shift) | (g << g_shift) | (b << b_shift) | opaque, each
// component 0..255.
struct FrameTarget {
  std::uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int pitch = 0;  // pixels from one row to the next
  int r_shift = 16, g_shift = 8, b_shift = 0;
  std::uint32_t opaque = 0;
};

// Purpose: keep a window's buffer equal to what the display shows while
// converting palette entries to colours only where the picture changed.
class WindowFrame {
 public:
  // The next Update redraws the whole buffer (its contents were lost).
  void Invalidate() { valid_ = false; }

  // Brings `target` up to date with what `device` shows now (blink_on: the
  // phase of blinking characters and the text cursor). Rows of the screen that
  // differ from the previous update are converted again, each from its first
  // to its last changed pixel; a new mode, visual page, palette colour or
  // buffer redraws everything. Out: `changed` holds the rectangles of the
  // buffer that were written (empty: nothing changed).
  void Update(const DisplayDevice& device, bool blink_on, const FrameTarget& target,
              std::vector<FrameRect>& changed);

 private:
  // What a complete redraw depends on besides the pixels.
  struct Setting {
    DisplayMode mode = DisplayMode::Text80x25;
    int visual_page = -1;
    std::uint32_t colours[kPaletteEntries] = {};
    std::uint32_t* pixels = nullptr;
    int width = 0, height = 0, pitch = 0;
    friend bool operator==(const Setting&, const Setting&) = default;
  };

  bool valid_ = false;
  Setting setting_;
  std::vector<std::uint8_t> shown_;  // palette entries of the screen as last converted
  std::vector<int> first_, last_;    // per screen row: changed pixels (first > last: none)
  std::vector<std::uint8_t> scratch_;
};

}  // namespace platform
