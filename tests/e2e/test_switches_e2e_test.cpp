// The crash-test switches of a test build (platform/kill_switch.h), in the real
// executable: ZENITHARO_KILL_AT ends the run with SIGKILL at the event given,
// and ZENITHARO_COUNT_EVENTS writes the count into a plain file only: a
// symbolic link as the count file is not followed, so its target (there or
// missing) is left as it was.
#include <gtest/gtest.h>
#include <signal.h>

#include <ostream>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace {

using namespace e2e;

class TestSwitchesE2eTest : public ScratchTest {
 protected:
  void SetUp() override {
    MakeScratch("/tmp/zpswitch_XXXXXX", "work",
                {"Location.cfg", "HORIZONT.DAT", "CITY.DBF", "MYBOOK.DBF"});
  }
  // A start and an end: the start writes files (at least one event).
  int Run(const std::vector<std::string>& environment) {
    return e2e::Run(HeadlessCommand(work_, "2000-01-01T12:00:00", "<wait:1>", "/9"), root_,
                    root_ / "out.txt", {}, environment);
  }
};

TEST_F(TestSwitchesE2eTest, KillAtEndsTheRunAtTheEventGiven) {
  EXPECT_EQ(Run({"ZENITHARO_KILL_AT=1"}), 128 + SIGKILL);
}

struct CountFile {
  const char* Name;
  const char* Target;  // what the count file's name links to ("": the name is a plain file)
  bool TargetThere;    // the link's target exists (and holds "keep")
};

void PrintTo(const CountFile& c, std::ostream* out) { *out << c.Name; }

const CountFile kCountFiles[] = {
    {"PlainFile", "", false},
    {"LinkToAFile", "elsewhere/kept.txt", true},
    {"LinkToAMissingFile", "elsewhere/missing.txt", false},
};

class CountFileE2eTest : public TestSwitchesE2eTest,
                         public ::testing::WithParamInterface<CountFile> {};

TEST_P(CountFileE2eTest, TheCountGoesIntoAPlainFileOnly) {
  const CountFile& c = GetParam();
  const fs::path count = root_ / "count";
  const fs::path target = root_ / c.Target;
  if (*c.Target != '\0') {
    fs::create_directory(root_ / "elsewhere");
    if (c.TargetThere) {
      std::ofstream(target) << "keep";
    }
    fs::create_symlink(target, count);
  }
  ASSERT_EQ(Run({"ZENITHARO_COUNT_EVENTS=" + count.string()}), 0) << ReadAll(root_ / "out.txt");
  if (*c.Target == '\0') {
    const std::string text = ReadAll(count);
    ASSERT_FALSE(text.empty());
    EXPECT_GT(std::stol(text), 0) << text;
    EXPECT_EQ(text.back(), '\n');
    return;
  }
  EXPECT_TRUE(fs::is_symlink(count));
  if (c.TargetThere) {
    EXPECT_EQ(ReadAll(target), "keep") << "the link's target was written";
  } else {
    EXPECT_FALSE(fs::exists(fs::symlink_status(target))) << "the link's target was made";
  }
}

INSTANTIATE_TEST_SUITE_P(CountFiles, CountFileE2eTest, ::testing::ValuesIn(kCountFiles),
                         [](const ::testing::TestParamInfo<CountFile>& info) {
                           return std::string(info.param.Name);
                         });

}  // namespace
