// The program as one object: everything it keeps between keys.
//
// The shell's part lives in Program: the SkyState record (Sky), the screen
// areas (Areas), the latest all-bodies result (Eph) and the shell's own
// drawing memory (the changed-text slots, the saved cursor shape, the title's
// frame count, the symbol block). The names Sky, Areas, Eph and
// ChangedTextCache (state.h, screen.h) are references bound once to the
// members of the one Program, so every screen reads and writes them as before.
//
// The folders above the shell keep their parts in structs of their own (the
// views' ViewState, ...) and register a reset for each with AddProgramPart, so
// ResetProgram() gives a fresh program as ResetPlatform() gives a fresh
// machine: one assignment of a fresh Program, then every registered part.
//
// What stays outside, on purpose: the screen tables (ScreenHooks in startup.h,
// the views' HorizonScreenHooks) are the executable's wiring, filled once
// before the run and kept across any reset; the constant tables (kIntSinTable,
// ...) are not state.
#pragma once

#include <array>
#include <string>

#include "astro/ephemeris.h"
#include "platform/graphics.h"
#include "platform/textscreen.h"
#include "shell/screen.h"
#include "shell/state.h"

namespace shell {

struct Program {
  SkyState Sky;
  ScreenAreas Areas;
  astro::Ephemeris Eph;
  // The texts DrawChangedText drew last, slots 1 to 4 (index 0 unused).
  std::array<std::string, kChangedTextSlots + 1> ChangedTextCache;
  platform::CursorShape SavedCursor;  // SaveCursorShape's, for RestoreCursorShape
  int TitleFramesDrawn = 0;           // frames the last title screen showed
  platform::PixelImage SymbolBlock;   // DrawBodySymbol's 8 x 8 block, kept so a symbol
                                      // allocates nothing
};

// The process's one program.
Program& TheProgram();

// Gives a fresh Program (the references Sky, Areas, ... stay bound to it), then
// calls every part reset registered with AddProgramPart, in the order given.
void ResetProgram();

// Registers the reset of a part of the program's state that a folder above the
// shell keeps. Returns true, so a part can register in its own initialiser.
bool AddProgramPart(void (*reset)());

}  // namespace shell
