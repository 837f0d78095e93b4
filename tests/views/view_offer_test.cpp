// The keys a running view offers to a host without a keyboard: its own and
// its time keys, a panel's or a dialog's while that is up, the view's again
// after it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/offered_keys.h"
#include "view_test_support.h"
#include "views/equatorial_view.h"

namespace {

// Compares whole names, so Offers("F1") is not met by "F10", and Offers("") is true only if some
// offered key has an empty name.
bool Offers(const char* name) {
  const std::vector<std::string>& keys = platform::OfferedKeys().Keys;
  return std::find(keys.begin(), keys.end(), name) != keys.end();
}

class ViewOfferTest : public ::testing::Test {
 protected:
  void SetUp() override { viewtest::ResetForView(); }
  void TearDown() override { platform::ResetPlatform(); }
};

TEST_F(ViewOfferTest, TheEquatorialViewOffersItsKeysAndThoseOfWhatItOpens) {
  viewtest::StepHost* host = viewtest::InstallStepHost();
  // Set inside the queued steps, so that a step that never ran fails the test instead of passing
  // unnoticed.
  bool checked_view = false, checked_panel = false, checked_dialog = false;
  // Run twice, on the fresh view and after the dialog, to show that the view's offer comes back
  // whole.
  const auto view_keys = [&] {
    for (const char* name : {"F1", "F10", "M", "Left", "Right", "F4", "D", "T", "A", "Esc"}) {
      EXPECT_TRUE(Offers(name)) << name;
    }
    EXPECT_FALSE(Offers("")) << "every key has a name";
    EXPECT_FALSE(platform::OfferedKeys().Typing);
  };
  host->Then([&] {
    view_keys();
    checked_view = true;
  });
  host->Keys("<F1>");
  host->Then([&] {
    // Compares the entire list: the view's own keys must be gone while the panel is up.
    EXPECT_EQ(platform::OfferedKeys().Keys, std::vector<std::string>{"Esc"});
    const std::vector<std::string>& text = platform::OfferedKeys().Text;
    EXPECT_TRUE(std::any_of(text.begin(), text.end(), [](const std::string& line) {
      return line.find("Operate") != std::string::npos;
    })) << "the help panel's texts are stated";
    checked_panel = true;
  });
  // Esc closes the panel first, as D is a key of the view.
  host->Keys("<Esc> D");
  host->Then([&] {
    EXPECT_TRUE(platform::OfferedKeys().Typing) << "the date dialog reads typed text";
    EXPECT_TRUE(Offers("Enter"));
    checked_dialog = true;
  });
  host->Keys("2001 <Enter> 6 <Enter> 15 <Enter>");
  host->Then(view_keys);
  // Leaves the view, so that the call below returns.
  host->Keys("<Esc>");
  // The steps queued above run in here, in order.
  views::EquatorialView();
  EXPECT_TRUE(checked_view && checked_panel && checked_dialog);
  EXPECT_TRUE(platform::OfferedKeys().Keys.empty()) << "the view's offer goes with it";
}

}  // namespace
