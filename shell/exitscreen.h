// The farewell text screen shown as the program's last output.
#pragma once

namespace shell {

// Text mode, screen already cleared to black: the program's name as a banner of
// single-line box-drawing characters (light green, rows 4 to 12 from column 7),
// "Good bye" (yellow, row 2), two credit lines (rows 15 and 17); the cursor ends
// at column 1, row 20.
void ExitScreen();

}  // namespace shell
