#!/usr/bin/python3
"""Writes the seed inputs in tests/fuzz/corpus/ (run once; the seeds are committed).

Usage: make_seeds.py PATH/db_interop_writer
"""
import os
import struct
import subprocess
import sys
import tempfile

import dbf

here = os.path.dirname(os.path.abspath(__file__))


def engine_file(writer, folder, fields, records):
    path = os.path.join(folder, "S.DBF")
    lines = [fields] + ["\t".join([flag] + [v.encode("cp437").hex() for v in values]) for flag, values in records]
    subprocess.run([writer, path], input="\n".join(lines) + "\n", text=True, check=True)
    memo = os.path.join(folder, "S.DBT")
    with open(path, "rb") as f:
        d = f.read()
    m = b""
    if os.path.exists(memo):
        with open(memo, "rb") as f:
            m = f.read()
        os.remove(memo)
    os.remove(path)
    return d, m


def save(target, name, data):
    os.makedirs(os.path.join(here, "corpus", target), exist_ok=True)
    with open(os.path.join(here, "corpus", target, name), "wb") as f:
        f.write(data)


def main():
    writer = sys.argv[1]
    with tempfile.TemporaryDirectory() as folder:
        d, m = engine_file(writer, folder, "NAME C 10 0;N N 6 2;D D 8 0;L L 1 0;NOTE M 10 0",
                           [("-", ["Zürich", "3.5", "19930227", "T", "short memo"]),
                            ("*", ["deleted", "-1", "", "F", "x" * 700]),
                            ("-", ["", "", "", "", ""])])
        save("dbf", "engine_memo", struct.pack("<H", len(d)) + d + m)
        save("memo", "engine_memo", m)
        d, m = engine_file(writer, folder, "CITY C 20 0;LAT N 8 3", [("-", ["Bern", "46.95"]), ("-", ["Wien", "48.2"])])
        save("dbf", "engine_plain", struct.pack("<H", len(d)) + d)
        path = os.path.join(folder, "L.DBF")
        t = dbf.Table(path, "name C(12); age N(6,2); born D; ok L; note M", dbf_type="db3", codepage="cp437")
        t.open(dbf.READ_WRITE)
        t.append(("Genève", 3.5, dbf.Date(1993, 2, 27), True, "library memo"))
        t.append(("B", None, None, None, ""))
        t.close()
        with open(path, "rb") as f:
            d = f.read()
        memo_name = [n for n in os.listdir(folder) if n.upper() == "L.DBT"][0]
        with open(os.path.join(folder, memo_name), "rb") as f:
            m = f.read()
        save("dbf", "library_memo", struct.pack("<H", len(d)) + d + m)
        save("memo", "library_memo", m)


if __name__ == "__main__":
    main()
