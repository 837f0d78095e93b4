// The phenomena: published dates of oppositions, greatest elongations and a great conjunction,
// a brute-force scan of the separation that the finder must agree with, the separation limit,
// the bodies asked for, and a range cut in two giving the same events as the whole.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "almanac/bodies.h"
#include "almanac/events.h"
#include "astro/time.h"

namespace {

using almanac::Body;
using almanac::EventKind;

constexpr double kRad = 0.017453292519943295;

double Utc(int y, int m, int d, int hh = 0, int mm = 0) {
  return astro::CalendarToJulian(static_cast<int16_t>(y), static_cast<int16_t>(m),
                                 static_cast<int16_t>(d), static_cast<int16_t>(hh),
                                 static_cast<int16_t>(mm), 0);
}

almanac::Result Phenomena(double from, double to, std::vector<Body> bodies, double limit = 5) {
  almanac::Request r;
  r.Where = {-8.54, 47.37, 1};
  r.From = from;
  r.To = to;
  r.Groups = {almanac::EventGroup::kPhenomena};
  r.Bodies = std::move(bodies);
  r.Separation = limit;
  return almanac::FindEvents(r);
}

const std::vector<Body> kAll = {Body::kSun,     Body::kMoon,    Body::kMercury, Body::kVenus,
                                Body::kMars,    Body::kJupiter, Body::kSaturn,  Body::kUranus,
                                Body::kNeptune, Body::kPluto};

double SeparationAt(Body a, Body b, double t) {
  const almanac::ApparentPlace p = almanac::PlaceOf(a, t), q = almanac::PlaceOf(b, t);
  const double c =
      std::sin(p.Dec * kRad) * std::sin(q.Dec * kRad) +
      std::cos(p.Dec * kRad) * std::cos(q.Dec * kRad) * std::cos((p.RA - q.RA) * 15 * kRad);
  return std::acos(std::fmin(1.0, c)) / kRad;
}

TEST(Phenomena, PublishedTimes) {
  struct Case {
    double Expected;
    EventKind Kind;
    Body Subject;
    double ToleranceMinutes;
  };
  // Times from the national almanac offices' tables of phenomena (to the minute or the hour).
  const Case kCases[] = {
      {Utc(2003, 8, 28, 17, 56), EventKind::kOpposition, Body::kMars, 5},
      {Utc(2020, 10, 13, 23, 20), EventKind::kOpposition, Body::kMars, 10},
      {Utc(2020, 7, 14, 8, 0), EventKind::kOpposition, Body::kJupiter, 60},
      {Utc(2020, 7, 20, 22, 0), EventKind::kOpposition, Body::kSaturn, 60},
      {Utc(2020, 2, 10, 14, 0), EventKind::kGreatestElongationEast, Body::kMercury, 60},
      {Utc(2020, 3, 24, 22, 0), EventKind::kGreatestElongationEast, Body::kVenus, 60},
      {Utc(2020, 8, 13, 0, 0), EventKind::kGreatestElongationWest, Body::kVenus, 60},
      {Utc(2020, 11, 10, 17, 0), EventKind::kGreatestElongationWest, Body::kMercury, 60},
  };
  for (const Case& c : kCases) {
    const almanac::Result r = Phenomena(c.Expected - 20, c.Expected + 20, {c.Subject});
    int found = 0;
    for (const almanac::Event& e : r.Events) {
      if (e.Kind != c.Kind) continue;
      ++found;
      EXPECT_NEAR((e.Utc - c.Expected) * 1440, 0, c.ToleranceMinutes)
          << almanac::BodyName(c.Subject) << " " << almanac::EventName(c.Kind);
    }
    EXPECT_EQ(found, 1) << almanac::BodyName(c.Subject) << " " << almanac::EventName(c.Kind);
  }
}

TEST(Phenomena, GreatConjunctionOf2020) {
  // Jupiter and Saturn 6.1' apart on 2020 December 21 at about 18h UT; Jupiter is the event's
  // body, Saturn its Other; with a limit of 0.2 degree it is the only conjunction of the month.
  const almanac::Result r = Phenomena(Utc(2020, 12, 1), Utc(2021, 1, 1), kAll, 0.2);
  ASSERT_EQ(r.Events.size(), 1u);
  const almanac::Event& e = r.Events[0];
  EXPECT_EQ(e.Kind, EventKind::kConjunction);
  EXPECT_EQ(e.Subject, Body::kJupiter);
  ASSERT_TRUE(e.HasOther);
  EXPECT_EQ(e.Other, Body::kSaturn);
  EXPECT_NEAR((e.Utc - Utc(2020, 12, 21, 18, 20)) * 1440, 0, 30);
  EXPECT_NEAR(SeparationAt(Body::kJupiter, Body::kSaturn, e.Utc) * 60, 6.1, 0.1);
}

TEST(Phenomena, ConjunctionsMatchABruteForceScan) {
  // The least separations below 5 degrees of two pairs over a year, from the theories
  // directly: sampled every 30 minutes, each minimum then scanned at one-second steps.
  const double from = Utc(2023, 1, 1), to = Utc(2024, 1, 1);
  struct Pair {
    Body A, B;
  };
  for (const Pair& pair : {Pair{Body::kMoon, Body::kVenus}, Pair{Body::kMercury, Body::kMars}}) {
    std::vector<double> scanned;
    const double step = 30.0 / 1440, second = 1.0 / 86400;
    double t0 = from - step, s0 = SeparationAt(pair.A, pair.B, t0);
    double t1 = from, s1 = SeparationAt(pair.A, pair.B, t1);
    for (double t2 = from + step; t2 < to + 2 * step; t2 += step) {
      const double s2 = SeparationAt(pair.A, pair.B, t2);
      if (s1 < s0 && s1 <= s2 && s1 < 5.2) {
        double best = t0, least = 1e9;
        for (double t = t0; t <= t2; t += second) {
          const double s = SeparationAt(pair.A, pair.B, t);
          if (s < least) least = s, best = t;
        }
        if (least < 5 && best >= from && best < to) scanned.push_back(best);
      }
      t0 = t1, s0 = s1, t1 = t2, s1 = s2;
    }
    std::vector<double> found;
    for (const almanac::Event& e : Phenomena(from, to, {pair.A, pair.B}).Events)
      if (e.Kind == EventKind::kConjunction) found.push_back(e.Utc);
    const std::string name =
        std::string(almanac::BodyName(pair.A)) + "-" + std::string(almanac::BodyName(pair.B));
    ASSERT_EQ(found.size(), scanned.size()) << name;
    ASSERT_GT(found.size(), 0u) << name;
    for (size_t i = 0; i < found.size(); ++i)
      EXPECT_NEAR((found[i] - scanned[i]) * 86400, 0, 5) << name << " " << i;
  }
}

TEST(Phenomena, LimitBodiesAndTheSunsPart) {
  const double from = Utc(2020, 1, 1), to = Utc(2021, 1, 1);
  const almanac::Result wide = Phenomena(from, to, kAll, 5), narrow = Phenomena(from, to, kAll, 1);
  size_t wide_conjunctions = 0;
  for (const almanac::Event& e : wide.Events) {
    if (e.Kind != EventKind::kConjunction) continue;
    ++wide_conjunctions;
    EXPECT_LT(SeparationAt(e.Subject, e.Other, e.Utc), 5.001);
    // The Sun has no conjunctions; the first body precedes the other in the bodies' order.
    EXPECT_NE(e.Subject, Body::kSun);
    EXPECT_LT(static_cast<int>(e.Subject), static_cast<int>(e.Other));
  }
  size_t narrow_conjunctions = 0;
  for (const almanac::Event& e : narrow.Events) {
    if (e.Kind != EventKind::kConjunction) continue;
    ++narrow_conjunctions;
    EXPECT_LT(SeparationAt(e.Subject, e.Other, e.Utc), 1.001);
  }
  EXPECT_GT(narrow_conjunctions, 0u);
  EXPECT_LT(narrow_conjunctions, wide_conjunctions);
  // Only the bodies asked for: Mars alone has its opposition and no conjunction.
  const almanac::Result mars = Phenomena(from, to, {Body::kMars});
  ASSERT_EQ(mars.Events.size(), 1u);
  EXPECT_EQ(mars.Events[0].Kind, EventKind::kOpposition);
  // Mercury and Venus have no opposition, the others no greatest elongation.
  for (const almanac::Event& e : wide.Events) {
    if (e.Kind == EventKind::kOpposition) {
      EXPECT_GE(static_cast<int>(e.Subject), static_cast<int>(Body::kMars));
    }
    if (e.Kind == EventKind::kGreatestElongationEast ||
        e.Kind == EventKind::kGreatestElongationWest) {
      EXPECT_TRUE(e.Subject == Body::kMercury || e.Subject == Body::kVenus);
    }
  }
}

TEST(Phenomena, ARangeCutInTwoGivesTheSameEvents) {
  // Cut just before and just after events: nothing lost or found twice at the cut.
  const double from = Utc(2020, 1, 1), to = Utc(2021, 1, 1);
  const almanac::Result whole = Phenomena(from, to, kAll);
  ASSERT_GT(whole.Events.size(), 100u);
  for (size_t k : {size_t{10}, size_t{57}, size_t{101}}) {
    for (double shift : {-1.0 / 86400, 1.0 / 86400}) {
      const double cut = whole.Events[k].Utc + shift;
      almanac::Result parts = Phenomena(from, cut, kAll);
      const almanac::Result second = Phenomena(cut, to, kAll);
      parts.Events.insert(parts.Events.end(), second.Events.begin(), second.Events.end());
      ASSERT_EQ(parts.Events.size(), whole.Events.size()) << k << " " << shift;
      for (size_t i = 0; i < whole.Events.size(); ++i) {
        EXPECT_EQ(parts.Events[i].Kind, whole.Events[i].Kind);
        EXPECT_NEAR((parts.Events[i].Utc - whole.Events[i].Utc) * 86400, 0, 0.1)
            << almanac::BodyName(whole.Events[i].Subject) << " "
            << almanac::EventName(whole.Events[i].Kind) << " "
            << almanac::BodyName(whole.Events[i].Other);
      }
    }
  }
}

}  // namespace
