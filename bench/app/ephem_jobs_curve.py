#!/usr/bin/python3
"""Times zenitharo-ephem writing 100,000 instants as CSV with --jobs 1, 2, 4, 8, 15 and with
its default, in turns within one run (each round runs every setting once, in a shuffled
order), and prints each setting's median time and its speed-up over --jobs 1, with the
machine's load average before and after (a shared machine's other work shows there).

Usage: ephem_jobs_curve.py PROGRAM [--instants N] [--rounds R] [--low] [--jobs LIST]
"""
import argparse
import os
import random
import statistics
import subprocess
import time

from ephem_vs_erfa import tool_arguments


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("program")
    parser.add_argument("--instants", type=int, default=100000)
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--low", action="store_true", help="the tool's low precision")
    parser.add_argument("--jobs", default="1,2,4,8,15", help="comma list of --jobs values")
    args = parser.parse_args()
    settings = [int(j) for j in args.jobs.split(",")] + [None]
    base = argparse.Namespace(instants=args.instants, low=args.low, jobs=None)
    command = [args.program] + tool_arguments(base)
    times = {s: [] for s in settings}
    subprocess.run(command, stdout=subprocess.DEVNULL, check=True)  # untimed: a warm cache
    load_before = os.getloadavg()
    for _ in range(args.rounds):
        order = settings[:]
        random.shuffle(order)
        for s in order:
            extra = [] if s is None else ["--jobs", str(s)]
            t0 = time.perf_counter()
            subprocess.run(command + extra, stdout=subprocess.DEVNULL, check=True)
            times[s].append(time.perf_counter() - t0)
    load_after = os.getloadavg()
    print("instants %d, %s precision, %d rounds, %d processors online, load average %.1f "
          "before, %.1f after" % (args.instants, "low" if args.low else "high", args.rounds,
                                  os.cpu_count(), load_before[0], load_after[0]))
    one = statistics.median(times[settings[0]])
    for s in settings:
        m = statistics.median(times[s])
        print("--jobs %-7s median %.3f s (min %.3f, max %.3f), speed-up %.2f" %
              (s if s is not None else "default", m, min(times[s]), max(times[s]), one / m))


if __name__ == "__main__":
    main()
