#!/usr/bin/python3
"""`zenitharo-db index` and `zenitharo-db check`: an index built over a field
passes the check; a damaged or missing index file is reported with exit code 1
and mended by building it again; wrong usage gives exit code 2; a large table
shows the progress of index on a terminal.

Usage: index_tool_test.py --writer PATH/db_interop_writer --tool PATH/zenitharo-db
"""
import argparse
import os
import subprocess
import sys
import tempfile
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

    def tool(self, *args, cwd=None):
        return subprocess.run([ARGS.tool, *args], capture_output=True, text=True, cwd=cwd)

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
