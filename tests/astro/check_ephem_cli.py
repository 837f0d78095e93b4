#!/usr/bin/python3
"""Checks the zenitharo-ephem command: its three output forms at the reference instant, a range
of instants, the ISO 8601 times of csv and json, longitudes and latitudes with hemisphere letters,
--date now, the progress line on a terminal, and the one-line messages with exit code 2 for bad
arguments; the numbers of csv and json are the engine's doubles (read back against
ephemeris_dump's) in their shortest texts.

Usage: check_ephem_cli.py PROGRAM [EPHEMERIS_DUMP]
"""
import csv
import datetime
import hashlib
import io
import json
import os
import pty
import re
import subprocess
import sys
import threading

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from shortest_text import is_shortest  # noqa: E402

PROGRAM = sys.argv[1]
DUMP = sys.argv[2] if len(sys.argv) > 2 else None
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
check(set(e) == {"LocalDate", "LocalTime", "UtcDate", "UtcTime", "UtcIso", "LocalIso", "Instant",
                 "SiderealHours", "Moon",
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
    (["--date", "2000-01-01", "--lon", "-8.21E"], "--lon"),
    (["--date", "2000-01-01", "--lon", "8.21N"], "--lon"),
    (["--date", "2000-01-01", "--lon", "181W"], "--lon"),
    (["--date", "2000-01-01", "--lon", "E"], "--lon"),
    (["--date", "2000-01-01", "--lat", "47.42E"], "--lat"),
    (["--date", "2000-01-01", "--lat", "+47N"], "--lat"),
    (["--date", "2000-01-01", "--lat", "90.5S"], "--lat"),
    (["--date", "2000-01-01", "--zone", "1.001"], "--zone"),
    (["--date", "now", "--time", "12:00"], "--time"),
]:
    r = run(args)
    lines = r.stderr.decode().splitlines()
    check(r.returncode == 2 and len(lines) == 1 and name in lines[0] and not r.stdout,
          "%s -> %d %r" % (args, r.returncode, lines))

# Long ranges: many chunks of instants on several threads come out in order, byte for byte as
# the single-threaded output, and as the tool wrote them before it ran on threads (pinned
# digests). The csv and json numbers' last digits depend on the build's floating-point code
# (a sanitizer build differs), so their digest is of the texts around the numbers and of each
# number to 6 significant digits; each number itself must be the shortest text of its value.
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
    bad = [x for x in numbers if not is_shortest(x.decode())]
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
ISO_JSON = re.compile(rb', "UtcIso": "([^"]*)", "LocalIso": "([^"]*)"')


def without_iso(out, form):
    """The output without the ISO 8601 times, and the (UtcIso, LocalIso) pairs in order."""
    if form == "json":
        return ISO_JSON.sub(b"", out), [(u.decode(), l.decode()) for u, l in ISO_JSON.findall(out)]
    if form == "csv":
        lines = out.split(b"\n")
        check(lines[0].endswith(b",UtcIso,LocalIso"), "csv header ends with the ISO columns")
        pairs = [tuple(f.strip(b'"').decode() for f in line.split(b",")[-2:]) for line in lines[1:]
                 if line]
        return b"\n".join(line.rsplit(b",", 2)[0] for line in lines), pairs
    return out, []


def check_iso_times(pairs, texts, zone, step, what):
    """Each UtcIso and LocalIso name the same instant, with the zone's offset; they advance by
    the step; from 1582-10-15 on the ISO dates are those of the date texts."""
    check(pairs, "%s: no ISO times" % what)
    offset = datetime.timedelta(hours=zone)
    previous = None
    for (utc_text, local_text), (local_date, utc_date) in zip(pairs, texts):
        utc = datetime.datetime.fromisoformat(utc_text)
        local = datetime.datetime.fromisoformat(local_text)
        if not (utc_text.endswith("Z") and utc == local and local.utcoffset() == offset):
            check(False, "%s: %s and %s" % (what, utc_text, local_text))
            return
        if previous is not None and utc - previous != step:
            check(False, "%s: %s follows %s" % (what, utc_text, previous))
            return
        previous = utc
        for iso, text in ((utc, utc_date), (local, local_date)):
            if iso.year > 1582 and "%2d. %2d %d" % (iso.day, iso.month, iso.year) != text:
                check(False, "%s: %s against the text %r" % (what, iso, text))
                return


def date_texts(out, form):
    if form == "json":
        return [(x["LocalDate"], x["UtcDate"]) for x in json.loads(out)]
    return [(row[0], row[2]) for row in list(csv.reader(io.StringIO(out.decode())))[1:]]


STEPS = {"1m": datetime.timedelta(minutes=1), "17m": datetime.timedelta(minutes=17)}
for form, args, pinned in PINNED:
    outputs = {}
    for jobs in ([], ["--jobs", "1"], ["--jobs", "4"], ["--jobs", "7"]):
        r = run(args + jobs)
        check(r.returncode == 0 and not r.stderr, "%s %s exit %d" % (args, jobs, r.returncode))
        outputs[" ".join(jobs) or "default"] = r.stdout
    check(len(set(outputs.values())) == 1,
          "%s: outputs differ between --jobs values %s" % (" ".join(args), list(outputs)))
    # The numbers and the texts of the other columns are as pinned; the ISO times agree with them.
    out, pairs = without_iso(outputs["--jobs 1"], form)
    if form != "table":
        check_iso_times(pairs, date_texts(outputs["--jobs 1"], form),
                        float(args[args.index("--zone") + 1]), STEPS[args[args.index("--step") + 1]],
                        " ".join(args))
    digest, bad = pinned_digest(out, form)
    check(digest == pinned, "%s: output differs from the pinned one: %s" % (" ".join(args), digest))
    check(not bad, "%s: numbers not in their shortest texts: %r" % (" ".join(args), bad[:5]))

# The numbers are the engine's own doubles: every csv and json number reads back as exactly the
# value the engine computes for the instant (ephemeris_dump writes it in 17 digits), in both
# precisions; and the fixed instants are written as the shortest texts.
PLANETS = ["Mercury", "Venus", "Mars", "Jupiter", "Saturn", "Uranus", "Neptune", "Pluto"]


def dump_key(column):
    group, _, key = column.partition(".")
    return "P%d.%s" % (PLANETS.index(group) + 1, key) if group in PLANETS else column


def engine_values(local_isos, lon, lat, zone, high):
    """The dump's fields for local instants given as ISO texts (years after 1582)."""
    lines = "".join("%s %s %s %s %s %s %s %s %s %d\n" % (
        t[0:4], t[5:7], t[8:10], t[11:13], t[14:16], t[17:19], lon, lat, zone, high)
        for t in local_isos)
    out = subprocess.run([DUMP], input=lines.encode(), capture_output=True, check=True).stdout
    return [dict(item.split("=", 1) for item in line.split("\t")) for line in out.decode().splitlines()]


if DUMP:
    place = ["--zone", "-5", "--lon", "75", "--lat", "-33.9"]
    span = ["--date", "1999-12-30", "--time", "05:30", "--to", "2000-01-02", "--step", "17h"]
    for precision in ([], ["--low"]):
        r = run(span + place + precision + ["--format", "csv"])
        rows = list(csv.DictReader(io.StringIO(r.stdout.decode())))
        want = engine_values([row["LocalIso"] for row in rows], 75, -33.9, -5, not precision)
        columns = [c for c in rows[0] if c not in ("LocalDate", "LocalTime", "UtcDate", "UtcTime",
                                                   "UtcIso", "LocalIso")]
        check(len(rows) == 5 and len(want) == 5 and len(columns) == 99,
              "values: %d rows, %d columns" % (len(rows), len(columns)))
        differ = ["%s %s: %s against %s" % (row["LocalIso"], c, row[c], w[dump_key(c)])
                  for row, w in zip(rows, want) for c in columns
                  if float(row[c]) != float(w[dump_key(c)])]
        check(not differ, "csv numbers %s differ from the engine's: %r" % (precision, differ[:3]))
        records = json.loads(run(span + place + precision + ["--format", "json"]).stdout)
        flat = [dict([(k, v) for k, v in x.items() if not isinstance(v, dict)] +
                     [(g + "." + k, v) for g, m in x.items() if isinstance(m, dict)
                      for k, v in m.items()]) for x in records]
        check([{c: x[c] for c in columns} for x in flat] ==
              [{c: float(row[c]) for c in columns} for row in rows],
              "json numbers %s differ from csv's" % precision)
r = run(REFERENCE + ["--format", "csv", "--delta-t", "0.1"])
row = list(csv.DictReader(io.StringIO(r.stdout.decode())))[0]
check(row["Instant"] == "2451545.000005" and row["DeltaT"] == "0.1",
      "shortest texts: Instant %r, DeltaT %r" % (row["Instant"], row["DeltaT"]))
check(b'"Instant": 2451545.000005,' in run(REFERENCE + ["--format", "json"]).stdout,
      "json Instant in its shortest text")

# ISO 8601 times: the zone's offset in hours and minutes; UTC on the other side of midnight and of
# the year's end; before the calendar change the proleptic Gregorian date of the Julian one.
for args, utc_iso, local_iso in [
    (["--date", "2024-04-08", "--time", "13:00", "--zone", "1"], "2024-04-08T12:00:00Z",
     "2024-04-08T13:00:00+01:00"),
    (["--date", "2024-04-08", "--time", "13:00"], "2024-04-08T13:00:00Z", "2024-04-08T13:00:00+00:00"),
    (["--date", "2000-01-01", "--time", "03:15:07", "--zone", "5.75"], "1999-12-31T21:30:07Z",
     "2000-01-01T03:15:07+05:45"),
    (["--date", "1999-12-31", "--time", "22:00", "--zone", "-3.5"], "2000-01-01T01:30:00Z",
     "1999-12-31T22:00:00-03:30"),
    (["--date", "1582-10-04", "--time", "23:00", "--zone", "1"], "1582-10-14T22:00:00Z",
     "1582-10-14T23:00:00+01:00"),
    (["--date", "1582-10-15", "--time", "00:30", "--zone", "1"], "1582-10-14T23:30:00Z",
     "1582-10-15T00:30:00+01:00"),
    (["--date", "0001-01-01", "--zone", "14"], "0000-12-29T10:00:00Z", "0000-12-30T00:00:00+14:00"),
]:
    for form in ("csv", "json"):
        r = run(args + ["--format", form])
        out = r.stdout.decode()
        if form == "csv":
            row = list(csv.reader(io.StringIO(out)))[1]
            got = (row[-2], row[-1])
        else:
            got = (json.loads(out)[0]["UtcIso"], json.loads(out)[0]["LocalIso"])
        check(r.returncode == 0 and got == (utc_iso, local_iso), "%s %s: %r" % (form, args, got))

# Hemisphere letters: east and south turn the sign (longitudes count west positive).
for lettered, signed in [(["--lon", "8.21E", "--lat", "47.42N"], ["--lon", "-8.21", "--lat", "47.42"]),
                         (["--lon", "73.6W", "--lat", "33.9S"], ["--lon", "73.6", "--lat", "-33.9"]),
                         (["--lon", "180e", "--lat", "90s"], ["--lon", "-180", "--lat", "-90"]),
                         (["--lon", "0E", "--lat", "0S"], ["--lon", "0", "--lat", "0"])]:
    a = run(["--date", "2000-01-01", "--format", "csv"] + lettered)
    b = run(["--date", "2000-01-01", "--format", "csv"] + signed)
    check(a.returncode == 0 and a.stdout == b.stdout, "%s as %s" % (lettered, signed))

# --date now: the computer's UTC, in the zone given.
before = datetime.datetime.now(datetime.timezone.utc).replace(microsecond=0)
r = run(["--date", "now", "--zone", "5.5", "--format", "json"])
after = datetime.datetime.now(datetime.timezone.utc)
now = json.loads(r.stdout)[0] if r.returncode == 0 else {}
utc = datetime.datetime.fromisoformat(now.get("UtcIso", "0001-01-01T00:00:00Z"))
check(before <= utc <= after and now["LocalIso"].endswith("+05:30") and
      datetime.datetime.fromisoformat(now["LocalIso"]) == utc, "--date now: %r" % now)


# Progress: on a terminal a long range shows it on standard error and clears it at the end; not
# while the output itself goes to the terminal, and never in a pipe (the pinned runs above).
def run_on_terminal(args, output_too):
    """Runs with standard error (and standard output when asked) on a pseudo terminal; returns
    the exit code, what standard output got, and what the terminal got."""
    master, slave = pty.openpty()
    p = subprocess.Popen([PROGRAM] + args, stdout=slave if output_too else subprocess.PIPE,
                         stderr=slave, stdin=subprocess.DEVNULL)
    os.close(slave)
    chunks = []

    def read_terminal():
        while True:
            try:
                data = os.read(master, 65536)
            except OSError:  # EIO once the program has ended
                return
            if not data:
                return
            chunks.append(data)

    reader = threading.Thread(target=read_terminal)
    reader.start()
    out = p.communicate()[0] or b""
    reader.join()
    os.close(master)
    return p.returncode, out, b"".join(chunks)


LONG = ["--date", "2000-01-01", "--to", "2000-01-03", "--step", "1m", "--low", "--format", "csv"]
code, out, terminal = run_on_terminal(LONG, False)
check(code == 0 and out == run(LONG).stdout, "output with progress shown")
check(terminal.startswith(b"\rzenitharo-ephem: 4% (128 of 2881 instants)\x1b[K") and
      b"\rzenitharo-ephem: 100% (2881 of 2881 instants)\x1b[K" in terminal and
      terminal.endswith(b"\r\x1b[K"), "progress on a terminal: %r" % terminal[-200:])
code, out, terminal = run_on_terminal(LONG[:2] + ["--to", "2000-01-02"] + LONG[4:], False)
check(code == 0 and terminal == b"", "no progress for a short range: %r" % terminal[:200])
code, out, terminal = run_on_terminal(LONG, True)
check(code == 0 and b"instants" not in terminal and terminal.count(b"\n") == 2882,
      "no progress over the output on the terminal")

r = run(["--version"])
check(r.returncode == 0 and r.stdout.startswith(b"zenitharo-ephem (Zenitharo V6.2) ") and not r.stderr,
      "--version: %r" % r.stdout)
r = run(["--help"])
check(r.returncode == 0 and b"WEST" in r.stdout, "help names the longitude convention")
check(b"--jobs N" in r.stdout, "help names --jobs")

for f in failures:
    print("FAILED:", f)
sys.exit(1 if failures else 0)
