#!/usr/bin/python3
"""The programs' output that cannot be written: standard output on a full device
and snapshots onto one are reported on standard error and give exit code 1; the
--help and --version texts and the exit codes are alike in all three programs.
Standard output closed at the start is refused before anything is done; a reader
that goes away ends the output quietly with exit code 1; a snapshot replaces only
a PNG; every exit code a program gives is listed in its --help.

Usage: std_streams_test.py --data SHIPPED_DATA_DIR [--zenitharo PATH] [--zenitharo-db PATH]
                           [--zenitharo-ephem PATH]
"""
import argparse
import os
import re
import resource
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

    def fresh_work(self):
        """The working folder as shipped again."""
        shutil.rmtree(self.work)
        shutil.copytree(ARGS.data, self.work)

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

    def test_standard_output_closed_at_the_start_is_refused(self):
        new_index = os.path.join(self.work, "NEW.TBX")
        snap = os.path.join(self.dir.name, "closed.png")
        cases = [
            ("zenitharo-db", ["dump", self.city]),
            ("zenitharo-db", ["check", self.city]),
            ("zenitharo-db", ["index", self.city, "LOCATION", new_index]),
            ("zenitharo-db", ["--help"]),
            ("zenitharo-ephem", REFERENCE),
            ("zenitharo-ephem", ["--version"]),
            ("zenitharo", ["--headless", "--dir", self.work, "--snap", snap, "--keys", "<Esc>",
                           "x"]),
            ("zenitharo", ["--help"]),
            ("zenitharo", ["--version"]),
        ]
        before = sorted(os.listdir(self.work))
        for name, args in cases:
            if not program(name):
                continue
            what = " ".join([name] + args)
            r = subprocess.run([program(name)] + args, stdin=subprocess.DEVNULL,
                               stderr=subprocess.PIPE, cwd=self.dir.name,
                               preexec_fn=lambda: os.close(1))
            self.assertEqual((r.returncode, r.stderr.decode()),
                             (1, "%s: standard output is closed\n" % name), what)
            self.assertEqual(sorted(os.listdir(self.work)), before, what + ": nothing done")
            self.assertFalse(os.path.exists(snap), what)

    def test_a_window_run_goes_ahead_with_standard_output_closed(self):
        # Its standard output only repeats the last text screen, which the window shows.
        if not program("zenitharo") or not shutil.which("Xvfb"):
            self.skipTest("zenitharo or Xvfb missing")
        # The X server picks a free display and writes its number into the pipe when ready.
        read_end, write_end = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                                 "800x600x24", "-nolisten", "tcp"], pass_fds=(write_end,),
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        try:
            with os.fdopen(read_end) as ready:
                number = ready.readline().strip()
            self.assertTrue(number, "Xvfb did not start")
            env = dict(os.environ, DISPLAY=":" + number, ASAN_OPTIONS="detect_leaks=0")
            env.pop("WAYLAND_DISPLAY", None)
            # "x": the farewell screen at once, which the window keeps for five seconds.
            r = subprocess.run([program("zenitharo"), "--dir", self.work, "x"], env=env,
                               stdin=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=120,
                               cwd=self.dir.name, preexec_fn=lambda: os.close(1))
            if b"this build has no window" in r.stderr:
                self.skipTest("no window host in this build")
            self.assertEqual(r.returncode, 0, r.stderr.decode())
            self.assertNotIn(b"standard output", r.stderr)
        finally:
            xvfb.kill()
            xvfb.wait()

    def test_a_reader_that_goes_away_ends_the_output_quietly_with_exit_code_1(self):
        # Under `| head -1`, with more output than the pipe holds.
        dump = [program("zenitharo-db"), "dump", self.city]
        ephem = [program("zenitharo-ephem")] + REFERENCE + ["--to", "2000-03-01", "--step", "1h"]
        err = os.path.join(self.dir.name, "err.txt")
        for command in [dump, ephem, ephem + ["--format", "csv"], ephem + ["--format", "json"],
                        ephem + ["--format", "csv", "--jobs", "1"]]:
            if not command[0]:
                continue
            what = " ".join(command)
            r = subprocess.run(["/bin/bash", "-c",
                                '"$@" 2>"$ERR" | head -1; echo "status ${PIPESTATUS[0]}"', "-"]
                               + command, env=dict(os.environ, ERR=err), capture_output=True,
                               stdin=subprocess.DEVNULL, cwd=self.dir.name)
            lines = r.stdout.decode().splitlines()
            self.assertEqual(len(lines), 2, what + ": " + r.stderr.decode())
            self.assertEqual(lines[1], "status 1", what)
            with open(err) as f:
                self.assertEqual(f.read(), "", what)
        # A pipe whose reader has gone before the program starts: every program, whatever it
        # prints.
        for name, args in self.cases():
            what = " ".join([name] + args)
            read_end, write_end = os.pipe()
            os.close(read_end)
            r = self.run_program(name, args, write_end)
            os.close(write_end)
            self.assertEqual((r.returncode, r.stderr.decode()), (1, ""), what)

    def test_a_snapshot_replaces_only_a_picture(self):
        if not program("zenitharo"):
            self.skipTest("zenitharo is not built")
        notes = os.path.join(self.dir.name, "notes.png")
        diary = os.path.join(self.work, "MYBOOK.DBF")
        with open(notes, "wb") as f:
            f.write(b"not a picture\n")
        with open(diary, "rb") as f:
            book = f.read()
        for args in (["--snap", notes, "--keys", "<Esc>"],
                     ["--snap", diary, "--keys", "<Esc>"],
                     ["--keys", "<snap:%s> <Esc>" % notes]):
            what = " ".join(args)
            r = self.run_program("zenitharo", ["--headless", "--dir", self.work] + args,
                                 subprocess.DEVNULL)
            file = notes if notes in what else diary
            self.assertEqual(r.returncode, 1, what)
            self.assertEqual(r.stderr.decode(), "zenitharo: snapshot %s: %s is not a PNG picture; "
                             "not replaced\n" % (file, file), what)
            with open(notes, "rb") as f:
                self.assertEqual(f.read(), b"not a picture\n", what)
            with open(diary, "rb") as f:
                self.assertEqual(f.read(), book, what)
            self.assertFalse(os.path.lexists(file + ".tmp"), what)
        # An earlier snapshot and an empty file are replaced.
        open(notes, "wb").close()
        for _ in range(2):
            r = self.run_program("zenitharo", ["--headless", "--dir", self.work, "--snap", notes,
                                               "--keys", "<Esc>", "x"], subprocess.DEVNULL)
            self.assertEqual(r.returncode, 0, r.stderr.decode())
            with open(notes, "rb") as f:
                self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")

    def exit_codes_in_help(self, name):
        """The numbers of the --help text's paragraph on exit codes."""
        text = " ".join(self.run_program(name, ["--help"], subprocess.PIPE).stdout.decode().split())
        return set(int(n) for n in re.findall(r"\b(\d+) ", text[text.index("Exit codes:"):]))

    def test_every_exit_code_is_listed_in_the_help(self):
        def location_cfg_missing():
            os.remove(os.path.join(self.work, "Location.cfg"))

        def location_cfg_a_folder():
            os.remove(os.path.join(self.work, "Location.cfg"))
            os.mkdir(os.path.join(self.work, "Location.cfg"))

        def no_city_table():
            os.remove(self.city)

        headless = ["--headless", "--dir", self.work, "--keys"]
        cfg = "zenitharo: Runtime error %d: cannot open " + os.path.join(self.work, "Location.cfg")
        cases = [  # program, arguments, what to do first, exit code, the first line on stderr
            ("zenitharo", headless + ["<Esc>", "x"], None, 0, None),
            ("zenitharo", headless + ["<Esc>", "x"], location_cfg_missing, 2, cfg % 2),
            ("zenitharo", headless + ["<Esc>", "x"], location_cfg_a_folder, 5, cfg % 5),
            ("zenitharo", headless + ["<wait:5> C <Esc> <Esc>", "/3"], no_city_table, 1,
             "zenitharo: Es trat der Laufzeitfehler 2 in der Datei %s auf! " % self.city),
            ("zenitharo", ["--keys", "<Nope>"], None, 2, "zenitharo: bad key script: "),
            ("zenitharo-db", ["dump", self.city], no_city_table, 1,
             "zenitharo-db: engine error 2 (file not found) in file " + self.city),
            ("zenitharo-db", ["check", self.city, self.city], None, 1, None),
            ("zenitharo-db", ["index", self.city, "LOCATION", os.path.join(self.work,
             "HORIZONT.DAT")], None, 2, "zenitharo-db: %s is not an index file"
             % os.path.join(self.work, "HORIZONT.DAT")),
            ("zenitharo-ephem", REFERENCE, None, 0, None),
            ("zenitharo-ephem", ["--date", "9999-01-01"], None, 2, "zenitharo-ephem: --date: "),
        ]
        for name, args, prepare, code, first_line in cases:
            if not program(name):
                continue
            self.fresh_work()
            if prepare:
                prepare()
            what = "%s %s (%s)" % (name, args, prepare.__name__ if prepare else "")
            r = self.run_program(name, args, subprocess.DEVNULL)
            self.assertEqual(r.returncode, code, what + ": " + r.stderr.decode())
            if first_line is not None:
                self.assertTrue(r.stderr.decode().startswith(first_line),
                                what + ": " + r.stderr.decode())
            self.assertIn(code, self.exit_codes_in_help(name), what)

    def test_too_many_open_files_for_location_cfg_gives_4_as_listed(self):
        # The descriptor limit is the lowest at which the start-up gets as far as Location.cfg.
        if not program("zenitharo"):
            self.skipTest("zenitharo is not built")
        report = "zenitharo: Runtime error 4: cannot open " + os.path.join(self.work, "Location.cfg")
        sanitizer = False
        for limit in range(4, 32):
            r = subprocess.run(
                [program("zenitharo"), "--headless", "--dir", self.work, "--keys", "<Esc>", "x"],
                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                cwd=self.dir.name,
                preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_NOFILE, (limit, limit)))
            err = r.stderr.decode()
            sanitizer = sanitizer or "runtime error:" in err or "Sanitizer" in err
            if err.startswith(report) or r.returncode == 0:
                break
        if sanitizer and not err.startswith(report):
            self.skipTest("the sanitizers' run-time needs descriptors of its own")
        self.assertEqual((r.returncode, err), (4, report + "\n"))
        self.assertIn(4, self.exit_codes_in_help("zenitharo"))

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
