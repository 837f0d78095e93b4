// The display device: modes, pages, text cells, palette and rendering to RGB.
#include "platform/display.h"

#include <algorithm>

#include "platform/fonts.h"
#include "platform/machine.h"

namespace platform {

namespace {

int ClampComponent(int v) { return std::clamp(v, 0, 63); }

}  // namespace

// 6-bit value (0..63) to 8 bits, rounded to nearest: round(v * 255 / 63).
std::uint8_t SixBitTo8(int v) {
  // Adding 31, half the divisor rounded down, turns the integer division into rounding to nearest:
  // 42 gives 10741 / 63 = 170, and 63 gives 255.
  v = ClampComponent(v);
  return static_cast<std::uint8_t>((v * 255 + 31) / 63);
}

// Going through SetMode loads the palette, which the member initialisers leave at zero.
DisplayDevice::DisplayDevice() { SetMode(DisplayMode::kText80x25); }

void DisplayDevice::SetMode(DisplayMode mode) {
  // The mode is set first because IsText, PageCount and Height below all read it.
  mode_ = mode;
  // Both pages are emptied, so text mode holds no pixels and the one-page mode leaves page 1
  // empty. Pointers taken earlier from PageData or ActivePixels must not be used after a mode set.
  for (auto& page : pages_) page.clear();
  if (!IsText()) {
    for (int p = 0; p < PageCount(); ++p) {
      pages_[p].assign(static_cast<std::size_t>(Width()) * Height(), 0);
    }
  }
  cells_.fill(TextCell{});
  active_page_ = 0;
  visual_page_ = 0;
  cursor_column_ = 0;
  cursor_row_ = 0;
  cursor_start_ = 6;
  cursor_end_ = 7;
  LoadDefaultPalette();
  MarkChanged();
}

// Text mode also reports one page although it has no pixel storage, so the pixel accessors test
// IsText separately.
int DisplayDevice::PageCount() const { return mode_ == DisplayMode::kEga640x350 ? 2 : 1; }

// This does not count as a change, since choosing where to draw leaves the shown picture as it
// was.
void DisplayDevice::SetActivePage(int page) {
  if (page < 0 || page >= PageCount()) return;
  active_page_ = page;
}

void DisplayDevice::SetVisualPage(int page) {
  // Selecting the page already shown returns early, so hosts are not told to present the same
  // picture again.
  if (page < 0 || page >= PageCount() || page == visual_page_) return;
  visual_page_ = page;
  MarkChanged();
}

std::uint8_t DisplayDevice::PixelAt(int page, int x, int y) const {
  if (IsText() || page < 0 || page >= PageCount() || x < 0 || y < 0 || x >= Width() ||
      y >= Height()) {
    return 0;
  }
  return pages_[page][static_cast<std::size_t>(y) * Width() + x];
}

// Writes through this pointer are not noticed here; the writer has to call MarkChanged afterwards.
std::uint8_t* DisplayDevice::PageData(int page) {
  if (IsText() || page < 0 || page >= PageCount()) return nullptr;
  return pages_[page].data();
}

const std::uint8_t* DisplayDevice::PageData(int page) const {
  if (IsText() || page < 0 || page >= PageCount()) return nullptr;
  return pages_[page].data();
}

TextCell DisplayDevice::CellAt(int column, int row) const {
  // An out-of-range position reads as a default cell, a blank on attribute 07h.
  if (column < 0 || row < 0 || column >= kTextColumns || row >= kTextRows) return TextCell{};
  return cells_[row * kTextColumns + column];
}

void DisplayDevice::SetCellAt(int column, int row, TextCell cell) {
  if (column < 0 || row < 0 || column >= kTextColumns || row >= kTextRows) return;
  cells_[row * kTextColumns + column] = cell;
  MarkChanged();
}

void DisplayDevice::SetCursorPosition(int column, int row) {
  // Unlike cell and palette access, an out-of-range position is moved to the nearest edge rather
  // than ignored. ShownRow relies on this when it fills the cursor's 8 pixels.
  cursor_column_ = std::clamp(column, 0, kTextColumns - 1);
  cursor_row_ = std::clamp(row, 0, kTextRows - 1);
  MarkChanged();
}

void DisplayDevice::SetCursorShape(int start_line, int end_line) {
  // Keeping the low 8 bits preserves bit 5, the flag that CursorVisible tests.
  cursor_start_ = start_line & 0xFF;
  cursor_end_ = end_line & 0xFF;
  MarkChanged();
}

void DisplayDevice::SetPaletteEntry(int entry, int colour_register) {
  if (entry < 0 || entry >= kPaletteEntries || colour_register < 0 ||
      colour_register >= kColourRegisters) {
    return;
  }
  palette_[entry] = static_cast<std::uint8_t>(colour_register);
  MarkChanged();
}

int DisplayDevice::PaletteEntry(int entry) const {
  if (entry < 0 || entry >= kPaletteEntries) return 0;
  return palette_[entry];
}

void DisplayDevice::SetColourRegister(int colour_register, Rgb6 rgb) {
  if (colour_register < 0 || colour_register >= kColourRegisters) return;
  // Changing a register recolours the palette entries that name it at once, without touching any
  // pixel.
  registers_[colour_register] = Rgb6{static_cast<std::uint8_t>(ClampComponent(rgb.R)),
                                     static_cast<std::uint8_t>(ClampComponent(rgb.G)),
                                     static_cast<std::uint8_t>(ClampComponent(rgb.B))};
  MarkChanged();
}

Rgb6 DisplayDevice::ColourRegister(int colour_register) const {
  if (colour_register < 0 || colour_register >= kColourRegisters) return Rgb6{};
  return registers_[colour_register];
}

// The mask wraps the entry into 0..15, so 17 reads entry 1. The stored register number needs no
// check, because it is a byte and there are 256 registers.
Rgb6 DisplayDevice::EntryColour(int entry) const { return registers_[palette_[entry & 15]]; }

// Power-on palette: the 16 text colours through the EGA-compatible mapping.
void DisplayDevice::LoadDefaultPalette() {
  // Entry 6 names register 20 rather than 6: bits 2 and 4 give red 42 and green 21, a brown, where
  // register 6 would give 42 and 42, a dark yellow.
  static constexpr std::uint8_t kDefaultMap[kPaletteEntries] = {0,  1,  2,  3,  4,  5,  20, 7,
                                                                56, 57, 58, 59, 60, 61, 62, 63};
  for (int i = 0; i < kPaletteEntries; ++i) palette_[i] = kDefaultMap[i];
  // Registers 64 to 255 stay black, as the loop below fills only the first 64.
  registers_.fill(Rgb6{});
  // Register c of the 64 EGA colours: bits 2/1/0 are red/green/blue at 2/3,
  // bits 5/4/3 the same at 1/3 of full strength.
  for (int c = 0; c < 64; ++c) {
    auto component = [c](int high_bit, int low_bit) {
      // Both bits together give 42 + 21 = 63, full strength.
      return static_cast<std::uint8_t>(((c >> high_bit) & 1) * 42 + ((c >> low_bit) & 1) * 21);
    };
    registers_[c] = Rgb6{component(2, 5), component(1, 4), component(0, 3)};
  }
  MarkChanged();
}

// Native-size RGB picture of what the screen shows now, row by row.
RgbImage DisplayDevice::Render(bool blink_on, bool show_cursor) const {
  RgbImage image;
  image.Width = Width();
  image.Height = Height();
  image.Rgb.assign(static_cast<std::size_t>(image.Width) * image.Height * 3, 0);
  // The 16 colours are converted once per picture instead of once per pixel.
  std::uint8_t lut[16][3];
  for (int i = 0; i < 16; ++i) {
    Rgb6 c = EntryColour(i);
    lut[i][0] = SixBitTo8(c.R);
    lut[i][1] = SixBitTo8(c.G);
    lut[i][2] = SixBitTo8(c.B);
  }
  std::vector<std::uint8_t> scratch(static_cast<std::size_t>(image.Width));
  std::uint8_t* p = image.Rgb.data();
  for (int y = 0; y < image.Height; ++y) {
    const std::uint8_t* row = ShownRow(y, blink_on, show_cursor, scratch.data());
    for (int x = 0; x < image.Width; ++x, p += 3) {
      // The mask keeps the index inside the table even if a page byte holds more than 15.
      const std::uint8_t* c = lut[row[x] & 15];
      p[0] = c[0];
      p[1] = c[1];
      p[2] = c[2];
    }
  }
  return image;
}

// Text mode: the scan line of each cell's glyph (blinking characters hidden in
// the off phase), then the cursor's lines over its cell in the foreground colour.
const std::uint8_t* DisplayDevice::ShownRow(int y, bool blink_on, bool show_cursor,
                                            std::uint8_t* scratch) const {
  // No copy is made: the result points into the visual page. The caller must keep y within
  // 0..Height()-1, which is not checked here.
  if (!IsText()) return pages_[visual_page_].data() + static_cast<std::size_t>(y) * Width();
  const int row = y / 16;
  const int line = y % 16;
  std::uint8_t* out = scratch;
  for (int column = 0; column < kTextColumns; ++column, out += 8) {
    TextCell cell = cells_[row * kTextColumns + column];
    const std::uint8_t fg = cell.Attr & 15;
    // Only three bits are left for the background, as bit 7 means blinking.
    const std::uint8_t bg = (cell.Attr >> 4) & 7;
    const bool hidden = (cell.Attr & 0x80) != 0 && !blink_on;
    // A hidden character has no dots set, so its cell shows plain background.
    const std::uint8_t bits = hidden ? 0 : kFont8x16[cell.Ch][line];
    // The highest bit is the leftmost dot.
    for (int dot = 0; dot < 8; ++dot) out[dot] = (bits & (0x80 >> dot)) ? fg : bg;
  }
  // The cursor is drawn last so that it covers the glyph, and it blinks in step with the
  // characters.
  if (show_cursor && blink_on && CursorVisible() && row == cursor_row_) {
    int start = cursor_start_ & 0x1F;
    int end = cursor_end_ & 0x1F;
    if (start <= 7 && end <= 7) {  // a CGA-style shape, scaled to the 16-line cell
      start = start * 2 + 1;       // the default 6..7 becomes 13..14
      // The lower bound keeps a one-line shape visible: 7..7 gives start 15 and end 14, which is
      // raised to 15.
      end = std::max(end * 2, start);
    }
    // Lines past the cell are pulled to its last line. A shape whose start still lies after its
    // end, such as 12..5, draws nothing.
    start = std::min(start, 15);
    end = std::min(end, 15);
    if (line >= start && line <= end) {
      const std::uint8_t fg = CellAt(cursor_column_, cursor_row_).Attr & 15;
      std::fill(scratch + cursor_column_ * 8, scratch + cursor_column_ * 8 + 8, fg);
    }
  }
  return scratch;
}

DisplayDevice& TheDisplay() { return TheMachine().Display; }

}  // namespace platform
