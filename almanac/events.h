// The almanac: the events at a place over a time range, found by root-finding on the engine's
// positions (bracketed by sampling, refined by Brent's method to a few hundredths of a second).
//
// Each group of events (rise-set, twilight, phases, ...) has its finder in one registry; a
// request names the groups and the bodies it wants, FindEvents runs the finders and returns the
// events in time order.
#pragma once

#include <string_view>
#include <vector>

#include "almanac/bodies.h"
#include "almanac/horizon.h"
#include "astro/time.h"

namespace almanac {

// Every event the almanac names. Their texts (EventName) are those of the CSV.
enum class EventKind : int {
  kRise,
  kTransit,
  kSet,
  kHorizonRise,
  kHorizonSet,
  kCivilDawn,
  kCivilDusk,
  kNauticalDawn,
  kNauticalDusk,
  kAstronomicalDawn,
  kAstronomicalDusk,
  kNewMoon,
  kFirstQuarter,
  kFullMoon,
  kLastQuarter,
  kTransitStart,
  kTransitEnd,
  kShadowStart,
  kShadowEnd,
  kOccultationStart,
  kOccultationEnd,
  kEclipseStart,
  kEclipseEnd,
  kConjunction,
  kOpposition,
  kGreatestElongationEast,
  kGreatestElongationWest,
};
// "rise", "transit", ... "greatest-elongation-west".
std::string_view EventName(EventKind kind);

// The groups a request chooses from; each has one finder in the registry.
enum class EventGroup : int {
  kRiseSet,    // rise, transit, set (and horizon-rise, horizon-set with a profile)
  kTwilight,   // civil, nautical, astronomical dawn and dusk
  kPhases,     // new moon, first quarter, full moon, last quarter
  kJupiter,    // the events of Jupiter's four moons
  kPhenomena,  // conjunctions, oppositions, greatest elongations
};
inline constexpr int kEventGroupCount = 5;
// "rise-set", "twilight", "phases", "jupiter", "phenomena".
std::string_view EventGroupName(EventGroup group);

// Where the events are seen from.
struct Place {
  double Longitude = 0;  // degrees, WEST positive (as the engine counts)
  double Latitude = 0;   // degrees, north positive
  double TimeZone = 0;   // hours, local = UTC + zone
};

struct Event {
  astro::JulianDate Utc = 0;  // UTC Julian Day of the event
  EventKind Kind = EventKind::kRise;
  Body Subject = Body::kSun;
  bool HasOther = false;  // a second body (conjunctions)
  Body Other = Body::kSun;
  double Azimuth = 0;   // degrees from the south through the west, of the body at the event
  double Altitude = 0;  // degrees, geometric and geocentric
  // Jupiter's moons: whether the place can watch it (Jupiter above the horizon or the profile,
  // the Sun below -6 degrees); HasObservable false for the other events.
  bool HasObservable = false;
  bool Observable = false;
};

// A local day on which a body neither rises nor sets.
struct DayNote {
  astro::JulianDate LocalMidnightUtc = 0;  // the day's start, UTC Julian Day
  Body Subject = Body::kSun;
  bool AlwaysUp = false;  // above its rising altitude the whole day, else below it
};

struct Request {
  Place Where;
  astro::JulianDate From = 0, To = 0;       // UTC Julian Days; events From <= t < To
  std::vector<EventGroup> Groups;           // the groups wanted
  std::vector<Body> Bodies;                 // the bodies for rise-set and phenomena
  const HorizonProfile* Horizon = nullptr;  // a profile: also the horizon-rise/-set events
  double Separation = 5;                    // degrees: conjunctions closer than this (phenomena)
};

struct Result {
  std::vector<Event> Events;   // in time order
  std::vector<DayNote> Notes;  // in time order
};

// A finder: adds the events of its group for the request.
using Finder = void (*)(const Request& request, Result& result);

// The finder of a group, or nullptr for a group that has none yet.
Finder FinderOf(EventGroup group);

// Runs the finders of the request's groups (every group must have one) and sorts the events
// and notes by time (equal times by kind, then body).
Result FindEvents(const Request& request);

// The rising altitude h0 of a body (degrees, geometric geocentric altitude of its centre when
// it rises): -0 deg 50' the Sun, 0.7275 parallax - 0 deg 34' the Moon, -0 deg 34' the others.
double RisingAltitude(Body body, double parallax_degrees);

// The finders themselves (also reachable through FinderOf).
void FindRiseSet(const Request& request, Result& result);
void FindTwilight(const Request& request, Result& result);
void FindPhases(const Request& request, Result& result);
void FindJupiterMoons(const Request& request, Result& result);
// Conjunctions of two of the requested bodies (the Moon, the planets, Pluto) at their least
// geocentric separation when it is below request.Separation, oppositions of the requested
// planets beyond the Earth, greatest elongations of Mercury and Venus.
void FindPhenomena(const Request& request, Result& result);

}  // namespace almanac
