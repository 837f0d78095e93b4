// Help panels: a view's keys, and for the equatorial, horizon and Jupiter views
// an annotated example of the data table with arrows pointing from the
// explanations to its columns. Drawn over one area; a key removes it.
#pragma once

#include "shell/screen.h"
#include "views/view_kind.h"

namespace views {

// Clears `area`, draws the panel of `kind` (heliocentric in kOrbitPicture;
// equatorial, horizon, Jupiter moons in kSkyPicture with the example table in
// kInfoBand), waits until a key is waiting, discards every waiting key and
// selects the area again. The heliocentric panel clears its area once more; for
// the others the caller redraws its picture.
void ShowHelpPanel(ViewKind kind, shell::ScreenArea area);

// Draws the panel of `kind` without waiting (what ShowHelpPanel shows).
void DrawHelpPanel(ViewKind kind, shell::ScreenArea area);

}  // namespace views
