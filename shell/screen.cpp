#include "shell/screen.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "astro/angles.h"
#include "platform/display.h"
#include "platform/graphics.h"
#include "shell/program.h"
#include "shell/state.h"

namespace shell {

namespace {

int IndexOf(ScreenArea area) { return static_cast<int>(area); }

bool ValidArea(ScreenArea area) { return IndexOf(area) >= 0 && IndexOf(area) < kAreaCount; }

const AreaRect& AreaAt(ScreenArea area) {
  return Areas.Area[static_cast<std::size_t>(IndexOf(area))];
}

// Body symbols 1..10, eight rows from the top, bit 7 the leftmost pixel.
constexpr uint8_t kSymbols[10][8] = {
    {0x66, 0x66, 0x3C, 0x66, 0x66, 0x3C, 0x18, 0x3C},  // 1 Mercury
    {0x3C, 0x66, 0x66, 0x66, 0x3C, 0x18, 0x7E, 0x18},  // 2 Venus
    {0x3C, 0x42, 0x81, 0x99, 0x99, 0x81, 0x42, 0x3C},  // 3 Sun and Earth
    {0x00, 0x1E, 0x0E, 0x1A, 0x78, 0xCC, 0xCC, 0x78},  // 4 Mars
    {0x32, 0x4A, 0x0A, 0x12, 0x22, 0x7F, 0x02, 0x02},  // 5 Jupiter
    {0xE0, 0x40, 0x58, 0x64, 0x44, 0x48, 0x4A, 0x44},  // 6 Saturn
    {0x10, 0x38, 0x54, 0x10, 0x38, 0x44, 0x44, 0x38},  // 7 Uranus
    {0x92, 0x92, 0x54, 0x38, 0x10, 0x7C, 0x10, 0x10},  // 8 Neptune
    {0x70, 0x48, 0x48, 0x70, 0x40, 0x40, 0x48, 0x78},  // 9 Pluto
    {0x70, 0x28, 0x14, 0x14, 0x14, 0x14, 0x28, 0x70},  // 10 Moon
};

struct Rgb {
  uint8_t R, G, B;
};
using Palette = std::array<Rgb, 16>;

// Four RGB entries a line, laid out by hand.
// clang-format off
constexpr Palette kViewPalette = {{{0, 0, 0}, {63, 0, 0}, {0, 63, 0}, {63, 63, 0},
                                    {50, 10, 10}, {63, 40, 20}, {63, 30, 30}, {40, 30, 30},
                                    {10, 20, 63}, {0, 10, 50}, {63, 63, 63}, {10, 10, 10},
                                    {20, 20, 20}, {0, 0, 63}, {63, 63, 10}, {63, 63, 63}}};
constexpr Palette kMenuPalette = {{{0, 0, 0}, {63, 0, 0}, {0, 63, 0}, {63, 63, 0},
                                    {50, 10, 10}, {63, 40, 20}, {63, 30, 30}, {40, 30, 30},
                                    {10, 20, 63}, {0, 10, 50}, {55, 30, 63}, {40, 63, 20},
                                    {30, 53, 63}, {20, 12, 12}, {63, 45, 0}, {63, 63, 63}}};
constexpr Palette kJupiterPalette = {{{0, 0, 0}, {30, 0, 0}, {0, 30, 0}, {0, 0, 30},
                                       {0, 30, 30}, {63, 0, 0}, {0, 63, 0}, {0, 0, 63},
                                       {0, 63, 63}, {30, 30, 30}, {63, 63, 63}, {10, 10, 10},
                                       {20, 20, 20}, {63, 50, 10}, {63, 63, 10}, {63, 63, 63}}};
// clang-format on

// In: 16 RGB values (0..63). Out: entry i mapped to register i with value i.
void LoadPalette(const Palette& palette) {
  for (int i = 0; i < 16; ++i) {
    const Rgb& c = palette[static_cast<std::size_t>(i)];
    platform::SetPaletteRgb(i, c.R, c.G, c.B);
  }
}

int BodyColourOf(int body) { return Sky.BodyColour[static_cast<std::size_t>(body)]; }

}  // namespace

// ---- Areas ------------------------------------------------------------------------

void SetArea(ScreenArea area, int x1, int y1, int x2, int y2) {
  if (!ValidArea(area)) return;
  Areas.Area[static_cast<std::size_t>(IndexOf(area))] = {
      static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2),
      static_cast<int16_t>(y2)};
}

void ResetAreas() {
  for (int area = 0; area < kAreaCount; ++area)
    SetArea(static_cast<ScreenArea>(area), 0, 0, platform::MaxX(), platform::MaxY());
}

void SetStandardAreas() {
  ResetAreas();
  SetArea(ScreenArea::kSidePanel, 480, 1, 639, 479);
  SetArea(ScreenArea::kOrbitPicture, 1, 1, 479, 479);
  SetArea(ScreenArea::kSkyPicture, 1, 1, 639, 349);
  SetArea(ScreenArea::kInfoBand, 1, 350, 639, 479);
  SetArea(ScreenArea::kMenu, 1, 1, 639, 479);
}

void SelectArea(ScreenArea area) {
  if (!ValidArea(area)) return;
  const AreaRect& r = AreaAt(area);
  platform::SetViewport(r.X1, r.Y1, r.X2, r.Y2, true);
  Areas.CurrentArea = static_cast<int16_t>(IndexOf(area));
  Areas.CurrentViewport = r;
}

ScreenArea SelectedArea() { return static_cast<ScreenArea>(Areas.CurrentArea); }

void ClearArea(ScreenArea area, int colour) {
  if (!ValidArea(area)) return;
  const AreaRect r = AreaAt(area);
  platform::SetFillStyle(platform::FillPattern::kSolid, colour);
  platform::SetViewport(0, 0, platform::MaxX(), platform::MaxY(), false);
  platform::Bar(r.X1 + 1, r.Y1 + 1, r.X2 - 1, r.Y2 - 1);
  SelectArea(area);
}

void FrameArea(ScreenArea area, int colour) {
  if (!ValidArea(area)) return;
  const ScreenArea remembered_area = SelectedArea();
  const int remembered_colour = platform::GetColor();
  const AreaRect r = AreaAt(area);
  platform::SetViewport(0, 0, platform::MaxX(), platform::MaxY(), false);
  platform::SetColor(colour);
  platform::Rectangle(r.X1, r.Y1, r.X2, r.Y2);
  platform::SetColor(remembered_colour);
  SelectArea(remembered_area);
}

// ---- Palettes -------------------------------------------------------------------------

void ViewPalette() { LoadPalette(kViewPalette); }
void MenuPalette() { LoadPalette(kMenuPalette); }
void JupiterPalette() { LoadPalette(kJupiterPalette); }

// ---- Text -------------------------------------------------------------------------------

void DrawStrokedText(int x, int y, int colour, int size, const std::string& text) {
  platform::SetColor(colour);
  platform::SetTextStyle(platform::TextFont::kStroked, size);
  platform::DrawText(x, y, text);
  platform::SetTextStyle(platform::TextFont::kBitmap8x8, 1);
}

void ResetChangedText() {
  for (int slot = 1; slot <= kChangedTextSlots; ++slot)
    ChangedTextCache[static_cast<std::size_t>(slot)] = std::string(15, ' ');
}

void DrawChangedText(int x, int y, int slot, const std::string& text) {
  if (slot < 1 || slot > kChangedTextSlots) return;
  std::string& remembered = ChangedTextCache[static_cast<std::size_t>(slot)];
  // The text with five blanks after it (read in place, no copy is made).
  const std::size_t padded_size = text.size() + 5;
  for (std::size_t i = 1; i <= padded_size; ++i) {
    const char c = i <= text.size() ? text[i - 1] : ' ';
    if (i <= remembered.size() && remembered[i - 1] == c) continue;
    const int cx = x + 8 * static_cast<int>(i);
    platform::Bar(cx, y, cx + 6, y + 6);
    platform::DrawText(cx, y, std::string_view(&c, 1));
  }
  // A text more than five characters shorter than the last one: its blanks do
  // not reach the old tail, so the cells still showing a character are blanked.
  for (std::size_t i = padded_size + 1; i <= remembered.size(); ++i) {
    if (remembered[i - 1] == ' ') continue;
    const int cx = x + 8 * static_cast<int>(i);
    platform::Bar(cx, y, cx + 6, y + 6);
  }
  // The first kChangedTextLength characters of the padded text.
  const std::size_t kept = std::min<std::size_t>(padded_size, kChangedTextLength);
  remembered.assign(text, 0, std::min(text.size(), kept));
  remembered.append(kept - remembered.size(), ' ');
}

// ---- Symbols and panels -------------------------------------------------------------------

namespace {

// Row bits of a symbol (bit 7 the leftmost pixel) -> a mask with 0xFF in each byte of a set
// pixel, the leftmost pixel in the lowest byte.
constexpr std::array<std::uint64_t, 256> MakeRowMasks() {
  std::array<std::uint64_t, 256> masks{};
  for (unsigned bits = 0; bits < 256; ++bits)
    for (int c = 0; c < 8; ++c)
      if (bits & (0x80u >> c)) masks[bits] |= std::uint64_t{0xFF} << (8 * c);
  return masks;
}
constexpr std::array<std::uint64_t, 256> kRowMasks = MakeRowMasks();

}  // namespace

void DrawBodySymbol(bool doubled, int x, int y, int symbol, int colour) {
  if (symbol < 1 || symbol > 10) return;
  const uint8_t* rows = kSymbols[symbol - 1];
  if (!doubled) {
    // A block wholly inside the clip box is changed in place, a row as one word: the pixels
    // the copy below would give (the set pixels in the colour, the others' low 4 bits).
    if (std::uint8_t* at = platform::PixelsInsideClip(x - 3, y - 3, 8, 8)) {
      const std::uint64_t ink =
          std::uint64_t{0x0101010101010101} * static_cast<uint8_t>(colour & 15);
      const int width = platform::TheDisplay().Width();
      for (int r = 0; r < 8; ++r, at += width) {
        std::uint64_t row;
        std::memcpy(&row, at, 8);
        const std::uint64_t set = kRowMasks[rows[r]];
        row = ((row & std::uint64_t{0x0F0F0F0F0F0F0F0F}) & ~set) | (ink & set);
        std::memcpy(at, &row, 8);
      }
      platform::TheDisplay().MarkChanged();  // as the copy would
      return;
    }
    // Normal size: the 8 x 8 block (x - 3, y - 3) ... (x + 4, y + 4) is read, its set pixels
    // take the colour and it is put back, clipped as PutPixel clips: the same pixels as one
    // PutPixel for each set pixel, in one copy.
    platform::PixelImage& block = TheProgram().SymbolBlock;
    platform::GetImage(x - 3, y - 3, x + 4, y + 4, block);
    const auto ink = static_cast<uint8_t>(colour & 15);
    for (int r = 0; r < 8; ++r) {
      for (unsigned bits = rows[r]; bits != 0; bits &= bits - 1) {  // set bits, lowest first
        const int c = 7 - std::countr_zero(bits);                   // bit 7 is column 0
        block.Pixels[static_cast<std::size_t>(r * 8 + c)] = ink;
      }
    }
    platform::PutImage(x - 3, y - 3, block);
    return;
  }
  for (int r = 1; r <= 8; ++r) {
    for (int c = 1; c <= 8; ++c) {
      if ((rows[r - 1] & (0x80 >> (c - 1))) == 0) continue;
      platform::PutPixel(x + 2 * c - 4, y + 2 * r - 3, colour);
      platform::PutPixel(x + 2 * c - 3, y + 2 * r - 3, colour);
      platform::PutPixel(x + 2 * c - 4, y + 2 * r - 4, colour);
      platform::PutPixel(x + 2 * c - 3, y + 2 * r - 4, colour);
    }
  }
}

void DrawBodyLegend(int x, int y, LegendKind kind, bool striped) {
  struct Row {
    const char* Name;
    int Symbol;
    int ColourEntry;
  };
  const bool helio = kind == LegendKind::kHeliocentric;
  const Row rows[10] = {
      {"Mercury", 1, 1}, {"Venus", 2, 2},   {helio ? "Earth" : "Sun  ", 3, helio ? 13 : 3},
      {"Mars", 4, 4},    {"Jupiter", 5, 5}, {"Saturn", 6, 6},
      {"Uranus", 7, 7},  {"Neptune", 8, 8}, {"Pluto", 9, 9},
      {"Moon", 10, 10},
  };
  if (!helio) platform::DrawText(x + 10, y - 15, "Planet");
  const int count = helio ? 9 : 10;
  for (int i = 0; i < count; ++i) {
    const int row_y = y + 10 * i;
    if (striped) platform::SetColor(i % 2 == 0 ? 15 : 14);
    platform::DrawText(x + 10, row_y, rows[i].Name);
    DrawBodySymbol(false, x, row_y + 2, rows[i].Symbol, BodyColourOf(rows[i].ColourEntry));
  }
  if (striped) platform::SetColor(15);
}

void DrawTimePanel(int x, int y) {
  DrawChangedText(x, y, 1, Eph.UtcDate);
  DrawChangedText(x, y + 10, 2, Eph.UtcTime + "  UTC");
  DrawChangedText(x, y + 25, 3, Eph.LocalDate);
  DrawChangedText(x, y + 35, 4, Eph.LocalTime + "  Local");
}

void DrawLocationPanel(int x, int y) {
  platform::DrawText(x + 8, y, Sky.PlaceName);
  platform::DrawText(x, y + 15,
                     astro::FormatAngle(astro::AngleText::kUnsignedDegrees, Sky.Longitude) + " " +
                         (Sky.Longitude >= 0 ? "WL" : "EL"));
  platform::DrawText(x, y + 27,
                     astro::FormatAngle(astro::AngleText::kUnsignedDegrees, Sky.Latitude) + " " +
                         (Sky.Latitude >= 0 ? "NB" : "SB"));
}

namespace {

// Where a step label stands and what it says.
struct StepLabelLayout {
  std::string Text;  // empty: the area has no step label
  int X = 0;
};

// In: the label's usual column x, the last column inside the area's frame, the
// area and the step. Out: the label of the area's unit at x, or further left
// when it would reach the frame; a label too wide for the area even at its left
// edge loses the blank before the unit.
StepLabelLayout StepLabelFor(int x, int inner_right, ScreenArea area, int value) {
  const std::string number = std::to_string(value);
  std::string head, unit;
  if (area == ScreenArea::kSidePanel || area == ScreenArea::kOrbitPicture) {
    head = "Interval " + number;
    unit = "hour";
  } else if (area == ScreenArea::kSkyPicture || area == ScreenArea::kInfoBand) {
    head = "Interval : " + number;
    unit = "min.";
  } else {
    return {"", x};
  }
  // Column of the label's first cell when its last cell ends at inner_right.
  auto flush_right = [inner_right](const std::string& text) {
    return inner_right + 1 - 8 * static_cast<int>(text.size());
  };
  std::string text = head + " " + unit;
  if (flush_right(text) < 1) text = head + unit;
  return {text, std::min(x, flush_right(text))};
}

}  // namespace

void DrawStepLabel(int x, int y, ScreenArea area, int colour, int value) {
  platform::SetColor(colour);
  SelectArea(area);
  const int inner_right = ValidArea(area) ? AreaAt(area).X2 - AreaAt(area).X1 - 1 : 0;
  const StepLabelLayout label = StepLabelFor(x, inner_right, area, value);
  const StepLabelLayout widest = StepLabelFor(x, inner_right, area, -32768);
  const int left = std::min(x, widest.X);
  const int right = std::max(x + 8 * 20, widest.X + 8 * static_cast<int>(widest.Text.size()));
  platform::Bar(left, y, ValidArea(area) ? std::min(right, inner_right) : right, y + 8);
  if (!label.Text.empty()) platform::DrawText(label.X, y, label.Text);
  platform::SetColor(15);
}

}  // namespace shell
