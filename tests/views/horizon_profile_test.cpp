// Horizon profile reader: the line rules, the limits, the closing point, missing and broken
// files, and the table bounds, on an in-memory disk.
#include "views/horizon_profile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files.h"
#include "shell/program.h"

namespace views {
namespace {

struct LineCase {
  const char* Line;
  bool Point;
  int Azimuth;
  int Altitude;
};

class HorizonLine : public testing::TestWithParam<LineCase> {};

TEST_P(HorizonLine, GivesTheStoredHundredths) {
  const LineCase& c = GetParam();
  std::uint16_t az = 1, alt = 1;
  ASSERT_EQ(ParseHorizonLine(c.Line, az, alt), c.Point) << c.Line;
  if (c.Point) {
    EXPECT_EQ(az, c.Azimuth) << c.Line;
    EXPECT_EQ(alt, c.Altitude) << c.Line;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, HorizonLine,
    testing::Values(LineCase{"45.5   12.25", true, 4550, 1225},
                    LineCase{"90 10 the church", true, 9000, 1000},  // a comment after the altitude
                    LineCase{"180 95", true, 18000, 9000},           // altitudes above 90 become 90
                    LineCase{"400 5", true, 36000, 500},  // azimuths above 360 become 360
                    LineCase{"360.004 1", true, 36000, 100},
                    LineCase{"-10 5", true, 0, 500},   // negative values count as 0 ...
                    LineCase{"10 -5", true, 1000, 0},  // ... and do not wrap to 90 degrees
                    LineCase{"10 -0.001", true, 1000, 0},
                    LineCase{"10.125 0.125", true, 1013, 13},  // halves round away from zero
                    LineCase{"1e2 2.5E1", true, 10000, 2500},  // exponents
                    LineCase{"+20 +3", true, 2000, 300},
                    LineCase{"20 1e999", true, 2000, 9000},  // an overflowing exponent: the limit
                    LineCase{"20 -1e999", true, 2000, 0},
                    LineCase{"abc 5", true, 0, 500},  // text that is no number counts as 0
                    LineCase{"20 5x", true, 2000, 0}, LineCase{"20 .5", true, 2000, 0},
                    LineCase{"20 5.", true, 2000, 0}, LineCase{"20 inf", true, 2000, 0},
                    LineCase{"20 nan", true, 2000, 0}, LineCase{"20 0x10", true, 2000, 0},
                    LineCase{"1234567891 5", true, 36000, 500},    // azimuth: first 9 characters
                    LineCase{"90 12345678901", true, 9000, 9000},  // altitude: first 10 characters
                    LineCase{"90 1.00000000009", true, 9000, 100},
                    LineCase{"90                  5", false, 0,
                             0},  // cut at 20: nothing after the blanks
                    LineCase{"90                 5", true, 9000, 500},  // exactly 20 characters
                    LineCase{"", false, 0, 0}, LineCase{"90", false, 0, 0},  // no blank
                    LineCase{"90   ", false, 0, 0},     // nothing after the blanks
                    LineCase{" 90 10", false, 0, 0},    // no azimuth in the first column
                    LineCase{"90\t10", false, 0, 0}));  // a tab is no blank

class HorizonFile : public testing::Test {
 protected:
  void SetUp() override {
    platform::TakeIoStatus();
    shell::ResetProgram();
  }
  void Write(const std::string& text) {
    auto& bytes = disk_.Contents("HORIZONT.DAT");
    bytes.assign(text.begin(), text.end());
  }
  platform::MemoryFileSystem disk_;
  platform::ScopedFileSystem use_{&disk_};
};

TEST_F(HorizonFile, FourLinesGiveFivePointsWithTheClosingPoint) {
  Write("0 5\r\n90 10\r\n180 2\r\n270 8\r\n");
  HorizonProfile p;
  ASSERT_TRUE(LoadHorizonProfileFrom(kHorizonFileName, p));
  ASSERT_EQ(p.HorizonPointCount, 5);
  const int az[] = {0, 9000, 18000, 27000, 36000};
  const int alt[] = {500, 1000, 200, 800, 500};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(p.HorizonAzimuth[i], az[i]);
    EXPECT_EQ(p.HorizonAltitude[i], alt[i]);
  }
  EXPECT_EQ(platform::IoStatus(), 0);
}

TEST_F(HorizonFile, BadAndEmptyLinesAreSkippedAndTheLastLineNeedsNoEnding) {
  Write("\n10 1\n\n   \nrubbish\n 20 2\n30 3 behind the barn, the oak\n\n40 4");
  HorizonProfile p;
  ASSERT_TRUE(LoadHorizonProfileFrom(kHorizonFileName, p));
  ASSERT_EQ(p.HorizonPointCount, 4);
  EXPECT_EQ(p.HorizonAzimuth[0], 1000);
  EXPECT_EQ(p.HorizonAzimuth[1], 3000);
  EXPECT_EQ(p.HorizonAltitude[1], 300);
  EXPECT_EQ(p.HorizonAzimuth[2], 4000);
  EXPECT_EQ(p.HorizonAzimuth[3], 36000);
  EXPECT_EQ(p.HorizonAltitude[3], 100);
}

// Files saved by editors: UTF-8, often with a byte order mark and comments with
// accents. The mark does not spoil the first azimuth, and the 20-character cut
// counts characters, not bytes.
TEST_F(HorizonFile, Utf8FileWithAByteOrderMarkAndAccentsReads) {
  Write(
      "\xEF\xBB\xBF"
      "10 1\r\n\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9 2\r\n"
      "30 \u00B0\r\n\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9"
      "\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9 40\r\n");
  HorizonProfile p;
  ASSERT_TRUE(LoadHorizonProfileFrom(kHorizonFileName, p));
  ASSERT_EQ(p.HorizonPointCount, 5);
  EXPECT_EQ(p.HorizonAzimuth[0], 1000);
  EXPECT_EQ(p.HorizonAltitude[0], 100);
  EXPECT_EQ(p.HorizonAltitude[1], 200);  // six letters: a point with azimuth 0
  EXPECT_EQ(p.HorizonAzimuth[2], 3000);
  EXPECT_EQ(p.HorizonAltitude[2], 0);     // a degree sign is no number
  EXPECT_EQ(p.HorizonAltitude[3], 4000);  // 16 letters and the blank: within 20 characters
}

TEST_F(HorizonFile, MissingFileGivesAFlatHorizonAndLeavesNoStatus) {
  HorizonProfile p;
  p.HorizonPointCount = 77;
  EXPECT_FALSE(LoadHorizonProfileFrom(kHorizonFileName, p));
  ASSERT_EQ(p.HorizonPointCount, 2);
  EXPECT_EQ(p.HorizonAzimuth[0], 0);
  EXPECT_EQ(p.HorizonAltitude[0], 0);
  EXPECT_EQ(p.HorizonAzimuth[1], 36000);
  EXPECT_EQ(p.HorizonAltitude[1], 0);
  EXPECT_EQ(platform::IoStatus(), 0);
  EXPECT_EQ(disk_.OpenCount(), 0);
}

TEST_F(HorizonFile, AFileWithoutPointsGivesTheFlatHorizon) {
  for (const char* text : {"", "\n\n\n", "no-blank\n  \n"}) {
    Write(text);
    HorizonProfile p;
    EXPECT_TRUE(LoadHorizonProfileFrom(kHorizonFileName, p));
    EXPECT_EQ(p.HorizonPointCount, 2) << text;
    EXPECT_EQ(p.HorizonAzimuth[1], 36000);
  }
}

TEST_F(HorizonFile, APendingStatusFromEarlierWorkDoesNotBlankTheProfile) {
  Write("0 5\n180 7\n");
  platform::SetIoStatus(platform::kIoFileNotFound);
  HorizonProfile p;
  EXPECT_TRUE(LoadHorizonProfileFrom(kHorizonFileName, p));
  EXPECT_EQ(p.HorizonPointCount, 3);
  EXPECT_EQ(p.HorizonAltitude[1], 700);
}

TEST_F(HorizonFile, PointsBeyondTheTableAreIgnored) {
  std::string text;
  for (int i = 0; i < 500; ++i)
    text += std::to_string(i % 360) + " " + std::to_string(i % 7) + "\n";
  Write(text);
  HorizonProfile p;
  ASSERT_TRUE(LoadHorizonProfileFrom(kHorizonFileName, p));
  ASSERT_EQ(p.HorizonPointCount, kHorizonTableSize);
  EXPECT_EQ(p.HorizonAzimuth[358], 35800);  // the 359th point
  EXPECT_EQ(p.HorizonAzimuth[359], 36000);  // the closing point in the last entry
  EXPECT_EQ(p.HorizonAltitude[359], p.HorizonAltitude[0]);
}

TEST_F(HorizonFile, ThreeHundredFiftyNineLinesFillTheTableExactly) {
  std::string text;
  for (int i = 0; i < 359; ++i) text += std::to_string(i) + " 1\n";
  Write(text);
  HorizonProfile p;
  ASSERT_TRUE(LoadHorizonProfileFrom(kHorizonFileName, p));
  EXPECT_EQ(p.HorizonPointCount, 360);
  EXPECT_EQ(p.HorizonAzimuth[358], 35800);
}

TEST_F(HorizonFile, TheNameIsFoundWhateverItsCase) {
  auto& bytes = disk_.Contents("horizont.DAT");
  const std::string text = "0 3\n";
  bytes.assign(text.begin(), text.end());
  LoadHorizonProfile();
  EXPECT_EQ(Horizon.HorizonPointCount, 2);
  EXPECT_EQ(Horizon.HorizonAltitude[0], 300);
  EXPECT_EQ(Horizon.HorizonAltitude[1], 300);
}

// The shipped sample: a plausible profile that the reader takes whole.
TEST(HorizonSample, ShippedProfileIsReadWhole) {
  platform::TakeIoStatus();
  HorizonProfile p;
  ASSERT_TRUE(LoadHorizonProfileFrom(std::string(ZEN_SOURCE_DIR) + "/data/HORIZONT.DAT", p));
  ASSERT_GT(p.HorizonPointCount, 30);
  EXPECT_EQ(p.HorizonAzimuth[0], 0);
  for (int i = 1; i < p.HorizonPointCount; ++i) {
    EXPECT_GT(p.HorizonAzimuth[i], p.HorizonAzimuth[i - 1]) << i;
    EXPECT_LT(p.HorizonAltitude[i], 2500) << i;
  }
  EXPECT_EQ(p.HorizonAzimuth[p.HorizonPointCount - 1], 36000);
}

}  // namespace
}  // namespace views
