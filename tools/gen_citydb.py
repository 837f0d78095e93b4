#!/usr/bin/python3
"""Generates data/CITY.DBF, the shipped city database, from the npm package city-timezones.

Usage: /usr/bin/python3 tools/gen_citydb.py [OUTPUT] [--cache DIR]
  OUTPUT defaults to data/CITY.DBF beside this script's folder. The package
  tarball (pinned below by version and integrity) is committed as
  tools/data/city-timezones-1.3.4.tgz; without it, it is taken from the cache
  folder (default: $XDG_CACHE_HOME/zenitharo or ~/.cache/zenitharo) and fetched
  there with `npm pack`. A tarball whose integrity differs is refused.

Source: city-timezones (MIT licence), whose cityMap.json holds about 7,300 cities
with population, province and IANA zone; the package names no source for them,
its fields are those of the basic world cities list of simplemaps.com (CC BY 4.0). Each city's zone is its standard time, computed from
the pinned tz database (Debian's tzdata, tools/tzdata) with python3's zoneinfo: the smaller
of the UTC offsets at two pinned instants half a year apart, which is the offset
without daylight saving time on either hemisphere (and also where the tz database
writes the winter time as the negative saving, as for Ireland). Places the source
gives no zone (research stations in Antarctica) are left out. Two zones the source
names by their former names take today's (America/Godthab is America/Nuuk,
Asia/Rangoon is Asia/Yangon).

Every zone that the tz database gives an inhabited place (its zone.tab, pinned
with the zone files in tools/tzdata/zoneinfo.tar.xz by tools/gen_zones.py) has at
least one place: the source lacks a few, among them every zone at a quarter or
three quarters of an hour other than India's and Nepal's, so the places of
ADDED_PLACES are added, and for any other zone of zone.tab that no place uses,
the zone's own principal place (zone.tab's name and coordinates; where the source
has that place under a neighbour's zone, as Monaco under Europe/Paris, it takes
its own). The research
stations of Antarctica (KNOWN_GAPS) stay out, as in the source.

The output depends only on the pinned package, the tz database and this script:
the header date is fixed and the records are sorted, so a rerun gives the same
bytes. Records come largest population first: the location screen's index keeps
equal names in record order, so among places of the same name the one users mean
comes first (London, United Kingdom before London, Canada).

Fields (all character fields), as the location screen stores them:
  LOCATION  C(32)  blank + city name (at most 29 characters) + blanks
  COUNTRY   C(32)  blank + country (at most 29 characters) + blanks
  LONGITUDE C(8)   "+" west / "-" east, DDD, MM, SS (the source has east positive)
  LATITUDE  C(7)   "+" north / "-" south, DD, MM, SS
  ZONE      C(6)   blank, sign, the hours with their fraction: " +1   ", " +5.75"
  REMARK    C(42)  blank + province
  TZNAME    C(32)  the IANA zone ("Europe/Zurich"), left aligned: the last field, so
                   a reader that does not know it finds every other field where it was
"""

import argparse
import base64
import hashlib
import io
import json
import os
import subprocess
import sys
import tarfile
import tempfile
import unicodedata
from datetime import datetime, timezone
from zoneinfo import ZoneInfo

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from dbf_write import write_dbf  # noqa: E402

PACKAGE = "city-timezones"
VERSION = "1.3.4"
INTEGRITY = ("sha512-yLmtCxU4y5HLAw9XGIMcGEXO+R2KH1sb595wEQC/E9BxSDpazCD7v9ZQRySO7367IX"
             "WsWqt3z2xFVh3OkZdgEQ==")
TARBALL = "%s-%s.tgz" % (PACKAGE, VERSION)
DATA_MEMBER = "package/data/cityMap.json"

# The two instants whose smaller UTC offset is a zone's standard time.
ZONE_INSTANTS = (datetime(2026, 1, 15, 12, tzinfo=timezone.utc),
                 datetime(2026, 7, 15, 12, tzinfo=timezone.utc))

FIELDS = [("LOCATION", 32), ("COUNTRY", 32), ("LONGITUDE", 8), ("LATITUDE", 7),
          ("ZONE", 6), ("REMARK", 42), ("TZNAME", 32)]
# The edit form's name picture holds 29 characters, the remark picture 38.
NAME_CHARS = 29
REMARK_CHARS = 38
HEADER_DATE = (26, 12, 20)  # 2026-12-20, fixed so that reruns compare equal

# Today's names where the source keeps an older one or drops an accent that
# code page 437 has, keyed by (name, country) of the source.
RENAMES = {
    ("Rangoon", "Myanmar"): "Yangon",
    ("Brasilia", "Brazil"): "Brasília",
}

# Countries whose names are longer than the form holds.
SHORT_COUNTRIES = {
    "Saint Vincent and the Grenadines": "St Vincent and the Grenadines",
    "Federated States of Micronesia": "Micronesia",
    "Svalbard and Jan Mayen Islands": "Svalbard and Jan Mayen",
}

# Places the source lacks: the observatory of the shipped Location.cfg.
EXTRA_PLACES = [
    {"city": "Greenwich", "country": "United Kingdom", "province": "London, Royal Observatory",
     "lat": 51 + 28 / 60 + 40 / 3600, "lng": -5 / 3600, "pop": 0, "timezone": "Europe/London"},
]

# The four places whose zones lie a quarter or three quarters of an hour from a
# whole hour (or half an hour, for Lord Howe Island's summer) beside India and
# Nepal: the source has none of them.
ADDED_PLACES = [
    {"city": "Chatham Islands", "country": "New Zealand", "province": "Waitangi",
     "lat": -(43 + 57 / 60), "lng": -(176 + 33 / 60), "pop": 0, "timezone": "Pacific/Chatham"},
    {"city": "Eucla", "country": "Australia", "province": "Western Australia",
     "lat": -(31 + 43 / 60), "lng": 128 + 52 / 60, "pop": 0, "timezone": "Australia/Eucla"},
    {"city": "Lord Howe Island", "country": "Australia", "province": "New South Wales",
     "lat": -(31 + 33 / 60), "lng": 159 + 5 / 60, "pop": 0, "timezone": "Australia/Lord_Howe"},
    {"city": "Taiohae", "country": "French Polynesia", "province": "Nuku Hiva, Marquesas",
     "lat": -(8 + 55 / 60), "lng": -(140 + 6 / 60), "pop": 0, "timezone": "Pacific/Marquesas"},
]

# Zones the source names by a former name.
RENAMED_ZONES = {"America/Godthab": "America/Nuuk", "Asia/Rangoon": "Asia/Yangon"}

# Zones of zone.tab that no place of the table has: the research stations of
# Antarctica (the README lists them).
KNOWN_GAPS = "Antarctica/"

# Names of zone.tab's principal places that the zone's name spells without
# their accents or punctuation.
PLACE_NAMES = {"Busingen": "Büsingen", "Lower_Princes": "Lower Prince's Quarter",
               "St_Barthelemy": "St Barthélemy", "Qostanay": "Kostanay"}

PINNED_TZDATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "tzdata",
                             "zoneinfo.tar.xz")

# Letters code page 437 lacks and that do not decompose to a base letter.
EXTRA_LETTERS = {"ø": "o", "Ø": "O", "đ": "d", "Đ": "D", "ł": "l", "Ł": "L", "ı": "i",
                 "’": "'", "‘": "'", "ʻ": "'", "ʼ": "'", "–": "-"}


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
    text = SHORT_COUNTRIES.get(text, text)
    if len(text) <= limit:
        return text
    cut = text[:limit + 1].rsplit(" ", 1)[0].rstrip(" ,;-(")
    return cut if cut else text[:limit]


def stored_angle(seconds, positive_sign, degree_digits):
    """Signed seconds -> sign + D..D + MM + SS, as the location screen stores it."""
    sign = positive_sign if seconds >= 0 else ("-" if positive_sign == "+" else "+")
    seconds = abs(seconds)
    return "%s%0*d%02d%02d" % (sign, degree_digits, seconds // 3600, seconds // 60 % 60,
                               seconds % 60)


def arc_seconds(degrees):
    """Signed degrees -> signed whole seconds of arc, rounded half away from zero."""
    seconds = int(abs(degrees) * 3600 + 0.5)
    return -seconds if degrees < 0 else seconds


PINNED_ZONES = {}  # name -> TZif bytes of the pinned tz database, read once


def pinned_zone(name):
    """The zone as the pinned tz database has it (the machine's tzdata for a zone not
    pinned yet, as when tools/gen_zones.py --pin takes a new one in)."""
    if not PINNED_ZONES and os.path.exists(PINNED_TZDATA):
        with tarfile.open(PINNED_TZDATA, "r:xz") as tar:
            for member in tar.getmembers():
                PINNED_ZONES[member.name] = tar.extractfile(member).read()
    if name in PINNED_ZONES:
        return ZoneInfo.from_file(io.BytesIO(PINNED_ZONES[name]), key=name)
    return ZoneInfo(name)


def standard_zone(name):
    """IANA zone -> its standard offset from UTC in hours."""
    zone = pinned_zone(name)
    return min(t.astimezone(zone).utcoffset().total_seconds() for t in ZONE_INSTANTS) / 3600


def stored_zone(hours):
    """Hours -> ZONE as the location screen stores it: " +5.5 ", " -8   "."""
    hundredths = int(round(abs(hours) * 100))
    number = "%d.%02d" % (hundredths // 100, hundredths % 100)
    number = number.rstrip("0").rstrip(".")
    sign = "-" if hours < 0 and hundredths else "+"
    # " +12.75" does not fit the field: it loses its leading blank.
    return (" " + sign + number).ljust(6)[-6:]


# The pinned tarball is committed beside this script (the package is MIT
# licensed), so the table can be made again without a network.
COMMITTED = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data", TARBALL)


def cached_tarball(cache):
    """The pinned package tarball: the committed copy, else the one in `cache`,
    fetched with npm when missing."""
    path = COMMITTED if os.path.exists(COMMITTED) else os.path.join(cache, TARBALL)
    if not os.path.exists(path):
        os.makedirs(cache, exist_ok=True)
        with tempfile.TemporaryDirectory(dir=cache) as work:
            subprocess.run(["npm", "pack", "--silent", "%s@%s" % (PACKAGE, VERSION),
                            "--pack-destination", work], check=True, stdout=subprocess.DEVNULL)
            os.replace(os.path.join(work, TARBALL), path)
    with open(path, "rb") as f:
        data = f.read()
    digest = "sha512-" + base64.b64encode(hashlib.sha512(data).digest()).decode("ascii")
    if digest != INTEGRITY:
        sys.exit("%s: integrity %s, expected %s" % (path, digest, INTEGRITY))
    return data


def cities_from(tarball):
    with tarfile.open(fileobj=io.BytesIO(tarball), mode="r:gz") as tar:
        return json.load(tar.extractfile(DATA_MEMBER))


def pinned_tables(path=PINNED_TZDATA):
    """zone.tab and iso3166.tab of the pinned tz database, as texts."""
    with tarfile.open(path, "r:xz") as tar:
        return tuple(tar.extractfile(name).read().decode("utf-8")
                     for name in ("zone.tab", "iso3166.tab"))


def zone_tab_places(zone_tab, iso3166):
    """{zone: place} of every line of zone.tab: its principal place, its country and
    coordinates (+DDMM+DDDMM or +DDMMSS+DDDMMSS)."""
    countries = dict(line.split("\t")[:2] for line in iso3166.splitlines()
                     if line and not line.startswith("#"))

    def degrees(text, digits):
        sign = -1 if text[0] == "-" else 1
        d, m, s = int(text[1:1 + digits]), int(text[1 + digits:3 + digits]), \
            int(text[3 + digits:5 + digits] or 0)
        return sign * (d + m / 60 + s / 3600)

    places = {}
    for line in zone_tab.splitlines():
        if not line or line.startswith("#"):
            continue
        parts = line.split("\t")
        code, where, zone = parts[0], parts[1], parts[2]
        split = max(where.rfind("+"), where.rfind("-"))
        last = zone.rsplit("/", 1)[1]
        places[zone] = {"city": PLACE_NAMES.get(last, last.replace("_", " ")),
                        "country": countries[code].strip(),
                        "province": parts[3] if len(parts) > 3 else "",
                        "lat": degrees(where[:split], 2), "lng": degrees(where[split:], 3),
                        "pop": 0, "timezone": zone}
    return places


def all_places(cities, tables):
    """The source's cities, the places added above and the principal place of every
    zone of zone.tab (`tables`: its text and iso3166.tab's) that none of them has."""
    places = []
    for city in list(cities) + EXTRA_PLACES + ADDED_PLACES:
        if city.get("timezone") in RENAMED_ZONES:
            city = dict(city, timezone=RENAMED_ZONES[city["timezone"]])
        places.append(city)
    used = {p.get("timezone") for p in places if p.get("city")}
    by_name = {(" ".join(p.get("city", "").split()), p.get("country")): i
               for i, p in reversed(list(enumerate(places)))}
    for zone, place in sorted(zone_tab_places(*tables).items()):
        if zone in used or zone.startswith(KNOWN_GAPS):
            continue
        # Where the source has that very place under a neighbour's zone (Monaco
        # under Europe/Paris), the place takes its own.
        same = by_name.get((place["city"], place["country"]))
        if same is not None:
            places[same] = dict(places[same], timezone=zone)
        else:
            places.append(place)
    return places


def records_from(cities, tables):
    seen = set()
    result = []
    for city in all_places(cities, tables):
        name = " ".join((city.get("city") or "").split())
        country = " ".join((city.get("country") or "").split())
        province = " ".join((city.get("province") or "").split())
        if not name or not city.get("timezone"):
            continue
        name = RENAMES.get((name, country), name)
        identity = (name, province, country)
        if identity in seen:
            continue
        seen.add(identity)
        east = arc_seconds(float(city["lng"]))
        north = arc_seconds(float(city["lat"]))
        if abs(east) > 180 * 3600 or abs(north) > 90 * 3600:
            continue
        record = (
            b" " + to_cp437(shorten(name, NAME_CHARS)),
            b" " + to_cp437(shorten(country, NAME_CHARS)),
            stored_angle(-east, "+", 3).encode("ascii"),
            stored_angle(north, "+", 2).encode("ascii"),
            stored_zone(standard_zone(city["timezone"])).encode("ascii"),
            b" " + to_cp437(shorten(province, REMARK_CHARS)),
            city["timezone"].encode("ascii"),
        )
        result.append((-float(city.get("pop") or 0), record))
    # Largest population first, then by the texts: a stable order that also puts
    # the best-known of equal names first in the index.
    result.sort(key=lambda r: (r[0], r[1][0].lower(), r[1][1].lower(), r[1]))
    return [list(r[1]) for r in result]


def default_cache():
    base = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
    return os.path.join(base, "zenitharo")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("output", nargs="?", default=os.path.join(here, "..", "data", "CITY.DBF"))
    parser.add_argument("--cache", default=default_cache())
    args = parser.parse_args()
    records = records_from(cities_from(cached_tarball(args.cache)), pinned_tables())
    size = write_dbf(args.output, FIELDS, records, HEADER_DATE)
    print("%s: %d records, %d bytes" % (args.output, len(records), size))


if __name__ == "__main__":
    main()
