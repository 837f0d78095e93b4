#include "views/symbol_layer.h"

#include "shell/screen.h"
#include "shell/state.h"

namespace views {

namespace {

// A 16-bit position as the bounds tests read it: unsigned, so negative is large.
constexpr unsigned AsUnsigned(int16_t v) { return static_cast<uint16_t>(v); }

}  // namespace

void ClearSymbolsDrawn() { SymbolDrawn.fill(false); }

void MoveBodySymbols(int count, SymbolVisibility rule) {
  if (count > kSymbolBodies) count = kSymbolBodies;
  // 1. Restore what lay under the symbols drawn last.
  for (int i = 1; i <= count; ++i) {
    const unsigned cell_x = AsUnsigned(SymbolCellX[i]);
    if (SymbolDrawn[i] && cell_x > 0 && cell_x < 640)
      platform::PutImage(SymbolCellX[i], SymbolCellY[i], SymbolBackground[i]);
  }
  // 2. Save the pixels under every new position before anything is drawn.
  std::array<bool, kSymbolBodies + 1> saved{};
  for (int i = 1; i <= count; ++i) {
    const unsigned x = AsUnsigned(BodyScreenX[i]);
    saved[i] = x > 4 && x < 640;
    if (saved[i])
      platform::GetImage(BodyScreenX[i] - 4, BodyScreenY[i] - 4, BodyScreenX[i] + 4,
                         BodyScreenY[i] + 4, SymbolBackground[i]);
  }
  // 3. Draw the visible symbols and remember every cell.
  for (int i = 1; i <= count; ++i) {
    const unsigned x = AsUnsigned(BodyScreenX[i]);
    const unsigned y = AsUnsigned(BodyScreenY[i]);
    const bool visible = rule == SymbolVisibility::kEquatorial ? y < 346 : y <= 350;
    const bool drawn = x > 4 && x < 635 && visible;
    if (drawn)
      shell::DrawBodySymbol(false, BodyScreenX[i], BodyScreenY[i], i,
                            shell::Sky.BodyColour[static_cast<std::size_t>(i)]);
    SymbolCellX[i] = static_cast<int16_t>(BodyScreenX[i] - 4);
    SymbolCellY[i] = static_cast<int16_t>(BodyScreenY[i] - 4);
    // A cell whose background was not saved now (x at 640 or beyond, or at 4 or
    // less) is not restored next time: the saved pixels belong to another place.
    if (rule == SymbolVisibility::kEquatorial)
      SymbolDrawn[i] = saved[i];
    else if (drawn)
      SymbolDrawn[i] = true;
    else if (!saved[i])
      SymbolDrawn[i] = false;
  }
}

}  // namespace views
