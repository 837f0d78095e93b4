// The events table of key E: what each view lists for the place and instant of Sky, the texts of
// its lines, and the table in the running view loop of each view: its picture, Up/Down and Enter
// setting the instant to the chosen event and redrawing the view as a time step would, E and
// Escape putting the view back pixel for pixel. The steps run through a host that fails the test
// when one is not used, so a view whose E does nothing fails.
#include "views/events_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "almanac/events.h"
#include "astro/time.h"
#include "platform/files.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "shell/state.h"
#include "view_test_support.h"
#include "views/equatorial_view.h"
#include "views/heliocentric_view.h"
#include "views/horizon_profile.h"
#include "views/horizon_view.h"
#include "views/jupiter_view.h"

namespace {

using almanac::EventKind;
using views::ViewKind;

void StandInScreen() { platform::ReadKey(); }
void StandInWorldMap(int, int, double, double, int) {}
void StandInPlotPlace(shell::PlaceMark, double, double, int, int) {}

views::ViewDefinition HelioView() {
  views::HelioZoom = views::kHelioZoomStart;
  return views::HelioViewDefinition();
}
views::ViewDefinition EquatorialView() { return views::EquatorialViewDefinition(); }
views::ViewDefinition HorizonView() {
  platform::TakeIoStatus();
  EXPECT_TRUE(views::LoadHorizonProfileFrom(std::string(ZEN_SOURCE_DIR) + "/data/HORIZONT.DAT",
                                            views::Horizon));
  views::HorizonHooks = {StandInScreen, StandInScreen, StandInWorldMap, StandInPlotPlace};
  return views::HorizonViewDefinition();
}
views::ViewDefinition JupiterView() { return views::JupiterViewDefinition(320, 70); }

struct TableCase {
  const char* Name;                 // tests/views/data/events/<Name>.png
  ViewKind Kind;                    // the view's kind
  views::ViewDefinition (*View)();  // prepares the view, gives its definition
  int Downs;                        // Down presses before Enter
};

const TableCase kCases[] = {
    // 30 lines down: past the table's 24 visible lines, so the list scrolls.
    {"heliocentric", ViewKind::kHeliocentric, HelioView, 30},
    {"equatorial", ViewKind::kEquatorial, EquatorialView, 2},
    {"horizon", ViewKind::kHorizon, HorizonView, 2},
    {"jupiter", ViewKind::kJupiterMoons, JupiterView, 2},
};
void PrintTo(const TableCase& c, std::ostream* out) { *out << c.Name; }

struct Instant {
  int Year, Month, Day, Hour, Minute, Second;
  friend bool operator==(const Instant&, const Instant&) = default;
};
Instant SkyInstant() {
  using shell::Sky;
  return {Sky.Year, Sky.Month, Sky.Day, Sky.Hour, Sky.Minute, Sky.Second};
}

class EventsTableTest : public ::testing::TestWithParam<TableCase> {
 protected:
  void SetUp() override { viewtest::ResetForView(); }
  void TearDown() override {
    platform::ResetPlatform();  // removes the host, which checks its steps
    views::HorizonHooks = {};
  }
};

TEST_P(EventsTableTest, EOpensTheReviewedTableAndEAndEscapeRestoreTheView) {
  const TableCase& c = GetParam();
  const views::ViewDefinition view = c.View();
  viewtest::StepHost* host = viewtest::InstallStepHost();
  std::vector<std::uint8_t> before;
  host->Then([&] { before = viewtest::Page(); });
  for (const char* close : {"E", "<Esc>", "e"}) {
    host->Keys("E");
    host->Then([&, close] {
      if (std::string(close) == "E") viewtest::ExpectSnapshot(std::string("events/") + c.Name);
      EXPECT_NE(viewtest::PageDifference(viewtest::Page(), before), "") << "E showed nothing";
    });
    host->Keys(close);
    host->Then([&, close] {
      EXPECT_EQ(viewtest::PageDifference(viewtest::Page(), before), "") << "closed by " << close;
    });
  }
  views::RunViewLoop(view);
  EXPECT_TRUE(host->UsedUp());
}

TEST_P(EventsTableTest, EnterSetsTheInstantToTheChosenEventAsATimeStepWould) {
  const TableCase& c = GetParam();
  const views::ViewDefinition view = c.View();
  const Instant start = SkyInstant();
  const std::vector<almanac::Event> events = views::EventsTableEvents(c.Kind);
  const int count = static_cast<int>(events.size());
  ASSERT_GT(count, c.Downs);
  const int chosen = std::min(c.Downs, count - 1);

  viewtest::StepHost* host = viewtest::InstallStepHost();
  std::vector<std::uint8_t> opened, moved;
  host->Keys("E");
  host->Then([&] { opened = viewtest::Page(); });
  host->Keys("<Down>");
  host->Then([&] {
    moved = viewtest::Page();
    if (count > 1) {
      EXPECT_NE(viewtest::PageDifference(moved, opened), "") << "Down moved nothing";
    }
  });
  host->Keys("<Up>");
  host->Then([&] { EXPECT_EQ(viewtest::PageDifference(viewtest::Page(), opened), ""); });
  for (int i = 0; i < c.Downs; ++i) host->Keys("<Down>");
  host->Keys("<Enter>");
  std::vector<std::uint8_t> after;
  Instant jumped{};
  host->Then([&] {
    after = viewtest::Page();
    jumped = SkyInstant();
  });
  views::RunViewLoop(view);
  ASSERT_TRUE(host->UsedUp());

  if (count == 0) {
    // Nothing to go to: Enter closes the table, the instant stays.
    EXPECT_EQ(jumped, start);
    return;
  }
  // The instant is the chosen line's date and time, within half a second of the event.
  const almanac::Event& e = events[static_cast<std::size_t>(chosen)];
  const std::string line = views::EventsTableLine(e, shell::Sky.TimeZone);
  const astro::DateTimeText shown = astro::FormatCalendar(
      {static_cast<int16_t>(jumped.Year), static_cast<int16_t>(jumped.Month),
       static_cast<int16_t>(jumped.Day), static_cast<int16_t>(jumped.Hour),
       static_cast<int16_t>(jumped.Minute), static_cast<int16_t>(jumped.Second)});
  EXPECT_EQ(line.substr(0, 21), shown.DateText + "  " + shown.TimeText) << line;
  shell::Sky.Year = static_cast<int16_t>(jumped.Year);
  shell::Sky.Month = static_cast<int16_t>(jumped.Month);
  shell::Sky.Day = static_cast<int16_t>(jumped.Day);
  shell::Sky.Hour = static_cast<int16_t>(jumped.Hour);
  shell::Sky.Minute = static_cast<int16_t>(jumped.Minute);
  shell::Sky.Second = static_cast<int16_t>(jumped.Second);
  EXPECT_LE(std::abs(views::SkyInstantUtc() - e.Utc) * 86400, 0.5);

  // The picture: the view built at the start and updated at the event's instant.
  platform::ResetPlatform();
  viewtest::ResetForView();
  const views::ViewDefinition again = c.View();
  again.Build();
  shell::Sky.Year = static_cast<int16_t>(jumped.Year);
  shell::Sky.Month = static_cast<int16_t>(jumped.Month);
  shell::Sky.Day = static_cast<int16_t>(jumped.Day);
  shell::Sky.Hour = static_cast<int16_t>(jumped.Hour);
  shell::Sky.Minute = static_cast<int16_t>(jumped.Minute);
  shell::Sky.Second = static_cast<int16_t>(jumped.Second);
  again.Update();
  EXPECT_EQ(viewtest::PageDifference(viewtest::Page(), after), "");
}

INSTANTIATE_TEST_SUITE_P(EveryView, EventsTableTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TableCase>& info) {
                           return std::string(info.param.Name);
                         });

// What the tables list, at Winterthur (8.73 deg east, zone 1) from 2000-01-01 13:00 local.
class EventsListTest : public ::testing::Test {
 protected:
  void SetUp() override { viewtest::ResetForView(); }
  void TearDown() override {
    platform::ResetPlatform();
    shell::ResetProgram();
  }
  static std::vector<std::string> Lines(ViewKind kind) {
    return views::EventsTableLines(views::EventsTableEvents(kind));
  }
  static bool Has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
};

TEST_F(EventsListTest, TheNextDayAtThePlaceOfSkyInLocalTime) {
  const std::vector<std::string> lines = Lines(ViewKind::kEquatorial);
  // The place's sign conventions (longitude west positive, local = UTC + zone) reach the
  // almanac: the Sun sets at 16:43:57 CET there, the dusk follows.
  EXPECT_TRUE(Has(lines, " 1.  1 2000  16:43:57  Sun       set"));
  EXPECT_TRUE(Has(lines, " 1.  1 2000  17:19:42  Sun       civil dusk"));
  EXPECT_TRUE(Has(lines, " 2.  1 2000  06:20:52  Sun       astronomical dawn"));
  EXPECT_TRUE(Has(lines, " 2.  1 2000  08:12:56  Sun       rise"));
  // 24 hours from 13:00, in time order, and the next phase (new moon, 2000-01-06 19:13:30 CET
  // as the almanac tool gives it) after them.
  const std::vector<almanac::Event> events = views::EventsTableEvents(ViewKind::kEquatorial);
  const double from = views::SkyInstantUtc();
  int phases = 0;
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (i > 0) {
      EXPECT_LE(events[i - 1].Utc, events[i].Utc);
    }
    const bool phase =
        events[i].Kind >= EventKind::kNewMoon && events[i].Kind <= EventKind::kLastQuarter;
    phases += phase;
    EXPECT_GE(events[i].Utc, from);
    if (!phase) {
      EXPECT_LT(events[i].Utc, from + 1);
    }
  }
  EXPECT_EQ(phases, 1);
  EXPECT_EQ(lines.back(), " 6.  1 2000  19:13:30  Moon      new moon");
  // The heliocentric view lists the same.
  EXPECT_EQ(Lines(ViewKind::kHeliocentric), lines);
}

// With a named zone each line shows the offset in force at its event: across the night the
// clocks go forward, the sunset is in winter time and the next sunrise in summer time.
TEST_F(EventsListTest, ANamedZoneShowsEachEventInTheOffsetOfItsInstant) {
  shell::Sky.ZoneName = "Europe/Zurich";
  shell::Sky.Year = 2026;
  shell::Sky.Month = 3;
  shell::Sky.Day = 28;
  const std::vector<std::string> lines = Lines(ViewKind::kEquatorial);
  EXPECT_TRUE(Has(lines, "28.  3 2026  18:48:58  Sun       set"));
  EXPECT_TRUE(Has(lines, "29.  3 2026  07:10:10  Sun       rise"));
  EXPECT_TRUE(Has(lines, "29.  3 2026  13:29:49  Sun       transit"));
}

TEST_F(EventsListTest, TheHorizonViewListsTheProfilesCrossingsInsteadOfRiseAndSet) {
  // A wall of 10 degrees all round: every crossing comes later than the rise, earlier than the
  // set.
  views::HorizonProfile& wall = views::Horizon;
  wall = views::FlatHorizon();
  wall.HorizonAltitude[0] = wall.HorizonAltitude[1] = 1000;
  const std::vector<almanac::Event> flat = views::EventsTableEvents(ViewKind::kEquatorial);
  const std::vector<almanac::Event> walled = views::EventsTableEvents(ViewKind::kHorizon);
  auto find = [](const std::vector<almanac::Event>& list, EventKind kind) {
    for (const almanac::Event& e : list)
      if (e.Kind == kind && e.Subject == almanac::Body::kSun) return e.Utc;
    return -1.0;
  };
  for (const almanac::Event& e : walled) {
    EXPECT_NE(e.Kind, EventKind::kRise);
    EXPECT_NE(e.Kind, EventKind::kSet);
  }
  ASSERT_GT(find(walled, EventKind::kHorizonSet), 0);
  ASSERT_GT(find(walled, EventKind::kHorizonRise), 0);
  EXPECT_LT(find(walled, EventKind::kHorizonSet), find(flat, EventKind::kSet) - 0.01);
  EXPECT_GT(find(walled, EventKind::kHorizonRise), find(flat, EventKind::kRise) + 0.01);
  EXPECT_EQ(find(walled, EventKind::kTransit), find(flat, EventKind::kTransit));
}

TEST(EventsTableLineTest, LocalTimeOfThePlaceBodyAndEventInWords) {
  almanac::Event e;
  // 2000-01-01 23:59:59.6 UTC: rounded to the second, in the next day at zone +5:30.
  e.Utc = astro::kJ2000 + 0.5 - 0.4 / 86400;
  e.Kind = EventKind::kShadowStart;
  e.Subject = almanac::Body::kGanymede;
  EXPECT_EQ(views::EventsTableLine(e, 5.5), " 2.  1 2000  05:30:00  Ganymed   shadow start");
  e.Subject = almanac::Body::kCallisto;
  e.Kind = EventKind::kEclipseEnd;
  EXPECT_EQ(views::EventsTableLine(e, -3), " 1.  1 2000  21:00:00  Kallisto  eclipse end");
}

}  // namespace
