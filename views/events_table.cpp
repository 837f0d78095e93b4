#include "views/events_table.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "almanac/bodies.h"
#include "astro/time.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/offered_keys.h"
#include "shell/sky_clock.h"
#include "shell/state.h"
#include "views/data_table.h"
#include "views/jupiter_view.h"

namespace views {

namespace {

// The table's rectangle, in screen coordinates whatever area the view has selected: a heading,
// kVisibleLines lines of events and a line of keys, 52 cells wide.
constexpr int kLeft = 16, kTop = 16;
constexpr int kVisibleLines = 24;
constexpr int kWidthCells = 52;
constexpr int kRight = kLeft + 8 * kWidthCells - 1;
constexpr int kFirstLineY = kTop + 15;  // the heading's row, then the lines every 10 pixels
constexpr int kKeysLineY = kFirstLineY + 10 * kVisibleLines + 5;
constexpr int kBottom = kKeysLineY + 12;
// The chosen line: white on dark blue, in the palette of the view (the Jupiter-moons view has
// its own).
int HighlightColour(ViewKind kind) { return kind == ViewKind::kJupiterMoons ? 3 : 9; }

// CalendarToJulian's fixed bias (0.432 s), taken off to get the instant itself.
constexpr double kCalendarBias = 0.000005;
// The next phase lies at most a quarter of the longest synodic month ahead.
constexpr double kPhaseSearchDays = 9;

bool EarlierEvent(const almanac::Event& a, const almanac::Event& b) {
  if (a.Utc != b.Utc) return a.Utc < b.Utc;
  if (a.Kind != b.Kind) return a.Kind < b.Kind;
  return a.Subject < b.Subject;
}

// The body as the views name it: the moons of Jupiter as its view spells them.
std::string BodyText(almanac::Body body) {
  const int moon = static_cast<int>(body) - static_cast<int>(almanac::Body::kIo);
  if (moon >= 0 && moon < kGalileanMoonCount) {
    std::string name = MoonName[static_cast<std::size_t>(moon)];
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
  }
  return std::string(almanac::BodyName(body));
}

// The event's name in words: "rise", "civil dusk", "shadow start", ...
std::string EventText(almanac::EventKind kind) {
  std::string text(almanac::EventName(kind));
  std::replace(text.begin(), text.end(), '-', ' ');
  return text;
}

std::string Padded(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

// Runs the finder of `group` over [from, to), if the almanac has one, adding its events.
void AddGroup(almanac::EventGroup group, almanac::Request request, double from, double to,
              almanac::Result& result) {
  const almanac::Finder finder = almanac::FinderOf(group);
  if (finder == nullptr) return;
  request.From = from;
  request.To = to;
  request.Groups = {group};
  finder(request, result);
}

// Draws the lines from `first`, `chosen` on the highlight bar, and the line of keys.
void DrawLines(const std::vector<std::string>& lines, int first, int chosen, int highlight) {
  platform::SetFillStyle(platform::FillPattern::kEmpty, 0);
  platform::Bar(kLeft, kFirstLineY - 1, kRight, kKeysLineY - 2);
  const int last = std::min<int>(static_cast<int>(lines.size()), first + kVisibleLines);
  for (int i = first; i < last; ++i) {
    const int y = kFirstLineY + 10 * (i - first);
    if (i == chosen) {
      platform::SetFillStyle(platform::FillPattern::kSolid, highlight);
      platform::Bar(kLeft, y - 1, kRight, y + 8);
      platform::SetColor(15);
    } else {
      platform::SetColor(i % 2 == 0 ? 15 : 14);
    }
    platform::DrawText(kLeft + 8, y, lines[static_cast<std::size_t>(i)]);
  }
  platform::SetColor(15);
}

}  // namespace

double EventsTableHours(ViewKind kind) { return kind == ViewKind::kJupiterMoons ? 48 : 24; }

double SkyInstantUtc() {
  using shell::Sky;
  shell::UpdateZoneOfPlace();
  return astro::CalendarToJulian(Sky.Year, Sky.Month, Sky.Day, Sky.Hour, Sky.Minute, Sky.Second) -
         kCalendarBias - Sky.TimeZone / 24;
}

almanac::HorizonProfile AlmanacHorizon(const HorizonProfile& profile) {
  std::vector<almanac::HorizonPoint> points;
  const int count = std::min<int>(profile.HorizonPointCount, kHorizonTableSize);
  for (int i = 0; i < count; ++i) {
    const auto k = static_cast<std::size_t>(i);
    points.push_back({profile.HorizonAzimuth[k] / 100.0, profile.HorizonAltitude[k] / 100.0});
  }
  return almanac::HorizonProfile(std::move(points));
}

std::vector<almanac::Event> EventsTableEvents(ViewKind kind) {
  using almanac::EventGroup;
  almanac::Request request;
  request.Where = {shell::Sky.Longitude, shell::Sky.Latitude, shell::Sky.TimeZone};
  const double from = SkyInstantUtc();
  const double to = from + EventsTableHours(kind) / 24;
  almanac::Result result;
  if (kind == ViewKind::kJupiterMoons) {
    AddGroup(EventGroup::kJupiter, request, from, to, result);
  } else {
    for (int b = 0; b < almanac::kRisingBodyCount; ++b)
      request.Bodies.push_back(static_cast<almanac::Body>(b));
    const almanac::HorizonProfile profile = AlmanacHorizon(Horizon);
    if (kind == ViewKind::kHorizon) request.Horizon = &profile;
    AddGroup(EventGroup::kRiseSet, request, from, to, result);
    AddGroup(EventGroup::kTwilight, request, from, to, result);
    almanac::Result phases;
    AddGroup(EventGroup::kPhases, request, from, from + kPhaseSearchDays, phases);
    if (!phases.Events.empty()) {
      result.Events.push_back(
          *std::min_element(phases.Events.begin(), phases.Events.end(), EarlierEvent));
    }
    if (kind == ViewKind::kHorizon) {
      // Against the profile: its crossings stand for the flat horizon's rise and set.
      std::erase_if(result.Events, [](const almanac::Event& e) {
        return e.Kind == almanac::EventKind::kRise || e.Kind == almanac::EventKind::kSet;
      });
    }
  }
  std::sort(result.Events.begin(), result.Events.end(), EarlierEvent);
  return result.Events;
}

std::vector<std::string> EventsTableLines(const std::vector<almanac::Event>& events) {
  std::vector<std::string> lines;
  for (const almanac::Event& e : events)
    lines.push_back(EventsTableLine(e, shell::ZoneHoursAt(e.Utc)));
  return lines;
}

std::string EventsTableLine(const almanac::Event& event, double zone) {
  const double local = std::round((event.Utc + zone / 24) * 86400.0) / 86400.0;
  const astro::DateTimeText when = astro::FormatDateTime(local + kCalendarBias);
  return when.DateText + "  " + when.TimeText + "  " + Padded(BodyText(event.Subject), 10) +
         EventText(event.Kind);
}

std::string EventsTableHeading() { return "   Date      Time      Body      Event"; }

std::string EventsTableNoEvents(ViewKind kind) {
  return kind == ViewKind::kJupiterMoons ? "No events of the moons in the next 48 hours"
                                         : "No events in the next 24 hours";
}

bool ShowEventsTable(ViewKind kind) {
  // 1. The drawing state and the pixels under the table.
  const platform::Viewport viewport = platform::GetViewport();
  const int colour = platform::GetColor();
  const platform::FillStyle fill = platform::GetFillStyle();
  platform::SetViewport(0, 0, platform::MaxX(), platform::MaxY(), true);
  platform::PixelImage saved = SaveImage(kLeft, kTop, kRight, kBottom);

  // 2. The events and their lines.
  const std::vector<almanac::Event> events = EventsTableEvents(kind);
  const std::vector<std::string> lines = EventsTableLines(events);

  // 3. The frame: heading, lines, keys.
  platform::SetFillStyle(platform::FillPattern::kEmpty, 0);
  platform::Bar(kLeft, kTop, kRight, kBottom);
  platform::SetColor(15);
  platform::DrawText(kLeft + 8, kTop + 2, EventsTableHeading());
  platform::SetColor(14);
  platform::DrawText(kLeft + 8, kKeysLineY, "Up/Down: choose  Enter: go to it  E, Esc: close");

  // 4. The keys.
  const int count = static_cast<int>(lines.size());
  int chosen = 0, first = 0;
  bool jumped = false;
  if (count == 0) {
    platform::SetColor(15);
    platform::DrawText(kLeft + 8, kFirstLineY, EventsTableNoEvents(kind));
  }
  const platform::OfferedKeysScope offered({{"Up", "Down", "Enter", "Esc"}, false, ""});
  for (;;) {
    if (count > 0) DrawLines(lines, first, chosen, HighlightColour(kind));
    const platform::WholeKey key = platform::ReadKeyWhole();
    if (key.Extended && key.Code == platform::keys::kUp) {
      chosen = std::max(0, chosen - 1);
    } else if (key.Extended && key.Code == platform::keys::kDown) {
      chosen = std::max(0, std::min(count - 1, chosen + 1));
    } else if (!key.Extended && key.Code == platform::keys::kEnter) {
      if (count > 0) {
        // The event's local time, seconds rounded, into Sky's instant fields.
        const almanac::Event& e = events[static_cast<std::size_t>(chosen)];
        const double local =
            std::round((e.Utc + shell::ZoneHoursAt(e.Utc) / 24) * 86400.0) / 86400.0;
        const astro::CalendarDate d = astro::JulianToCalendar(local + kCalendarBias);
        shell::Sky.Year = d.Year;
        shell::Sky.Month = d.Month;
        shell::Sky.Day = d.Day;
        shell::Sky.Hour = d.Hour;
        shell::Sky.Minute = d.Minute;
        shell::Sky.Second = d.Second;
        jumped = true;
      }
      break;
    } else if (!key.Extended &&
               (key.Code == platform::keys::kEscape || key.Code == 'E' || key.Code == 'e')) {
      break;
    }
    if (chosen < first) first = chosen;
    if (chosen >= first + kVisibleLines) first = chosen - kVisibleLines + 1;
  }

  // 5. Everything back as it was.
  platform::PutImage(kLeft, kTop, saved);
  platform::DiscardKeys();
  platform::SetViewport(viewport.X1, viewport.Y1, viewport.X2, viewport.Y2, viewport.Clip);
  platform::SetFillStyle(fill.Pattern, fill.Colour);
  platform::SetColor(colour);
  return jumped;
}

}  // namespace views
