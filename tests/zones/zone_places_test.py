#!/usr/bin/python3
"""Every zone that the tz database gives an inhabited place has a place in the city table.

Usage: /usr/bin/python3 tests/zones/zone_places_test.py SOURCE_DIR

zone.tab of the pinned tz database (tools/tzdata/zoneinfo.tar.xz) lists one zone
per region of a country; data/CITY.DBF must hold at least one record with each
in its TZNAME field, but for the research stations of Antarctica (the README's
list of the gaps). Also: every zone the table names is in the zone rules table.
"""

import os
import sys
import tarfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from zoneinfo_test import table_places  # noqa: E402

KNOWN_GAPS = "Antarctica/"


def main():
    source = sys.argv[1]
    with tarfile.open(os.path.join(source, "tools", "tzdata", "zoneinfo.tar.xz"), "r:xz") as tar:
        zone_tab = tar.extractfile("zone.tab").read().decode("utf-8")
        pinned = set(tar.getnames())
    wanted = {line.split("\t")[2] for line in zone_tab.splitlines()
              if line and not line.startswith("#")}
    places = table_places(os.path.join(source, "data", "CITY.DBF"))
    used = {zone for _, zone in places}
    missing = sorted(z for z in wanted - used if not z.startswith(KNOWN_GAPS))
    unknown = sorted(used - pinned)
    print("%d zones of zone.tab, %d used by %d places" % (len(wanted), len(used & wanted),
                                                         len(places)))
    if missing:
        print("zones without a place: %s" % ", ".join(missing))
    if unknown:
        print("zones the rules table lacks: %s" % ", ".join(unknown))
    return 1 if missing or unknown else 0


if __name__ == "__main__":
    sys.exit(main())
