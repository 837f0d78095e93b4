// Keyboard queue, extended keys, the quit path, and the Unicode <-> CP437 map.
#include "platform/keyboard.h"

#include <gtest/gtest.h>

#include "platform/headless.h"
#include "platform/host.h"

namespace platform {
namespace {

// Starts each test with an empty queue, no quit request and the default host. There is no
// TearDown, because the next SetUp clears whatever a test leaves.
class KeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetPlatform(); }
};

TEST_F(KeyboardTest, UnicodeToCodePage437Table) {
  struct Case {
    char32_t Unicode;
    int Code;  // -1: no CP437 form
  };
  // The map is not one to one: sharp s (U+00DF) and Greek beta (U+03B2) both give 225. Carriage
  // return and Escape keep their control codes 13 and 27, while the up arrow U+2191 gives 24.
  const Case cases[] = {
      {U'A', 65},       {U'z', 122},         {U' ', 32},       {U'~', 126},      {U'\u00E4', 132},
      {U'\u00F6', 148}, {U'\u00FC', 129},    {U'\u00C4', 142}, {U'\u00D6', 153}, {U'\u00DC', 154},
      {U'\u00DF', 225}, {U'\u00B0', 248},    {U'\u00B1', 241}, {U'\u00E9', 130}, {U'\u00F1', 164},
      {U'\u00A3', 156}, {U'\u2191', 24},     {U'\u2193', 25},  {U'\u2588', 219}, {U'\u25A0', 254},
      {U'\u03B1', 224}, {U'\u03B4', 235},    {U'\u2554', 201}, {U'\u2502', 179}, {U'\u03B2', 225},
      {U'\u00B5', 230}, {U'\r', 13},         {U'\x1B', 27},    {U'\u20AC', -1},  {U'\u0141', -1},
      {U'\u4E2D', -1},  {U'\U0001F600', -1},
  };
  for (const Case& c : cases) {
    auto got = UnicodeToCp437(c.Unicode);
    if (c.Code < 0) {
      EXPECT_FALSE(got.has_value()) << static_cast<std::uint32_t>(c.Unicode);
    } else {
      ASSERT_TRUE(got.has_value()) << static_cast<std::uint32_t>(c.Unicode);
      EXPECT_EQ(*got, c.Code) << static_cast<std::uint32_t>(c.Unicode);
    }
  }
}

TEST_F(KeyboardTest, EveryPrintableCodeRoundTrips) {
  // The counter is an int because a std::uint8_t would wrap from 255 to 0 and never end the loop.
  // Code 225 comes back whichever of its two characters it decodes to, since both map to it.
  for (int code = 1; code < 256; ++code) {
    char32_t u = Cp437ToUnicode(static_cast<std::uint8_t>(code));
    auto back = UnicodeToCp437(u);
    ASSERT_TRUE(back.has_value()) << code;
    EXPECT_EQ(*back, code) << code;
  }
}

TEST_F(KeyboardTest, Cp437TextBecomesUtf8) {
  // The literal is split because a hex escape takes every hex digit that follows, so the e would
  // become part of \xE1.
  EXPECT_EQ(Cp437ToUtf8("Gr\x81\xE1"
                        "e 12\xF8"),
            "Gr\u00FC\u00DFe 12\u00B0");
  EXPECT_EQ(Cp437ToUtf8("\xC9\xCD\xBB"), "\u2554\u2550\u2557");
}

TEST_F(KeyboardTest, TypedTextIsMappedAndUnmappableCharactersDropped) {
  // Eight characters up to and including the blank, plus the 5, make nine. The result counts the
  // codes queued, not the characters or bytes passed in.
  EXPECT_EQ(PushTypedText("M\u00FCnchen \u20AC5"), 9);  // the euro sign is dropped
  std::string got;
  while (QueuedKeyCount() > 0) got += static_cast<char>(ReadKey());
  EXPECT_EQ(got, "M\x81nchen 5");
}

TEST_F(KeyboardTest, BrokenUtf8IsSkipped) {
  // \xC3 announces a second byte, but b is not a continuation byte, so only \xC3 is dropped and b
  // is kept. The stray \x80 goes too, leaving a, b and c. The literal is split since b and c are
  // hex digits.
  EXPECT_EQ(PushTypedText("a\xC3"
                          "b\x80"
                          "c"),
            3);
}

TEST_F(KeyboardTest, Utf8BecomesCp437OnlyWhenWellFormed) {
  EXPECT_EQ(Utf8ToCp437("Z\u00FCrich 12\u00B0 \u2554"),
            std::optional<std::string>("Z\x81rich 12\xF8 \xC9"));
  // A well-formed character without a code becomes a question mark here, whereas PushTypedText
  // drops it.
  EXPECT_EQ(Utf8ToCp437("\u20AC\U0001F600x"), std::optional<std::string>("??x"));  // not in CP437
  EXPECT_EQ(Utf8ToCp437(""), std::optional<std::string>(""));
  // In order: a stray continuation byte, a lead byte at the end, a lead byte before a plain
  // character, two overlong forms of the slash, a surrogate, a value above U+10FFFF, a five-byte
  // form and a byte that UTF-8 never uses. One such fault refuses the whole text.
  for (const char* bad : {"Z\x81rich", "\xC3", "\xC3(", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80",
                          "\xF4\x90\x80\x80", "\xF8\x88\x80\x80\x80", "ok\xFF"}) {
    EXPECT_EQ(Utf8ToCp437(bad), std::nullopt) << testing::PrintToString(std::string(bad));
  }
}

TEST_F(KeyboardTest, EditedLinesAreDecodedTogether) {
  // The first line opens with the UTF-8 byte order mark, which must go, or it would become part of
  // the name PLACE.
  std::vector<std::string> utf8 = {"\xEF\xBB\xBFPLACE=K\u00F6ln", "ZONE=1"};
  DecodeEditedLines(utf8);
  EXPECT_EQ(utf8, (std::vector<std::string>{"PLACE=K\x94ln", "ZONE=1"}));
  // One line that is not UTF-8 keeps every line as read, also one that would be.
  std::vector<std::string> cp437 = {"PLACE=K\x94ln", "REMARK=\xC3\xA9"};
  // \x94 without a lead byte is not UTF-8, so the second line stays as it is although \xC3\xA9
  // alone would decode to one character.
  DecodeEditedLines(cp437);
  EXPECT_EQ(cp437, (std::vector<std::string>{"PLACE=K\x94ln", "REMARK=\xC3\xA9"}));
}

TEST_F(KeyboardTest, ExtendedKeyGivesZeroThenItsCode) {
  PushExtendedKey(keys::kF10);
  PushKey('x');
  EXPECT_TRUE(KeyWaiting());
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_EQ(ReadKey(), 68);
  EXPECT_EQ(ReadKey(), 'x');
}

TEST_F(KeyboardTest, DiscardDropsEveryWaitingCode) {
  PushKey('1');
  // Adds two codes, so the discard has three to drop and must not stop after the first key.
  PushExtendedKey(keys::kLeft);
  DiscardKeys();
  EXPECT_EQ(QueuedKeyCount(), 0);
}

TEST_F(KeyboardTest, QuitMakesKeysWaitingAndReadsEscapeAfterQueuedCodes) {
  PushExtendedKey(keys::kUp);
  RequestQuit();
  EXPECT_TRUE(KeyWaiting());
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_EQ(ReadKey(), keys::kUp) << "an extended key is not cut in half";
  EXPECT_EQ(ReadKey(), keys::kEscape);
  // The forced Escape repeats, so a program that needs several of them to leave its nested screens
  // can still get out.
  EXPECT_EQ(ReadKey(), keys::kEscape);
  EXPECT_TRUE(KeyWaiting());
}

TEST_F(KeyboardTest, EndlessForcedEscapesEndInQuitNow) {
  RequestQuit();
  // Exactly kForcedEscapeLimit reads succeed and the next one throws, which stops a loop that
  // ignores Escape.
  for (int i = 0; i < kForcedEscapeLimit; ++i) ASSERT_EQ(ReadKey(), keys::kEscape);
  EXPECT_THROW(ReadKey(), QuitNow);
}

TEST_F(KeyboardTest, ReadKeyWithNothingToReadEndsThroughTheQuitPath) {
  // The default host has an empty script: waiting for a key requests quit.
  EXPECT_EQ(ReadKey(), keys::kEscape);
  EXPECT_TRUE(QuitRequested());
}

}  // namespace
}  // namespace platform
