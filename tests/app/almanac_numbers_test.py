#!/usr/bin/python3
"""zenitharo-almanac's numbers: in CSV and JSON each is the shortest text that reads back as the
computed double (Azimuth, Altitude, the JSON place); the table and the iCalendar file keep their
fixed decimals, of the same values.

Usage: almanac_numbers_test.py ZENITHARO_ALMANAC
"""
import csv
import io
import json
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from shortest_text import digit_count, is_shortest  # noqa: E402

PROGRAM = sys.argv[1]
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def run(args):
    r = subprocess.run([PROGRAM] + args, capture_output=True, text=True)
    check(r.returncode == 0 and not r.stderr, "%s: exit %d %r" % (args, r.returncode, r.stderr))
    return r.stdout


for place, place_json in [
        (["--lon", "8.54E", "--lat", "47.37N", "--zone", "1"],
         '{"Place": {"Longitude": -8.54, "Latitude": 47.37, "Zone": 1},'),
        (["--lon", "-77.2", "--lat", "28.6", "--zone", "5.75"],
         '{"Place": {"Longitude": -77.2, "Latitude": 28.6, "Zone": 5.75},'),
        (["--lon", "0.1W", "--lat", "0", "--zone", "-3.5"],
         '{"Place": {"Longitude": 0.1, "Latitude": 0, "Zone": -3.5},')]:
    what = " ".join(place)
    span = ["--from", "2024-03-20", "--days", "3"] + place
    rows = list(csv.DictReader(io.StringIO(run(span + ["--format", "csv"]))))
    texts = [row[k] for row in rows for k in ("Azimuth", "Altitude")]
    check(len(rows) > 20, "%s: %d events" % (what, len(rows)))
    check(all(is_shortest(t) for t in texts),
          "%s: CSV numbers not shortest: %r" % (what, [t for t in texts if not is_shortest(t)][:3]))
    # Full doubles, not rounded ones: nearly every computed angle needs 15 digits or more.
    check(sum(digit_count(t) >= 15 for t in texts) >= 0.9 * len(texts),
          "%s: CSV numbers cut short: %r" % (what, texts[:6]))
    out = run(span + ["--format", "json"])
    check(out.startswith(place_json), "%s: JSON place %r" % (what, out.splitlines()[0]))
    events = json.loads(out)["Events"]
    check([(e["Azimuth"], e["Altitude"]) for e in events] ==
          [(float(r["Azimuth"]), float(r["Altitude"])) for r in rows],
          "%s: JSON numbers are not the CSV's" % what)
    # The table: the same values in its fixed decimals (azimuth 360 written as 0).
    table = re.findall(r"  az (\S+) +alt (\S+)$", run(span), re.M)

    def azimuth(a):
        return "%.1f" % (0 if round(a, 1) >= 360 else a)

    check(table == [(azimuth(float(r["Azimuth"])), "%.2f" % float(r["Altitude"])) for r in rows],
          "%s: the table's decimals are not the CSV's values" % what)

for f in failures:
    print("FAILED:", f)
sys.exit(1 if failures else 0)
