// Text screen: attribute, writing, wrapping and scrolling, cursor.
#include "platform/textscreen.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/graphics.h"
#include "platform/host.h"

namespace platform {
namespace {

// These tests drive the text-mode functions and read the outcome back through ReadCell, WhereX,
// WhereY and the getters for attribute and cursor shape. Screen, cursor and attribute are global
// state, so the fixture resets the platform before each test. Columns and rows count from 1 on a
// screen of 80 by 25. An attribute byte keeps the text colour in its low four bits, the background
// in the next three and blinking in the top bit.
class TextScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetPlatform(); }
  // Column c ends up at index c - 1, so substr(77) starts at column 78.
  static std::string Row(int row) {
    std::string s;
    for (int c = 1; c <= 80; ++c) s += static_cast<char>(ReadCell(c, row).Ch);
    return s;
  }
};

TEST_F(TextScreenTest, ModeSwitchesBetweenTextAndGraphics) {
  EXPECT_TRUE(InTextMode());
  WriteTextAt(1, 1, "x", 0x07);
  SetGraphicsMode(GraphicsMode::kVga640x480);
  EXPECT_FALSE(InTextMode());
  RestoreTextMode();
  EXPECT_TRUE(InTextMode());
  EXPECT_EQ(ReadCell(1, 1).Ch, ' ') << "a mode switch clears the screen";
  EXPECT_EQ(GetTextAttribute(), 0x07);
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 1);
}

TEST_F(TextScreenTest, ColourAndBackgroundMakeTheAttribute) {
  SetTextBackground(7);
  SetTextColor(0);
  EXPECT_EQ(GetTextAttribute(), 0x70);
  // Background 7, colour 14 and the blink bit combine as 0x70 + 0x0E + 0x80 = 0xFE.
  SetTextColor(14 + kBlink);
  EXPECT_EQ(GetTextAttribute(), 0xFE);
  // Only the background bits change: 0xFE becomes 0x9E, still blinking.
  SetTextBackground(1);
  EXPECT_EQ(GetTextAttribute(), 0x9E);
  // A colour without kBlink also ends the blinking, so 0x9E becomes 0x1F.
  SetTextColor(15);
  EXPECT_EQ(GetTextAttribute(), 0x1F);
}

TEST_F(TextScreenTest, ClearScreenFillsWithTheAttributeAndHomesTheCursor) {
  SetTextBackground(7);
  GotoXY(10, 10);
  ClearScreen();
  // The text colour is still 7 from the reset, hence 0x77 with background 7.
  EXPECT_EQ(ReadCell(80, 25), (TextCell{' ', 0x77}));
  EXPECT_EQ(ReadCell(1, 1), (TextCell{' ', 0x77}));
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 1);
}

TEST_F(TextScreenTest, WriteTextAtKeepsTheCursorAndStopsAtColumn80) {
  GotoXY(5, 5);
  WriteTextAt(78, 2, "abcdef", 0x4F);
  EXPECT_EQ(Row(2).substr(77), "abc");
  EXPECT_EQ(ReadCell(78, 2).Attr, 0x4F);
  EXPECT_EQ(ReadCell(1, 3).Ch, ' ') << "no wrap";
  EXPECT_EQ(WhereX(), 5);
  WriteTextAt(1, 26, "x", 0x07);  // off the screen: nothing
  WriteTextAt(0, 1, "ab", 0x07);  // column 0 is off the screen, "b" lands in 1
  EXPECT_EQ(ReadCell(1, 1).Ch, 'b');
}

TEST_F(TextScreenTest, WriteMovesTheCursorWrapsAndScrolls) {
  SetTextColor(10);
  GotoXY(7, 2);
  Write("Good bye");
  EXPECT_EQ(Row(2).substr(6, 8), "Good bye");
  EXPECT_EQ(ReadCell(7, 2).Attr, 0x0A);
  EXPECT_EQ(WhereX(), 15);
  GotoXY(79, 3);
  // "x" and "y" fill columns 79 and 80, so "z" continues in column 1 of the next row.
  Write("xyz");
  EXPECT_EQ(ReadCell(79, 3).Ch, 'x');
  EXPECT_EQ(ReadCell(80, 3).Ch, 'y');
  EXPECT_EQ(ReadCell(1, 4).Ch, 'z');
  // A new line on the last row scrolls everything up.
  GotoXY(1, 25);
  Write("bottom");
  WriteLine("");
  EXPECT_EQ(Row(24).substr(0, 6), "bottom");
  EXPECT_EQ(Row(1).substr(6, 8), "Good bye") << "row 2 moved to row 1";
  EXPECT_EQ(WhereY(), 25);
  EXPECT_EQ(WhereX(), 1);
}

TEST_F(TextScreenTest, ClearToEndOfLineBlanksTheRestOfTheRow) {
  WriteTextAt(1, 3, "0123456789", 0x07);
  SetTextBackground(3);
  GotoXY(5, 3);
  ClearToEndOfLine();
  EXPECT_EQ(Row(3).substr(0, 6), "0123  ");
  EXPECT_EQ(ReadCell(80, 3).Attr, 0x37);
  EXPECT_EQ(ReadCell(4, 3).Attr, 0x07);
}

TEST_F(TextScreenTest, CursorPositionIsLimitedToTheScreen) {
  // Each coordinate is limited separately: 200 drops to 80 and 0 rises to 1.
  GotoXY(200, 0);
  EXPECT_EQ(WhereX(), 80);
  EXPECT_EQ(WhereY(), 1);
}

TEST_F(TextScreenTest, CursorShapeReadsBackWhatWasSet) {
  CursorShape start = GetCursorShape();
  EXPECT_EQ(start.StartLine, 6);
  EXPECT_EQ(start.EndLine, 7);
  SetCursorShape(32, 32);  // hidden
  EXPECT_EQ(GetCursorShape().StartLine, 32);
  SetCursorShape(start.StartLine, start.EndLine);  // restored
  EXPECT_EQ(GetCursorShape().StartLine, 6);
  EXPECT_TRUE(TheDisplay().CursorVisible());
}

}  // namespace
}  // namespace platform
