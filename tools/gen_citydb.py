#!/usr/bin/python3
"""Generates data/CITY.DBF, the shipped city database, from Debian's kstars-data.

Usage: /usr/bin/python3 tools/gen_citydb.py [OUTPUT] [--source citydb.sqlite]
  OUTPUT defaults to data/CITY.DBF beside this script's folder; the source to
  /usr/share/kstars/citydb.sqlite (package kstars-data).

The output depends only on the source database: the header date is fixed and
the records are sorted, so a rerun gives the same bytes.

Fields (all character fields), as the location screen stores them:
  LOCATION  C(32)  blank + city name (at most 29 characters) + blanks
  COUNTRY   C(32)  blank + country (at most 29 characters) + blanks
  LONGITUDE C(8)   "+" west / "-" east, DDD, MM, SS (the source has east positive)
  LATITUDE  C(7)   "+" north / "-" south, DD, MM, SS
  ZONE      C(6)   " S HH " as the edit form writes it: blank, sign, blank,
                   two hour digits (a tens digit of 0 shows as a blank), blank
  REMARK    C(42)  blank + province, and the exact zone when it is not whole
"""

import argparse
import os
import re
import sqlite3
import sys
import unicodedata

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from dbf_write import write_dbf  # noqa: E402

FIELDS = [("LOCATION", 32), ("COUNTRY", 32), ("LONGITUDE", 8), ("LATITUDE", 7),
          ("ZONE", 6), ("REMARK", 42)]
# The edit form's name picture holds 29 characters, the remark picture 38.
NAME_CHARS = 29
REMARK_CHARS = 38
HEADER_DATE = (26, 12, 20)  # 2026-12-20, fixed so that reruns compare equal

# Names longer than the form can hold, shortened by hand so that they still read well.
SHORT_NAMES = {
    "Dominion Radio Astrophysical Obs": "Dominion Radio Astroph. Obs.",
    "Observatoire de Haute Provence": "Obs. de Haute Provence",
    "Plateau de Calern (observatory)": "Plateau de Calern (obs.)",
    "R.M. Aller de S. de Compostela": "R.M. Aller, S. de Compostela",
    "South Llano River SP (Llano) IDS": "South Llano River SP IDS",
    "Big Cypress National Preserve (Ochopee) IDS": "Big Cypress Nat. Preserve IDS",
    "Bryce Canyon National Park (Tropic) IDS": "Bryce Canyon Nat. Park IDS",
    "Devils River State Natural Area (Del Rio) IDS": "Devils River SNA IDS",
    "Enchanted Rock State Natural Area (Fredricksburg) IDS": "Enchanted Rock SNA IDS",
    "Kickapoo Cavern SP (Bracketville)": "Kickapoo Cavern SP",
    "Lost Maples State Natural Area (Vanderpool)": "Lost Maples SNA (Vanderpool)",
    "Davis Mountains SP (Fort Davis) IDS": "Davis Mountains SP IDS",
}

# Letters code page 437 lacks and that do not decompose to a base letter.
EXTRA_LETTERS = {"ø": "o", "Ø": "O", "đ": "d", "Đ": "D", "ł": "l", "Ł": "L", "ı": "i"}

ANGLE = re.compile(r"^\s*([+-]?)\s*(\d+)\s*°\s*(?:(\d+)\s*'\s*)?(?:(\d+(?:\.\d*)?)\s*\"\s*)?$")
DECIMAL = re.compile(r"^\s*([+-]?\d+(?:\.\d*)?)\s*$")


def to_cp437(text):
    """Unicode text -> code page 437 bytes; letters it lacks lose their accent."""
    out = bytearray()
    for ch in text:
        try:
            out += ch.encode("cp437")
            continue
        except UnicodeEncodeError:
            pass
        if ch in EXTRA_LETTERS:
            out += EXTRA_LETTERS[ch].encode("ascii")
            continue
        base = "".join(c for c in unicodedata.normalize("NFKD", ch)
                       if not unicodedata.combining(c))
        try:
            out += base.encode("cp437")
        except UnicodeEncodeError:
            out += b"?"
    return bytes(out)


def shorten(text, limit):
    """Cuts a text to at most `limit` characters at a word boundary."""
    text = " ".join(text.split())
    text = SHORT_NAMES.get(text, text)
    if len(text) <= limit:
        return text
    cut = text[:limit + 1].rsplit(" ", 1)[0].rstrip(" ,;-(")
    return cut if cut else text[:limit]


def parse_angle(text):
    """'-121° 17\\' 00"' or '47.8339' -> signed seconds of arc (whole, rounded)."""
    m = ANGLE.match(text)
    if m:
        sign, deg, minutes, seconds = m.groups()
        value = int(deg) * 3600 + int(minutes or 0) * 60 + float(seconds or 0)
        value = int(value + 0.5)
        return -value if sign == "-" else value
    m = DECIMAL.match(text)
    if m:
        value = float(m.group(1))
        seconds = int(abs(value) * 3600 + 0.5)
        return -seconds if value < 0 else seconds
    raise ValueError("unreadable angle %r" % text)


def stored_angle(seconds, positive_sign, degree_digits):
    """Signed seconds -> sign + D..D + MM + SS, as the location screen stores it."""
    sign = positive_sign if seconds >= 0 else ("-" if positive_sign == "+" else "+")
    seconds = abs(seconds)
    return "%s%0*d%02d%02d" % (sign, degree_digits, seconds // 3600, seconds // 60 % 60,
                               seconds % 60)


def whole_zone(zone):
    """Rounds a zone in hours to whole hours, halves away from zero (as Location.cfg does)."""
    hours = int(abs(zone) + 0.5)
    return -hours if zone < 0 else hours


def stored_zone(zone):
    hours = whole_zone(zone)
    sign = "-" if hours < 0 else "+"
    return " %s %2d " % (sign, abs(hours))


def zone_text(zone):
    return ("%+.2f" % zone).rstrip("0").rstrip(".")


def records_from(source):
    con = sqlite3.connect("file:%s?mode=ro" % source, uri=True)
    rows = con.execute("SELECT Name, Province, Country, Latitude, Longitude, TZ FROM city").fetchall()
    con.close()
    seen = set()
    result = []
    for name, province, country, latitude, longitude, tz in rows:
        name = " ".join((name or "").split())
        province = " ".join((province or "").split())
        country = " ".join((country or "").split())
        if not name:
            continue
        identity = (name, province, country)
        if identity in seen:
            continue
        seen.add(identity)
        east = parse_angle(longitude)
        north = parse_angle(latitude)
        if abs(east) > 180 * 3600 or abs(north) > 90 * 3600:
            continue
        zone = float(tz or 0.0)
        remark = province
        if zone != whole_zone(zone):
            remark = (remark + ", " if remark else "") + "zone " + zone_text(zone)
        result.append((
            b" " + to_cp437(shorten(name, NAME_CHARS)),
            b" " + to_cp437(shorten(country, NAME_CHARS)),
            stored_angle(-east, "+", 3).encode("ascii"),
            stored_angle(north, "+", 2).encode("ascii"),
            stored_zone(zone).encode("ascii"),
            b" " + to_cp437(shorten(remark, REMARK_CHARS)),
        ))
    # Alphabetical by name, then country and remark: a stable, readable natural order.
    result.sort(key=lambda r: (r[0].lower(), r[1].lower(), r[5].lower(), r))
    return [list(r) for r in result]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("output", nargs="?", default=os.path.join(here, "..", "data", "CITY.DBF"))
    parser.add_argument("--source", default="/usr/share/kstars/citydb.sqlite")
    args = parser.parse_args()
    if not os.path.exists(args.source):
        sys.exit("%s not found (install the Debian package kstars-data)" % args.source)
    records = records_from(args.source)
    size = write_dbf(args.output, FIELDS, records, HEADER_DATE)
    print("%s: %d records, %d bytes" % (args.output, len(records), size))


if __name__ == "__main__":
    main()
