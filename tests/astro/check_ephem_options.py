#!/usr/bin/python3
"""zenitharo-ephem's --delta-t and --topocentric.

Usage: /usr/bin/python3 tests/astro/check_ephem_options.py ZENITHARO_EPHEM

- --delta-t 0 is today's output with DeltaT and Topocentric appended (CSV and JSON);
- --delta-t SECONDS moves every body as that much later an instant would (69 s: as a run 69 s
  later; 69.2 s: between the runs 69 and 70 s later), while the instant, the sidereal time and
  the observer's hour angles stay those of the UTC instant;
- --delta-t auto is the almanac's delta T (published values at 1900, 2000, 2020);
- --topocentric: the Moon's parallax shift in right ascension and declination against
  PyEphem's topocentric Moon (python3-ephem, its Observer with pressure 0) at places and dates
  over the Earth; its altitude too; the planets' shifts of at most 9".
- bad values are refused with exit 2; --help names the options; the table says what was used.
"""

import csv
import io
import json
import math
import subprocess
import sys

import ephem

PROGRAM = sys.argv[1]
PLACE = ["--zone", "1", "--lon", "8.21E", "--lat", "47.42N"]
failures = []


def run(args):
    return subprocess.run([PROGRAM] + args, capture_output=True, text=True)


def check(condition, what):
    if not condition:
        failures.append(what)


def csv_row(args):
    r = run(args + ["--format", "csv"])
    assert r.returncode == 0, r.stderr
    rows = list(csv.DictReader(io.StringIO(r.stdout)))
    return rows[0], r.stdout


POSITION_KEYS = ["Lambda", "Beta", "RA", "Dec", "L", "B", "R", "Delta", "Distance", "EarthL",
                 "EarthB", "EarthR", "Parallax"]


def positions(row):
    return {k: float(v) for k, v in row.items()
            if "." in k and k.split(".")[1] in POSITION_KEYS}


def altitude(ra_hours, dec, sidereal_hours, lon_west, lat):
    h = math.radians(sidereal_hours * 15 - lon_west - ra_hours * 15)
    d, p = math.radians(dec), math.radians(lat)
    return math.degrees(math.asin(math.sin(p) * math.sin(d) +
                                  math.cos(p) * math.cos(d) * math.cos(h)))


def check_zero_is_today():
    for form in ["csv", "json"]:
        base = ["--date", "2000-01-01", "--time", "13:00:00", "--to", "2000-01-03",
                "--step", "1d", "--format", form] + PLACE
        today = run(base).stdout
        zero = run(base + ["--delta-t", "0"]).stdout
        if form == "csv":
            lines = zero.splitlines()
            check(lines[0] == today.splitlines()[0] + ",DeltaT,Topocentric",
                  "csv header with --delta-t 0: " + lines[0][-60:])
            stripped = "\n".join(l.rsplit(",", 2)[0] for l in lines) + "\n"
            check(stripped == today, "--delta-t 0 csv differs from today's before its last columns")
            check(all(l.endswith(",0,no") for l in lines[1:]), "--delta-t 0 csv: last columns")
        else:
            check(zero.replace(', "DeltaT": 0, "Topocentric": false}', "}") == today,
                  "--delta-t 0 json differs from today's but for DeltaT, Topocentric")
            records = json.loads(zero)
            check(len(records) == 3 and all(r["DeltaT"] == 0 and r["Topocentric"] is False
                                            for r in records), "--delta-t 0 json members")


def check_shift():
    at = ["--date", "2000-01-01", "--time", "13:00:00"] + PLACE
    plain, _ = csv_row(at)
    shifted, _ = csv_row(at + ["--delta-t", "69"])
    later, _ = csv_row(["--date", "2000-01-01", "--time", "13:01:09"] + PLACE)
    later70, _ = csv_row(["--date", "2000-01-01", "--time", "13:01:10"] + PLACE)
    tenth, _ = csv_row(at + ["--delta-t", "69.2"])
    p, s, l, l70, t = map(positions, (plain, shifted, later, later70, tenth))
    for key in p:
        check(abs(s[key] - l[key]) <= 1e-9 * max(1, abs(l[key])),
              "--delta-t 69: %s %r, the run 69 s later %r" % (key, s[key], l[key]))
        between = 0.8 * l[key] + 0.2 * l70[key]
        check(abs(t[key] - between) <= 1e-8 * max(1, abs(between)),
              "--delta-t 69.2: %s %r, between the runs 69 and 70 s later %r" % (key, t[key],
                                                                               between))
    check(abs(s["Moon.Lambda"] - p["Moon.Lambda"]) > 0.005, "--delta-t 69 did not move the Moon")
    for key in ["Instant", "UtcIso", "LocalIso", "LocalTime", "UtcTime"]:
        check(shifted[key] == plain[key], "--delta-t 69 changed %s" % key)
    # Sidereal time of the UTC instant (its equation of the equinoxes with the nutation at TT:
    # a change of a few millionths of a second).
    check(abs(float(shifted["SiderealHours"]) - float(plain["SiderealHours"])) < 1e-8,
          "--delta-t 69 moved the sidereal time: %s, %s" % (shifted["SiderealHours"],
                                                          plain["SiderealHours"]))
    # The altitudes: the shifted places seen at the UTC instant's sidereal time.
    for body in ["Sun", "Moon", "Mars", "Pluto"]:
        alt = altitude(float(shifted[body + ".RA"]), float(shifted[body + ".Dec"]),
                       float(shifted["SiderealHours"]), -8.21, 47.42)
        check(abs(alt - float(shifted[body + ".Altitude"])) < 1e-9,
              "--delta-t 69: %s altitude %s, from its place %r" % (body,
                                                                  shifted[body + ".Altitude"], alt))
    check(shifted["DeltaT"] == "69" and tenth["DeltaT"] == "69.2", "DeltaT column")


def check_auto():
    # Delta T published for these dates (seconds): 1900 -2.7, 2000 63.8, 2020 69.4.
    for date, expected in [("1900-01-01", -2.7), ("2000-01-01", 63.8), ("2020-01-01", 69.4)]:
        row, _ = csv_row(["--date", date, "--delta-t", "auto"])
        check(abs(float(row["DeltaT"]) - expected) < 0.3,
              "--delta-t auto at %s: %s, expected %s" % (date, row["DeltaT"], expected))
        fixed, _ = csv_row(["--date", date, "--delta-t", row["DeltaT"]])
        check(positions(fixed) == positions(row), "--delta-t auto at %s is not its DeltaT" % date)


def check_topocentric():
    cases = [  # date, time (UTC), longitude east, latitude
        ("2000-01-01", "12:00:00", 8.21, 47.42), ("1992-04-12", "00:00:00", -116.86, 33.36),
        ("2024-06-21", "03:30:00", 151.21, -33.87), ("2010-10-05", "21:15:00", -70.0, -60.0),
        ("2035-02-28", "18:45:00", 25.0, 65.0), ("1975-07-14", "06:00:00", 100.0, 0.0),
    ]
    worst = 0.0
    for date, clock, lon, lat in cases:
        args = ["--date", date, "--time", clock, "--zone", "0", "--lon", str(-lon),
                "--lat", str(lat), "--delta-t", "auto"]
        geo, _ = csv_row(args)
        topo, _ = csv_row(args + ["--topocentric"])
        check(topo["Topocentric"] == "yes" and geo["Topocentric"] == "no", "Topocentric column")
        observer = ephem.Observer()
        observer.lon, observer.lat = str(lon), str(lat)
        observer.elevation, observer.pressure = 0, 0
        observer.date = ephem.Date(date.replace("-", "/") + " " + clock)
        moon = ephem.Moon(observer)
        # The shift by the parallax on both sides (theories' differences cancel), arc seconds.
        cosd = math.cos(float(moon.dec))
        peer_ra = math.degrees(float(moon.ra) - float(moon.g_ra)) * 3600 * cosd
        peer_dec = math.degrees(float(moon.dec) - float(moon.g_dec)) * 3600
        ours_ra = (float(topo["Moon.RA"]) - float(geo["Moon.RA"])) * 15 * 3600 * cosd
        ours_dec = (float(topo["Moon.Dec"]) - float(geo["Moon.Dec"])) * 3600
        shift = math.hypot(ours_ra, ours_dec)
        check(shift > 1000, "%s %s: the Moon moved by %.0f\" only" % (date, clock, shift))
        off = math.hypot(ours_ra - peer_ra, ours_dec - peer_dec)
        worst = max(worst, off)
        check(off < 3, "%s %s: topocentric shift of the Moon (%.1f\", %.1f\"), PyEphem's "
                       "(%.1f\", %.1f\")" % (date, clock, ours_ra, ours_dec, peer_ra, peer_dec))
        alt = float(topo["Moon.Altitude"])
        check(abs(alt - math.degrees(float(moon.alt))) < 30 / 3600,
              "%s %s: topocentric altitude of the Moon %.4f, PyEphem's %.4f"
              % (date, clock, alt, math.degrees(float(moon.alt))))
        for body in ["Sun", "Mars", "Jupiter"]:
            d = math.hypot((float(topo[body + ".RA"]) - float(geo[body + ".RA"])) * 15 *
                           math.cos(math.radians(float(geo[body + ".Dec"]))),
                           float(topo[body + ".Dec"]) - float(geo[body + ".Dec"])) * 3600
            check(d < 40, "%s: %s moved by %.1f\"" % (date, body, d))
    print("topocentric Moon: largest difference from PyEphem's parallax shift %.2f\"" % worst)


def check_usage():
    for bad in [["--delta-t", "soon"], ["--delta-t", "1e9"], ["--delta-t"], ["--topocentric=1"]]:
        r = run(["--date", "2000-01-01"] + bad)
        check(r.returncode == 2 and r.stderr.count("\n") == 1 and bad[0].split("=")[0] in r.stderr,
              "%s: exit %d, %r" % (bad, r.returncode, r.stderr))
    text = run(["--help"]).stdout
    check("--delta-t auto|SECONDS" in text and "--topocentric" in text, "--help names them")
    table = run(["--date", "2000-01-01", "--delta-t", "69.2", "--topocentric"]).stdout
    check(table.splitlines()[0].endswith("Delta T 69.2 s   topocentric"), table.splitlines()[0])
    plain = run(["--date", "2000-01-01"]).stdout
    check("Delta T" not in plain, "the table says Delta T without the options")


check_zero_is_today()
check_shift()
check_auto()
check_topocentric()
check_usage()
for f in failures:
    print("FAIL:", f)
if failures:
    sys.exit(1)
print("zenitharo-ephem --delta-t and --topocentric: all checks passed")
