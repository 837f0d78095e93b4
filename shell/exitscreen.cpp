/*
 * Draws the closing text screen: a large banner assembled from letter shapes, with a farewell
 * above it and two lines of text below. The shapes are constant tables in UTF-8, and the one
 * function joins them row by row, converting each piece to code page 437 before writing it. It
 * keeps no state and waits for no key.
 */
#include "shell/exitscreen.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/keyboard.h"
#include "platform/textscreen.h"

namespace shell {

namespace {

// Banner letters, nine rows of seven cells each, written with the box-drawing
// characters below (converted to code page 437 when drawn).
constexpr int kBannerRows = 9;
// One string per screen row. Each must fill exactly seven cells, blanks included, or the letters
// to its right shift in that row; a missing row would be a null pointer.
struct BannerLetter {
  const char* Rows[kBannerRows];
};
constexpr BannerLetter kZ = {{"──────┐", "     ┌┘", "    ┌┘ ", "   ┌┘  ", "  ┌┘   ", " ┌┘    ",
                              "┌┘     ", "│      ", "└──────"}};
constexpr BannerLetter kE = {{"┌──────", "│      ", "│      ", "│      ", "├───── ", "│      ",
                              "│      ", "│      ", "└──────"}};
constexpr BannerLetter kN = {{"┬┐    ┬", "│└┐   │", "│ └┐  │", "│  └┐ │", "│   └┐│", "│    └┤",
                              "│     │", "│     │", "┴     ┴"}};
constexpr BannerLetter kI = {{" ──┬── ", "   │   ", "   │   ", "   │   ", "   │   ", "   │   ",
                              "   │   ", "   │   ", " ──┴── "}};
constexpr BannerLetter kT = {{"───┬───", "   │   ", "   │   ", "   │   ", "   │   ", "   │   ",
                              "   │   ", "   │   ", "   │   "}};
constexpr BannerLetter kH = {{"┬     ┬", "│     │", "│     │", "│     │", "├─────┤", "│     │",
                              "│     │", "│     │", "┴     ┴"}};
constexpr BannerLetter kA = {{"┌─────┐", "│     │", "│     │", "│     │", "├─────┤", "│     │",
                              "│     │", "│     │", "┴     ┴"}};
constexpr BannerLetter kR = {{"┌─────┐", "│     │", "│     │", "│     │", "├──┬──┘", "│  └┐  ",
                              "│   └┐ ", "│    └┐", "┴     ┴"}};
constexpr BannerLetter kO = {{"┌─────┐", "│     │", "│     │", "│     │", "│     │", "│     │",
                              "│     │", "│     │", "└─────┘"}};
// Left-to-right drawing order. Nine letters of seven cells with eight gaps make 9 * 7 + 8 = 71
// columns, so from column 7 the banner ends at column 77 and fits an 80-column row.
constexpr const BannerLetter* kBanner[] = {&kZ, &kE, &kN, &kI, &kT, &kH, &kA, &kR, &kO};

constexpr uint8_t kLightGreen = 10, kLightMagenta = 13, kYellow = 14, kWhite = 15;

}  // namespace

void ExitScreen() {
  for (int row = 0; row < kBannerRows; ++row) {
    std::string line;
    for (const BannerLetter* letter : kBanner) {
      if (!line.empty()) line += ' ';
      // Converting first makes each cell one byte. value() relies on the shapes using only
      // characters that code page 437 has.
      line += platform::Utf8ToCp437(letter->Rows[row]).value();  // box-drawing characters
    }
    // The banner covers rows 4 to 12, between the farewell on row 2 and the text on row 15.
    platform::WriteTextAt(7, 4 + row, line, kLightGreen);
  }
  platform::WriteTextAt(7, 2, "Good bye       ", kYellow);
  platform::WriteTextAt(7, 15,
                        "Zenitharo V6.2  -  Sun, Moon, planets and Jupiter's moons for any date",
                        kLightMagenta);
  platform::WriteTextAt(13, 17, "Thank you for watching the sky with us.  Clear skies!", kWhite);
  // Leaves the cursor below the last text, on row 17, so output that follows at the cursor does
  // not overwrite the picture.
  platform::GotoXY(1, 20);
}

}  // namespace shell
