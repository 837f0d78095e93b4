// The keys list desktop/keys.txt, from which the manual page's KEYS section is made,
// against the four sky views as they are built: each view's list holds exactly the keys of
// the view's own key table and the time keys its settings turn on (A, Z, G and U), so the
// manual page cannot name a key the view lacks or leave out one it has.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/keyboard.h"
#include "view_test_support.h"
#include "views/equatorial_view.h"
#include "views/heliocentric_view.h"
#include "views/horizon_view.h"
#include "views/jupiter_view.h"
#include "views/time_control.h"
#include "views/view_loop.h"

namespace {

using KeySet = std::set<std::pair<int, bool>>;  // code, extended

struct KeysList {
  std::map<std::string, std::vector<std::string>> Keys;  // screen name: its key words
  std::string Error;
};

// Reads the list: "== NAME | heading" opens a screen, "KEYS | what" adds its keys.
KeysList ReadKeysList(std::istream& in) {
  KeysList list;
  std::string line, screen;
  for (int number = 1; std::getline(in, line); ++number) {
    if (line.empty() || line[0] == '#') continue;
    const std::size_t bar = line.find('|');
    if (bar == std::string::npos) {
      list.Error = "line " + std::to_string(number) + " has no |";
      break;
    }
    std::istringstream words(line.substr(0, bar));
    std::string word;
    if (line.rfind("==", 0) == 0) {
      words >> word >> screen;
      list.Keys[screen];
      continue;
    }
    while (words >> word) list.Keys[screen].push_back(word);
  }
  return list;
}

KeysList ReadSourceList() {
  std::ifstream in(std::string(ZEN_SOURCE_DIR) + "/desktop/keys.txt");
  EXPECT_TRUE(in) << "desktop/keys.txt";
  return ReadKeysList(in);
}

// The key words of a list in the loop's terms (letters in upper case).
KeySet AsKeys(const std::vector<std::string>& words) {
  KeySet keys;
  for (const std::string& word : words) {
    std::vector<platform::KeyScriptStep> steps;
    std::string error;
    EXPECT_TRUE(platform::ParseKeyScript(word, steps, error)) << word << ": " << error;
    if (steps.size() != 1 || steps[0].Codes.empty()) {
      ADD_FAILURE() << word << " is not one key";
      continue;
    }
    const auto& codes = steps[0].Codes;
    if (codes.size() == 2 && codes[0] == 0) {
      keys.insert({codes[1], true});
    } else {
      const views::ViewKey key = views::Letter(static_cast<char>(codes[0]));
      keys.insert({key.Code, false});
    }
  }
  return keys;
}

// What the view answers beyond the keys of every view: its own table and its time keys.
KeySet ViewKeys(const views::ViewDefinition& view) {
  KeySet keys;
  for (const views::ViewKeyBinding& binding : view.Keys)
    keys.insert({binding.Key.Code, binding.Key.Extended});
  const views::TimeKeySettings settings = views::TimeKeySettingsFor(view.Kind);
  if (settings.ClockKey) keys.insert({'A', false});
  if (settings.ZoneKey) keys.insert({'Z', false});
  if (settings.PrecisionKeys) keys.insert({{'G', false}, {'U', false}});
  return keys;
}

std::string Describe(const KeySet& keys) {
  std::string text;
  for (const auto& [code, extended] : keys)
    text += (extended ? " ext:" : " ") + std::to_string(code);
  return text;
}

class KeysSourceTest : public ::testing::Test {
 protected:
  void SetUp() override { viewtest::ResetForView(); }
};

TEST_F(KeysSourceTest, EachViewsListHoldsExactlyTheKeysOfItsTable) {
  const KeysList list = ReadSourceList();
  ASSERT_EQ(list.Error, "");
  const std::pair<const char*, views::ViewDefinition> views[] = {
      {"heliocentric", views::HelioViewDefinition()},
      {"equatorial", views::EquatorialViewDefinition()},
      {"horizon", views::HorizonViewDefinition()},
      {"jupiter", views::JupiterViewDefinition(320, 70)},
  };
  for (const auto& [name, view] : views) {
    ASSERT_TRUE(list.Keys.count(name)) << "desktop/keys.txt has no list of the " << name << " view";
    const KeySet listed = AsKeys(list.Keys.at(name));
    const KeySet answered = ViewKeys(view);
    EXPECT_EQ(listed, answered) << name << ": listed" << Describe(listed) << ", the view"
                                << Describe(answered);
  }
}

}  // namespace
