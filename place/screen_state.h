// What the database screens and the world map keep between keys and between
// runs, in one plain struct.
//
// The open tables of the diary and the location screen, the row-24 trouble
// line, the transform of the last world map and the location screen's way to
// end the program live in ScreenState. The functions of place/ work on
// TheScreenState(); nothing else in place/ keeps state of its own, so
// ResetScreenState() is one assignment of a fresh ScreenState and cannot forget
// a piece. It is a part of the program: shell::ResetProgram() renews it, and the
// table engine's state under it (db::ResetEngine). Everything else in place/ (layouts, pictures, help and field texts,
// attributes) is constant.
#pragma once

#include <string>

#include "place/table_access.h"
#include "place/world_map.h"

namespace place {

// The default ScreenState::EndProgram: the platform's end of run, then the
// process exits with the code.
[[noreturn]] void FinishRunAndExit(int exit_code);

struct ScreenState {
  TableHandle Book;  // the diary's MYBOOK with its two indexes, while the diary runs
  TableHandle City;  // the city table CITY with its two indexes, while the location screen runs
  // The line of a table operation that failed, at row 24 of the screen that
  // runs ("": none); one screen runs at a time.
  std::string TroubleLine;
  MapTransform WorldMap;  // the transform of the last DrawWorldMap, which PlotPlace uses
  // Ends the program after the location screen's engine error report; tests
  // put in their own.
  void (*EndProgram)(int exit_code) = FinishRunAndExit;
};

// The process's one screen state.
ScreenState& TheScreenState();

// Puts a fresh ScreenState in place; tables still open in the old one are
// closed (as leaving their screen would) once the fresh one is there.
void ResetScreenState();

}  // namespace place
