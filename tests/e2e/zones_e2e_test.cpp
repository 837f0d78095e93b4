// Named time zones in the real executable, headless: a place with TZ=Europe/Zurich shows
// 14:00 for 12:00 UTC on 1 July 2026 and 13:00 on 1 January (the same pictures as the fixed
// zones +2 and +1 at that instant); stepping by an hour across each 2026 change gives
// consecutive instants; a place taken while the instant is the clock's keeps the instant.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "e2e_support.h"

namespace {

using namespace e2e;

class ZonesE2eTest : public ScratchTest {
 protected:
  void SetUp() override {
    MakeScratch("/tmp/zenitharo_zones_XXXXXX", "work",
                {"Location.cfg", "HORIZONT.DAT", "CITY.DBF"});
  }

  // Location.cfg of Bern with the zone line(s) given.
  void Place(const std::string& zone_lines) {
    std::ofstream(work_ / "Location.cfg", std::ios::binary)
        << "PLACE=BERN\r\nLONGITUDE=7.44EL\r\nLATITUDE=46.95NB\r\n" + zone_lines;
  }

  // Runs the horizon view at the clock with the keys after <wait:5>; fails on an exit code.
  void Horizon(const std::string& clock, const std::string& keys) {
    ASSERT_EQ(e2e::Run(HeadlessCommand(work_, clock, "<wait:5> " + keys + " <Esc> <Esc>", "/3"),
                       root_, root_ / "out.txt"),
              0)
        << clock << " " << keys;
  }

  platform::RgbImage Picture(const std::string& name) { return e2e::Picture(root_ / name); }
};

constexpr const char* kZurich = "ZONE=1\r\nTZ=Europe/Zurich\r\n";

// The view and its data table (which prints the local and the UTC time).
constexpr const char* kViewAndTable = "<snap:%s_view.png> <F10> <snap:%s_table.png> x";

std::string ViewAndTable(const std::string& name) {
  char keys[128];
  std::snprintf(keys, sizeof keys, kViewAndTable, name.c_str(), name.c_str());
  return keys;
}

TEST_F(ZonesE2eTest, SummerAndWinterTimeAreThoseOfTheFixedZonesAtTheInstant) {
  struct Case {
    const char* Clock;
    const char* Same;   // the fixed zone that shows the same local time
    const char* Other;  // the other one
  } cases[] = {
      {"2026-07-01T12:00:00Z", "ZONE=2\r\n", "ZONE=1\r\n"},
      {"2026-01-01T12:00:00Z", "ZONE=1\r\n", "ZONE=2\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Clock);
    Place(kZurich);
    Horizon(c.Clock, ViewAndTable("named"));
    Place(c.Same);
    Horizon(c.Clock, ViewAndTable("same"));
    Place(c.Other);
    Horizon(c.Clock, ViewAndTable("other"));
    for (const char* part : {"_view.png", "_table.png"}) {
      EXPECT_EQ(
          Differing(Picture(std::string("named") + part), Picture(std::string("same") + part)), 0)
          << part;
    }
    EXPECT_GT(Differing(Picture("named_table.png"), Picture("other_table.png")), 0);
  }
}

TEST_F(ZonesE2eTest, HourStepsAcrossEachChangeGiveConsecutiveInstants) {
  // From half an hour before each 2026 change, three steps of 60 minutes: each picture is
  // that of the fixed zone in force at the instant an hour later than the one before.
  const std::string set_step = "<F4> 60 <Enter> ";
  struct Case {
    const char* Start;
    const char* Instants[4];
    const char* Zones[4];
  } cases[] = {
      {"2026-03-29T00:30:00Z",
       {"2026-03-29T00:30:00Z", "2026-03-29T01:30:00Z", "2026-03-29T02:30:00Z",
        "2026-03-29T03:30:00Z"},
       {"ZONE=1\r\n", "ZONE=2\r\n", "ZONE=2\r\n", "ZONE=2\r\n"}},
      {"2026-10-25T00:30:00Z",
       {"2026-10-25T00:30:00Z", "2026-10-25T01:30:00Z", "2026-10-25T02:30:00Z",
        "2026-10-25T03:30:00Z"},
       {"ZONE=2\r\n", "ZONE=1\r\n", "ZONE=1\r\n", "ZONE=1\r\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Start);
    Place(kZurich);
    Horizon(c.Start, set_step +
                         "<snap:step0.png> <Left> <snap:step1.png> <Left> "
                         "<snap:step2.png> <Left> <snap:step3.png>");
    for (int i = 0; i < 4; ++i) {
      Place(c.Zones[i]);
      Horizon(c.Instants[i], set_step + "<snap:fixed.png>");
      EXPECT_EQ(Differing(Picture("step" + std::to_string(i) + ".png"), Picture("fixed.png")), 0)
          << "step " << i;
    }
  }
}

TEST_F(ZonesE2eTest, APlaceTakenFromTheClocksInstantKeepsItAndOtherwiseTheLocalTime) {
  // From Greenwich (zone 0) to Bern, which the city table gives Europe/Zurich.
  const auto take = [&](const std::string& clock, const std::string& before,
                        const std::string& name) {
    std::ofstream(work_ / "Location.cfg", std::ios::binary)
        << "PLACE=GREENWICH\r\nLONGITUDE=0.00WL\r\nLATITUDE=51.48NB\r\nZONE=0\r\n";
    Horizon(clock, before + "C <F3> Bern <Enter> <F8> <snap:" + name + ".png>");
  };
  // The clock's 12:00 UTC stays 12:00 UTC: 14:00 in Bern.
  take("2026-07-01T12:00:00Z", "", "now");
  // 14:00 typed in at Greenwich stays 14:00 in Bern: the same instant.
  take("2026-07-01T10:00:00Z", "T 14 <Enter> 0 <Enter> 0 <Enter> ", "typed14");
  // 12:00 typed in stays 12:00 in Bern: two hours earlier.
  take("2026-07-01T11:00:00Z", "T 12 <Enter> 0 <Enter> 0 <Enter> ", "typed12");
  EXPECT_EQ(Differing(Picture("now.png"), Picture("typed14.png")), 0);
  EXPECT_GT(Differing(Picture("now.png"), Picture("typed12.png")), 0);
}

}  // namespace
