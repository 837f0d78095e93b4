// The events table (key E of the four sky views): the almanac's events at the place of Sky from
// the view's instant, drawn over the view in the look of the data tables, one line per event in
// local time of the place. Up and Down choose a line, Enter sets the view's instant to its event,
// E or Escape closes the table; the pixels under it are saved first and put back at the end.
//
// What each view lists:
//   kHeliocentric, kEquatorial: the next 24 hours of rise, transit and set of the Sun, the Moon,
//          the planets and Pluto, and of twilight, and the next phase of the Moon;
//   kHorizon: the same, rise and set against the horizon profile (views::Horizon, drawn in both
//          charts): horizon-rise and horizon-set in place of rise and set;
//   kJupiterMoons: the events of Jupiter's four moons in the next 48 hours (none while the
//          almanac has no finder for them).
#pragma once

#include <string>
#include <vector>

#include "almanac/events.h"
#include "almanac/horizon.h"
#include "views/horizon_profile.h"
#include "views/view_kind.h"

namespace views {

// The hours each view looks ahead (24, the Jupiter-moons view 48).
double EventsTableHours(ViewKind kind);

// The events the table of `kind` lists for the place and instant of Sky, in time order.
std::vector<almanac::Event> EventsTableEvents(ViewKind kind);

// The UTC Julian Day of Sky's instant (its local time fields, zone Sky.TimeZone).
double SkyInstantUtc();

// The line of one event: date and time of the place (zone hours), body, event, e.g.
// " 1.  1 2000  16:46:09  Sun       set".
std::string EventsTableLine(const almanac::Event& event, double zone);
// The table's lines for `events`: each event in the place's offset in force at its instant
// (a named zone may change within the table; a fixed zone is Sky.TimeZone throughout).
std::vector<std::string> EventsTableLines(const std::vector<almanac::Event>& events);
// The heading above the lines, and the line shown when there is no event.
std::string EventsTableHeading();
std::string EventsTableNoEvents(ViewKind kind);

// The almanac's form of a horizon profile: the points of `profile` in degrees from the north,
// its closing point included.
almanac::HorizonProfile AlmanacHorizon(const HorizonProfile& profile);

// Shows the table of `kind` and reads its keys until Enter, E or Escape. Enter on an event sets
// Sky's instant to the event's local time (seconds rounded) and returns true; the caller then
// updates its view as after a time step. Every other way out returns false with Sky unchanged.
// Either way the screen, the selected area and the drawing state are as before the table, and
// every waiting key is discarded.
bool ShowEventsTable(ViewKind kind);

}  // namespace views
