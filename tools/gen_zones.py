#!/usr/bin/python3
"""Generates zones/zone_table.cpp, the rules of every named time zone the city table uses.

Usage: /usr/bin/python3 tools/gen_zones.py [OUTPUT]
  OUTPUT defaults to zones/zone_table.cpp beside this script's folder.

Usage: /usr/bin/python3 tools/gen_zones.py --pin [--zoneinfo DIR] [OUTPUT]
  first copies the zone files the table needs from DIR (default /usr/share/zoneinfo,
  Debian's tzdata) into tools/tzdata/zoneinfo.tar.xz, then generates from them.

Source: the compiled zone files of Debian's tzdata, pinned in tools/tzdata/zoneinfo.tar.xz
(the files of the zones the table uses and the tz database's version), so the table and
its tests are the same on every machine, whatever tzdata it has installed (TZif
version 2 or later: the 64-bit transition times, the local time types and the
POSIX TZ rule at the end of the file for the years after its last transition).
The zone names are those of the city table's places (tools/gen_citydb.py, the
TZNAME field it writes), so every place of the table has its rules; the pin also
holds the tz database's zone.tab and iso3166.tab, from which that generator adds
a place for every zone of an inhabited place that its source lacks.

What the table holds for each zone:
  - every transition up to the end of 2037 (UTC seconds since 1970, the UTC
    offset in seconds from then on, whether it is summer time);
  - the offset before the first transition: not the local mean time the zone
    files give there, but the standard offset of the zone's first rule (the
    first offset after local mean time that is not summer time); the zone files
    name local mean time "LMT" (and "-00" a time before a place was inhabited),
    and every span so named takes that offset;
  - the rule for the years after 2037, from the POSIX TZ footer: standard and
    summer offset and the two changes as month, week (5 = last), weekday and
    local time in seconds (which may be negative or beyond 24 hours).
Zones whose data are the same (links such as Africa/Asmara and Africa/Nairobi)
share one set of transitions.

The output depends only on the tz database and this script: a rerun gives the
same bytes (the regenerate-and-compare test, tests/zones, checks it).
"""

import argparse
import io
import os
import re
import struct
import sys
import tarfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gen_citydb  # noqa: E402

ZONEINFO = "/usr/share/zoneinfo"
PINNED = os.path.join(os.path.dirname(os.path.abspath(__file__)), "tzdata", "zoneinfo.tar.xz")
# The tz database's lists of the zones of inhabited places and of the countries,
# pinned beside the zone files: the city table has a place in every such zone.
TABLES = ("zone.tab", "iso3166.tab")


def pinned_files(path=PINNED):
    """The pinned zone files: {name: TZif bytes}, and the tz database's version."""
    files = {}
    with tarfile.open(path, "r:xz") as tar:
        for member in tar.getmembers():
            files[member.name] = tar.extractfile(member).read()
    for table in TABLES:
        files.pop(table, None)
    return files, files.pop("VERSION").decode("ascii").strip()


def pin(zoneinfo, names, path=PINNED):
    """Writes the zone files of `names` from the folder `zoneinfo` into the pinned tarball."""
    version = "unknown"
    with open(os.path.join(zoneinfo, "tzdata.zi"), encoding="ascii") as f:
        first = f.readline().split()
        if first[:2] == ["#", "version"]:
            version = first[2]
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with tarfile.open(path, "w:xz", format=tarfile.USTAR_FORMAT) as tar:
        def add(name, data):
            info = tarfile.TarInfo(name)
            info.size, info.mtime, info.mode = len(data), 0, 0o644
            tar.addfile(info, io.BytesIO(data))
        add("VERSION", (version + "\n").encode("ascii"))
        for name in list(TABLES) + names:
            with open(os.path.join(zoneinfo, name), "rb") as f:
                add(name, f.read())
# Transitions after this instant (2038-01-01T00:00:00Z) come from the rule.
LAST_LISTED = 2145916800
# Local mean time, and "-00" where a place was not yet inhabited: no rule yet.
NO_RULE = ("LMT", "-00")
# zic writes a first transition at the "big bang" for some zones; it is no change.
EARLIEST = -(1 << 55)


def city_zone_names(tables):
    """The IANA names of every place of the city table (the TZNAME field its
    generator writes; `tables`: the texts of zone.tab and iso3166.tab)."""
    cities = gen_citydb.cities_from(gen_citydb.cached_tarball(gen_citydb.default_cache()))
    names = {r[-1].decode("ascii") for r in gen_citydb.records_from(cities, tables)}
    return sorted(n for n in names if n)


FILES = {}  # the pinned zone files, read once


def read_tzif(name):
    """A pinned zone's TZif file -> (transitions [(time, type index)],
    types [(offset, is_dst, name)], footer)."""
    path = name
    data = FILES[name]
    if data[:4] != b"TZif" or data[4:5] < b"2":
        sys.exit("%s: not a TZif file of version 2 or later" % path)

    def counts(at):
        return struct.unpack(">6l", data[at + 20:at + 44])

    isut, isstd, leap, timecnt, typecnt, charcnt = counts(0)
    at = 44 + timecnt * 5 + typecnt * 6 + charcnt + leap * 8 + isstd + isut
    isut, isstd, leap, timecnt, typecnt, charcnt = counts(at)
    at += 44
    times = struct.unpack(">%dq" % timecnt, data[at:at + 8 * timecnt])
    at += 8 * timecnt
    indices = data[at:at + timecnt]
    at += timecnt
    chars = data[at + 6 * typecnt:at + 6 * typecnt + charcnt]
    types = []
    for i in range(typecnt):
        offset, dst, name_at = struct.unpack(">lBB", data[at + 6 * i:at + 6 * i + 6])
        name = chars[name_at:chars.index(b"\0", name_at)].decode("ascii")
        types.append((offset, dst, name))
    at += 6 * typecnt + charcnt + leap * 12 + isstd + isut
    footer = data[at:].strip(b"\n").decode("ascii")
    return list(zip(times, indices)), types, footer


NAME = r"(?:<[^>]*>|[A-Za-z]+)"
OFFSET = r"[+-]?\d+(?::\d+){0,2}"


def posix_seconds(text):
    """"-5:30" -> -19800 (hours[:minutes[:seconds]])."""
    sign = -1 if text.startswith("-") else 1
    parts = [int(p) for p in text.lstrip("+-").split(":")]
    parts += [0] * (3 - len(parts))
    return sign * (parts[0] * 3600 + parts[1] * 60 + parts[2])


def parse_change(text):
    """"M10.5.0/3" -> (month, week, weekday, local seconds)."""
    m = re.fullmatch(r"M(\d+)\.(\d)\.(\d)(?:/(%s))?" % OFFSET, text)
    if not m:
        sys.exit("unsupported change in a TZ rule: %s" % text)
    seconds = posix_seconds(m.group(4)) if m.group(4) else 7200
    return int(m.group(1)), int(m.group(2)), int(m.group(3)), seconds


def parse_footer(footer):
    """POSIX TZ rule -> (standard offset, summer offset, start, end); UTC offsets east
    positive; start and end are None for a zone without summer time."""
    m = re.fullmatch(r"(%s)(%s)(?:(%s)(%s)?,([^,]+),([^,]+))?" % (NAME, OFFSET, NAME, OFFSET),
                     footer)
    if not m:
        sys.exit("unsupported TZ rule: %s" % footer)
    standard = -posix_seconds(m.group(2))
    if not m.group(3):
        return standard, standard, None, None
    summer = -posix_seconds(m.group(4)) if m.group(4) else standard + 3600
    return standard, summer, parse_change(m.group(5)), parse_change(m.group(6))


def zone_data(name):
    """Zone name -> (initial offset, ((time, offset, dst), ...), rule)."""
    transitions, types, footer = read_tzif(name)
    # Local mean time (the zone files name it "LMT", also where a city's mean time
    # followed another's) and the "-00" of a place not yet inhabited give way to
    # the first rule's standard offset.
    listed = [(t, types[i][0], types[i][1]) for t, i in transitions
              if EARLIEST < t < LAST_LISTED and types[i][2] not in NO_RULE]
    standard = [o for t, o, d in listed if not d]
    if standard:
        initial = standard[0]
    else:
        initial = next((o for o, d, n in types if not d and n not in NO_RULE), types[0][0])
    # A transition to the offset already in force is no change.
    kept = []
    current = (initial, 0)
    for t, offset, dst in listed:
        if (offset, dst) != current:
            kept.append((t, offset, dst))
            current = (offset, dst)
    return initial, tuple(kept), parse_footer(footer)


def change_text(change):
    if change is None:
        return "{0, 0, 0, 0}"
    return "{%d, %d, %d, %d}" % change


def generate(names, version):
    shared = {}
    order = []
    for name in names:
        data = zone_data(name)
        if data not in shared:
            shared[data] = len(order)
            order.append(data)
    out = ["// Generated by tools/gen_zones.py from Debian's tzdata %s; do not edit." % version,
           "// The rules of every zone the city table uses: the transitions up to 2037 and the",
           "// rule for the years after (zones/zones.h).",
           "#include \"zones/zone_table.h\"",
           "",
           "namespace zones {",
           "",
           "const ZoneTransition kZoneTransitions[] = {"]
    starts = []
    count = 0
    for initial, transitions, rule in order:
        starts.append(count)
        for t, offset, dst in transitions:
            out.append("    {%d, %d, %d}," % (t, offset, dst))
        count += len(transitions)
    out += ["};", "", "const ZoneData kZoneData[] = {"]
    for (initial, transitions, rule), start in zip(order, starts):
        standard, summer, begin, end = rule
        out.append("    {%d, %d, %d, {%d, %d, %s, %s}}," %
                   (start, len(transitions), initial, standard, summer, change_text(begin),
                    change_text(end)))
    out += ["};", "", "const NamedZone kZoneNames[] = {"]
    for name in names:
        out.append("    {\"%s\", %d}," % (name, shared[zone_data(name)]))
    out += ["};", "", "const int kZoneNameCount = %d;" % len(names), "",
            "}  // namespace zones", ""]
    return "\n".join(out)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("output", nargs="?",
                        default=os.path.join(here, "..", "zones", "zone_table.cpp"))
    parser.add_argument("--pin", action="store_true",
                        help="first copy the zone files from --zoneinfo into the pinned tarball")
    parser.add_argument("--zoneinfo", default=ZONEINFO, help="the compiled tz database to pin")
    args = parser.parse_args()
    if args.pin:
        tables = []
        for table in TABLES:
            with open(os.path.join(args.zoneinfo, table), encoding="utf-8") as f:
                tables.append(f.read())
        names = sorted(city_zone_names(tables), key=lambda n: (n.lower(), n))
        pin(args.zoneinfo, names)
    names = sorted(city_zone_names(gen_citydb.pinned_tables(PINNED)), key=lambda n: (n.lower(), n))
    files, version = pinned_files()
    FILES.update(files)
    text = generate(names, version)
    with open(args.output, "w", encoding="ascii", newline="\n") as f:
        f.write(text)
    print("%s: %d zones" % (args.output, len(names)))


if __name__ == "__main__":
    main()
