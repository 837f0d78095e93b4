#!/usr/bin/python3
"""A year of rise, transit, set, twilight and phase events at one place: zenitharo-almanac beside
PyEphem computing the same list, in one run.

Usage: /usr/bin/python3 bench/almanac/almanac_vs_pyephem.py ZENITHARO_ALMANAC

Zurich (8.54 E, 47.37 N, zone 1), 2024-01-01 for 366 days: rise, transit and set of the Sun,
the Moon, Mercury ... Pluto, civil, nautical and astronomical dawn and dusk, the Moon's
phases. Ours is the whole program run writing its CSV (best of three runs); PyEphem's the
same events found by its next_rising/next_setting/next_transit and next_*_moon (one run).
Prints both times, the event counts and the ratio.
"""

import subprocess
import sys
import time

import ephem

BODIES = ["Sun", "Moon", "Mercury", "Venus", "Mars", "Jupiter", "Saturn", "Uranus", "Neptune",
          "Pluto"]


def peer_year():
    start = ephem.Date("2023/12/31 23:00")
    end = ephem.Date(start + 366)
    count = 0

    def walk(observer, find):
        nonlocal count
        t = start
        while True:
            observer.date = t
            try:
                when = find(observer)
            except (ephem.AlwaysUpError, ephem.NeverUpError):
                t = ephem.Date(t + 1)
                if t >= end:
                    return
                continue
            if when >= end:
                return
            count += 1
            t = ephem.Date(when + ephem.second)

    o = ephem.Observer()
    o.lon, o.lat, o.elevation, o.pressure = "8.54", "47.37", 0, 0
    for name in BODIES:
        body = getattr(ephem, name)()
        centre = name not in ("Sun", "Moon")
        o.horizon = "-0:34"
        walk(o, lambda ob: ob.next_rising(body, use_center=centre))
        walk(o, lambda ob: ob.next_setting(body, use_center=centre))
        walk(o, lambda ob: ob.next_transit(body))
    sun = ephem.Sun()
    for level in ("-6", "-12", "-18"):
        o.horizon = level
        walk(o, lambda ob: ob.next_rising(sun, use_center=True))
        walk(o, lambda ob: ob.next_setting(sun, use_center=True))
    for function in (ephem.next_new_moon, ephem.next_first_quarter_moon, ephem.next_full_moon,
                     ephem.next_last_quarter_moon):
        t = start
        while True:
            t = function(t)
            if t >= end:
                break
            count += 1
            t = ephem.Date(t + ephem.minute)
    return count


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    args = [sys.argv[1], "--from", "2024-01-01", "--days", "366", "--lon", "8.54E", "--lat",
            "47.37N", "--zone", "1", "--events", "rise-set,twilight,phases", "--format", "csv"]
    best = None
    for _ in range(3):
        t0 = time.perf_counter()
        out = subprocess.run(args, check=True, capture_output=True, text=True).stdout
        elapsed = time.perf_counter() - t0
        best = elapsed if best is None else min(best, elapsed)
    ours = len(out.splitlines()) - 1
    t0 = time.perf_counter()
    theirs = peer_year()
    peer = time.perf_counter() - t0
    print("zenitharo-almanac: %d events in %.3f s" % (ours, best))
    print("PyEphem:           %d events in %.3f s" % (theirs, peer))
    print("ratio: %.4f" % (best / peer))
    return 0


if __name__ == "__main__":
    sys.exit(main())
