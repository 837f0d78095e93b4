#!/usr/bin/python3
"""--tz NAME of zenitharo-ephem and zenitharo-almanac: a named zone's offset in force at the start.

Usage: /usr/bin/python3 tests/app/tz_option_test.py --bin DIR

A run with --tz must give exactly the output of the same run with --zone set to the
zone's offset at its start (summer time included, a local time the clock skips or shows
twice resolved as the program does), and --dir takes the TZ= of Location.cfg alike.
Names the zone table lacks, and --tz beside --zone, are bad usage (exit code 2).
"""

import argparse
import json
import os
import subprocess
import sys
import tempfile
import unittest

BIN = ""


def run(tool, *args):
    return subprocess.run([os.path.join(BIN, tool)] + list(args), capture_output=True, text=True)


class EphemTz(unittest.TestCase):
    def first(self, *args):
        r = run("zenitharo-ephem", "--format", "json", *args)
        self.assertEqual(r.returncode, 0, r.stderr)
        return json.loads(r.stdout)[0]

    def test_the_offset_in_force_at_the_local_instant(self):
        # (date, time, zone name, UTC of it, the --zone that gives the same output)
        cases = [
            ("2026-07-01", "14:00", "Europe/Zurich", "2026-07-01T12:00:00Z", "2"),
            ("2026-01-01", "13:00", "europe/ZURICH", "2026-01-01T12:00:00Z", "1"),
            # Skipped in spring: the instant of 03:30 summer time.
            ("2026-03-29", "02:30", "Europe/Zurich", "2026-03-29T01:30:00Z", "1"),
            # Shown twice in autumn: its first occurrence, still in summer time.
            ("2026-10-25", "02:30", "Europe/Zurich", "2026-10-25T00:30:00Z", "2"),
            ("2026-01-01", "12:00", "Pacific/Chatham", "2025-12-31T22:15:00Z", "13.75"),
            ("2026-07-01", "12:00", "Australia/Lord_Howe", "2026-07-01T01:30:00Z", "10.5"),
            ("1995-07-01", "12:00", "Europe/Istanbul", "1995-07-01T09:00:00Z", "3"),
        ]
        for date, time, name, utc, zone in cases:
            with self.subTest(name=name, date=date):
                named = self.first("--date", date, "--time", time, "--tz", name)
                self.assertEqual(named["UtcIso"], utc)
                self.assertEqual(named, self.first("--date", date, "--time", time, "--zone", zone))

    def test_a_range_keeps_the_offset_of_its_start(self):
        r = run("zenitharo-ephem", "--date", "2026-03-28", "--to", "2026-03-30", "--tz",
                "Europe/Zurich", "--format", "json")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual([e["LocalIso"][-6:] for e in json.loads(r.stdout)], ["+01:00"] * 3)

    def test_bad_names_and_both_zones_are_bad_usage(self):
        for args, message in [
                (["--tz", "Europe/Atlantis"], "--tz: unknown time zone \"Europe/Atlantis\""),
                (["--tz", ""], "--tz: unknown time zone"),
                (["--tz", "Europe/Zurich", "--zone", "1"], "--tz: cannot be given with --zone"),
                (["--tz"], "--tz"),
        ]:
            with self.subTest(args=args):
                r = run("zenitharo-ephem", "--date", "2026-01-01", *args)
                self.assertEqual(r.returncode, 2)
                self.assertIn(message, r.stderr)
                self.assertEqual(r.stdout, "")


class AlmanacTz(unittest.TestCase):
    PLACE = ["--lon", "8.54E", "--lat", "47.37N", "--events", "rise-set,phases",
             "--format", "csv"]

    def events(self, *args):
        r = run("zenitharo-almanac", *(list(args) + self.PLACE))
        self.assertEqual(r.returncode, 0, r.stderr)
        return r.stdout

    def test_the_offset_in_force_at_the_start(self):
        cases = [
            (["--from", "2026-07-01", "--days", "2"], "2"),
            (["--from", "2026-01-01", "--days", "2"], "1"),
            # An instant: the change to summer time is at 01:00 UTC on 29 March.
            (["--from", "2026-03-29T00:59:59Z", "--days", "1"], "1"),
            (["--from", "2026-03-29T01:00:00Z", "--days", "1"], "2"),
        ]
        for args, zone in cases:
            with self.subTest(args=args):
                named = self.events(*(args + ["--tz", "Europe/Zurich"]))
                self.assertEqual(named, self.events(*(args + ["--zone", zone])))
                self.assertIn("+0%s:00," % zone, named)

    def test_dir_takes_the_named_zone_of_location_cfg(self):
        with tempfile.TemporaryDirectory() as folder:
            def almanac_of(cfg):
                with open(os.path.join(folder, "Location.cfg"), "w", newline="") as f:
                    f.write(cfg)
                r = run("zenitharo-almanac", "--dir", folder, "--from", "2026-07-01",
                        "--events", "rise-set", "--bodies", "Sun", "--format", "csv")
                self.assertEqual(r.returncode, 0, r.stderr)
                return r.stdout
            base = "PLACE=Zurich\r\nLONGITUDE=8.54EL\r\nLATITUDE=47.37NB\r\nZONE=1\r\n"
            self.assertIn("+01:00,", almanac_of(base))
            self.assertIn("+02:00,", almanac_of(base + "TZ=Europe/Zurich\r\n"))

    def test_bad_names_and_both_zones_are_bad_usage(self):
        for args, message in [
                (["--tz", "Mars/Olympus"], "--tz: unknown time zone \"Mars/Olympus\""),
                (["--tz", "Europe/Zurich", "--zone", "1"], "--zone: cannot be given with --tz"),
                (["--zone", "1", "--tz", "Europe/Zurich"], "--tz: cannot be given with --zone"),
        ]:
            with self.subTest(args=args):
                r = run("zenitharo-almanac", "--lon", "0", "--lat", "0", *args)
                self.assertEqual(r.returncode, 2)
                self.assertIn(message, r.stderr)
        r = run("zenitharo-almanac", "--dir", ".", "--tz", "Europe/Zurich")
        self.assertEqual(r.returncode, 2)
        self.assertIn("--dir: cannot be given with --lon, --lat, --zone or --tz", r.stderr)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", required=True)
    args, rest = parser.parse_known_args()
    BIN = args.bin
    unittest.main(argv=[sys.argv[0]] + rest)
