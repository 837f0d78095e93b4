// Shared set-up of the view tests: a reset virtual PC and program, the 640x480 mode
// with the standard areas, a fixed place and instant, hosts that fail a test whose
// keys were not all taken, pixel helpers, and a fixture that holds a view's
// definition and gives it keys.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/display.h"
#include "platform/graphics.h"
#include "platform/headless.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/png.h"
#include "shell/program.h"
#include "shell/screen.h"
#include "shell/state.h"
#include "tests/golden_picture.h"
#include "views/time_control.h"
#include "views/view_loop.h"

namespace viewtest {

// The virtual PC as the menu leaves it for a view, the place and instant fixed.
inline void ResetForView() {
  platform::ResetPlatform();
  shell::ResetProgram();
  platform::SetGraphicsMode(platform::GraphicsMode::kVga640x480);
  platform::SetFillStyle(platform::FillPattern::kEmpty, 0);
  shell::SetSkyDefaults();
  shell::SetStandardAreas();
  shell::ViewPalette();
  shell::SelectArea(shell::ScreenArea::kMenu);
  platform::SetColor(15);
  shell::Sky.PlaceName = "Winterthur";
  shell::Sky.Longitude = -8.73;
  shell::Sky.Latitude = 47.5;
  shell::Sky.TimeZone = 1;
  shell::Sky.Year = 2000;
  shell::Sky.Month = 1;
  shell::Sky.Day = 1;
  shell::Sky.Hour = 13;
  shell::Sky.Minute = 0;
  shell::Sky.Second = 0;
}

// The headless host, failing the test when it is removed (another host
// installed, or the platform reset) before its script is used up: a view that
// did not read a key it was given (a key whose action is gone, a panel that did
// not wait) leaves the script unfinished.
class ScriptHost : public platform::HeadlessHost {
 public:
  using HeadlessHost::HeadlessHost;
  ~ScriptHost() override {
    EXPECT_TRUE(ScriptUsedUp()) << "the view left keys of its script unread";
  }
  ScriptHost(const ScriptHost&) = delete;
  ScriptHost& operator=(const ScriptHost&) = delete;
};

// Installs a ScriptHost with the key script and its clock at `start`.
inline void InstallScript(const std::string& script,
                          platform::DateTime start = {2000, 1, 1, 13, 0, 0, 0, 6}) {
  platform::HeadlessOptions options;
  std::string error;
  ASSERT_TRUE(platform::ParseKeyScript(script, options.Script, error)) << error;
  options.Start = start;
  platform::InstallHost(std::make_unique<ScriptHost>(std::move(options)));
}

// A host that hands out steps: keys (key script syntax) and checks, each check
// run when the view next waits for or polls for a key with none queued. When
// the steps are used up it requests quit, so a running view loop leaves by its
// Escape path. Its clock is virtual: it starts at `now`, moves 1 ms at each
// reading and by each sleep.
//
// A check runs only when the view asks for a key again, so a view that ignored
// a key would run the check on the unchanged picture, and one that left early
// would skip the steps left: the host fails the test when it is removed with
// steps not used.
class StepHost : public platform::Host {
 public:
  explicit StepHost(platform::DateTime now) : now_ms_(platform::ToMilliseconds(now)) {}
  ~StepHost() override {
    EXPECT_TRUE(steps_.empty()) << "the view left with " << steps_.size()
                                << " steps of the script not used";
  }
  StepHost(const StepHost&) = delete;
  StepHost& operator=(const StepHost&) = delete;

  void Keys(const std::string& script) {
    std::vector<platform::KeyScriptStep> steps;
    std::string error;
    ASSERT_TRUE(platform::ParseKeyScript(script, steps, error)) << error;
    for (const auto& s : steps) {
      ASSERT_EQ(s.Kind, platform::KeyScriptStep::Kind::kKeys) << "keys only: " << script;
      steps_.push_back({s.Codes, nullptr});
    }
  }
  void Then(std::function<void()> check) { steps_.push_back({{}, std::move(check)}); }
  bool UsedUp() const { return steps_.empty(); }

  void PollInput(bool) override { Feed(); }
  void WaitForInput() override { Feed(); }
  platform::DateTime Now() override { return platform::FromMilliseconds(now_ms_++); }
  platform::DateTime PeekNow() override { return platform::FromMilliseconds(now_ms_); }
  void Sleep(int milliseconds) override { now_ms_ += milliseconds > 0 ? milliseconds : 0; }
  std::int64_t MonotonicMs() override { return now_ms_++; }

 private:
  struct Step {
    std::vector<std::uint8_t> Codes;
    std::function<void()> Check;
  };
  void Feed() {
    if (platform::QueuedKeyCount() > 0) return;
    while (!steps_.empty()) {
      Step step = std::move(steps_.front());
      steps_.pop_front();
      if (step.Check) {
        step.Check();
        continue;
      }
      for (std::uint8_t c : step.Codes) platform::PushKey(c);
      return;
    }
    platform::RequestQuit();
  }
  std::int64_t now_ms_;
  std::deque<Step> steps_;
};

// Installs a fresh StepHost at 2000-01-01 13:00 (replacing, and so checking, the
// host before); returns it for the test's steps.
inline StepHost* InstallStepHost(platform::DateTime now = {2000, 1, 1, 13, 0, 0, 0, 6}) {
  auto host = std::make_unique<StepHost>(now);
  StepHost* steps = host.get();
  platform::InstallHost(std::move(host));
  return steps;
}

inline int Pixel(int x, int y) { return platform::TheDisplay().PixelAt(0, x, y); }

// A copy of the whole page, to compare before and after.
inline std::vector<std::uint8_t> Page() {
  const std::uint8_t* p = platform::TheDisplay().PageData(0);
  return std::vector<std::uint8_t>(p, p + 640 * 480);
}

// "" when the two pages are equal, else the number of differing pixels and the
// first of them, for a readable failure.
inline std::string PageDifference(const std::vector<std::uint8_t>& a,
                                  const std::vector<std::uint8_t>& b) {
  int n = 0, first = -1;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (a[i] != b[i]) {
      if (first < 0) first = static_cast<int>(i);
      ++n;
    }
  if (n == 0) return "";
  return std::to_string(n) + " pixels differ, first at (" + std::to_string(first % 640) + ", " +
         std::to_string(first / 640) + "): " + std::to_string(a[first]) + " vs " +
         std::to_string(b[first]);
}

inline int CountColour(int x1, int y1, int x2, int y2, int colour) {
  int n = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) n += Pixel(x, y) == colour;
  return n;
}

// Compares the screen with the reviewed picture tests/views/data/<name>.png
// (with ZEN_UPDATE_SNAPSHOTS set the picture is written instead).
inline void ExpectSnapshot(const std::string& name) {
  golden::ExpectReviewed(platform::TheDisplay().Render(true, false),
                         std::string(ZEN_TEST_DATA_DIR) + "/" + name + ".png");
}

// A view under test: the virtual PC reset for a view (ResetForView), then
// Prepare, then the view's definition and the time keys of its kind; keys are
// given through the view's own key dispatch.
class ViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetForView();
    Prepare();
    view_ = Definition();
    keys_ = views::TimeKeySettingsFor(Kind());
  }
  void TearDown() override {
    platform::ResetPlatform();
    shell::ResetProgram();
  }

  // What the view needs before its definition is made (nothing by default).
  virtual void Prepare() {}
  // The view's definition and its kind.
  virtual views::ViewDefinition Definition() = 0;
  virtual views::ViewKind Kind() const = 0;

  void Press(views::ViewKey key) { ASSERT_TRUE(views::DispatchViewKey(view_, keys_, key)); }
  // Colour of chart pixel (x, y) of area 3 (which starts at (1, 1)).
  static int Chart(int x, int y) { return Pixel(1 + x, 1 + y); }

  views::ViewDefinition view_;
  views::TimeKeySettings keys_;
};

}  // namespace viewtest
