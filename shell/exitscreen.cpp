/*
 * Draws the farewell screen: a nine-row banner of large letters, a greeting above it and two lines
 * of text below. The letters are kept as UTF-8 box-drawing strings, so their shapes can be read in
 * the source, and each row is turned into code page 437 bytes just before it is written. The
 * screen is not cleared here, so the caller must do that first.
 */
#include "shell/exitscreen.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/textscreen.h"

namespace shell {

namespace {

// Banner letters, nine rows of seven cells each, written with the box-drawing
// characters below (converted to code page 437 when drawn).
constexpr int kBannerRows = 9;
// Each row must fill seven cells, trailing blanks included; a shorter one would pull the letters
// to its right leftwards on that row only. Count cells, not bytes: "└──────" is 7 cells but 21
// bytes.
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
// In drawing order, left to right. Nine letters of 7 cells and 8 gaps make 71 cells, so from
// column 7 the banner ends at column 77.
constexpr const BannerLetter* kBanner[] = {&kZ, &kE, &kN, &kI, &kT, &kH, &kA, &kR, &kO};

// The box-drawing characters of the banner, UTF-8 and their code page 437 bytes.
struct BoxChar {
  std::string_view Utf8;
  uint8_t Cp437;
};
constexpr BoxChar kBoxChars[] = {{"─", 196}, {"│", 179}, {"┌", 218}, {"┐", 191},
                                 {"└", 192}, {"┘", 217}, {"├", 195}, {"┤", 180},
                                 {"┬", 194}, {"┴", 193}, {"┼", 197}};

// In: one banner row in UTF-8 (blanks and the characters above). Out: CP437 bytes.
std::string ToCp437(std::string_view row) {
  std::string out;
  while (!row.empty()) {
    bool matched = false;
    for (const BoxChar& box : kBoxChars) {
      // Near the end of the row substr returns fewer bytes, which simply do not match.
      if (row.substr(0, box.Utf8.size()) == box.Utf8) {
        out.push_back(static_cast<char>(box.Cp437));
        row.remove_prefix(box.Utf8.size());
        matched = true;
        break;
      }
    }
    if (!matched) {
      // Meant for blanks, which are the same byte in both encodings. A box character absent from
      // the table would come through as three separate bytes and widen the row.
      out.push_back(row.front());
      row.remove_prefix(1);
    }
  }
  return out;
}

constexpr uint8_t kLightGreen = 10, kLightMagenta = 13, kYellow = 14, kWhite = 15;

}  // namespace

// In: a cleared black text screen. Out: the farewell screen; cursor at (1, 20).
void ExitScreen() {
  for (int row = 0; row < kBannerRows; ++row) {
    std::string line;
    for (const BannerLetter* letter : kBanner) {
      // Only the first letter finds the line empty, since even a blank-looking row adds seven
      // cells.
      if (!line.empty()) line += ' ';
      line += ToCp437(letter->Rows[row]);
    }
    platform::WriteTextAt(7, 4 + row, line, kLightGreen);
  }
  platform::WriteTextAt(7, 2, "Good bye       ", kYellow);
  platform::WriteTextAt(7, 15,
                        "Zenitharo V6.2  -  Sun, Moon, planets and Jupiter's moons for any date",
                        kLightMagenta);
  platform::WriteTextAt(13, 17, "Thank you for watching the sky with us.  Clear skies!", kWhite);
  platform::GotoXY(1, 20);
}

}  // namespace shell
