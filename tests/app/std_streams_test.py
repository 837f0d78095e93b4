#!/usr/bin/python3
"""The programs' output that cannot be written: standard output on a full device
and snapshots onto one are reported on standard error and give exit code 1; the
--help texts list the exit codes that the programs give.

Usage: std_streams_test.py --data SHIPPED_DATA_DIR [--zenitharo PATH] [--zenitharo-db PATH]
                           [--zenitharo-ephem PATH]
"""
import argparse
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest

ARGS = None
FULL = "No space left on device"
REFERENCE = ["--date", "2000-01-01", "--time", "13:00:00", "--zone", "1", "--lon", "-8.21",
             "--lat", "47.42"]


def program(name):
    path = getattr(ARGS, name.replace("-", "_"))
    return os.path.abspath(path) if path else None


class StdStreamsTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.work = os.path.join(self.dir.name, "work")
        shutil.copytree(ARGS.data, self.work)
        self.city = os.path.join(self.work, "CITY.DBF")

    def tearDown(self):
        self.dir.cleanup()

    def run_program(self, name, args, stdout):
        return subprocess.run([program(name)] + args, stdin=subprocess.DEVNULL, stdout=stdout,
                              stderr=subprocess.PIPE, cwd=self.dir.name)

    def cases(self):
        """(program, arguments) that print on standard output."""
        tbx = os.path.join(self.work, "LOCATION.TBX")
        all_cases = [
            ("zenitharo-db", ["dump", self.city]),
            ("zenitharo-db", ["check", self.city]),
            ("zenitharo-db", ["index", self.city, "LOCATION", tbx]),
            ("zenitharo-db", ["--help"]),
            ("zenitharo-ephem", REFERENCE),
            ("zenitharo-ephem", REFERENCE + ["--format", "csv"]),
            ("zenitharo-ephem", REFERENCE + ["--format", "json"]),
            ("zenitharo-ephem", REFERENCE + ["--format", "json", "--to", "2000-03-01"]),
            # A long range on threads: the writer gives up at the first failed write.
            ("zenitharo-ephem", REFERENCE + ["--format", "csv", "--to", "2000-01-05", "--step", "1m",
                                             "--jobs", "4"]),
            ("zenitharo-ephem", ["--help"]),
            ("zenitharo", ["--headless", "--dir", self.work, "--keys", "<Esc>", "x"]),
            ("zenitharo", ["--help"]),
            ("zenitharo", ["--version"]),
        ]
        return [(name, args) for name, args in all_cases if program(name)]

    def test_standard_output_on_a_full_device_gives_exit_code_1(self):
        for name, args in self.cases():
            what = " ".join([name] + args)
            fine = self.run_program(name, args, subprocess.PIPE)
            self.assertEqual(fine.returncode, 0, what + ": " + fine.stderr.decode())
            self.assertNotEqual(fine.stdout, b"", what)
            with open("/dev/full", "wb") as full:
                r = self.run_program(name, args, full)
            self.assertEqual(r.returncode, 1, what)
            self.assertIn("%s: cannot write to standard output: %s\n" % (name, FULL),
                          r.stderr.decode(), what)

    def test_a_snapshot_onto_a_full_device_gives_exit_code_1(self):
        if not program("zenitharo"):
            self.skipTest("zenitharo is not built")
        # A link to the device: the snapshot goes where it points, the link stays.
        link = os.path.join(self.dir.name, "full.png")
        os.symlink("/dev/full", link)
        good = os.path.join(self.dir.name, "good.png")
        runs = [
            ["--snap", link, "--keys", "<Esc>", "x"],
            ["--snap", good, "--keys", "<snap:%s> <Esc>" % link],
            ["--snap", link, "--keys", "<snap:%s> <Esc>" % good],
        ]
        for args in runs:
            if os.path.exists(good):
                os.remove(good)
            r = self.run_program("zenitharo", ["--headless", "--dir", self.work] + args,
                                 subprocess.DEVNULL)
            what = " ".join(args)
            self.assertEqual(r.returncode, 1, what + ": " + r.stderr.decode())
            self.assertIn("zenitharo: snapshot %s: cannot write %s: %s\n" % (link, link, FULL),
                          r.stderr.decode(), what)
            self.assertEqual(os.readlink(link), "/dev/full", what)
            self.assertTrue(stat.S_ISCHR(os.stat("/dev/full").st_mode))
            self.assertFalse(os.path.lexists(link + ".tmp"), what)
            if "good" in what:
                with open(good, "rb") as f:
                    self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n", what)

    def test_help_lists_the_exit_codes_that_the_program_gives(self):
        cases = [  # program, lines of --help, bad arguments, the exit code documented for them
            ("zenitharo", ["Exit codes: 0 done, 1 failure", "64 bad usage"], ["--nonsense"], 64),
            ("zenitharo-db", ["exit codes:", "  0  done", "  1  failure", "  2  bad usage"],
             ["nonsense"], 2),
            ("zenitharo-ephem", ["Exit codes: 0 done, 1 the output could not be written, 2 bad usage."],
             ["--nonsense"], 2),
        ]
        for name, lines, bad, code in cases:
            if not program(name):
                continue
            r = self.run_program(name, ["--help"], subprocess.PIPE)
            self.assertEqual(r.returncode, 0, name)
            for line in lines:
                self.assertIn(line, r.stdout.decode(), name)
            self.assertEqual(self.run_program(name, bad, subprocess.PIPE).returncode, code, name)

if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--data", required=True)
    for name in ("zenitharo", "zenitharo-db", "zenitharo-ephem"):
        parser.add_argument("--" + name)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
