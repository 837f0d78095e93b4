#!/usr/bin/python3
"""zenitharo-almanac's events of Jupiter's moons against PyEphem's moon positions.

Usage: /usr/bin/python3 tests/almanac/jupiter_peer_test.py ZENITHARO_ALMANAC

20 three-day windows from 1999 to 2040 (PyEphem's moons are sound only there: its tables of
the moons cover 1999-2040). The peer gives each moon's offset from Jupiter in Jupiter radii
(x east, y south on the sky of J2000, z toward the Earth); with Jupiter's pole (IAU) and the
Sun's direction from Jupiter (from the peer's astrometric places) the offsets are turned to
Jupiter's equator as the Earth and as the Sun see it, and the events are found by the same
oblate limb condition X^2 + (Y / 0.935)^2 = 1: a scan at 1-minute steps, refined by bisection.

PyEphem takes the time it is given as dynamical time for the moons: it is evaluated at
UTC + delta T and its events are brought back to UTC with the same delta T (its own model;
ours differs from it by a few seconds up to 2024 and about 10 s by 2040).

Passes when the events differ by a median of at most 1 minute and each by at most 4 minutes
per kind, and no event is found by one side only; grazing passes (the least distance from
Jupiter's centre within 0.02 radii of the limb) are reported apart. Events within 5 minutes
of a window's ends are not compared.
"""

import datetime
import math
import random
import statistics
import subprocess
import sys

import ephem

FLAT = 0.935
MOONS = [("Io", ephem.Io), ("Europa", ephem.Europa), ("Ganymede", ephem.Ganymede),
         ("Callisto", ephem.Callisto)]
EDGE = 300.0  # seconds
DAY = 86400.0
KINDS = {(False, False): "transit", (False, True): "occultation",
         (True, False): "shadow", (True, True): "eclipse"}


def windows():
    rng = random.Random(23)
    out = []
    for k in range(20):
        year = 1999 + k * 2
        out.append(datetime.datetime(year, rng.randint(1, 12), rng.randint(1, 28),
                                     tzinfo=datetime.timezone.utc))
    return out


def unit(ra, dec):
    return (math.cos(dec) * math.cos(ra), math.cos(dec) * math.sin(ra), math.sin(dec))


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def norm(a):
    n = math.sqrt(dot(a, a))
    return (a[0] / n, a[1] / n, a[2] / n)


def axes(direction, pole):
    """The viewer's X, Y (along the pole's projection) and Z (away from the viewer)."""
    y = norm(tuple(p - dot(pole, direction) * d for p, d in zip(pole, direction)))
    return cross(y, direction), y, direction


class Peer:
    def __init__(self, tt):
        d = ephem.Date(tt)
        j = ephem.Jupiter(d)
        s = ephem.Sun(d)
        u = unit(j.a_ra, j.a_dec)
        east = (-math.sin(j.a_ra), math.cos(j.a_ra), 0.0)
        north = cross(u, east)
        jv = tuple(c * j.earth_distance for c in u)
        sv = tuple(c * s.earth_distance for c in unit(s.a_ra, s.a_dec))
        sun_to_jupiter = norm(tuple(a - b for a, b in zip(jv, sv)))
        t = (tt + 2415020 - 2451545) / 36525
        pole = unit(math.radians(268.056595 - 0.006499 * t),
                    math.radians(64.495303 + 0.002413 * t))
        self.earth = axes(u, pole)
        self.sun = axes(sun_to_jupiter, pole)
        self.moons = []
        for _, body in MOONS:
            m = body(d)
            self.moons.append(tuple(m.x * e - m.y * n - m.z * w
                                    for e, n, w in zip(east, north, u)))

    def disc(self, k, from_sun):
        x, y, z = self.sun if from_sun else self.earth
        p = self.moons[k]
        return dot(p, x) ** 2 + (dot(p, y) / FLAT) ** 2 - 1, dot(p, z)


def peer_events(start_utc_jd, end_utc_jd):
    """(utc jd, moon, kind, start?, least distance of the pass) found on the peer."""
    dt = ephem.delta_t(ephem.Date(start_utc_jd - 2415020)) / DAY
    to_tt = lambda jd: jd - 2415020 + dt
    g = lambda jd, k, s: Peer(to_tt(jd)).disc(k, s)
    step = 1 / 1440
    n = int(round((end_utc_jd - start_utc_jd) / step))
    times = [start_utc_jd + i * step for i in range(n + 1)]
    peers = [Peer(to_tt(t)) for t in times]
    found = []
    for k in range(4):
        for from_sun in (False, True):
            values = [p.disc(k, from_sun) for p in peers]
            least = None
            for i in range(1, len(times)):
                (ga, _), (gb, zb) = values[i - 1], values[i]
                if least is None or gb < least[0]:
                    least = (gb, times[i])
                if (ga < 0) != (gb < 0):
                    a, b = times[i - 1], times[i]
                    for _ in range(12):  # 60 s / 2^12: below 0.02 s
                        m = 0.5 * (a + b)
                        if (g(m, k, from_sun)[0] < 0) == (ga < 0):
                            a = m
                        else:
                            b = m
                    found.append([0.5 * (a + b), k, KINDS[(from_sun, zb > 0)], gb < 0, None])
            # The least distance of each pass, and the near misses.
            for i in range(1, len(times) - 1):
                gi = values[i][0]
                if gi <= values[i - 1][0] and gi <= values[i + 1][0] and gi < 0.1:
                    dist = math.sqrt(max(gi + 1, 0))
                    for e in found:
                        if e[1] == k and abs(e[0] - times[i]) < 0.2 and KINDS[
                                (from_sun, values[i][1] > 0)] == e[2]:
                            e[4] = dist if e[4] is None else min(e[4], dist)
                    if dist > 1 and dist < 1.02:
                        found.append([times[i], k, "near-miss", None, dist])
    return found


def jd_of(dt):
    return dt.timestamp() / DAY + 2440587.5


def ours(program, start):
    out = subprocess.run([program, "--from", start.strftime("%Y-%m-%dT%H:%M:%SZ"), "--days", "3",
                          "--lon", "0", "--lat", "0", "--zone", "0", "--events", "jupiter",
                          "--format", "csv"], check=True, capture_output=True, text=True).stdout
    rows = out.strip().split("\n")
    assert rows[0].startswith("UtcIso,LocalIso,Event,Body,Other,Azimuth,Altitude,Observable")
    events = []
    names = [m[0] for m in MOONS]
    for row in rows[1:]:
        f = row.split(",")
        t = datetime.datetime.strptime(f[0], "%Y-%m-%dT%H:%M:%SZ").replace(
            tzinfo=datetime.timezone.utc)
        kind, edge = f[2].rsplit("-", 1)
        assert f[7] in ("yes", "no"), row
        events.append((jd_of(t), names.index(f[3]), kind, edge == "start"))
    return events


def main():
    program = sys.argv[1]
    diffs = {k: [] for k in KINDS.values()}
    grazing, failures = [], []
    for w in windows():
        start = jd_of(w)
        theirs = peer_events(start - 0.01, start + 3.01)
        mine = ours(program, w)
        inside = lambda t: start + EDGE / DAY <= t < start + 3 - EDGE / DAY
        used = set()
        for t, k, kind, begins in mine:
            best = None
            for i, e in enumerate(theirs):
                if i in used or e[1] != k or e[2] != kind or e[3] != begins:
                    continue
                if best is None or abs(e[0] - t) < abs(theirs[best][0] - t):
                    best = i
            label = "%s %s %s-%s" % (ephem.Date(t - 2415020), MOONS[k][0], kind,
                                     "start" if begins else "end")
            near = [e for e in theirs if e[1] == k and e[4] is not None and
                    abs(e[4] - 1) < 0.02 and abs(e[0] - t) < 0.2]
            if best is None or abs(theirs[best][0] - t) * DAY > 600:
                if near:
                    grazing.append(label + ": ours only (grazing)")
                elif inside(t):
                    failures.append(label + ": ours only")
                continue
            used.add(best)
            d = (t - theirs[best][0]) * DAY
            if not inside(t):
                continue
            e = theirs[best]
            if e[4] is not None and abs(e[4] - 1) < 0.02:
                grazing.append("%s: %+.0f s (grazing, least distance %.3f)" % (label, d, e[4]))
                continue
            diffs[kind].append(abs(d))
            if abs(d) > 240:
                failures.append("%s: %+.0f s" % (label, d))
        for i, e in enumerate(theirs):
            if i in used or e[2] == "near-miss" or not inside(e[0]):
                continue
            label = "%s %s %s-%s" % (ephem.Date(e[0] - 2415020), MOONS[e[1]][0], e[2],
                                     "start" if e[3] else "end")
            if e[4] is not None and abs(e[4] - 1) < 0.02:
                grazing.append(label + ": the peer's only (grazing)")
            else:
                failures.append(label + ": the peer's only")
    for kind, d in diffs.items():
        if not d:
            failures.append("no %s events compared" % kind)
            continue
        med = statistics.median(d)
        print("%-12s %4d events, median %5.1f s, largest %5.1f s" % (kind, len(d), med, max(d)))
        if med > 60:
            failures.append("%s: median %.1f s" % (kind, med))
    for g in grazing:
        print("apart:", g)
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
