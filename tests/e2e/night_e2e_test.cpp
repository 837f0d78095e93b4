// Night mode in the real executable: with --night every snapshot of every
// screen (title, menu, the four sky views with a help panel, a data table and a
// dialog, the location screen, the diary, the farewell) is red only, and is the
// luminance of the same snapshot taken without --night, pixel for pixel.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "platform/night.h"

namespace {

using namespace e2e;

struct NightCase {
  const char* Name;
  const char* Choice;  // the program's parameter ("" for none)
  const char* Keys;    // snapshots named S1.png, S2.png, ...; the final one is end.png
  int Snapshots;       // the count of <snap:> items
};
void PrintTo(const NightCase& c, std::ostream* out) { *out << c.Name; }

const NightCase kCases[] = {
    {"title_menu_farewell", "", "<snap:S1.png> <Enter> <wait:1> <snap:S2.png> <Esc>", 2},
    {"heliocentric", "/1", "<wait:5> <snap:S1.png> <F1> <snap:S2.png> <Esc> <F10> <snap:S3.png>",
     3},
    {"equatorial", "/2", "<wait:5> M <snap:S1.png> D <snap:S2.png>", 2},
    {"horizon", "/3", "<wait:5> <snap:S1.png> <F7> <snap:S2.png> <F2> <snap:S3.png>", 3},
    {"jupiter", "/4", "<wait:5> <snap:S1.png> <F1> <snap:S2.png>", 2},
    {"location", "/3", "<wait:5> C <snap:S1.png> <F1> <snap:S2.png>", 2},
    {"diary", "/5", "<wait:5> <snap:S1.png> <CtrlF6> <snap:S2.png>", 2},
};

class NightE2eTest : public ScratchTest, public ::testing::WithParamInterface<NightCase> {
 protected:
  void SetUp() override {
    MakeScratch("/tmp/zenitharo_night_XXXXXX", "work",
                {"Location.cfg", "HORIZONT.DAT", "CITY.DBF", "MYBOOK.DBF"});
  }

  // Runs the case in a folder of its own under root_ (night: with --night);
  // returns the exit code.
  int Run(const NightCase& c, const fs::path& out, bool night) {
    fs::create_directory(out);
    fs::copy(work_, out / "work");
    std::vector<std::string> argv = {ZEN_EXECUTABLE, "--headless",
                                     "--dir",        (out / "work").string(),
                                     "--clock",      "2000-01-01T21:00:00",
                                     "--keys",       c.Keys,
                                     "--snap",       "end.png"};
    if (night) argv.insert(argv.begin() + 1, "--night");
    if (c.Choice[0] != '\0') argv.emplace_back(c.Choice);
    return e2e::Run(argv, out, out / "out.txt");
  }
};

TEST_P(NightE2eTest, EverySnapshotIsTheRedLuminanceOfTheTrueOne) {
  const NightCase& c = GetParam();
  ASSERT_EQ(Run(c, root_ / "day", false), 0);
  ASSERT_EQ(Run(c, root_ / "night", true), 0);
  std::vector<std::string> names = {"end.png"};
  for (int i = 1; i <= c.Snapshots; ++i) names.push_back("S" + std::to_string(i) + ".png");
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    platform::RgbImage day = Picture(root_ / "day" / name);
    const platform::RgbImage night = Picture(root_ / "night" / name);
    long coloured = 0, not_red = 0;
    for (std::size_t i = 0; i + 2 < day.Rgb.size(); i += 3) {
      coloured += day.Rgb[i + 1] != 0 || day.Rgb[i + 2] != 0;
      not_red += night.Rgb[i + 1] != 0 || night.Rgb[i + 2] != 0;
    }
    EXPECT_GT(coloured, 0) << "the true picture has colours besides red";
    EXPECT_EQ(not_red, 0) << "pixels with green or blue in night mode";
    platform::ToNight(day);
    ExpectSamePicture(night, day);
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, NightE2eTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<NightCase>& info) {
                           return std::string(info.param.Name);
                         });

}  // namespace
