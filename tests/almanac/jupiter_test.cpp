// Jupiter's moons in the almanac: the events' structure over a month (each start followed by its
// end, the moon on the disc and on the right side of it between them, one transit of Io per
// orbit) and the same events whichever way the range is cut. Their times are checked against
// an independent peer in jupiter_peer_test.py.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "almanac/delta_t.h"
#include "almanac/events.h"
#include "almanac/jupiter_moons.h"

namespace {

using almanac::Body;
using almanac::EventKind;

double Disc(const almanac::MoonOffset& m) {
  const double y = m.Y / almanac::kJupiterFlattening;
  return m.X * m.X + y * y - 1;
}

almanac::Result Month(double from, double days) {
  almanac::Request r;
  r.Where = {-8.54, 47.37, 1};
  r.From = from;
  r.To = from + days;
  r.Groups = {almanac::EventGroup::kJupiter};
  return almanac::FindEvents(r);
}

TEST(JupiterMoons, StartsAndEndsPairUpWithTheMoonOnTheDisc) {
  const double from = 2459945.5;  // 2023-01-08
  const almanac::Result r = Month(from, 30);
  ASSERT_NE(almanac::FinderOf(almanac::EventGroup::kJupiter), nullptr);
  std::map<std::pair<int, int>, double> open;  // (moon, kind of start) -> start time
  int io_transits = 0;
  for (const almanac::Event& e : r.Events) {
    ASSERT_TRUE(e.HasObservable);
    const int kind = static_cast<int>(e.Kind);
    const bool start = (kind - static_cast<int>(EventKind::kTransitStart)) % 2 == 0;
    const auto key = std::make_pair(static_cast<int>(e.Subject), start ? kind : kind - 1);
    if (start) {
      EXPECT_EQ(open.count(key), 0u);
      open[key] = e.Utc;
      continue;
    }
    if (open.count(key) == 0) continue;  // began before the range
    const double begun = open[key], middle = 0.5 * (begun + e.Utc);
    open.erase(key);
    const almanac::JupiterMoonsView v = almanac::JupiterMoonsAt(almanac::TerrestrialTime(middle));
    const size_t moon = static_cast<size_t>(e.Subject) - static_cast<size_t>(Body::kIo);
    const bool from_sun = e.Kind == EventKind::kShadowEnd || e.Kind == EventKind::kEclipseEnd;
    const almanac::MoonOffset m = (from_sun ? v.FromSun : v.FromEarth)[moon];
    EXPECT_LT(Disc(m), 0) << almanac::EventName(e.Kind) << " " << e.Utc;
    const bool behind = e.Kind == EventKind::kOccultationEnd || e.Kind == EventKind::kEclipseEnd;
    EXPECT_EQ(m.Z > 0, behind) << almanac::EventName(e.Kind) << " " << e.Utc;
    if (e.Subject == Body::kIo && e.Kind == EventKind::kTransitEnd) {
      ++io_transits;
      EXPECT_GT(e.Utc - begun, 1.5 / 24);
      EXPECT_LT(e.Utc - begun, 2.4 / 24);
    }
  }
  // Io goes round in 1.77 days: 16 or 17 transits in 30 days.
  EXPECT_GE(io_transits, 16);
  EXPECT_LE(io_transits, 17);
}

TEST(JupiterMoons, SplittingTheRangeFindsTheSameEvents) {
  const double from = 2459945.5;
  const almanac::Result whole = Month(from, 6);
  std::vector<double> parts;
  for (double start : {from, from + 2.3, from + 4.1}) {
    const double end = start == from ? from + 2.3 : start == from + 2.3 ? from + 4.1 : from + 6;
    for (const almanac::Event& e : Month(start, end - start).Events) parts.push_back(e.Utc);
  }
  ASSERT_EQ(whole.Events.size(), parts.size());
  std::sort(parts.begin(), parts.end());
  for (size_t i = 0; i < parts.size(); ++i) EXPECT_NEAR(whole.Events[i].Utc, parts[i], 1e-6);
}

}  // namespace
