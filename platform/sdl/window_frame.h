// The picture of the window host: what the display device shows, in a 32-bit
// pixel buffer of the window's size, brought up to date with only the pixels
// that changed since the previous update. No SDL code, so that it can be tested
// without a window.
//
// Layout (FrameLayoutFor): every screen pixel becomes a block of whole buffer
// pixels of one size, so that no row or column is shown thicker than another.
// The width of a pixel is the largest whole factor by which a 640x480 frame
// fits the buffer (at least 1), the same in every mode; its height is, of the
// two whole numbers around the height the row would have in that 4:3 frame
// (scale * 480 / rows), the one that brings the picture nearer to 4:3 and still
// fits (at least 1). The picture is centred; the rest of the buffer is black.
// The 640x350 mode at scale 1 is thus 640x350, at scale 2 1280x700, or
// 1280x1050 when the buffer is that high; 640x400 is 640x400, 1280x800.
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

// Where the screen's picture lies in a buffer: each screen pixel is scale_x
// buffer pixels wide and scale_y high, the picture's top-left at (x, y).
struct FrameLayout {
  int scale_x = 1, scale_y = 1;
  int x = 0, y = 0;
  friend bool operator==(const FrameLayout&, const FrameLayout&) = default;
};

// The layout of a screen of `rows` rows of 640 pixels in a buffer of
// width x height (see the rule above).
FrameLayout FrameLayoutFor(int rows, int width, int height);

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
