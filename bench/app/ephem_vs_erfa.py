#!/usr/bin/python3
"""Times zenitharo-ephem writing a range of instants as CSV against a vectorised ERFA pipeline
(Debian's python3-erfa over numpy arrays) computing the apparent places of the same bodies at
the same instants, in turns within one run, and prints the ratio tool / ERFA.

The tool is timed as a whole process (start-up, computation, every CSV text written to --out).
ERFA is timed in this process around the computation only: the instants are ready in an array
and the module is loaded. Each round times one of each; the ratio is taken round by round and
its median printed, so a drift of the machine's speed between rounds does not enter it.

ERFA pipeline per instant (TT = TDB, UT1 = TT - 69.184 s): epv00 for the Earth, pnm06a (or the shorter
pnm00b, --matrix 00b) for the bias-precession-nutation matrix, gst06 for the sidereal time; the Sun as minus the Earth's
heliocentric position; the Moon from moon98 with its light time; Mercury ... Neptune from
plan94 with one light-time pass; stellar aberration (ab) with the Earth's barycentric velocity
for the Sun and the planets; then the matrix, RA/Dec and hd2ae's azimuth and altitude. ERFA has
no Pluto: 9 bodies against the tool's 10.

The ERFA pipeline runs on one processor (numpy's functions do), the tool on --jobs threads
(default: its own); --jobs 1 compares one processor with one.

With --format-loop LOOP (bench/app's ephem_format_loop) each round also times the plain loop
that writes the tool's CSV again from its values in memory (the same bytes, checked once): the
ratio tool / loop is what the tool costs beyond formatting and writing its output.

Usage: ephem_vs_erfa.py PROGRAM [--instants N] [--rounds R] [--low] [--jobs J] [--out FILE]
                        [--matrix 06a|00b] [--format-loop LOOP]
"""
import argparse
import datetime
import filecmp
import os
import statistics
import subprocess
import sys
import tempfile
import time

import erfa
import numpy as np

LAT, EAST_LON = 47.42, 8.21  # the observer of the tool's reference instant
DT_SEC = 69.184
AULT_DAYS = erfa.AULT / erfa.DAYSEC
START = datetime.datetime(2024, 1, 1, 0, 0, 0)


def tool_arguments(args):
    """The tool's range: N instants one minute apart from START (UTC)."""
    end = START + datetime.timedelta(minutes=args.instants - 1)
    a = ["--date", START.strftime("%Y-%m-%d"), "--time", START.strftime("%H:%M:%S"),
         "--to", end.strftime("%Y-%m-%dT%H:%M:%S"), "--step", "1m", "--lon", str(-EAST_LON),
         "--lat", str(LAT), "--format", "csv"]
    if args.low:
        a.append("--low")
    if args.jobs:
        a += ["--jobs", str(args.jobs)]
    return a


def instants(n):
    """The same instants as Julian Days (taken as TT)."""
    jd0 = 2460310.5  # 2024-01-01 00:00
    return jd0 + np.arange(n, dtype=np.float64) / 1440.0


def aberrate(p, vb, s):
    v = vb * AULT_DAYS
    bm1 = np.sqrt(1.0 - np.einsum("ij,ij->i", v, v))
    _, pn = erfa.pn(p)
    return erfa.ab(pn, v, s, bm1)


def finish(p, rnpb, gast, out):
    ra, dec = erfa.c2s(erfa.rxp(rnpb, p))
    ra = erfa.anp(ra)
    az, el = erfa.hd2ae(gast + np.radians(EAST_LON) - ra, dec, np.radians(LAT))
    out.append((ra, dec, az, el))


def erfa_pipeline(tt, matrix):
    """Apparent RA, Dec, azimuth, altitude of the Sun, the Moon and Mercury ... Neptune."""
    out = []
    pvh, pvb = erfa.epv00(tt, 0.0)
    rnpb = matrix(tt, 0.0)
    gast = erfa.gst06(tt - DT_SEC / 86400.0, 0.0, tt, 0.0, rnpb)
    earth = pvh["p"]
    s = erfa.pm(earth)
    finish(aberrate(-earth, pvb["v"], s), rnpb, gast, out)  # the Sun
    moon = erfa.moon98(tt, 0.0)
    tau = erfa.pm(moon["p"]) * AULT_DAYS
    finish(moon["p"] - moon["v"] * tau[:, None], rnpb, gast, out)
    for number in (1, 2, 4, 5, 6, 7, 8):  # Mercury, Venus, Mars, Jupiter ... Neptune
        p = erfa.plan94(tt, 0.0, number)["p"] - earth
        tau = erfa.pm(p) * AULT_DAYS
        p = erfa.plan94(tt, -tau, number)["p"] - earth  # one light-time pass
        finish(aberrate(p, pvb["v"], s), rnpb, gast, out)
    return out


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("program")
    parser.add_argument("--instants", type=int, default=100000)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--low", action="store_true", help="the tool's low precision")
    parser.add_argument("--jobs", type=int, help="the tool's --jobs (default: its own)")
    parser.add_argument("--out", default="/dev/null", help="where the tool's CSV goes")
    parser.add_argument("--matrix", choices=("06a", "00b"), default="06a")
    parser.add_argument("--format-loop", help="the plain formatting loop's program")
    args = parser.parse_args()
    matrix = erfa.pnm06a if args.matrix == "06a" else erfa.pnm00b

    command = [args.program] + tool_arguments(args)
    tt = instants(args.instants)
    # One untimed run of each: files in the page cache, the pipeline's code paths warm.
    with open(args.out, "wb") as sink:
        r = subprocess.run(command, stdout=sink)
    if r.returncode != 0:
        sys.exit("the tool failed with exit code %d: %s" % (r.returncode, " ".join(command)))
    erfa_pipeline(tt, matrix)
    work = tempfile.mkdtemp(prefix="ephem_vs_erfa.")
    csv_in, csv_again = os.path.join(work, "tool.csv"), os.path.join(work, "loop.csv")
    if args.format_loop:
        with open(csv_in, "wb") as sink:
            subprocess.run(command, stdout=sink, check=True)

    def format_loop(out=args.out):
        r = subprocess.run([args.format_loop, csv_in, out], capture_output=True, check=True,
                           text=True)
        return float(r.stdout)

    if args.format_loop:
        format_loop(csv_again)  # once to a file, compared; timed, to where the tool writes
        if not filecmp.cmp(csv_in, csv_again, shallow=False):
            sys.exit("the formatting loop did not write the tool's bytes")

    tool_times, erfa_times, ratios, loop_times, loop_ratios = [], [], [], [], []
    for _ in range(args.rounds):
        with open(args.out, "wb") as sink:
            t0 = time.perf_counter()
            subprocess.run(command, stdout=sink, check=True)
            t1 = time.perf_counter()
        result = erfa_pipeline(tt, matrix)
        t2 = time.perf_counter()
        assert len(result) == 9 and result[0][0].shape == tt.shape
        tool_times.append(t1 - t0)
        erfa_times.append(t2 - t1)
        ratios.append((t1 - t0) / (t2 - t1))
        if args.format_loop:
            loop_times.append(format_loop())
            loop_ratios.append((t1 - t0) / loop_times[-1])

    def spread(xs, unit=""):
        return "median %.3f%s (min %.3f, max %.3f)" % (statistics.median(xs), unit, min(xs),
                                                        max(xs))

    print("instants %d, %s precision, tool --jobs %s, ERFA pnm%s, %d rounds" %
          (args.instants, "low" if args.low else "high", args.jobs or "default", args.matrix,
           args.rounds))
    print("tool (whole process, CSV to %s): %s" % (args.out, spread(tool_times, " s")))
    print("ERFA vectorised (computation only): %s" % spread(erfa_times, " s"))
    print("ratio tool / ERFA, round by round: %s" % spread(ratios))
    if args.format_loop:
        print("formatting loop (the same bytes from memory): %s" % spread(loop_times, " s"))
        print("ratio tool / formatting loop, round by round: %s" % spread(loop_ratios))
    for f in (csv_in, csv_again):
        if os.path.exists(f):
            os.remove(f)
    os.rmdir(work)


if __name__ == "__main__":
    main()
