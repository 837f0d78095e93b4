#!/usr/bin/python3
"""The program's zone offsets equal Python's zoneinfo on the same tz database, for every place.

Usage: /usr/bin/python3 tests/zones/zoneinfo_test.py ZONE_OFFSETS SOURCE_DIR

For every record of the shipped city table (data/CITY.DBF, its TZNAME field), at 12 instants
spread over 1900-2035 and 12 around the zone's transitions (the second before and
the second of each change found in a few sample years), the offset that
ZONE_OFFSETS reports must be zoneinfo's. Where zoneinfo gives local mean time
or "-00" (before the zone's first rule) the program gives instead the standard
offset of that first rule. zoneinfo reads the zone files the table was made from (the
pinned tools/tzdata/zoneinfo.tar.xz), not the machine's tzdata, which may be newer.
"""

import io
import struct
import subprocess
import sys
from datetime import datetime, timedelta, timezone
from zoneinfo import ZoneInfo

FIXED = [datetime(y, m, 15, h, tzinfo=timezone.utc) for y, m, h in [
    (1900, 1, 0), (1912, 7, 6), (1925, 4, 12), (1938, 10, 18), (1944, 6, 3), (1957, 12, 9),
    (1969, 8, 15), (1983, 3, 21), (1996, 9, 2), (2008, 5, 11), (2026, 1, 12), (2035, 7, 23)]]
SAMPLE_YEARS = [1916, 1942, 1977, 1996, 2026, 2035]
PER_ZONE_CHANGES = 6
# Local mean time, and the "-00" of a place not yet inhabited.
NO_RULE = ("LMT", "-00")


def offset(zone, instant):
    return int(instant.astimezone(zone).utcoffset().total_seconds())


def first_rule_offset(zone):
    """The standard offset of the zone's first rule: the first offset after local mean time."""
    t = datetime(1800, 1, 1, tzinfo=timezone.utc)
    while t.year < 2040:
        local = t.astimezone(zone)
        if local.tzname() not in NO_RULE and not local.dst():
            return offset(zone, t)
        t += timedelta(days=30)
    return offset(zone, t)


def expected(zone, instant, first):
    return first if instant.astimezone(zone).tzname() in NO_RULE else offset(zone, instant)


def changes(zone):
    """The instants (seconds) of up to PER_ZONE_CHANGES changes of offset in the sample years."""
    found = []
    for year in SAMPLE_YEARS:
        t = datetime(year, 1, 1, tzinfo=timezone.utc)
        end = datetime(year + 1, 1, 1, tzinfo=timezone.utc)
        while t < end and len(found) < PER_ZONE_CHANGES:
            nxt = t + timedelta(days=1)
            if offset(zone, t) != offset(zone, nxt):
                low, high = int(t.timestamp()), int(nxt.timestamp())
                while high - low > 1:
                    mid = (low + high) // 2
                    if offset(zone, datetime.fromtimestamp(mid, timezone.utc)) == offset(zone, t):
                        low = mid
                    else:
                        high = mid
                found.append(high)
            t = nxt
    return found


def table_places(path):
    """(LOCATION, TZNAME) of every record of a dBASE table."""
    with open(path, "rb") as f:
        data = f.read()
    count, header, length = struct.unpack("<IHH", data[4:12])
    fields, offset = {}, 1
    for at in range(32, header - 1, 32):
        name = data[at:at + 11].split(b"\0")[0].decode("ascii")
        fields[name] = (offset, data[at + 16])
        offset += data[at + 16]

    def text(record, name):
        start, size = fields[name]
        return record[start:start + size].decode("cp437").strip()

    records = [data[header + i * length:header + (i + 1) * length] for i in range(count)]
    return [(text(r, "LOCATION"), text(r, "TZNAME")) for r in records]


def main():
    program, source = sys.argv[1], sys.argv[2]
    sys.path.insert(0, source + "/tools")
    import gen_zones
    pinned, version = gen_zones.pinned_files()
    print("tz database %s (pinned)" % version)
    places = table_places(source + "/data/CITY.DBF")
    if any(not zone for _, zone in places):
        print("places without a zone: %s" % [city for city, zone in places if not zone][:10])
        return 1
    per_zone = {}
    for name in sorted({z for _, z in places}):
        zone = ZoneInfo.from_file(io.BytesIO(pinned[name]), key=name)
        first = first_rule_offset(zone)
        instants = [int(t.timestamp()) for t in FIXED]
        for change in changes(zone):
            instants += [change - 1, change]
        instants = instants[:12] + instants[12:24]
        per_zone[name] = [(t, expected(zone, datetime.fromtimestamp(t, timezone.utc), first))
                          for t in instants]
    queries = [(city, name, t, want) for city, name in places for t, want in per_zone[name]]
    text = "".join("%s %d\n" % (name, t) for _, name, t, _ in queries)
    out = subprocess.run([program], input=text, capture_output=True, text=True, check=True)
    answers = out.stdout.split()
    failures = [(city, name, t, want, got) for (city, name, t, want), got in zip(queries, answers)
                if got != str(want)]
    if len(answers) != len(queries):
        failures.append(("(all)", "", 0, len(queries), "%d answers" % len(answers)))
    for city, name, t, want, got in failures[:30]:
        print("%s (%s) at %s: zoneinfo %s, program %s" %
              (city, name, datetime.fromtimestamp(t, timezone.utc).isoformat(), want, got))
    print("%d places, %d zones, %d instants checked, %d differ" %
          (len(places), len(per_zone), len(queries), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
