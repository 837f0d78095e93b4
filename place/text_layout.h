// Text-screen drawing shared by the location and diary screens: the double-line
// frame, texts at a position in an attribute, runs of blanks, the "Disk is
// write-protected !" notice and the notices of tables that cannot be locked.
#pragma once

#include <cstdint>
#include <string>

#include "platform/folder_lock.h"

namespace place {

// Text attributes (background * 16 + foreground, 128 = blink).
inline constexpr std::uint8_t kBlackOnGrey = 0x70;
inline constexpr std::uint8_t kWhiteOnBlue = 0x1F;
inline constexpr std::uint8_t kYellowOnBlue = 0x1E;
inline constexpr std::uint8_t kLightCyanOnBlue = 0x1B;
inline constexpr std::uint8_t kWhiteOnCyan = 0x3F;
inline constexpr std::uint8_t kYellowOnCyan = 0x3E;
inline constexpr std::uint8_t kWhiteOnRed = 0x4F;
inline constexpr std::uint8_t kWhiteOnMagenta = 0x5F;
inline constexpr std::uint8_t kYellowOnGrey = 0x7E;
inline constexpr std::uint8_t kWhiteOnBlack = 0x0F;
inline constexpr std::uint8_t kBlinkYellowOnGrey = 0xFE;
inline constexpr std::uint8_t kBlinkLightRedOnBlue = 0x9C;

// Code page 437 characters of the layouts.
inline constexpr char kSquare = '\xFE';     // ■
inline constexpr char kArrowUp = '\x18';    // ↑
inline constexpr char kArrowDown = '\x19';  // ↓
inline constexpr char kPlusMinus = '\xF1';  // ±

// Writes text at (column, row), 1-based, in the attribute; nothing past column 80;
// the cursor stays.
void Put(int column, int row, const std::string& text, std::uint8_t attribute);
// Writes `count` blanks at (column, row) in the attribute.
void Blank(int column, int row, int count, std::uint8_t attribute);
// Clears the whole screen to the background colour (0..7) and homes the cursor.
void ClearTo(int background);

// The double-line frame in black on light grey: "║" in columns 2 and 79 on rows
// 2 to 24, "═" on rows 1 and 25 from column 3 to 78, corners, and a single line
// "─" from column 3 to 78 on each row given (row 0: none) ending in "╟" and "╢".
void DrawFrame(int separator1, int separator2);

// The write-protected notice: remembers and hides the cursor, clears the screen
// to black, writes "Disk is write-protected !" at column 25, row 12 in white,
// waits until a key is waiting (it stays unread) and restores the cursor shape.
void ShowWriteProtected();

// The notice of tables that another program holds open (its folder lock, see
// platform/folder_lock.h): as the write-protected notice, with the line
// "Tables in use by another Zenitharo window !" at column 19, row 12; the key
// it waits for is read, so that it does nothing where the screen returns to.
void ShowTablesInUse();

// The notice of a folder whose tables cannot be locked, for the reason given:
// held by another program, the tables-in-use notice; no lock file and a folder
// that takes no new file, the write-protected notice; a lock file that cannot
// be used, "Tables cannot be locked (ZENITHARO.LCK) !" at column 20, row 12,
// its key read as with the tables-in-use notice.
void ShowLockRefused(platform::LockRefusal why);

// Deletes the named file in the current directory when it exists.
void DeleteIfPresent(const std::string& name);

}  // namespace place
