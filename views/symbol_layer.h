// The body symbol layer: per-body screen positions, the cells where the symbols
// were last drawn, the pixels saved under them, and MoveBodySymbols, which moves
// the symbols over a chart without redrawing it (equatorial and horizon views).
// The heliocentric view uses the positions and cells but wipes its old cells
// instead of restoring saved pixels. The tables are members of the views'
// ViewState (view_state.h).
//
// Tables are indexed by the screens' body number (ScreenBody): 1 Mercury,
// 2 Venus, 3 Sun (the Earth in the heliocentric view), 4 Mars, 5 Jupiter,
// 6 Saturn, 7 Uranus, 8 Neptune, 9 Pluto, 10 Moon; index 0 is unused.
#pragma once

#include <array>
#include <cstdint>

#include "platform/graphics.h"
#include "views/screen_body.h"

namespace views {

inline constexpr int kSymbolBodies = BodyNumber(ScreenBody::kMoon);
using BodyTable = std::array<int16_t, kSymbolBodies + 1>;

// The body's pixel position in the view's drawing area (heliocentric view: its
// offset from the Sun), computed by the view's projection for the instant.
extern BodyTable &BodyScreenX, &BodyScreenY;
// Top-left corner of the cell of the symbol last drawn (position - 4).
extern BodyTable &SymbolCellX, &SymbolCellY;
// The 9 x 9 pixels (position - 4 to position + 4) saved before the symbol was drawn.
extern std::array<platform::PixelImage, kSymbolBodies + 1>& SymbolBackground;
// True when the cell holds a saved background (equatorial, horizon) or a symbol
// to wipe (heliocentric).
extern std::array<bool, kSymbolBodies + 1>& SymbolDrawn;

// Sets SymbolDrawn false for all ten bodies (on entering a view), so the first
// update restores nothing.
void ClearSymbolsDrawn();

// The view's rule for pass 3 of MoveBodySymbols.
enum class SymbolVisibility : std::uint8_t {
  // Equatorial chart: drawn when BodyScreenY < 346; SymbolDrawn true for every
  // body whose background was saved.
  kEquatorial,
  // Horizon: drawn when BodyScreenY <= 350 (not below the horizon line);
  // SymbolDrawn set true when drawn, otherwise left as it was.
  kHorizon,
  // In both rules a body whose background could not be saved (x <= 4 or
  // x >= 640) gets SymbolDrawn false, so no stale pixels are put back there.
};

// Moves the symbols of bodies 1..count (views pass 10) in the selected area:
//   1. restore: SymbolDrawn and 0 < SymbolCellX < 640 -> put SymbolBackground back
//      at (SymbolCellX, SymbolCellY);
//   2. save: 4 < BodyScreenX < 640 -> save the 9 x 9 pixels around the position;
//   3. draw: 4 < BodyScreenX < 635 and the visibility rule -> DrawBodySymbol in
//      normal size, symbol = body number, colour = Sky.BodyColour; then every
//      body's cell := position - 4 and SymbolDrawn as the rule says.
// Positions are compared as unsigned 16-bit values, so a negative position fails
// every upper bound.
void MoveBodySymbols(int count, SymbolVisibility rule);

}  // namespace views
