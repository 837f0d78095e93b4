// The views' part of the program: everything the sky views keep between keys.
//
// The heliocentric zoom, the horizon profile, the Jupiter scene, the symbol
// layer's tables and the caches the drawing keeps from one frame to the next
// live in one ViewState. The names HelioZoom, Horizon, Jupiter, BodyScreenX,
// ... (their headers) are references bound once to its members. The views
// register ResetViewState with the shell (shell::AddProgramPart), so
// shell::ResetProgram() gives fresh views as well.
//
// What stays outside, on purpose: HorizonHooks (horizon_view.h) is the
// executable's wiring, filled once before the run and kept across any reset.
#pragma once

#include <array>
#include <vector>

#include "platform/graphics.h"
#include "views/heliocentric_view.h"
#include "views/horizon_profile.h"
#include "views/jupiter_view.h"
#include "views/symbol_layer.h"

namespace views {

// The Moon picture's chords of the radius drawn last and its drawing buffers
// (moon_phase.cpp). The chords depend on the radius only; the buffers are kept
// so that a picture allocates nothing.
struct MoonPhaseCache {
  // The chord of row d (1 ... r): its left end Xl and its half width W.
  struct ChordRow {
    int Xl = 0;
    double W = 0;
  };
  // A lower row drawn as a copy of its upper row, over Lo ... Hi.
  struct MirrorRow {
    int D = 0, Lo = 0, Hi = 0;
  };
  int Radius = 0;              // the radius of Rows; 0: none made yet
  std::vector<ChordRow> Rows;  // rows 0 ... Radius (row 0 unused)
  std::vector<platform::ColouredRun> Runs;
  std::vector<MirrorRow> Mirrors;
};

// The horizon profile line as runs of the chart (horizon_view.cpp), with the
// profile and the chart they were made for.
struct HorizonLineCache {
  bool Made = false;
  bool SouthernHalf = false;
  HorizonProfile MadeFrom;
  std::vector<platform::HorizontalRun> Runs;
};

struct ViewState {
  double HelioZoom = kHelioZoomStart;
  HorizonProfile Horizon;
  JupiterScene Jupiter;
  // The symbol layer (symbol_layer.h).
  BodyTable BodyScreenX{}, BodyScreenY{};
  BodyTable SymbolCellX{}, SymbolCellY{};
  std::array<platform::PixelImage, kSymbolBodies + 1> SymbolBackground;
  std::array<bool, kSymbolBodies + 1> SymbolDrawn{};
  // The caches; each is made again when what it was made from changes, so they
  // change no picture.
  MoonPhaseCache MoonPhase;
  HorizonLineCache HorizonLine;
};

// The program's one ViewState.
ViewState& TheViewState();

// Gives a fresh ViewState (the references stay bound to it). Registered with
// shell::ResetProgram, which is how tests call it.
void ResetViewState();

}  // namespace views
