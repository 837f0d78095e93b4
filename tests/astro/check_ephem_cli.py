#!/usr/bin/python3
"""Checks the zenitharo-ephem command: its three output forms at the reference instant, a range
of instants, and the one-line messages with exit code 2 for bad arguments.

Usage: check_ephem_cli.py PROGRAM
"""
import csv
import hashlib
import io
import json
import re
import subprocess
import sys

PROGRAM = sys.argv[1]
REFERENCE = ["--date", "2000-01-01", "--time", "13:00:00", "--zone", "1", "--lon", "-8.21",
             "--lat", "47.42"]
failures = []


def run(args):
    return subprocess.run([PROGRAM] + args, capture_output=True)


def check(condition, what):
    if not condition:
        failures.append(what)


# Table: the data tables' texts (UTF-8 degree sign by default, code page 437 on request).
r = run(REFERENCE)
check(r.returncode == 0, "table exit code")
table = r.stdout.decode("utf-8")
check("Local  1.  1 2000 13:00:00" in table and "UTC  1.  1 2000 12:00:00" in table, "table texts")
jupiter = [line for line in table.splitlines() if line.startswith("Jupiter")]
check(len(jupiter) == 1 and "   1h 35m 28.30s" in jupiter[0] and "  25\u00b0 15' 11.48\"" in jupiter[0],
      "Jupiter row: %r" % jupiter)
check(" 402445 km" in table, "Moon distance in km")
raw = run(REFERENCE + ["--cp437"]).stdout
check(b"\xf8" in raw and b"\xc2\xb0" not in raw, "code page 437 bytes")

# JSON: every group, full precision.
r = run(REFERENCE + ["--format", "json"])
data = json.loads(r.stdout)
check(len(data) == 1, "one JSON instant")
e = data[0]
check(abs(e["Instant"] - 2451545.000005) < 1e-9, "JSON Instant")
check(abs(e["Sun"]["Lambda"] - 280.36827) < 5e-6 and abs(e["Jupiter"]["Azimuth"] - 260.36999) < 5e-6,
      "JSON Sun and Jupiter")
check(set(e) == {"LocalDate", "LocalTime", "UtcDate", "UtcTime", "Instant", "SiderealHours", "Moon",
                 "Sun", "Mercury", "Venus", "Mars", "Jupiter", "Saturn", "Uranus", "Neptune",
                 "Pluto"}, "JSON keys %s" % sorted(e))
check(len(e["Moon"]) == 8 and len(e["Sun"]) == 9 and len(e["Pluto"]) == 10, "JSON group sizes")

# CSV over a range: 13:00, 14:00, 15:00 local, normalised across midnight and the year end.
r = run(REFERENCE + ["--format", "csv", "--to", "2000-01-01T15:00", "--step", "1h"])
rows = list(csv.reader(io.StringIO(r.stdout.decode())))
check(len(rows) == 4, "CSV header and three rows, got %d" % len(rows))
check([row[1] for row in rows[1:]] == ["13:00:00", "14:00:00", "15:00:00"], "CSV local times")
check(all(len(row) == len(rows[0]) for row in rows), "CSV widths")
r = run(["--date", "1999-12-31", "--time", "22:30", "--to", "2000-01-01T01:00", "--step", "30m",
         "--format", "csv", "--low"])
rows = list(csv.reader(io.StringIO(r.stdout.decode())))
check([row[0] + row[1] for row in rows[1:]] ==
      ["31. 12 199922:30:00", "31. 12 199923:00:00", "31. 12 199923:30:00", " 1.  1 200000:00:00",
       " 1.  1 200000:30:00", " 1.  1 200001:00:00"], "range across the year end: %r" % rows[1:])
r = run(["--date", "2000-01-01", "--to", "2000-01-03", "--format", "csv"])
check(len(r.stdout.splitlines()) == 4, "daily steps by default")

# Bad arguments: one line naming the argument, exit code 2.
for args, name in [
    (["--date", "2000-02-30"], "--date"),
    (["--date", "1582-10-07"], "--date"),
    (["--date", "10000-01-01"], "--date"),
    (["--date", "2000-01-01", "--time", "24:00"], "--time"),
    (["--date", "2000-01-01", "--zone", "15"], "--zone"),
    (["--date", "2000-01-01", "--lon", "east"], "--lon"),
    (["--date", "2000-01-01", "--lat", "91"], "--lat"),
    (["--date", "2000-01-01", "--format", "xml"], "--format"),
    (["--date", "2000-01-01", "--to", "2000-01-02", "--step", "0h"], "--step"),
    (["--date", "2000-01-01", "--to", "2000-01-02", "--step", "5y"], "--step"),
    (["--date", "2000-01-02", "--to", "2000-01-01"], "--to"),
    (["--date"], "--date"),
    ([], "--date"),
    (["--date", "2000-01-01", "--verbose"], "--verbose"),
    (["--date", "2000-01-01", "--jobs", "0"], "threads"),
    (["--date", "2000-01-01", "--jobs", "-2"], "threads"),
    (["--date", "2000-01-01", "--jobs", "257"], "threads"),
    (["--date", "2000-01-01", "--jobs", "four"], "threads"),
    (["--date", "2000-01-01", "--jobs="], "threads"),
]:
    r = run(args)
    lines = r.stderr.decode().splitlines()
    check(r.returncode == 2 and len(lines) == 1 and name in lines[0] and not r.stdout,
          "%s -> %d %r" % (args, r.returncode, lines))

# Long ranges: many chunks of instants on several threads come out in order, byte for byte as
# the single-threaded output, and as the tool wrote them before it ran on threads (pinned
# digests). The csv and json numbers' last digits depend on the build's floating-point code
# (a sanitizer build differs), so their digest is of the texts around the numbers and of each
# number to 6 significant digits; each number itself must be printf's "%.17g" of its value.
JSON_NUMBER = re.compile(rb"(?<=: )-?[0-9][0-9.e+-]*")


def pinned_digest(out, form):
    if form == "table":
        return hashlib.sha256(out).hexdigest(), []
    numbers = []

    def rounded(text):
        numbers.append(text)
        return b"%.6g" % float(text)

    if form == "json":
        canonical = JSON_NUMBER.sub(lambda m: rounded(m.group(0)), out)
    else:
        lines = out.split(b"\n")
        canonical = b"\n".join(lines[:1] + [b",".join(f[:4] + [rounded(x) for x in f[4:]])
                                            for f in (line.split(b",") for line in lines[1:])
                                            if f != [b""]])
    bad = [x for x in numbers if b"%.17g" % float(x) != x]
    if not numbers:
        bad = [b"(no numbers found)"]
    return hashlib.sha256(canonical).hexdigest(), bad


PINNED = [
    ("csv", ["--date", "2023-12-31", "--time", "22:00", "--zone", "1", "--lon", "-8.21", "--lat",
             "47.42", "--to", "2024-01-02T21:00", "--step", "1m", "--low", "--format", "csv"],
     "2ca337f8a1eb248b2233510646943c1a86b10644efce2fc875a0f2155c146872"),
    ("json", ["--date", "1999-12-30", "--time", "05:30", "--zone", "-5", "--lon", "75", "--lat",
              "-33.9", "--to", "2000-01-16", "--step", "17m", "--format", "json"],
     "24e7304474d9de00cffd3e65543b46ff9201f1b40ee15587207cd22b124d5cc1"),
    ("table", ["--date", "1582-09-01", "--to", "1584-06-30", "--step", "7h", "--zone", "5.5",
               "--lon", "-77.2", "--lat", "28.6", "--cp437"],
     "0d3a84c8df7adf9ca3a9860a55608550ea2d8a92a2fd82165bbf402b7f45198b"),
    ("table", ["--date", "2024-02-28", "--time", "23:00", "--to", "2024-03-01T01:00", "--step",
               "37s", "--lon", "180", "--lat", "-90", "--format", "table"],
     "f97a820ef70e2ff75ce71e2f0de5c9e739d47854df56881ab0cc2329f02c4bd8"),
]
for form, args, pinned in PINNED:
    outputs = {}
    for jobs in ([], ["--jobs", "1"], ["--jobs", "4"], ["--jobs", "7"]):
        r = run(args + jobs)
        check(r.returncode == 0 and not r.stderr, "%s %s exit %d" % (args, jobs, r.returncode))
        outputs[" ".join(jobs) or "default"] = r.stdout
    check(len(set(outputs.values())) == 1,
          "%s: outputs differ between --jobs values %s" % (" ".join(args), list(outputs)))
    digest, bad = pinned_digest(outputs["--jobs 1"], form)
    check(digest == pinned, "%s: output differs from the pinned one: %s" % (" ".join(args), digest))
    check(not bad, "%s: numbers not as %%.17g: %r" % (" ".join(args), bad[:5]))

r = run(["--help"])
check(r.returncode == 0 and b"WEST" in r.stdout, "help names the longitude convention")
check(b"--jobs N" in r.stdout, "help names --jobs")

for f in failures:
    print("FAILED:", f)
sys.exit(1 if failures else 0)
