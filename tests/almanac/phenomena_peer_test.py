#!/usr/bin/python3
"""zenitharo-almanac's phenomena against an independent almanac, PyEphem (python3-ephem).

Usage: /usr/bin/python3 tests/almanac/phenomena_peer_test.py ZENITHARO_ALMANAC

The peer's apparent geocentric places of date (g_ra, g_dec; its own delta T), searched here
by a scan and a refinement of our own over the peer's numbers:
- conjunctions at the least separation (ephem.separation) below 5 degrees: two planets (Mercury
  ... Pluto) over 1990-2030, the Moon with each of them over 2015-2025;
- oppositions of Mars ... Pluto (apparent ecliptic longitude of date less the Sun's at 180
  degrees) and greatest elongations of Mercury and Venus (the maxima of their separation from
  the Sun; east when the planet's longitude exceeds the Sun's) over 1990-2030.

Passes when every event of either side has its match on the other (same event, bodies and
day), conjunctions with the Moon within 1 min, every other event within the bound of its
kind (BOUNDS), and none is found by one side only. Conjunctions whose least separation lies
within 0.02 degree of the limit on either side may be found by one side only and are reported
apart; so are events within a day of the ends of a range.
"""

import math
import statistics
import subprocess
import sys

import ephem

PLANETS = ["Mercury", "Venus", "Mars", "Jupiter", "Saturn", "Uranus", "Neptune", "Pluto"]
LIMIT = 5.0  # degrees
BORDER = 0.02  # degrees
STEP = {"moon": 0.125, "planets": 0.5, "daily": 1.0}  # days between samples
# Seconds. Uranus' series (that of the engine) and the peer's differ by up to about 7", which
# moves its oppositions by 3 minutes.
BOUNDS = {"conjunction-moon": 60, "conjunction": 300, "opposition": 240,
          "greatest-elongation": 600}
# Two planets' least separation: the time difference times their relative speed, in arc
# seconds. A slow pair's least separation is flat: a difference of an arc second between the two
# theories along the path moves it by minutes or hours (Uranus and Neptune creep along together
# at 0.005 degree a day in 1993), so their times are held to this bound along the path instead
# (and reported apart when beyond BOUNDS).
ALONG = 15
DUBLIN = 2415020.0  # Julian Day of PyEphem's day 0
RAD = math.pi / 180


class Places:
    """The peer's places, kept per body and instant."""

    def __init__(self):
        self.bodies = {name: getattr(ephem, name)() for name in ["Sun", "Moon"] + PLANETS}
        self.cache = {}

    def radec(self, name, t):
        key = (name, t)
        if key not in self.cache:
            b = self.bodies[name]
            b.compute(ephem.Date(t))
            self.cache[key] = (float(b.g_ra), float(b.g_dec))
        return self.cache[key]

    def separation(self, a, b, t):
        return float(ephem.separation(self.radec(a, t), self.radec(b, t))) / RAD

    def longitude(self, name, t):
        ra, dec = self.radec(name, t)
        ecl = ephem.Ecliptic(ephem.Equatorial(ra, dec, epoch=ephem.Date(t)), epoch=ephem.Date(t))
        return float(ecl.lon) / RAD

    def relative_speed(self, a, b, t):
        """Degrees a day of b about a, from their places half a day either side."""
        def offset(x):
            (ra1, d1), (ra2, d2) = self.radec(a, x), self.radec(b, x)
            return (wrap180((ra2 - ra1) / RAD) * math.cos(d1), (d2 - d1) / RAD)
        (x1, y1), (x2, y2) = offset(t - 0.5), offset(t + 0.5)
        return math.hypot(x2 - x1, y2 - y1)

    def clear(self):
        self.cache.clear()


def wrap180(a):
    a = math.fmod(a, 360.0)
    if a > 180:
        a -= 360
    if a <= -180:
        a += 360
    return a


def golden_minimum(f, a, b, tol=0.05 / 86400):
    g = (math.sqrt(5) - 1) / 2
    x1, x2 = b - g * (b - a), a + g * (b - a)
    f1, f2 = f(x1), f(x2)
    while b - a > tol:
        if f1 < f2:
            b, x2, f2 = x2, x1, f1
            x1 = b - g * (b - a)
            f1 = f(x1)
        else:
            a, x1, f1 = x1, x2, f2
            x2 = a + g * (b - a)
            f2 = f(x2)
    return 0.5 * (a + b)


def bisect(f, a, b, fa, tol=0.05 / 86400):
    while b - a > tol:
        m = 0.5 * (a + b)
        fm = f(m)
        if (fm < 0) == (fa < 0):
            a, fa = m, fm
        else:
            b = m
    return 0.5 * (a + b)


def minima(f, start, end, step):
    """(time, value) of each local minimum of f over [start, end), from samples `step` apart."""
    out = []
    n = int(math.ceil((end - start) / step)) + 2
    ts = [start + (k - 1) * step for k in range(n + 1)]
    vs = [f(t) for t in ts]
    for k in range(1, len(ts) - 1):
        if vs[k] < vs[k - 1] and vs[k] <= vs[k + 1]:
            t = golden_minimum(f, ts[k - 1], ts[k + 1])
            if start <= t < end:
                out.append((t, f(t)))
    return out


def peer_events(places, start, end, moon_start, moon_end):
    """(kind, body, other, dublin day, least separation or None) of the peer."""
    events = []
    for i, a in enumerate(PLANETS):
        for b in PLANETS[i + 1:]:
            for t, s in minima(lambda x: places.separation(a, b, x), start, end, STEP["planets"]):
                if s < LIMIT + BORDER:
                    events.append(("conjunction", a, b, t, s))
    places.clear()
    for b in PLANETS:
        for t, s in minima(lambda x: places.separation("Moon", b, x), moon_start, moon_end,
                           STEP["moon"]):
            if s < LIMIT + BORDER:
                events.append(("conjunction", "Moon", b, t, s))
        places.clear()
    for p in PLANETS[2:]:
        def diff(x, p=p):
            return wrap180(places.longitude(p, x) - places.longitude("Sun", x) - 180)
        t, d = start - 1, diff(start - 1)
        while t < end + 1:
            t2 = t + STEP["daily"]
            d2 = diff(t2)
            if (d < 0) != (d2 < 0) and abs(d2 - d) < 90:
                root = bisect(diff, t, t2, d)
                if start <= root < end:
                    events.append(("opposition", p, "", root, None))
            t, d = t2, d2
        places.clear()
    for p in ["Mercury", "Venus"]:
        for t, _ in minima(lambda x: -places.separation(p, "Sun", x), start, end, STEP["daily"]):
            east = wrap180(places.longitude(p, t) - places.longitude("Sun", t)) > 0
            events.append(("greatest-elongation-" + ("east" if east else "west"), p, "", t, None))
        places.clear()
    return events


def dublin_of_iso(text):
    d = ephem.Date(text[:10].replace("-", "/") + " " + text[11:19])
    return float(d)


def tool_events(tool, first, last, bodies):
    out = subprocess.run(
        [tool, "--from", first + "T00:00Z", "--to", last + "T00:00Z", "--lon", "0", "--lat", "0",
         "--zone", "0", "--events", "phenomena", "--bodies", bodies, "--separation",
         str(LIMIT + BORDER), "--format", "csv"],
        check=True, capture_output=True, text=True).stdout.splitlines()
    assert out[0].startswith("UtcIso,LocalIso,Event,Body,Other,"), out[0]
    events = []
    for line in out[1:]:
        f = line.split(",")
        events.append((f[2], f[3], f[4], dublin_of_iso(f[0])))
    return events


def main():
    tool = sys.argv[1]
    start, end = float(ephem.Date("1990/1/1")), float(ephem.Date("2030/1/1"))
    moon_start, moon_end = float(ephem.Date("2015/1/1")), float(ephem.Date("2025/1/1"))
    places = Places()
    peer = peer_events(places, start, end, moon_start, moon_end)
    ours = tool_events(tool, "1990-01-01", "2030-01-01", ",".join(PLANETS))
    ours += [e for e in tool_events(tool, "2015-01-01", "2025-01-01", "Moon," + ",".join(PLANETS))
             if e[1] == "Moon"]

    # The least separation of each of our conjunctions in the peer's places (for the border).
    def peer_separation(e):
        return places.separation(e[1], e[2], e[3])

    failures = []
    apart = []
    differences = {}
    used = set()
    for e in ours:
        kind, body, other, t = e
        best = None
        for k, p in enumerate(peer):
            if k in used or p[0] != kind or p[1] != body or p[2] != other:
                continue
            if abs(p[3] - t) < 3 and (best is None or abs(p[3] - t) < abs(peer[best][3] - t)):
                best = k
        border = kind == "conjunction" and abs(peer_separation(e) - LIMIT) < BORDER
        if best is None:
            edge = min(abs(t - start), abs(t - end), abs(t - moon_start), abs(t - moon_end)) < 1
            (apart if border or edge else failures).append(("only ours", e))
            continue
        used.add(best)
        if border or (peer[best][4] is not None and peer[best][4] >= LIMIT - BORDER):
            apart.append(("border", e))
            continue
        group = kind if not kind.startswith("greatest") else "greatest-elongation"
        if kind == "conjunction" and body == "Moon":
            group = "conjunction-moon"
        dt = (t - peer[best][3]) * 86400
        differences.setdefault(group, []).append(abs(dt))
        if group == "conjunction" and abs(dt) > BOUNDS[group]:
            along = abs(dt) / 86400 * places.relative_speed(body, other, peer[best][3]) * 3600
            if along <= ALONG:
                apart.append(("slow pair: %+.0f s, %.1f\" along the path" % (dt, along), e))
            else:
                failures.append(("%+.0f s, %.1f\" along the path" % (dt, along), e))
        elif abs(dt) > BOUNDS[group]:
            failures.append(("%+.0f s" % dt, e))
    for k, p in enumerate(peer):
        if k in used:
            continue
        if p[4] is not None and p[4] >= LIMIT - BORDER:
            continue  # beyond the limit in the peer's places (we search up to LIMIT + BORDER)
        edge = min(abs(p[3] - start), abs(p[3] - end), abs(p[3] - moon_start),
                   abs(p[3] - moon_end)) < 1
        (apart if edge else failures).append(("only the peer's", p))

    for group, d in sorted(differences.items()):
        print("%-20s %5d events, median %6.1f s, largest %6.1f s (bound %d s)"
              % (group, len(d), statistics.median(d), max(d), BOUNDS[group]))
    for why, e in apart:
        print("apart (%s): %s" % (why, e))
    for why, e in failures:
        print("FAIL (%s): %s" % (why, e))
    if failures:
        return 1
    print("phenomena agree with PyEphem")
    return 0


if __name__ == "__main__":
    sys.exit(main())
