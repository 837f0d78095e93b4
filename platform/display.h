// The display device of the virtual PC: plain state, no host code.
//
// One process-wide device (TheDisplay()) holds what a 16-colour VGA card holds:
// the current mode, the pixel pages of the graphics modes, the 80x25 character
// cells of the text mode with the text cursor, and the palette (16 palette
// entries, each naming one of 256 colour registers that hold 6-bit RGB values).
// Hosts read it to show the screen; the drawing library (graphics.h) and the
// text screen (textscreen.h) write it. Every change bumps ChangeCount(), which is
// how a host knows that there is something new to present.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace platform {

// The three modes the program uses.
enum class DisplayMode : std::uint8_t {
  kText80x25,   // 80x25 colour text, 8x16 character cells (640x400 when shown)
  kEga640x350,  // 640x350 pixels, 16 colours, two pages (0 and 1)
  kVga640x480,  // 640x480 pixels, 16 colours, one page
};

inline constexpr int kTextColumns = 80;
inline constexpr int kTextRows = 25;
inline constexpr int kPaletteEntries = 16;
inline constexpr int kColourRegisters = 256;

// One colour register: red, green, blue, each 0..63.
struct Rgb6 {
  std::uint8_t R = 0, G = 0, B = 0;
  friend bool operator==(const Rgb6&, const Rgb6&) = default;
};

// One text-mode character cell: a code page 437 character and its attribute
// (bits 0-3 foreground colour, bits 4-6 background colour, bit 7 blink).
struct TextCell {
  std::uint8_t Ch = ' ';
  std::uint8_t Attr = 0x07;
  friend bool operator==(const TextCell&, const TextCell&) = default;
};

// A picture in 8-bit RGB, row by row from the top, 3 bytes per pixel.
struct RgbImage {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint8_t> Rgb;  // width * height * 3 bytes
};

// Converts a 6-bit colour value (0..63) to 8 bits: round(v * 255 / 63).
// Values above 63 are taken as 63.
std::uint8_t SixBitTo8(int v);

// The state of the display card. Purpose: one place for everything the screen
// shows, so that a host can present it and a test can inspect it pixel by pixel.
class DisplayDevice {
 public:
  DisplayDevice();

  // Switches mode like a video BIOS mode set: clears every page (graphics) or
  // every cell to blank on attribute 07h (text), loads the default palette,
  // makes page 0 active and visible, puts the text cursor at the top-left with
  // the default shape (lines 6 to 7).
  void SetMode(DisplayMode mode);
  DisplayMode Mode() const { return mode_; }
  bool IsText() const { return mode_ == DisplayMode::kText80x25; }

  // Pixel size of the current graphics mode (text mode: 640x400, its shown size).
  int Width() const { return 640; }
  int Height() const {
    return mode_ == DisplayMode::kVga640x480   ? 480
           : mode_ == DisplayMode::kEga640x350 ? 350
                                               : kTextRows * 16;
  }
  int PageCount() const;  // 2 in Ega640x350, otherwise 1

  // Pages: drawing goes to the active page, the host shows the visual page.
  // A page number beyond the mode's pages is ignored.
  void SetActivePage(int page);
  void SetVisualPage(int page);
  int ActivePage() const { return active_page_; }
  int VisualPage() const { return visual_page_; }

  // Pixels (palette entry numbers 0..15) of a page, Width() * Height() bytes,
  // row by row. Out-of-range coordinates read as 0 and are not written.
  std::uint8_t PixelAt(int page, int x, int y) const;
  std::uint8_t* PageData(int page);
  const std::uint8_t* PageData(int page) const;
  // The active page's pixels, as PageData(ActivePage()) (nullptr in text mode),
  // inline for the drawing library's inner loops.
  std::uint8_t* ActivePixels() { return IsText() ? nullptr : pages_[active_page_].data(); }
  const std::uint8_t* ActivePixels() const {
    return IsText() ? nullptr : pages_[active_page_].data();
  }

  // Text cells; column 0..79, row 0..24 (zero-based here; the text screen
  // layer of textscreen.h counts from 1). Out-of-range cells are ignored/blank.
  TextCell CellAt(int column, int row) const;
  void SetCellAt(int column, int row, TextCell cell);

  // Text cursor: zero-based position and shape (start and end scan line; a
  // start line with bit 5 set, e.g. 32, switches the cursor off). Lines 0..7
  // are scaled to the 16-line cell when shown, as a VGA does for CGA shapes.
  void SetCursorPosition(int column, int row);
  int CursorColumn() const { return cursor_column_; }
  int CursorRow() const { return cursor_row_; }
  void SetCursorShape(int start_line, int end_line);
  int CursorStartLine() const { return cursor_start_; }
  int CursorEndLine() const { return cursor_end_; }
  bool CursorVisible() const { return (cursor_start_ & 0x20) == 0; }

  // Palette: entry 0..15 names a colour register 0..255, the register holds
  // the 6-bit RGB value. Out-of-range arguments are ignored; components are
  // limited to 0..63.
  void SetPaletteEntry(int entry, int colour_register);
  int PaletteEntry(int entry) const;
  void SetColourRegister(int colour_register, Rgb6 rgb);
  Rgb6 ColourRegister(int colour_register) const;
  // The colour that palette entry `entry` shows now.
  Rgb6 EntryColour(int entry) const;
  // Loads the power-on palette: entries 0..15 -> registers 0,1,2,3,4,5,20,7,
  // 56..63, registers 0..63 with the standard 64 EGA colours (2/3 = 42, 1/3 = 21).
  void LoadDefaultPalette();

  // Renders what the screen shows now, at its native size (640x480, 640x350,
  // text mode 640x400 with the 8x16 font), each 6-bit value through SixBitTo8.
  // blink_on: the phase of blinking characters (false hides them) and of the
  // text cursor; the cursor is drawn only when show_cursor is true and the
  // cursor is visible.
  RgbImage Render(bool blink_on = true, bool show_cursor = true) const;
  // One pixel row (0..Height()-1) of that picture as palette entry numbers:
  // the visual page's row itself in the graphics modes; in text mode the row is
  // made in `scratch` (Width() bytes) and that is returned. Hosts that convert
  // only the rows that changed read the screen through this.
  const std::uint8_t* ShownRow(int y, bool blink_on, bool show_cursor, std::uint8_t* scratch) const;

  // Bumped by every change; hosts compare it to decide whether to present.
  std::uint64_t ChangeCount() const { return change_count_; }
  void MarkChanged() { ++change_count_; }

 private:
  DisplayMode mode_ = DisplayMode::kText80x25;
  int active_page_ = 0;
  int visual_page_ = 0;
  std::array<std::vector<std::uint8_t>, 2> pages_;
  std::array<TextCell, kTextColumns * kTextRows> cells_{};
  int cursor_column_ = 0, cursor_row_ = 0;
  int cursor_start_ = 6, cursor_end_ = 7;
  std::array<std::uint8_t, kPaletteEntries> palette_{};
  std::array<Rgb6, kColourRegisters> registers_{};
  std::uint64_t change_count_ = 0;
};

// The process-wide display device.
DisplayDevice& TheDisplay();

}  // namespace platform
