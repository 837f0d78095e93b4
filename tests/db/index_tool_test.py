#!/usr/bin/python3
"""`zenitharo-db index` and `zenitharo-db check`: an index built over a field
passes the check; a damaged or missing index file is reported with exit code 1
and mended by building it again; wrong usage gives exit code 2; a large table
shows the progress of index on a terminal. The new index replaces only a missing
file, an empty one or an index file, and a failed or interrupted build leaves the
old one whole and no file of its own.

Usage: index_tool_test.py --writer PATH/db_interop_writer --tool PATH/zenitharo-db
"""
import argparse
import os
import re
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time
import unittest

ARGS = None


class IndexToolTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.dbf = os.path.join(self.dir.name, "CITY.DBF")
        names = ["Bern", "Zürich", "St. Gallen", "Basel", "Chur"] * 40
        lines = ["LOCATION C 30 0;POP N 8 0"]
        for i, n in enumerate(names):
            lines.append("\t".join(["-", n.encode("cp437").hex(), str(i * 7 % 50).encode().hex()]))
        subprocess.run([ARGS.writer, self.dbf], input="\n".join(lines) + "\n", text=True, check=True)
        self.tbx = os.path.join(self.dir.name, "INDEX1.TBX")

    def tearDown(self):
        self.dir.cleanup()

    def tool(self, *args, cwd=None, memory=None):
        env = dict(os.environ)
        env.pop("ZENITHARO_INDEX_MEMORY", None)
        if memory is not None:
            env["ZENITHARO_INDEX_MEMORY"] = memory
        return subprocess.run([ARGS.tool, *args], capture_output=True, text=True, cwd=cwd, env=env)

    def contents(self):
        """Every file of the folder: name -> bytes."""
        result = {}
        for name in sorted(os.listdir(self.dir.name)):
            path = os.path.join(self.dir.name, name)
            if os.path.isfile(path) and not os.path.islink(path):
                with open(path, "rb") as f:
                    result[name] = f.read()
        return result

    def test_build_then_check(self):
        r = self.tool("index", self.dbf, "location", self.tbx)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn("200 keys over field LOCATION", r.stdout)
        other = os.path.join(self.dir.name, "INDEX2")
        self.assertEqual(self.tool("index", self.dbf, "POP", other).returncode, 0)
        r = self.tool("check", self.dbf, self.tbx, other + ".TBX")
        self.assertEqual(r.returncode, 0, r.stdout)
        self.assertEqual(r.stdout.count(": ok"), 3, r.stdout)

    def test_damage_is_reported_and_mended(self):
        self.assertEqual(self.tool("index", self.dbf, "LOCATION", self.tbx).returncode, 0)
        with open(self.tbx, "r+b") as f:
            f.seek(2048 + 28)
            f.write(bytes([3, 0]))  # a node with 3 entries
        r = self.tool("check", self.dbf, self.tbx)
        self.assertEqual(r.returncode, 1)
        self.assertIn("3 entries (fewer than 15)", r.stdout)
        self.assertIn("not in the index", r.stdout)
        self.assertEqual(self.tool("index", self.dbf, "LOCATION", self.tbx).returncode, 0)
        self.assertEqual(self.tool("check", self.dbf, self.tbx).returncode, 0)

    def test_an_index_named_like_its_table_files_is_refused(self):
        notes = os.path.join(self.dir.name, "NOTES.DBF")
        lines = ["NAME C 10 0;NOTE M 10 0", "\t".join(["-", b"one".hex(), b"first memo".hex()])]
        subprocess.run([ARGS.writer, notes], input="\n".join(lines) + "\n", text=True, check=True)
        os.symlink("CITY.DBF", os.path.join(self.dir.name, "CITYLINK.TBX"))
        os.link(self.dbf, os.path.join(self.dir.name, "CITYHARD.TBX"))
        os.symlink("NOTES.DBT", os.path.join(self.dir.name, "MEMOLINK.TBX"))
        cases = [  # data file, index file as given (from the folder), the file it is
            ("CITY.DBF", "city.dbf", self.dbf),
            ("CITY.DBF", "CITY.DBF", self.dbf),
            ("CITY.DBF", "./CITY.DBF", self.dbf),
            ("CITY.DBF", "./sub/../City.Dbf", self.dbf),
            ("city.dbf", "CITY.DBF", self.dbf),
            ("CITY.DBF", self.dbf, self.dbf),
            (self.dbf, "CITY.DBF", self.dbf),
            ("CITY.DBF", "CITYLINK.TBX", self.dbf),
            ("CITY.DBF", "CITYHARD.TBX", self.dbf),
            ("NOTES.DBF", "NOTES.DBT", notes[:-4] + ".DBT"),
            ("NOTES.DBF", "notes.dbt", notes[:-4] + ".DBT"),
            ("notes.dbf", "NOTES.DBT", notes[:-4] + ".DBT"),
            ("NOTES.DBF", "MEMOLINK", notes[:-4] + ".DBT"),
        ]
        os.mkdir(os.path.join(self.dir.name, "sub"))
        before = self.contents()
        for data, index, same in cases:
            what = "index %s %s" % (data, index)
            r = self.tool("index", data, "NAME" if "NOTES" in data.upper() else "LOCATION", index,
                          cwd=self.dir.name)
            self.assertEqual(r.returncode, 2, what + ": " + r.stderr)
            self.assertEqual(r.stdout, "", what)
            self.assertEqual(len(r.stderr.splitlines()), 1, what + ": " + r.stderr)
            self.assertIn(index, r.stderr, what)
            self.assertIn(same, r.stderr, what)
            self.assertEqual(self.contents(), before, what)
        # A name of its own is still taken, also one that differs only in its extension.
        r = self.tool("index", "CITY.DBF", "LOCATION", "CITY", cwd=self.dir.name)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn("CITY.TBX: 200 keys", r.stdout)
        self.assertEqual(self.contents()["CITY.DBF"], before["CITY.DBF"])

    def test_a_large_table_shows_the_progress_on_a_terminal_only(self):
        big = os.path.join(self.dir.name, "BIG.DBF")
        lines = ["NAME C 8 0"] + ["-\t" + ("N%07d" % (i * 7919 % 12000)).encode().hex() for i in range(12000)]
        subprocess.run([ARGS.writer, big], input="\n".join(lines) + "\n", text=True, check=True)
        tbx = os.path.join(self.dir.name, "BIG.TBX")
        r = self.tool("index", big, "NAME", tbx)
        self.assertEqual((r.returncode, r.stderr), (0, ""), "in a pipe, no progress")
        # On a terminal (util-linux script gives the tool one): the line is rewritten as the
        # percentage grows, then cleared before the result.
        command = " ".join("'%s'" % a for a in (ARGS.tool, "index", big, "NAME", tbx))
        r = subprocess.run(["script", "-qec", command, "/dev/null"], capture_output=True,
                           stdin=subprocess.DEVNULL)
        self.assertEqual(r.returncode, 0, r.stdout)
        shown = "\rzenitharo-db: indexing %s: %%d%%%% (%%d of 12000 records)\x1b[K" % big
        terminal = r.stdout.decode()
        self.assertTrue(terminal.startswith(shown % (0, 1)), terminal[:200])
        self.assertIn(shown % (50, 6000), terminal)
        self.assertIn(shown % (100, 12000) + "\r\x1b[K" + tbx + ": 12000 keys over field NAME\r\n", terminal)
        self.assertEqual(terminal.count("\r" + "zenitharo-db"), 101)
        self.assertEqual(self.tool("check", big, tbx).returncode, 0)
        # A small table shows none.
        command = " ".join("'%s'" % a for a in (ARGS.tool, "index", self.dbf, "LOCATION", self.tbx))
        r = subprocess.run(["script", "-qec", command, "/dev/null"], capture_output=True,
                           stdin=subprocess.DEVNULL)
        self.assertEqual(r.stdout.decode(), self.tbx + ": 200 keys over field LOCATION\r\n")

    def test_the_progress_of_a_build_from_runs_rises_from_the_first_records(self):
        # Beyond the memory limit the count covers the reading and sorting of the keys as well
        # as the tree: every percentage once, rising, in the same line as a build in memory.
        big = self.make_table("BIG.DBF", 60000)
        tbx = os.path.join(self.dir.name, "BIG.TBX")
        command = "ZENITHARO_INDEX_MEMORY=1 " + " ".join(
            "'%s'" % a for a in (ARGS.tool, "index", big, "LOCATION", tbx))
        r = subprocess.run(["script", "-qec", command, "/dev/null"], capture_output=True,
                           stdin=subprocess.DEVNULL)
        self.assertEqual(r.returncode, 0, r.stdout)
        terminal = r.stdout.decode()
        self.assertTrue(terminal.endswith("\r\x1b[K" + tbx + ": 60000 keys over field LOCATION\r\n"),
                        terminal[-300:])
        lines = terminal.split("\r\x1b[K")[0].split("\r")[1:]
        shown = "zenitharo-db: indexing %s: %%d%%%% (%%d of 60000 records)\x1b[K" % big
        counts = [max(1, c * 600) for c in range(101)]  # the first count of each percentage
        self.assertEqual(len(lines), 101, lines[:3])
        for p, line in enumerate(lines):
            percent, done = [int(n) for n in re.match(r".*: (\d+)% \((\d+) of", line).groups()]
            self.assertEqual(line, shown % (percent, done))
            self.assertEqual((percent, done), (p, counts[p]), line)
        self.assertEqual(self.tool("check", big, tbx).returncode, 0)

    def make_table(self, name, rows):
        path = os.path.join(self.dir.name, name)
        lines = ["LOCATION C 30 0;POP N 8 0"] + [
            "-\t%s\t%s" % (("P%07d" % (i * 7919 % rows)).encode().hex(), str(i % 50).encode().hex())
            for i in range(rows)]
        subprocess.run([ARGS.writer, path], input="\n".join(lines) + "\n", text=True, check=True)
        return path

    def test_only_a_missing_file_an_empty_one_or_an_index_is_replaced(self):
        d = self.dir.name
        diary = self.make_table("MYBOOK.DBF", 3)
        with open(os.path.join(d, "Location.cfg"), "wb") as f:
            f.write(b"PLACE=Bern\r\nLONGITUDE=-7.44\r\nLATITUDE=46.95\r\nZONE=1\r\n")
        with open(os.path.join(d, "NOTES.TXT"), "wb") as f:
            f.write(b"my notes\n")
        with open(os.path.join(d, "PICTURE.PNG"), "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n" + bytes(100))
        self.assertEqual(self.tool("index", self.dbf, "POP", self.tbx).returncode, 0)
        with open(self.tbx, "rb") as f:
            index = f.read()
        with open(os.path.join(d, "SHORT.TBX"), "wb") as f:
            f.write(index[:10])  # begins like an index, but not with a whole header
        with open(os.path.join(d, "OTHER.TBX"), "wb") as f:
            f.write(b"TBX" + bytes(2045))  # the signature alone, no layout words
        os.mkdir(os.path.join(d, "FOLDER.TBX"))
        os.mkfifo(os.path.join(d, "FIFO.TBX"))
        os.symlink("NOTES.TXT", os.path.join(d, "TEXTLINK.TBX"))
        os.symlink("GONE.TBX", os.path.join(d, "DANGLING.TBX"))
        refused = ["MYBOOK.DBF", "Location.cfg", "NOTES.TXT", "PICTURE.PNG", "SHORT.TBX",
                   "OTHER.TBX", "FOLDER.TBX", "FIFO.TBX", "TEXTLINK.TBX", "DANGLING.TBX"]
        before, names = self.contents(), sorted(os.listdir(d))
        for name in refused:
            r = self.tool("index", "CITY.DBF", "LOCATION", name, cwd=d)
            self.assertEqual(r.returncode, 2, name + ": " + r.stderr)
            self.assertEqual(r.stdout, "", name)
            self.assertEqual(len(r.stderr.splitlines()), 1, name + ": " + r.stderr)
            self.assertTrue(r.stderr.startswith("zenitharo-db: "), r.stderr)
            self.assertIn(os.path.join(d, name), r.stderr, name)
            self.assertIn("not replaced", r.stderr, name)
            self.assertEqual(self.contents(), before, name)
            self.assertEqual(sorted(os.listdir(d)), names, name)
        self.assertEqual(self.tool("check", diary).returncode, 0)

        # Replaced: an index over another field, a damaged one (its tree, a torn last page), an
        # empty file, no file at all, and the index a link points to (the link stays).
        with open(os.path.join(d, "DAMAGED.TBX"), "wb") as f:
            f.write(index[:2048] + b"\xff" * (len(index) - 2048 - 100))
        open(os.path.join(d, "EMPTY.TBX"), "wb").close()
        real = os.path.join(d, "sub", "REAL.TBX")
        os.mkdir(os.path.dirname(real))
        with open(real, "wb") as f:
            f.write(index)
        os.symlink(real, os.path.join(d, "LINK.TBX"))
        os.chmod(self.tbx, 0o640)
        for name in ["INDEX1.TBX", "DAMAGED.TBX", "EMPTY.TBX", "NEW.TBX", "LINK.TBX"]:
            r = self.tool("index", "CITY.DBF", "LOCATION", name, cwd=d)
            self.assertEqual(r.returncode, 0, name + ": " + r.stderr)
            shown = real if name == "LINK.TBX" else os.path.join(d, name)
            self.assertEqual(r.stdout, shown + ": 200 keys over field LOCATION\n", name)
            r = self.tool("check", self.dbf, os.path.join(d, name))
            self.assertEqual((r.returncode, r.stdout.count(": ok")), (0, 2), name + ": " + r.stdout)
        self.assertEqual(os.readlink(os.path.join(d, "LINK.TBX")), real)
        self.assertEqual(stat.S_IMODE(os.stat(self.tbx).st_mode), 0o640, "its mode kept")
        self.assertEqual(sorted(os.listdir(os.path.dirname(real))), ["REAL.TBX"])
        self.assertEqual([n for n in os.listdir(d) if n.endswith(".tmp")], [])

    def test_a_failed_build_leaves_the_old_index_and_no_new_file(self):
        self.assertEqual(self.tool("index", self.dbf, "LOCATION", self.tbx).returncode, 0)
        before = self.contents()
        r = self.tool("index", self.dbf, "NOSUCH", self.tbx)
        self.assertEqual(r.returncode, 1)
        self.assertEqual(r.stderr, "zenitharo-db: engine error 402 (field name not found) in file "
                         "%s\n" % self.tbx)
        self.assertEqual(self.contents(), before)

    def test_an_index_that_may_not_be_written_is_not_replaced(self):
        # The rename would replace it all the same; the tool leaves it to its owner. Run as
        # another user, since root may write any file.
        if os.geteuid() != 0 or not shutil.which("setpriv"):
            self.skipTest("needs root and setpriv")
        self.assertEqual(self.tool("index", self.dbf, "POP", self.tbx).returncode, 0)
        os.chmod(self.tbx, 0o444)
        for path in [self.dir.name] + [os.path.join(self.dir.name, n) for n in os.listdir(self.dir.name)]:
            os.chown(path, 65534, 65534)
        before = self.contents()
        r = subprocess.run(["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", ARGS.tool,
                            "index", self.dbf, "LOCATION", self.tbx], capture_output=True, text=True)
        self.assertEqual((r.returncode, r.stderr),
                         (1, "zenitharo-db: cannot replace %s: Permission denied\n" % self.tbx))
        self.assertEqual(self.contents(), before)

    def test_an_interrupted_build_leaves_a_whole_index_and_no_new_file(self):
        # Ended by a signal at some moment of the build: the index file is the old one or the
        # new one whole, and the tool's own new file is gone. The signal goes as soon as the
        # build has begun to write (a new file beside the index, or the index itself changed).
        big = self.make_table("BIG.DBF", 150000)
        tbx = os.path.join(self.dir.name, "BIG.TBX")
        self.assertEqual(self.tool("index", big, "POP", tbx).returncode, 0)
        with open(tbx, "rb") as f:
            old = f.read()
        # Within the memory limit the tree grows in memory; with 1 MiB the keys go through
        # sorted runs kept in the new file.
        for sig, memory in ((signal.SIGTERM, None), (signal.SIGINT, None), (signal.SIGHUP, None),
                            (signal.SIGTERM, "1"), (signal.SIGINT, "1")):
            env = dict(os.environ, ZENITHARO_INDEX_MEMORY=memory or "4096")
            p = subprocess.Popen([ARGS.tool, "index", big, "LOCATION", tbx], env=env,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            deadline = time.monotonic() + 60
            while p.poll() is None and time.monotonic() < deadline:
                with open(tbx, "rb") as f:
                    if f.read() != old or any(n.endswith(".tmp") for n in os.listdir(self.dir.name)):
                        break
            p.send_signal(sig)
            code = p.wait(60)
            self.assertIn(code, (0, -sig), sig)
            self.assertEqual([n for n in os.listdir(self.dir.name) if n.endswith(".tmp")], [], sig)
            with open(tbx, "rb") as f:
                now = f.read()
            if now != old:
                r = self.tool("check", big, tbx)
                self.assertEqual(r.returncode, 0, "%s: %s" % (sig, r.stdout[:500]))
            self.assertEqual(self.tool("index", big, "POP", tbx).returncode, 0)

    def test_beyond_the_memory_limit_the_index_is_built_from_sorted_runs(self):
        # 60,000 keys in 1 MiB: several runs, merged into a tree of full nodes, which the
        # check finds sound and which is smaller than the one built in memory.
        big = self.make_table("BIG.DBF", 60000)
        tbx = os.path.join(self.dir.name, "BIG.TBX")
        self.assertEqual(self.tool("index", big, "LOCATION", tbx).returncode, 0)
        in_memory = os.path.getsize(tbx)
        r = self.tool("index", big, "LOCATION", tbx, memory="1")
        self.assertEqual((r.returncode, r.stderr), (0, ""))
        self.assertIn("60000 keys over field LOCATION", r.stdout)
        self.assertLess(os.path.getsize(tbx), in_memory * 0.8)
        r = self.tool("check", big, tbx)
        self.assertEqual(r.returncode, 0, r.stdout[:500])
        self.assertEqual(sorted(os.listdir(self.dir.name)), ["BIG.DBF", "BIG.TBX", "CITY.DBF"])

    def test_a_memory_limit_that_is_not_a_number_of_mib_is_refused(self):
        for bad in ("", "0", "-5", "12MB", "1.5", "99999999999999999999"):
            r = self.tool("index", self.dbf, "LOCATION", self.tbx, memory=bad)
            self.assertEqual(r.returncode, 2, bad)
            self.assertEqual(r.stderr, 'zenitharo-db: ZENITHARO_INDEX_MEMORY is "%s"; give a whole '
                             "number of MiB from 1 up\n" % bad)
            self.assertFalse(os.path.exists(self.tbx), bad)
        self.assertEqual(self.tool("index", self.dbf, "LOCATION", self.tbx, memory="64").returncode, 0)

    def test_missing_index_and_bad_usage(self):
        r = self.tool("check", self.dbf, os.path.join(self.dir.name, "NONE.TBX"))
        self.assertEqual(r.returncode, 1)
        self.assertIn("not an index file", r.stdout)
        self.assertEqual(self.tool("index", self.dbf, "LOCATION").returncode, 2)
        r = self.tool("index", self.dbf, "NOSUCH", self.tbx)
        self.assertEqual(r.returncode, 1)
        self.assertIn("402", r.stderr)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--writer", required=True)
    parser.add_argument("--tool", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest)
