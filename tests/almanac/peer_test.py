#!/usr/bin/python3
"""zenitharo-almanac against an independent almanac, PyEphem (Debian's python3-ephem).

Usage: /usr/bin/python3 tests/almanac/peer_test.py ZENITHARO_ALMANAC

32 places (latitudes -60 to +65, fractional zones among them) x 30 dates from 1900 to 2100:
rise, transit and set of the Sun, the Moon, Mercury ... Pluto, and civil, nautical and
astronomical dawn and dusk, each local day; the Moon's phases over 30 days from each date.
PyEphem with pressure 0 (no refraction of its own), horizon -0:34, the upper limb of the Sun
and the Moon and the centre of the planets; twilight with the Sun's centre at -6, -12, -18
degrees. Both count in UTC with delta T applied (each with its own delta T model).

Passes when rise, transit and set differ by a median of at most 20 s and each by at most
2 min, twilight and phases each by at most 1 min, and no event is found by one side only;
grazing cases (the body's altitude changes by less than 0.2 degree in the ten minutes around
the event) are reported apart and not held to those bounds. Events within 3 minutes of the
ends of a day's window may fall on either side of the end and are not compared.
"""

import datetime
import math
import random
import statistics
import subprocess
import sys

import ephem

# (name, longitude east positive, latitude, zone hours)
PLACES = [
    ("Ushuaia", -68.30, -54.80, -3), ("Deception Island", -60.6, -60.0, -3),
    ("Punta Arenas", -70.91, -53.16, -3), ("Hobart", 147.33, -42.88, 10),
    ("Wellington", 174.78, -41.29, 12), ("Chatham Islands", -176.56, -43.95, 12.75),
    ("Adelaide", 138.60, -34.93, 9.5), ("Cape Town", 18.42, -33.92, 2),
    ("Santiago", -70.67, -33.45, -4), ("Sydney", 151.21, -33.87, 10),
    ("Sao Paulo", -46.63, -23.55, -3), ("Lima", -77.04, -12.05, -5),
    ("Jakarta", 106.85, -6.21, 7), ("Quito", -78.47, -0.18, -5),
    ("Singapore", 103.82, 1.35, 8), ("Colombo", 79.86, 6.93, 5.5),
    ("Caracas", -66.90, 10.49, -4.5), ("Mumbai", 72.88, 19.08, 5.5),
    ("Honolulu", -157.86, 21.31, -10), ("Kathmandu", 85.32, 27.70, 5.75),
    ("Cairo", 31.24, 30.04, 2), ("Kabul", 69.17, 34.53, 4.5),
    ("Tehran", 51.39, 35.69, 3.5), ("Tokyo", 139.69, 35.69, 9),
    ("Madrid", -3.70, 40.42, 1), ("Zurich", 8.54, 47.37, 1),
    ("St. John's", -52.71, 47.56, -3.5), ("London", -0.13, 51.51, 0),
    ("Moscow", 37.62, 55.76, 3), ("Anchorage", -149.90, 61.22, -9),
    ("Reykjavik", -21.94, 64.15, 0), ("Nuuk", -51.72, 64.18, -2),
]

BODIES = ["Sun", "Moon", "Mercury", "Venus", "Mars", "Jupiter", "Saturn", "Uranus", "Neptune",
          "Pluto"]
TWILIGHT = {"civil": -6, "nautical": -12, "astronomical": -18}
EDGE = 180.0  # seconds


def dates():
    rng = random.Random(23)
    out = []
    for k in range(30):
        year = 1900 + round(k * 200 / 29)
        out.append(datetime.date(min(year, 2100), rng.randint(1, 12), rng.randint(1, 28)))
    return out


def ephem_body(name):
    return getattr(ephem, name)()


def observer(lon, lat):
    o = ephem.Observer()
    o.lon = str(lon)
    o.lat = str(lat)
    o.elevation = 0
    o.pressure = 0
    o.horizon = "-0:34"
    return o


def to_datetime(d):
    return ephem.Date(d).datetime().replace(tzinfo=datetime.timezone.utc)


def peer_events(lon, lat, start, end):
    """{(event, body): [UTC datetimes]} from PyEphem for start <= t < end."""
    out = {}
    e_start, e_end = ephem.Date(start.replace(tzinfo=None)), ephem.Date(end.replace(tzinfo=None))

    def collect(key, method, body, horizon, use_center):
        o = observer(lon, lat)
        o.horizon = horizon
        t = e_start
        found = []
        while True:
            o.date = t
            try:
                if method == "transit":
                    when = o.next_transit(body)
                else:
                    when = getattr(o, method)(body, use_center=use_center)
            except (ephem.AlwaysUpError, ephem.NeverUpError):
                break
            if when >= e_end:
                break
            found.append(to_datetime(when))
            t = ephem.Date(when + ephem.second)
        out[key] = found

    for name in BODIES:
        body = ephem_body(name)
        centre = name not in ("Sun", "Moon")
        collect(("rise", name), "next_rising", body, "-0:34", centre)
        collect(("set", name), "next_setting", body, "-0:34", centre)
        collect(("transit", name), "transit", body, "-0:34", centre)
    for level, degrees in TWILIGHT.items():
        collect((level + "-dawn", "Sun"), "next_rising", ephem.Sun(), str(degrees), True)
        collect((level + "-dusk", "Sun"), "next_setting", ephem.Sun(), str(degrees), True)
    return out


def ours(program, args):
    run = subprocess.run([program] + args + ["--format", "csv"], capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit("peer_test: %s failed: %s" % (" ".join(args), run.stderr.strip()))
    lines = run.stdout.splitlines()
    assert lines[0] == "UtcIso,LocalIso,Event,Body,Other,Azimuth,Altitude,Observable", lines[0]
    out = {}
    for line in lines[1:]:
        fields = line.split(",")
        when = datetime.datetime.strptime(fields[0], "%Y-%m-%dT%H:%M:%SZ").replace(
            tzinfo=datetime.timezone.utc)
        out.setdefault((fields[2], fields[3]), []).append(when)
    return out


def grazing(lon, lat, name, when, horizon_kind):
    """The altitude changes by less than 0.2 degree in the ten minutes around `when`."""
    if horizon_kind == "transit":
        return False
    o = observer(lon, lat)
    body = ephem_body(name)
    alts = []
    for minutes in (-5, 5):
        o.date = ephem.Date(when.replace(tzinfo=None)) + minutes * ephem.minute
        body.compute(o)
        alts.append(math.degrees(body.alt))
    return abs(alts[1] - alts[0]) < 0.2


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    program = sys.argv[1]
    diffs = {"rise": [], "transit": [], "set": [], "twilight": [], "phases": []}
    worst = {k: (0.0, "") for k in diffs}
    grazing_cases = []
    faults = []
    for (place, lon, lat, zone) in PLACES:
        for date in dates():
            tz = datetime.timezone(datetime.timedelta(hours=zone))
            start = datetime.datetime(date.year, date.month, date.day, tzinfo=tz).astimezone(
                datetime.timezone.utc)
            end = start + datetime.timedelta(days=1)
            mine = ours(program, ["--from", date.isoformat(), "--days", "1", "--lon", "%.4f" % -lon,
                                  "--lat", "%.4f" % lat, "--zone", str(zone),
                                  "--events", "rise-set,twilight"])
            peer = peer_events(lon, lat, start, end)
            for key in set(mine) | set(peer):
                kind, body = key
                group = kind if kind in ("rise", "set", "transit") else "twilight"
                a = list(mine.get(key, []))
                b = list(peer.get(key, []))
                label = "%s %s %s %s" % (place, date, kind, body)
                unmatched = []
                for t in a:
                    near = [u for u in b if abs((u - t).total_seconds()) < 1800]
                    if not near:
                        unmatched.append(("only zenitharo", t))
                        continue
                    u = min(near, key=lambda u: abs((u - t).total_seconds()))
                    b.remove(u)
                    d = abs((u - t).total_seconds())
                    if grazing(lon, lat, body, u, kind):
                        grazing_cases.append("%s: %.0f s" % (label, d))
                        continue
                    diffs[group].append(d)
                    if d > worst[group][0]:
                        worst[group] = (d, label)
                unmatched += [("only PyEphem", u) for u in b]
                for side, t in unmatched:
                    if (t - start).total_seconds() < EDGE or (end - t).total_seconds() < EDGE:
                        continue  # the other side may have it just beyond the end
                    if grazing(lon, lat, body, t, kind):
                        grazing_cases.append("%s: %s at %s" % (label, side, t.isoformat()))
                    else:
                        faults.append("%s: %s at %s" % (label, side, t.isoformat()))
    # The phases over 30 days from each date (seen from Greenwich, zone 0).
    names = {"new-moon": ephem.next_new_moon, "first-quarter": ephem.next_first_quarter_moon,
             "full-moon": ephem.next_full_moon, "last-quarter": ephem.next_last_quarter_moon}
    for date in dates():
        start = datetime.datetime(date.year, date.month, date.day, tzinfo=datetime.timezone.utc)
        end = start + datetime.timedelta(days=30)
        mine = ours(program, ["--from", date.isoformat(), "--days", "30", "--lon", "0",
                              "--lat", "0", "--zone", "0", "--events", "phases"])
        for kind, function in names.items():
            peer = []
            t = ephem.Date(start.replace(tzinfo=None))
            while True:
                t = function(t)
                if to_datetime(t) >= end:
                    break
                peer.append(to_datetime(t))
                t = ephem.Date(t + ephem.minute)
            a = [t for t in mine.get((kind, "Moon"), [])
                 if (t - start).total_seconds() > EDGE and (end - t).total_seconds() > EDGE]
            b = [t for t in peer
                 if (t - start).total_seconds() > EDGE and (end - t).total_seconds() > EDGE]
            if len(a) != len(b):
                faults.append("%s %s: %d events, PyEphem %d" % (date, kind, len(a), len(b)))
                continue
            for t, u in zip(a, b):
                d = abs((u - t).total_seconds())
                diffs["phases"].append(d)
                if d > worst["phases"][0]:
                    worst["phases"] = (d, "%s %s" % (date, kind))

    limits = {"rise": (20, 120), "transit": (20, 120), "set": (20, 120), "twilight": (60, 60),
              "phases": (60, 60)}
    for group, values in diffs.items():
        if not values:
            faults.append("%s: nothing compared" % group)
            continue
        median = statistics.median(values)
        print("%-9s %5d events  median %5.1f s  max %6.1f s  (%s)" %
              (group, len(values), median, max(values), worst[group][1]))
        median_limit, max_limit = limits[group]
        if median > median_limit:
            faults.append("%s: median %.1f s over %d s" % (group, median, median_limit))
        if max(values) > max_limit:
            faults.append("%s: %.1f s over %d s: %s" % (group, max(values), max_limit,
                                                       worst[group][1]))
    print("grazing cases (reported apart): %d" % len(grazing_cases))
    for g in grazing_cases:
        print("  " + g)
    for f in faults:
        print("FAULT: " + f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
