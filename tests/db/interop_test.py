#!/usr/bin/python3
"""Interop round trips between the engine and Debian's python3-dbfread and
python3-dbf: files the engine writes must read back with the same records in
both libraries, and files python3-dbf writes must read back in the engine
(through `zenitharo-db dump`) with the same records.

Both libraries must also read, with their default options, the shipped tables
and the engine's files: the header declares code page 437 and counts its year
from 1900.

Usage: interop_test.py --writer PATH/db_interop_writer --dump PATH/zenitharo-db
                       [--data PATH/data]
"""
import argparse
import csv
import datetime
import io
import os
import subprocess
import sys
import tempfile
import unittest

import dbf
import dbfread

ARGS = None

FIELDS = [  # name, type, length, decimals
    ("NAME", "C", 20, 0),
    ("AGE", "N", 7, 2),
    ("COUNT", "N", 5, 0),
    ("BORN", "D", 8, 0),
    ("OK", "L", 1, 0),
    ("NOTE", "M", 10, 0),
]

# One entry per record: (deleted, NAME, AGE, COUNT, BORN, OK, NOTE), as Python values.
RECORDS = [
    (False, "Zürich", 3.5, 12, datetime.date(1993, 2, 27), True, "Clear sky, Jupiter low."),
    (True, "Genève ±2°", -12.25, -7, datetime.date(2026, 12, 20), False, ""),
    (False, "", None, None, None, None, "line one\r\nline two, \"quoted\"\r\n"),
    (False, "Quote \" and, comma", 0.0, 0, datetime.date(1, 1, 1), True, "a" * 511),
    (False, "Box ╔═╗ ß", 9999.99, 99999, datetime.date(1999, 12, 31), False, "b" * 512),
    (False, "x" * 20, 0.01, 1, datetime.date(2000, 2, 29), None, "c" * 1000 + "é"),
]


def field_text(kind, length, decimals, value):
    """The engine's text for a Python value (what PutField receives)."""
    if value is None:
        return ""
    if kind == "C" or kind == "M":
        return value
    if kind == "N":
        return ("%.*f" % (decimals, value)) if decimals else str(value)
    if kind == "D":
        return "%04d%02d%02d" % (value.year, value.month, value.day)
    if kind == "L":
        return "T" if value else "F"
    raise ValueError(kind)


def write_with_engine(path):
    lines = [";".join("%s %s %d %d" % f for f in FIELDS)]
    for rec in RECORDS:
        parts = ["*" if rec[0] else "-"]
        for (name, kind, length, decimals), value in zip(FIELDS, rec[1:]):
            parts.append(field_text(kind, length, decimals, value).encode("cp437").hex())
        lines.append("\t".join(parts))
    subprocess.run([ARGS.writer, path], input="\n".join(lines) + "\n", text=True, check=True)


def dump(path):
    """Runs zenitharo-db dump; returns the CSV rows."""
    out = subprocess.run([ARGS.dump, "dump", path], capture_output=True, check=True)
    return list(csv.reader(io.StringIO(out.stdout.decode("utf-8"), newline="")))


def same_number(a, b):
    if a is None or b is None:
        return a is None and b is None
    return abs(float(a) - float(b)) < 1e-9


class EngineWritesLibrariesRead(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.path = os.path.join(self.dir.name, "PEOPLE.DBF")
        write_with_engine(self.path)

    def tearDown(self):
        self.dir.cleanup()

    def test_dbfread_reads_the_same_records(self):
        table = dbfread.DBF(self.path, encoding="cp437", char_decode_errors="strict")
        self.assertEqual(table.field_names, [f[0] for f in FIELDS])
        live = [r for r in RECORDS if not r[0]]
        got = list(table)
        self.assertEqual(len(got), len(live))
        for want, rec in zip(live, got):
            self.check(want, [rec[f[0]] for f in FIELDS])
        deleted = list(table.deleted)
        self.assertEqual(len(deleted), 1)
        self.check(RECORDS[1], [deleted[0][f[0]] for f in FIELDS])

    def test_dbf_reads_the_same_records(self):
        table = dbf.Table(self.path, codepage="cp437")
        table.open(dbf.READ_ONLY)
        try:
            self.assertEqual([n.upper() for n in table.field_names], [f[0] for f in FIELDS])
            self.assertEqual(len(table), len(RECORDS))
            for want, rec in zip(RECORDS, table):
                self.assertEqual(dbf.is_deleted(rec), want[0])
                got = []
                for name, kind, _, _ in FIELDS:
                    value = rec[name.lower()]  # python3-dbf names fields in lower case
                    if kind == "D":
                        value = None if not value else datetime.date(value.year, value.month, value.day)
                    if kind == "L" and value is not None:
                        value = bool(value) if value in (True, False) else None
                    got.append(value)
                self.check(want, got)
        finally:
            table.close()

    def check(self, want, got):
        for (name, kind, _, _), w, g in zip(FIELDS, want[1:], got):
            if kind == "N":
                self.assertTrue(same_number(w, g), "%s: %r != %r" % (name, w, g))
            elif kind == "C" or kind == "M":
                self.assertEqual((g or "").rstrip(" ") if kind == "C" else (g or ""), w, name)
            else:
                self.assertEqual(g, w, name)

    def test_engine_reads_its_own_file_back(self):
        rows = dump(self.path)
        self.assertEqual(rows[0], ["deleted"] + [f[0] for f in FIELDS])
        for want, row in zip(RECORDS, rows[1:]):
            self.assertEqual(row[0], "*" if want[0] else "")
            for (name, kind, length, decimals), w, g in zip(FIELDS, want[1:], row[1:]):
                if kind == "N":
                    self.assertTrue(same_number(w, g if g else None), name)
                else:
                    self.assertEqual(g, field_text(kind, length, decimals, w), name)


class LibraryWritesEngineReads(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.path = os.path.join(self.dir.name, "LIB.DBF")
        layout = "; ".join(
            "%s %s" % (n, k if k in "DLM" else ("%s(%d,%d)" % (k, l, d) if k == "N" else "%s(%d)" % (k, l)))
            for n, k, l, d in FIELDS)
        table = dbf.Table(self.path, layout, dbf_type="db3", codepage="cp437")
        table.open(dbf.READ_WRITE)
        for rec in RECORDS:
            values = []
            for (name, kind, _, _), v in zip(FIELDS, rec[1:]):
                if kind == "D" and v is not None:
                    v = dbf.Date(v.year, v.month, v.day)
                if kind == "M" and v is None:
                    v = ""
                values.append(v)
            table.append(tuple(values))
            if rec[0]:
                dbf.delete(table[-1])
        table.close()

    def tearDown(self):
        self.dir.cleanup()

    def test_engine_reads_the_same_records(self):
        rows = dump(self.path)
        self.assertEqual(rows[0], ["deleted"] + [f[0] for f in FIELDS])
        self.assertEqual(len(rows) - 1, len(RECORDS))
        for want, row in zip(RECORDS, rows[1:]):
            self.assertEqual(row[0], "*" if want[0] else "")
            for (name, kind, length, decimals), w, g in zip(FIELDS, want[1:], row[1:]):
                if kind == "N":
                    self.assertTrue(same_number(w, g if g else None), "%s: %r != %r" % (name, w, g))
                elif kind == "L":
                    self.assertEqual(g, {True: "T", False: "F", None: "?"}[w], name)
                elif kind == "M":
                    # python3-dbf keeps memo texts as they were given.
                    self.assertEqual(g, w, name)
                else:
                    self.assertEqual(g, field_text(kind, length, decimals, w), name)

    def test_dbfread_agrees_with_the_engine(self):
        rows = dump(self.path)
        table = dbfread.DBF(self.path, encoding="cp437", load=True)
        live_rows = [r for r in rows[1:] if r[0] == ""]
        self.assertEqual(len(table.records), len(live_rows))
        for rec, row in zip(table.records, live_rows):
            self.assertEqual(rec["NAME"], row[1])
            self.assertEqual(rec["NOTE"], row[6])


def read_with_dbfread_defaults(path):
    """(header date, live records as dicts) read by python3-dbfread, no options."""
    table = dbfread.DBF(path, char_decode_errors="strict")
    return table.date, [dict(r) for r in table]


def read_with_dbf_defaults(path):
    """(header date, records as lists of stripped texts) read by python3-dbf, no options."""
    table = dbf.Table(path)
    table.open(dbf.READ_ONLY)
    try:
        return table.last_update, [[v.rstrip() if isinstance(v, str) else v for v in r] for r in table]
    finally:
        table.close()


class LibrariesReadWithDefaultOptions(unittest.TestCase):
    """What a user gets who opens a table in python3-dbfread or python3-dbf (or
    GDAL, LibreOffice) without saying which code page it holds."""

    def test_engine_file_decodes_in_code_page_437_and_dates_right(self):
        with tempfile.TemporaryDirectory() as work:
            path = os.path.join(work, "PEOPLE.DBF")
            write_with_engine(path)
            today = datetime.date.today()
            date, records = read_with_dbfread_defaults(path)
            # The writer dates the file with the system's date; the test may cross midnight.
            self.assertLessEqual(abs((date - today).days), 1)
            self.assertEqual([r["NAME"].rstrip() for r in records],
                             [r[1] for r in RECORDS if not r[0]])
            self.assertEqual(records[0]["NOTE"], RECORDS[0][6])
            date, records = read_with_dbf_defaults(path)
            self.assertLessEqual(abs((date - today).days), 1)
            self.assertEqual([r[0] for r in records], [r[1] for r in RECORDS])

    def test_shipped_diary_reads_with_its_header_date(self):
        if not ARGS.data:
            self.skipTest("no --data folder given")
        path = os.path.join(ARGS.data, "MYBOOK.DBF")
        date, records = read_with_dbfread_defaults(path)
        self.assertEqual(date, datetime.date(2026, 12, 20))
        self.assertEqual(records[0]["Z1"], "Welcome to your astronomical diary.")
        date, records = read_with_dbf_defaults(path)
        self.assertEqual(date, datetime.date(2026, 12, 20))
        self.assertEqual(records[0][2], "WELCOME")

    def test_shipped_city_table_reads_with_its_accents_and_date(self):
        if not ARGS.data:
            self.skipTest("no --data folder given")
        path = os.path.join(ARGS.data, "CITY.DBF")
        for read in (read_with_dbfread_defaults, read_with_dbf_defaults):
            date, records = read(path)
            self.assertEqual(date, datetime.date(2026, 12, 20), read.__name__)
            names = set()
            for r in records:
                names.add((r["LOCATION"] if isinstance(r, dict) else r[0]).strip())
            self.assertEqual({"Zürich", "Malmö", "Québec"} - names, set(), read.__name__)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--writer", required=True)
    parser.add_argument("--dump", required=True)
    parser.add_argument("--data", default="")
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
