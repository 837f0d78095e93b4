#!/usr/bin/python3
"""Generates data/MYBOOK.DBF, the shipped diary table, with one welcome entry.

Usage: /usr/bin/python3 tools/gen_diarydb.py [OUTPUT]

Fields (all character fields):
  DATE C(10) "mm/dd/yyyy"; TIME C(8) "hh:mm:ss"; KEYWORD C(15), upper case;
  TITEL C(40); Z1 .. Z10 C(70) the text lines; SORTDATE C(14) yyyymmddhhmmss.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from dbf_write import write_dbf  # noqa: E402

FIELDS = ([("DATE", 10), ("TIME", 8), ("KEYWORD", 15), ("TITEL", 40)]
          + [("Z%d" % i, 70) for i in range(1, 11)] + [("SORTDATE", 14)])
HEADER_DATE = (2026, 12, 20)

WELCOME_DATE = "01/01/2000"
WELCOME_TIME = "12:00:00"
WELCOME_LINES = [
    "Welcome to your astronomical diary.",
    "",
    "Every entry has a date, a time, a key word, a subject and ten lines.",
    "Ctrl-F6 adds a new entry with today's date and time, Ctrl-F5 edits",
    "the entry shown; Ctrl-Enter saves the form.",
    "F4 switches between date order and key word order, F3 searches in",
    "the order shown. The arrows and PgUp/PgDn turn the pages.",
    "",
    "Clear skies!",
    "",
]


def sort_date(date, time):
    return date[6:10] + date[0:2] + date[3:5] + time[0:2] + time[3:5] + time[6:8]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    output = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "data", "MYBOOK.DBF")
    record = [WELCOME_DATE, WELCOME_TIME, "WELCOME", "Welcome to the diary"] + WELCOME_LINES
    record.append(sort_date(WELCOME_DATE, WELCOME_TIME))
    size = write_dbf(output, FIELDS, [[t.encode("cp437") for t in record]], HEADER_DATE)
    print("%s: 1 record, %d bytes" % (output, size))


if __name__ == "__main__":
    main()
