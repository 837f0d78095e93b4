// Keyboard queue, extended keys, the quit path, and the Unicode <-> CP437 map.
#include "platform/keyboard.h"

#include <gtest/gtest.h>

#include "platform/headless.h"
#include "platform/host.h"

namespace platform {
namespace {

// Covers the keyboard queue and the text conversions that feed it. Typed text is decoded from
// UTF-8, mapped to code page 437 and queued as single codes, while extended keys are queued as 0
// and then their code; ReadKey takes one code at a time, ReadKeyWhole a complete key. Once the
// queue is empty, a requested quit answers reads with Escape. Queue and quit state are global, so
// the platform is reset before each test.
class KeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetPlatform(); }
};

TEST_F(KeyboardTest, UnicodeToCodePage437Table) {
  struct Case {
    char32_t Unicode;
    int Code;  // -1: no CP437 form
  };
  // The mapping is not one to one: sharp s (U+00DF) and Greek beta (U+03B2) both give 225. Control
  // characters such as 13 and 27 keep their value.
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
      // ASSERT, because the next line dereferences the result.
      ASSERT_TRUE(got.has_value()) << static_cast<std::uint32_t>(c.Unicode);
      EXPECT_EQ(*got, c.Code) << static_cast<std::uint32_t>(c.Unicode);
    }
  }
}

TEST_F(KeyboardTest, EveryPrintableCodeRoundTrips) {
  // Runs from code to Unicode and back, the only direction that can hold for all codes, as two
  // characters may share one code. Code 0 is left out.
  for (int code = 1; code < 256; ++code) {
    char32_t u = Cp437ToUnicode(static_cast<std::uint8_t>(code));
    auto back = UnicodeToCp437(u);
    ASSERT_TRUE(back.has_value()) << code;
    EXPECT_EQ(*back, code) << code;
  }
}

TEST_F(KeyboardTest, Cp437TextBecomesUtf8) {
  // The literal is split after \xE1 because the following e would otherwise be read as another hex
  // digit.
  EXPECT_EQ(Cp437ToUtf8("Gr\x81\xE1"
                        "e 12\xF8"),
            "Gr\u00FC\u00DFe 12\u00B0");
  EXPECT_EQ(Cp437ToUtf8("\xC9\xCD\xBB"), "\u2554\u2550\u2557");
}

TEST_F(KeyboardTest, TypedTextIsMappedAndUnmappableCharactersDropped) {
  // The result counts queued characters, not bytes: ten characters are typed and one has no code,
  // which leaves 9.
  EXPECT_EQ(PushTypedText("M\u00FCnchen \u20AC5"), 9);  // the euro sign is dropped
  // Drained by the queue count: once the queue is empty, KeyWaiting and ReadKey would turn to the
  // host and could start the quit path.
  std::string got;
  while (QueuedKeyCount() > 0) got += static_cast<char>(ReadKey());
  EXPECT_EQ(got, "M\x81nchen 5");
}

TEST_F(KeyboardTest, BrokenUtf8IsSkipped) {
  // \xC3 needs a continuation byte and b is none, so only \xC3 is skipped and b is kept; \x80
  // cannot start a character. That leaves a, b and c.
  EXPECT_EQ(PushTypedText("a\xC3"
                          "b\x80"
                          "c"),
            3);
}

// The one UTF-8 decoder: typed text, the key script, the browser's and the
// window's key names, and the files people edit all read characters with it.
TEST_F(KeyboardTest, Utf8DecoderTakesWellFormedCharactersAndRefusesTheRest) {
  struct Case {
    // A string_view with its own length, so that the row starting with a zero byte is not cut to
    // nothing.
    std::string_view Text;
    bool Ok;
    char32_t Character;  // when Ok
    // 1 in each refused row: the decoder steps over a single byte, so a caller's loop moves on and
    // can pick up a good character right behind the bad byte.
    std::size_t Next;    // where the reading position ends
  };
  using namespace std::string_view_literals;  // NOLINT(google-build-using-namespace)
  const Case cases[] = {
      // Well-formed: each length at its lowest and highest value.
      {"A"sv, true, U'A', 1},
      {"\0x"sv, true, 0, 1},
      {"\x7F"sv, true, 0x7F, 1},
      {"\xC2\x80"sv, true, 0x80, 2},
      {"\xC3\xA4!"sv, true, 0xE4, 2},
      {"\xDF\xBF"sv, true, 0x7FF, 2},
      {"\xE0\xA0\x80"sv, true, 0x800, 3},
      {"\xED\x9F\xBF"sv, true, 0xD7FF, 3},  // just below the surrogates
      {"\xEE\x80\x80"sv, true, 0xE000, 3},  // just above them
      {"\xEF\xBF\xBF"sv, true, 0xFFFF, 3},
      {"\xF0\x90\x80\x80"sv, true, 0x10000, 4},
      {"\xF4\x8F\xBF\xBF"sv, true, 0x10FFFF, 4},
      // Overlong forms.
      {"\xC0\x80"sv, false, 0, 1},
      {"\xC1\xBF"sv, false, 0, 1},
      {"\xE0\x9F\xBF"sv, false, 0, 1},
      {"\xF0\x8F\xBF\xBF"sv, false, 0, 1},
      // Surrogates and values above U+10FFFF.
      {"\xED\xA0\x80"sv, false, 0, 1},
      {"\xED\xBF\xBF"sv, false, 0, 1},
      {"\xF4\x90\x80\x80"sv, false, 0, 1},
      {"\xF7\xBF\xBF\xBF"sv, false, 0, 1},
      // Truncated: at the end, or cut by a byte that is no continuation.
      {"\xC3"sv, false, 0, 1},
      {"\xE2\x82"sv, false, 0, 1},
      {"\xF0\x9F\x98"sv, false, 0, 1},
      {"\xC3("sv, false, 0, 1},
      {"\xE2\x82("sv, false, 0, 1},
      {"\xE2\xC3\xA4"sv, false, 0, 1},
      // Bytes that start nothing.
      {"\x80"sv, false, 0, 1},
      {"\xBF"sv, false, 0, 1},
      {"\xF8\x88\x80\x80\x80"sv, false, 0, 1},
      {"\xFE"sv, false, 0, 1},
      {"\xFF"sv, false, 0, 1},
  };
  for (const Case& c : cases) {
    std::size_t i = 0;
    // No valid character, so a decoder that reports success without storing one is caught, even in
    // the row that expects 0.
    char32_t ch = 0xFFFFFFFF;
    const bool ok = NextUtf8Character(c.Text, i, ch);
    const std::string shown = testing::PrintToString(std::string(c.Text));
    EXPECT_EQ(ok, c.Ok) << shown;
    EXPECT_EQ(i, c.Next) << shown;
    // After a refusal the stored character is left unchecked; callers have only the result and the
    // position to go by.
    if (c.Ok) {
      EXPECT_EQ(static_cast<std::uint32_t>(ch), static_cast<std::uint32_t>(c.Character)) << shown;
    }
  }
  // Reading goes on from where the previous character ended.
  const std::string_view text = "a\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80"sv;
  std::vector<std::uint32_t> got;
  // No increment in the loop head: the decoder itself moves i.
  for (std::size_t i = 0; i < text.size();) {
    char32_t ch = 0;
    ASSERT_TRUE(NextUtf8Character(text, i, ch));
    got.push_back(ch);
  }
  EXPECT_EQ(got, (std::vector<std::uint32_t>{'a', 0xE4, 0x20AC, 0x1F600}));
}

TEST_F(KeyboardTest, Utf8BecomesCp437OnlyWhenWellFormed) {
  EXPECT_EQ(Utf8ToCp437("Z\u00FCrich 12\u00B0 \u2554"),
            std::optional<std::string>("Z\x81rich 12\xF8 \xC9"));
  // Unlike typed text, where such characters are dropped, each one becomes a single question mark
  // here, however many bytes it had.
  EXPECT_EQ(Utf8ToCp437("\u20AC\U0001F600x"), std::optional<std::string>("??x"));  // not in CP437
  // Empty text is well-formed: an empty string, not nullopt.
  EXPECT_EQ(Utf8ToCp437(""), std::optional<std::string>(""));
  // One bad byte refuses the whole text, also at the very end as in "ok\xFF".
  for (const char* bad : {"Z\x81rich", "\xC3", "\xC3(", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80",
                          "\xF4\x90\x80\x80", "\xF8\x88\x80\x80\x80", "ok\xFF"}) {
    EXPECT_EQ(Utf8ToCp437(bad), std::nullopt) << testing::PrintToString(std::string(bad));
  }
}

TEST_F(KeyboardTest, EditedLinesAreDecodedTogether) {
  // The first line starts with a byte order mark (EF BB BF), which must not end up in front of
  // PLACE.
  std::vector<std::string> utf8 = {"\xEF\xBB\xBFPLACE=K\u00F6ln", "ZONE=1"};
  DecodeEditedLines(utf8);
  EXPECT_EQ(utf8, (std::vector<std::string>{"PLACE=K\x94ln", "ZONE=1"}));
  // One line that is not UTF-8 keeps every line as read, also one that would be.
  std::vector<std::string> cp437 = {"PLACE=K\x94ln", "REMARK=\xC3\xA9"};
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

TEST_F(KeyboardTest, ReadKeyWholeTakesBothCodesOfAnExtendedKey) {
  PushExtendedKey(keys::kF10);
  PushKey('x');
  PushExtendedKey(keys::kLeft);
  PushKey(keys::kEscape);
  EXPECT_EQ(ReadKeyWhole(), (WholeKey{keys::kF10, true}));
  EXPECT_EQ(ReadKeyWhole(), (WholeKey{'x', false}));
  EXPECT_EQ(ReadKeyWhole(), (WholeKey{keys::kLeft, true}));
  EXPECT_EQ(ReadKeyWhole(), (WholeKey{keys::kEscape, false}));
  EXPECT_EQ(QueuedKeyCount(), 0);
  // With the queue empty, the forced Escape counts as a complete plain key; no second code is
  // waited for.
  RequestQuit();
  EXPECT_EQ(ReadKeyWhole(), (WholeKey{keys::kEscape, false}));
}

TEST_F(KeyboardTest, DiscardDropsEveryWaitingCode) {
  PushKey('1');
  // Three codes are waiting now: '1', 0 and the code of the left arrow. Dropping only some could
  // leave that last code to be read as a character.
  PushExtendedKey(keys::kLeft);
  DiscardKeys();
  EXPECT_EQ(QueuedKeyCount(), 0);
}

TEST_F(KeyboardTest, QuitMakesKeysWaitingAndReadsEscapeAfterQueuedCodes) {
  // Queued before the quit, so both codes must still come out ahead of the forced Escapes.
  PushExtendedKey(keys::kUp);
  RequestQuit();
  EXPECT_TRUE(KeyWaiting());
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_EQ(ReadKey(), keys::kUp) << "an extended key is not cut in half";
  EXPECT_EQ(ReadKey(), keys::kEscape);
  EXPECT_EQ(ReadKey(), keys::kEscape);
  EXPECT_TRUE(KeyWaiting());
}

TEST_F(KeyboardTest, EndlessForcedEscapesEndInQuitNow) {
  RequestQuit();
  // Exactly kForcedEscapeLimit forced Escapes are handed out; the next read throws, which gets a
  // program out of a loop that ignores Escape.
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
