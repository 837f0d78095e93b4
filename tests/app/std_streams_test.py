#!/usr/bin/python3
"""The programs' output that cannot be written: standard output on a full device
and snapshots onto one are reported on standard error and give exit code 1; the
--help and --version texts and the exit codes are alike in all three programs.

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
            ("zenitharo-db", ["--version"]),
            ("zenitharo-ephem", REFERENCE),
            ("zenitharo-ephem", REFERENCE + ["--format", "csv"]),
            ("zenitharo-ephem", REFERENCE + ["--format", "json"]),
            ("zenitharo-ephem", REFERENCE + ["--format", "json", "--to", "2000-03-01"]),
            # A long range on threads: the writer gives up at the first failed write.
            ("zenitharo-ephem", REFERENCE + ["--format", "csv", "--to", "2000-01-05", "--step", "1m",
                                             "--jobs", "4"]),
            ("zenitharo-ephem", ["--help"]),
            ("zenitharo-ephem", ["--version"]),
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

    def test_help_and_version_and_the_exit_codes_are_alike_in_every_program(self):
        # --help and --version on standard output with exit code 0; --help in the form manual
        # page generators read (a "Usage:" line, options indented by two blanks) with the same
        # exit codes, which bad usage then gives with one line that names the program.
        cases = [  # program, bad arguments
            ("zenitharo", ["--nonsense"]),
            ("zenitharo", ["--keys", "<Nope>"]),
            ("zenitharo-db", ["nonsense"]),
            ("zenitharo-db", []),
            ("zenitharo-db", ["--nonsense"]),
            ("zenitharo-db", ["index", "ONLY.DBF"]),
            ("zenitharo-ephem", ["--nonsense"]),
        ]
        for name, bad in cases:
            if not program(name):
                continue
            r = self.run_program(name, ["--help"], subprocess.PIPE)
            text = r.stdout.decode()
            self.assertEqual((r.returncode, r.stderr), (0, b""), name)
            self.assertTrue(text.startswith("Usage: %s " % name), name)
            self.assertIn("\n  --help ", text, name)
            self.assertIn("\n  --version ", text, name)
            self.assertIn("Exit codes: 0 done, 1 failure", " ".join(text.split()), name)
            self.assertIn("2 bad usage.", " ".join(text.split()), name)
            r = self.run_program(name, ["--version"], subprocess.PIPE)
            self.assertEqual((r.returncode, r.stderr), (0, b""), name)
            self.assertRegex(r.stdout.decode(), r"^(Zenitharo V6\.2 \(build|%s \(Zenitharo V6\.2\)) [0-9.]+\)?\n$"
                             % name)
            r = self.run_program(name, bad, subprocess.PIPE)
            lines = r.stderr.decode().splitlines()
            self.assertEqual(r.returncode, 2, "%s %s" % (name, bad))
            self.assertEqual(len(lines), 1, "%s %s: %s" % (name, bad, lines))
            self.assertTrue(lines[0].startswith(name + ": "), "%s %s: %s" % (name, bad, lines))
            self.assertEqual(r.stdout, b"", "%s %s" % (name, bad))

if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--data", required=True)
    for name in ("zenitharo", "zenitharo-db", "zenitharo-ephem"):
        parser.add_argument("--" + name)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
