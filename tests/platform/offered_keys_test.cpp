// The names by which screens offer their keys, and the texts a picture states.
#include "platform/offered_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graphics.h"
#include "platform/headless.h"
#include "platform/host.h"

namespace {

class OfferedKeysTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::ResetPlatform(); }
  void TearDown() override { platform::ResetPlatform(); }
};

// A key's name, read back by the key script, gives that key's codes again.
TEST_F(OfferedKeysTest, NamesAreTheKeyScriptsOwn) {
  namespace k = platform::keys;
  const struct {
    platform::WholeKey Key;
    const char* Name;
  } cases[] = {
      {{k::kF1, true}, "F1"},
      {{k::kF10, true}, "F10"},
      {{k::kCtrlF5, true}, "CtrlF5"},
      {{k::kCtrlPgDn, true}, "CtrlPgDn"},
      {{k::kLeft, true}, "Left"},
      {{k::kShiftTab, true}, "ShiftTab"},
      {{k::kEscape, false}, "Esc"},
      {{k::kCtrlEnter, false}, "CtrlEnter"},
      {{' ', false}, "Space"},
      {{'M', false}, "M"},
      {{'1', false}, "1"},
      {{'+', false}, "+"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::KeyScriptName(c.Key), c.Name);
    std::vector<platform::KeyScriptStep> steps;
    std::string error;
    const std::string name = c.Name;
    ASSERT_TRUE(platform::ParseKeyScript(name.size() == 1 ? name : "<" + name + ">", steps, error))
        << error;
    const std::vector<std::uint8_t> codes = c.Key.Extended
                                                ? std::vector<std::uint8_t>{0, c.Key.Code}
                                                : std::vector<std::uint8_t>{c.Key.Code};
    EXPECT_EQ(steps.at(0).Codes, codes) << name;
  }
  // No name: a code the script can only give raw, and "<" (written <lt> there).
  EXPECT_EQ(platform::KeyScriptName({200, false}), "");
  EXPECT_EQ(platform::KeyScriptName({1, false}), "");
  EXPECT_EQ(platform::KeyScriptName({'<', false}), "");
}

TEST_F(OfferedKeysTest, AScopeGivesTheOfferItFoundBack) {
  platform::OfferKeys({{"1", "Esc"}, false, ""});
  const std::uint64_t before = platform::OfferedKeysChange();
  {
    const platform::OfferedKeysScope dialog({{"Enter"}, true, "Enter"});
    EXPECT_EQ(platform::OfferedKeys().Keys, std::vector<std::string>{"Enter"});
    EXPECT_TRUE(platform::OfferedKeys().Typing);
    EXPECT_NE(platform::OfferedKeysChange(), before);
  }
  EXPECT_EQ(platform::OfferedKeys().Keys, (std::vector<std::string>{"1", "Esc"}));
  EXPECT_FALSE(platform::OfferedKeys().Typing);
  EXPECT_EQ(platform::OfferedKeys().Tap, "");
}

// Rows from the top down, texts of one row left to right, a text drawn again
// in its place once, blanks at the ends dropped, CP437 as UTF-8.
TEST_F(OfferedKeysTest, DrawnTextsReadAsLines) {
  platform::SetGraphicsMode(platform::GraphicsMode::kVga640x480);
  platform::DrawText(10, 10, "outside");
  platform::DrawnTextCapture capture;
  platform::DrawText(300, 40, "right");
  platform::DrawText(20, 40, "left  ");
  platform::DrawText(20, 20, "Calculating now    ");
  platform::DrawText(20, 20, "RA   12h");
  platform::DrawText(20, 60, "   ");
  platform::DrawText(20, 80, "90\xF8");
  EXPECT_EQ(capture.Lines(), (std::vector<std::string>{"RA   12h", "left right", "90\u00b0"}));
}

}  // namespace
