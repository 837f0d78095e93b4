#include "views/symbol_layer.h"

#include <cstring>

#include "platform/display.h"
#include "shell/screen.h"
#include "shell/state.h"

namespace views {

BodyTable BodyScreenX{}, BodyScreenY{};
BodyTable SymbolCellX{}, SymbolCellY{};
std::array<platform::PixelImage, kSymbolBodies + 1> SymbolBackground;
std::array<bool, kSymbolBodies + 1> SymbolDrawn{};

namespace {

// A 16-bit position as the bounds tests read it: unsigned, so negative is large.
constexpr unsigned AsUnsigned(int16_t v) { return static_cast<uint16_t>(v); }

// A cell of 9 x 9 pixels, the one GetImage saves and PutImage puts back.
constexpr int kCell = 9;

// Copies the 9 rows of a cell, each as two overlapping words; keep selects the bits of each
// pixel copied (0x0F as PutImage puts pixels back, 0xFF as GetImage reads them).
void CopyCell(std::uint8_t* dst, std::size_t dstStride, const std::uint8_t* src,
              std::size_t srcStride, std::uint8_t keep) {
  const std::uint64_t mask = std::uint64_t{0x0101010101010101} * keep;
  for (int row = 0; row < kCell; ++row, dst += dstStride, src += srcStride) {
    std::uint64_t head, tail;
    std::memcpy(&head, src, 8);
    std::memcpy(&tail, src + kCell - 8, 8);
    head &= mask;
    tail &= mask;
    std::memcpy(dst, &head, 8);
    std::memcpy(dst + kCell - 8, &tail, 8);
  }
}

// PutImage for a saved cell: in place when the cell lies wholly inside the clip box.
void PutCell(int x, int y, const platform::PixelImage& image) {
  std::uint8_t* at = image.width == kCell && image.height == kCell &&
                             image.pixels.size() == kCell * kCell
                         ? platform::PixelsInsideClip(x, y, kCell, kCell)
                         : nullptr;
  if (at == nullptr) {
    platform::PutImage(x, y, image);
    return;
  }
  platform::DisplayDevice& display = platform::TheDisplay();
  CopyCell(at, static_cast<std::size_t>(display.Width()), image.pixels.data(), kCell, 0x0F);
  display.MarkChanged();  // as PutImage does
}

// GetImage of the cell (x, y) ... (x + 8, y + 8): in place when it lies wholly inside the clip
// box (and so on the screen).
void GetCell(int x, int y, platform::PixelImage& image) {
  const std::uint8_t* at = platform::PixelsInsideClip(x, y, kCell, kCell);
  if (at == nullptr) {
    platform::GetImage(x, y, x + kCell - 1, y + kCell - 1, image);
    return;
  }
  image.width = image.height = kCell;
  image.pixels.resize(kCell * kCell);
  CopyCell(image.pixels.data(), kCell, at, static_cast<std::size_t>(platform::TheDisplay().Width()),
           0xFF);
}

}  // namespace

// Out: SymbolDrawn false for bodies 1..10.
void ClearSymbolsDrawn() { SymbolDrawn.fill(false); }

// In: bodies 1..count with BodyScreenX/Y set, the view's drawing area selected.
// Out: old symbols restored, new backgrounds saved, visible symbols drawn, cells
// and SymbolDrawn updated.
void MoveBodySymbols(int count, SymbolVisibility rule) {
  if (count > kSymbolBodies) count = kSymbolBodies;
  // 1. Restore what lay under the symbols drawn last.
  for (int i = 1; i <= count; ++i) {
    const unsigned cellX = AsUnsigned(SymbolCellX[i]);
    if (SymbolDrawn[i] && cellX > 0 && cellX < 640)
      PutCell(SymbolCellX[i], SymbolCellY[i], SymbolBackground[i]);
  }
  // 2. Save the pixels under every new position before anything is drawn.
  std::array<bool, kSymbolBodies + 1> saved{};
  for (int i = 1; i <= count; ++i) {
    const unsigned x = AsUnsigned(BodyScreenX[i]);
    saved[i] = x > 4 && x < 640;
    if (saved[i])
      GetCell(BodyScreenX[i] - 4, BodyScreenY[i] - 4, SymbolBackground[i]);
  }
  // 3. Draw the visible symbols and remember every cell.
  for (int i = 1; i <= count; ++i) {
    const unsigned x = AsUnsigned(BodyScreenX[i]);
    const unsigned y = AsUnsigned(BodyScreenY[i]);
    const bool visible =
        rule == SymbolVisibility::Equatorial ? y < 346 : y <= 350;
    const bool drawn = x > 4 && x < 635 && visible;
    if (drawn)
      shell::DrawBodySymbol(false, BodyScreenX[i], BodyScreenY[i], i,
                            shell::Sky.BodyColour[static_cast<std::size_t>(i)]);
    SymbolCellX[i] = static_cast<int16_t>(BodyScreenX[i] - 4);
    SymbolCellY[i] = static_cast<int16_t>(BodyScreenY[i] - 4);
    // A cell whose background was not saved now (x at 640 or beyond, or at 4 or
    // less) is not restored next time: the saved pixels belong to another place.
    if (rule == SymbolVisibility::Equatorial)
      SymbolDrawn[i] = saved[i];
    else if (drawn)
      SymbolDrawn[i] = true;
    else if (!saved[i])
      SymbolDrawn[i] = false;
  }
}

}  // namespace views
