#!/usr/bin/python3
"""`zenitharo-db index` and `zenitharo-db check`: an index built over a field
passes the check; a damaged or missing index file is reported with exit code 1
and mended by building it again; wrong usage gives exit code 2.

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

    def tool(self, *args):
        return subprocess.run([ARGS.tool, *args], capture_output=True, text=True)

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
