// A host's picture of the screen: what the display device shows, in a 32-bit
// pixel buffer of the host's size (the window's surface, the page's canvas),
// brought up to date with only the pixels that changed since the previous
// update, and the rectangles that changed, so that a host sends on just those.
// Host-neutral: the window host and the browser host both draw through it.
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
  int X = 0, Y = 0, W = 0, H = 0;
  friend bool operator==(const FrameRect&, const FrameRect&) = default;
};

// Where the screen's picture lies in a buffer: each screen pixel is ScaleX
// buffer pixels wide and ScaleY high, the picture's top-left at (x, y).
struct FrameLayout {
  int ScaleX = 1, ScaleY = 1;
  int X = 0, Y = 0;
  friend bool operator==(const FrameLayout&, const FrameLayout&) = default;
};

// The layout of a screen of `rows` rows of 640 pixels in a buffer of
// width x height (see the rule above).
FrameLayout FrameLayoutFor(int rows, int width, int height);

// A 32-bit pixel buffer: pixel (x, y) at pixels[y * pitch + x]. A colour is
// stored as (r << r_shift) | (g << g_shift) | (b << b_shift) | opaque, each
// component 0..255.
struct FrameTarget {
  std::uint32_t* Pixels = nullptr;
  int Width = 0;
  int Height = 0;
  int Pitch = 0;  // pixels from one row to the next
  int RShift = 16, GShift = 8, BShift = 0;
  std::uint32_t Opaque = 0;
  bool Night = false;  // every colour mapped to red by its luminance (night.h)
};

// Purpose: keep a host's buffer equal to what the display shows while
// converting palette entries to colours only where the picture changed.
class ScreenFrame {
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
    DisplayMode Mode = DisplayMode::kText80x25;
    int VisualPage = -1;
    std::uint32_t Colours[kPaletteEntries] = {};
    std::uint32_t* Pixels = nullptr;
    int Width = 0, Height = 0, Pitch = 0;
    friend bool operator==(const Setting&, const Setting&) = default;
  };

  bool valid_ = false;
  Setting setting_;
  std::vector<std::uint8_t> shown_;  // palette entries of the screen as last converted
  std::vector<int> first_, last_;    // per screen row: changed pixels (first > last: none)
  std::vector<std::uint8_t> scratch_;
};

}  // namespace platform
