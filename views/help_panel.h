// Help panels: a view's keys, and for the equatorial, horizon and Jupiter views
// an annotated example of the data table with arrows pointing from the
// explanations to its columns. Drawn over one area; a key removes it.
#pragma once

#include "shell/screen.h"

namespace views {

// Clears `area`, draws the panel of `kind` (1 heliocentric in area 2; 2
// equatorial, 3 horizon, 4 Jupiter moons in area 3 with the example table in
// area 4), waits until a key is waiting, discards every waiting key and selects
// the area again. Kind 1 clears its area once more; for the others the caller
// redraws its picture.
void ShowHelpPanel(int kind, shell::ScreenArea area);

// Draws the panel of `kind` without waiting (what ShowHelpPanel shows).
void DrawHelpPanel(int kind, shell::ScreenArea area);

}  // namespace views
