#!/usr/bin/python3
"""The diary's log exchange: zenitharo-db log-export writes OpenAstronomyLog 2.1 that the
schema accepts and CSV; log-import reads both back losslessly, fits long texts to the fields
and says so, skips entries that are there already, refuses what it cannot read with one line
and exit code 1 and the diary untouched, and a kill at any file event leaves the diary as
before or with the whole import.

Usage: log_exchange_test.py --db ZENITHARO_DB --zenitharo ZENITHARO --data SHIPPED_DATA_DIR
                            --schema OAL21_XSD_OR_EMPTY [--kill]
"""
import argparse
import fcntl
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

ARGS = None
CLOCK = "1995-01-02T21:05:09"
FIELDS = [("DATE", 10), ("TIME", 8), ("KEYWORD", 15), ("TITEL", 40)] + \
    [("Z%d" % i, 70) for i in range(1, 11)] + [("SORTDATE", 14)]
KEYWORDS = ["JUPITER", "MOND", "SATURN", "GANYMED", "KALLISTO", "M 42", "SUN", "IO",
            "VENUS", "PLUTO", "NGC 7000", "MERKUR", "MOON", "KOMET", ""]


def read(path):
    with open(path, "rb") as f:
        return f.read()


def diary_bytes(entries):
    """A MYBOOK.DBF holding the entries (DATE, TIME, KEYWORD, TITEL, ten lines; bytes CP437)."""
    header = bytearray(32)
    header[0] = 3
    header[1:4] = bytes([95, 1, 2])
    record_length = 1 + sum(w for _, w in FIELDS)
    header_length = 32 + 32 * len(FIELDS) + 2
    struct.pack_into("<IHH", header, 4, len(entries), header_length, record_length)
    header[29] = 1
    out = bytes(header)
    for name, width in FIELDS:
        d = bytearray(32)
        d[0:len(name)] = name.encode()
        d[11] = ord("C")
        d[16] = width
        out += bytes(d)
    out += b"\r\0"
    for e in entries:
        date, time = e[0], e[1]
        sort = date[6:10] + date[0:2] + date[3:5] + time[0:2] + time[3:5] + time[6:8]
        values = list(e) + [b""] * (14 - len(e))
        values = values[:14] + [sort.encode()]
        rec = b" "
        for (name, width), v in zip(FIELDS, values):
            v = v.encode("latin-1") if isinstance(v, str) else v  # the bytes as written
            rec += v[:width].ljust(width, b" ")
        out += rec
    return out + b"\x1a"


def generated(count):
    """count entries over many years and every kind of key word and text."""
    entries = []
    for i in range(count):
        year = 1 + (i * 37) % 9999
        date = "%02d/%02d/%04d" % (1 + i % 12, 1 + i % 28, year)
        time = "%02d:%02d:%02d" % (i % 24, i % 60, (i * 7) % 60)
        key = KEYWORDS[i % len(KEYWORDS)]
        lines = ["Line %d of entry %d: <b> & \"quoted\", comma; \x81ber \x94 \xe1 \x15" % (k, i)
                 for k in range(1, 1 + i % 11)]
        entries.append([date, time, key, "Subject %d, \"&<>\"" % i] + lines)
    return entries


class Fixture(unittest.TestCase):
    """A copy of the shipped folder and an empty diary beside it, and the tools to run."""

    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.work = os.path.join(self.dir.name, "work")
        shutil.copytree(ARGS.data, self.work)
        self.diary = os.path.join(self.work, "MYBOOK.DBF")
        self.empty = os.path.join(self.dir.name, "empty")
        os.mkdir(self.empty)
        shutil.copy(os.path.join(self.work, "Location.cfg"), self.empty)
        with open(os.path.join(self.empty, "MYBOOK.DBF"), "wb") as f:
            f.write(diary_bytes([]))

    def tearDown(self):
        self.dir.cleanup()

    def db(self, *args, env=None):
        return subprocess.run([ARGS.db] + list(args), stdin=subprocess.DEVNULL,
                              capture_output=True, cwd=self.dir.name,
                              env=dict(os.environ, **(env or {})))

    def export(self, diary, fmt="oal"):
        r = self.db("log-export", diary, "--format", fmt, "--observer", "Test Observer")
        self.assertEqual(r.returncode, 0, r.stderr)
        return r.stdout

    def write(self, name, data):
        path = os.path.join(self.dir.name, name)
        with open(path, "wb") as f:
            f.write(data if isinstance(data, bytes) else data.encode())
        return path

    def files(self, folder):
        return {n: read(os.path.join(folder, n)) for n in sorted(os.listdir(folder))}

    def dump(self, diary):
        r = self.db("dump", diary)
        self.assertEqual(r.returncode, 0, r.stderr)
        return r.stdout.decode().split("\r\n")

    def check(self, folder):
        r = self.db("check", os.path.join(folder, "MYBOOK.DBF"), os.path.join(folder, "MYBKNDX1.TBX"),
                    os.path.join(folder, "MYBKNDX2.TBX"))
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)

    def validate(self, path):
        if not ARGS.schema or not os.path.exists(ARGS.schema):
            self.skipTest("../shared/oal is absent: the schema test is skipped")
        r = subprocess.run(["xmllint", "--noout", "--schema", ARGS.schema, path], capture_output=True)
        self.assertEqual(r.returncode, 0, r.stderr.decode()[-2000:])

    def big_diary(self, count=20000):
        with open(self.diary, "wb") as f:
            f.write(diary_bytes(generated(count)))



class LogExchangeTest(Fixture):
    # ---- Export ---------------------------------------------------------------------------

    def test_export_types_the_bodies_and_gives_the_place(self):
        self.big_diary(30)
        oal = self.export(self.diary).decode()
        for name, word, kind in [("Jupiter", None, "Planet"), ("Moon", "MOND", "Moon"),
                                 ("Ganymede", "GANYMED", "Moon"), ("Callisto", "KALLISTO", "Moon"),
                                 ("Sun", None, "Sun"), ("Mercury", "MERKUR", "Planet")]:
            block = oal[oal.index("<name>%s</name>" % name) - 160:oal.index("<name>%s</name>" % name)]
            self.assertIn('xsi:type="oal:%sTargetType"' % kind, block, name)
            if word:
                self.assertIn("<name>%s</name>\n      <alias>%s</alias>" % (name, word), oal)
        self.assertIn("<name>NGC 7000</name>", oal)
        self.assertIn('<longitude unit="deg">0.00</longitude>', oal)
        self.assertIn("&lt;b&gt; &amp; &quot;quoted&quot;, comma; über ö ß §", oal)

    def test_export_takes_the_place_from_location_cfg_and_the_zone_option(self):
        with open(os.path.join(self.work, "Location.cfg"), "w") as f:
            f.write("PLACE=WINTERTHUR\r\nLONGITUDE=8.73EL\r\nLATITUDE=47.50NB\r\nZONE=5.5\r\n")
        oal = self.export(self.diary).decode()
        self.assertIn('<longitude unit="deg">8.73</longitude>', oal)  # east positive
        self.assertIn("<timezone>330</timezone>", oal)
        self.assertIn("<begin>2000-01-01T12:00:00+05:30</begin>", oal)
        csv = self.export(self.diary, "csv").decode()
        self.assertIn("01/01/2000,12:00:00,2000-01-01T12:00:00+05:30,2000-01-01T06:30:00Z,WELCOME",
                      csv)
        r = self.db("log-export", self.diary, "--zone", "-3", "--format", "csv")
        self.assertIn("2000-01-01T12:00:00-03:00,2000-01-01T15:00:00Z", r.stdout.decode())

    def test_a_named_zone_gives_each_entry_the_offset_in_force_at_its_time(self):
        with open(os.path.join(self.work, "Location.cfg"), "w") as f:
            f.write("PLACE=ZUERICH\r\nLONGITUDE=8.54EL\r\nLATITUDE=47.38NB\r\nZONE=1\r\n"
                    "TZ=Europe/Zurich\r\n")
        with open(os.path.join(self.empty, "Location.cfg"), "w") as f:
            f.write("PLACE=ZUERICH\r\nLONGITUDE=8.54EL\r\nLATITUDE=47.38NB\r\nZONE=1\r\n"
                    "TZ=Europe/Zurich\r\n")
        with open(self.diary, "wb") as f:
            f.write(diary_bytes([
            ("01/01/2026", "13:00:00", "SUN", "winter"),
            ("07/01/2026", "14:00:00", "SUN", "summer"),
            ("10/25/2026", "02:30:00", "MOON", "the hour shown twice: its first time"),
            ("03/29/2026", "02:30:00", "MOON", "the hour skipped"),
            ]))
        csv = self.export(self.diary, "csv").decode()
        for row in ["01/01/2026,13:00:00,2026-01-01T13:00:00+01:00,2026-01-01T12:00:00Z",
                    "07/01/2026,14:00:00,2026-07-01T14:00:00+02:00,2026-07-01T12:00:00Z",
                    "10/25/2026,02:30:00,2026-10-25T02:30:00+02:00,2026-10-25T00:30:00Z",
                    "03/29/2026,02:30:00,2026-03-29T02:30:00+01:00,2026-03-29T01:30:00Z"]:
            self.assertIn(row, csv)
        self.assertIn("<timezone>60</timezone>", self.export(self.diary).decode())
        # Back into a diary of the same place: the summer entry at 14:00, the winter one at 13:00.
        r = self.db("log-import", os.path.join(self.empty, "MYBOOK.DBF"),
                    self.write("zurich.csv", csv))
        self.assertEqual(r.returncode, 0, r.stderr)
        dump = "\n".join(self.dump(os.path.join(self.empty, "MYBOOK.DBF")))
        for date, time in [("01/01/2026", "13:00:00"), ("07/01/2026", "14:00:00"),
                           ("10/25/2026", "02:30:00")]:
            self.assertRegex(dump, date + ".*" + time)
        # A zone given to the tool stays fixed all year.
        r = self.db("log-export", self.diary, "--zone", "1", "--format", "csv")
        self.assertIn("2026-07-01T14:00:00+01:00,2026-07-01T13:00:00Z", r.stdout.decode())

    def test_csv_header_and_quoting(self):
        csv = self.export(self.diary, "csv").decode()
        self.assertTrue(csv.startswith("Date,Time,LocalIso,UtcIso,Keyword,Subject,Text\r\n"))
        self.assertIn(',"Welcome to your astronomical diary.\n\nEvery entry has', csv)

    def test_output_file_replaces_only_its_own_kind(self):
        out = os.path.join(self.dir.name, "log.xml")
        self.assertEqual(self.db("log-export", self.diary, "-o", out).returncode, 0)
        first = read(out)
        self.assertEqual(self.db("log-export", self.diary, "-o", out).returncode, 0)
        self.assertEqual(read(out), first)
        other = self.write("notes.txt", "my notes\n")
        r = self.db("log-export", self.diary, "-o", other)
        self.assertEqual(r.returncode, 1)
        self.assertEqual(read(other), b"my notes\n")
        r = self.db("log-export", self.diary, "--format", "csv", "-o", out)  # an OAL file
        self.assertEqual(r.returncode, 1)
        self.assertEqual(read(out), first)

    # ---- Round trip -----------------------------------------------------------------------

    def test_round_trip_gives_identical_oal_and_csv(self):
        self.big_diary(3000)
        for fmt in ["oal", "csv"]:
            with self.subTest(fmt=fmt):
                empty = os.path.join(self.dir.name, "empty_" + fmt)
                shutil.copytree(self.empty, empty)
                first = self.export(self.diary, fmt)
                path = self.write("first." + fmt, first)
                r = self.db("log-import", os.path.join(empty, "MYBOOK.DBF"), path)
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertIn(b"3000 entries added, 0 there already", r.stdout)
                self.assertEqual(self.export(os.path.join(empty, "MYBOOK.DBF"), "oal"),
                                 self.export(self.diary, "oal"))
                self.assertEqual(self.export(os.path.join(empty, "MYBOOK.DBF"), "csv"),
                                 self.export(self.diary, "csv"))
                self.check(empty)
                # Again: every entry is there already.
                r = self.db("log-import", os.path.join(empty, "MYBOOK.DBF"), path)
                self.assertIn(b"0 entries added, 3000 there already (skipped)", r.stdout)

    def test_import_of_a_hand_written_log(self):
        log = HAND_WRITTEN
        r = self.db("log-import", os.path.join(self.empty, "MYBOOK.DBF"),
                    self.write("hand.xml", log), "--zone", "2")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn(b"3 entries added", r.stdout)
        rows = self.dump(os.path.join(self.empty, "MYBOOK.DBF"))
        # 21:50 at +01:00 is 22:50 at +02:00; Z is UTC; no zone: the site's (60 minutes).
        self.assertIn(",07/18/2006,22:50:00,M 24,Sternwolke im Sch\u00fctzen,sehr sch\u00f6n"
                      ",zweite Zeile,,,,,,,,,20060718225000", rows)
        self.assertIn(",12/26/2008,01:46:00,JUPITER,Jupiter mit drei Monden,,,,,,,,,,,20081226014600",
                      rows)
        self.assertIn(",07/25/2006,02:10:00,NGC 6960,Cirrus,West- und Ostteil,,,,,,,,,,"
                      "20060725021000", rows)
        self.check(self.empty)

    def test_long_texts_are_wrapped_and_what_does_not_fit_is_counted(self):
        words = " ".join("word%02d" % i for i in range(200))
        csv = ("Date,Time,LocalIso,UtcIso,Keyword,Subject,Text\r\n"
               ",,2001-02-03T04:05:06+00:00,,a very long key word here,%s,%s\r\n"
               % ("S" * 30 + " " + "tail of the subject", words))
        r = self.db("log-import", os.path.join(self.empty, "MYBOOK.DBF"), self.write("l.csv", csv))
        self.assertEqual(r.returncode, 0, r.stderr)
        out = r.stdout.decode()
        self.assertIn("1 cut to fit their fields (", out)
        row = [x for x in self.dump(os.path.join(self.empty, "MYBOOK.DBF")) if "2001" in x][0]
        fields = row.split(",")
        self.assertEqual(fields[3], "A VERY LONG KEY")
        self.assertEqual(fields[4], "S" * 30 + " tail of")  # wrapped at a blank
        self.assertEqual(fields[5], "the subject")
        self.assertTrue(fields[14].endswith("..."), fields[14])
        self.assertLessEqual(max(len(f) for f in fields[5:15]), 70)
        # Nothing before the cut is lost: the stored words run on without a gap.
        stored = " ".join(fields[6:15])[:-3].split()
        self.assertEqual(stored[:-1], words.split()[:len(stored) - 1])
        self.assertTrue(words.split()[len(stored) - 1].startswith(stored[-1]))
        # What is not stored is counted, character for character.
        lost = int(out.split("fit their fields (")[1].split()[0])
        kept = sum(len(w) for w in " ".join(fields[6:15])[:-3].split())
        # (and the key word's " word here")
        self.assertEqual(kept + lost, sum(len(w) for w in words.split()) + len("wordhere"))
        self.assertGreater(lost, 0)

    # ---- Refusals -------------------------------------------------------------------------

    def test_refusals_change_nothing(self):
        oal = self.export(self.diary).decode()
        cases = [
            ("not a log", "hello, world\n"),
            ("bad XML", oal.replace("</sites>", "")),
            ("OAL 2.0", oal.replace('version="2.1"', 'version="2.0"')),
            ("a section missing", oal.replace("  <lenses>\n  </lenses>\n", "")),
            ("a bad begin", oal.replace("2000-01-01T12:00:00+00:00", "2000-13-01T12:00:00")),
            ("a target not there", oal.replace("<target>target_1</target>", "<target>x</target>")),
            ("a foreign type", oal.replace('<target id="target_1">',
                                           '<target id="target_1" xsi:type="oal:Nothing">')),
            ("no description", oal.replace("<description>", "<rating>").replace(
                "</description>", "</rating>")),
            ("a date beyond 9999", oal.replace("2000-01-01T12:00:00+00:00",
                                               "9999-12-31T23:00:00-02:00")),
            ("a date before the year 1", oal.replace("2000-01-01T12:00:00+00:00",
                                                     "0001-01-01T00:30:00+01:00")),
            ("a year of twenty digits", oal.replace("2000-01-01T12:00:00+00:00",
                                                    "99999999999999999999-01-01T12:00:00Z")),
            ("CSV without its fields", "Date,Time,LocalIso,UtcIso,Keyword,Subject,Text\r\na,b\r\n"),
            ("not UTF-8", oal.encode().replace(b"Welcome to the diary", b"Willkommen \xfc")),
        ]
        before = self.files(self.work)
        for what, text in cases:
            with self.subTest(what=what):
                r = self.db("log-import", self.diary, self.write("bad.log", text))
                self.assertEqual(r.returncode, 1, r.stdout)
                self.assertEqual(len(r.stderr.decode().strip().splitlines()), 1, r.stderr)
                self.assertTrue(r.stderr.startswith(b"zenitharo-db: "), r.stderr)
                self.assertEqual(self.files(self.work), before)

    def test_a_diary_that_fails_its_check_is_not_touched(self):
        data = bytearray(read(self.diary))
        hl = struct.unpack_from("<H", data, 8)[0]
        data[hl + 1:hl + 11] = b"13/45/2000"
        with open(self.diary, "wb") as f:
            f.write(data)
        before = self.files(self.work)
        other = self.write("x.csv", "Date,Time,LocalIso,UtcIso,Keyword,Subject,Text\r\n"
                           ",,2001-02-03T04:05:06Z,,K,S,T\r\n")
        r = self.db("log-import", self.diary, other)
        self.assertEqual(r.returncode, 1)
        self.assertIn(b"fails its check; nothing imported", r.stderr)
        self.assertEqual(self.files(self.work), before)

    def test_dry_run_writes_nothing(self):
        before = self.files(self.empty)
        r = self.db("log-import", os.path.join(self.empty, "MYBOOK.DBF"),
                    self.write("a.xml", self.export(self.diary)), "--dry-run")
        self.assertEqual(r.returncode, 0)
        self.assertIn(b"1 entries to add", r.stdout)
        self.assertEqual(self.files(self.empty), before)

    def test_an_import_is_refused_while_the_tables_are_in_use(self):
        log = self.write("a.xml", self.export(self.diary))
        before = self.files(self.empty)
        lock = os.path.join(self.empty, "ZENITHARO.LCK")
        with open(lock, "w") as held:
            fcntl.flock(held, fcntl.LOCK_EX)  # as a program in the diary holds it
            r = self.db("log-import", os.path.join(self.empty, "MYBOOK.DBF"), log)
            self.assertEqual(r.returncode, 1)
            self.assertIn(b"in use by a Zenitharo window; nothing imported", r.stderr)
            self.assertEqual({n: d for n, d in self.files(self.empty).items() if n != "ZENITHARO.LCK"},
                             before)
        os.unlink(lock)
        r = self.db("log-import", os.path.join(self.empty, "MYBOOK.DBF"), log)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn(b"1 entries added", r.stdout)
        self.assertFalse(os.path.exists(lock), "the import lets go of the lock and removes it")

    # ---- A kill during an import ----------------------------------------------------------

    def test_a_kill_at_any_event_leaves_the_diary_before_or_whole(self):
        if not ARGS.kill:
            self.skipTest("the kill switch is in test builds only (ZENITHARO_TEST_SWITCHES)")
        self.big_diary(6)
        log = self.write("k.xml", self.export(self.diary))
        start = os.path.join(self.dir.name, "start")
        shutil.copytree(self.empty, start)
        with open(os.path.join(start, "MYBOOK.DBF"), "wb") as f:
            f.write(diary_bytes(generated(9)[6:]))
        before_export = None
        after_export = None
        kills = 0
        at = 1
        while True:
            folder = os.path.join(self.dir.name, "kill%d" % at)
            shutil.copytree(start, folder)
            diary = os.path.join(folder, "MYBOOK.DBF")
            if before_export is None:
                before_export = self.export(diary)
            r = self.db("log-import", diary, log, env={"ZENITHARO_KILL_AT": str(at)})
            # The program's open of the diary, which builds unsound indexes afresh.
            opened = subprocess.run([ARGS.zenitharo, "--headless", "--dir", folder, "--clock", CLOCK,
                                     "--keys", "<wait:5> <Esc> <Esc>", "/5"], capture_output=True)
            self.assertEqual(opened.returncode, 0, opened.stderr)
            self.check(folder)
            now = self.export(diary)
            if r.returncode == 0:
                after_export = now
                break
            self.assertEqual(r.returncode, -9, r.stderr)
            kills += 1
            self.assertIn(now, [before_export, self.whole(start, log)], "killed at %d" % at)
            shutil.rmtree(folder)
            at += 1
        self.assertEqual(after_export, self.whole(start, log))
        self.assertGreater(kills, 3)

    def whole(self, start, log):
        if not hasattr(self, "_whole"):
            folder = os.path.join(self.dir.name, "whole")
            shutil.copytree(start, folder)
            r = self.db("log-import", os.path.join(folder, "MYBOOK.DBF"), log)
            self.assertEqual(r.returncode, 0, r.stderr)
            self._whole = self.export(os.path.join(folder, "MYBOOK.DBF"))
        return self._whole


class SchemaTest(Fixture):
    """xmllint takes its time over a big file: a test program of its own, run beside the rest."""

    def test_schema_accepts_the_export_of_the_shipped_and_of_a_big_diary(self):
        self.validate(self.write("shipped.xml", self.export(self.diary)))
        self.big_diary()
        self.validate(self.write("big.xml", self.export(self.diary)))


HAND_WRITTEN = """<?xml version="1.0" encoding="UTF-8"?>
<!-- written by hand, as another observing program would -->
<oal:observations version="2.1" xmlns:oal="http://groups.google.com/group/openastronomylog"
    xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"
    xsi:schemaLocation="http://groups.google.com/group/openastronomylog oal21.xsd">
  <observers>
    <observer id="usr_1"><name><![CDATA[Happy]]></name><surname>Observer</surname>
      <contact>happy@example.org</contact></observer>
  </observers>
  <sites>
    <site id="site_7"><name>Nutscheid</name><longitude unit="deg">7.3</longitude>
      <latitude unit="deg">50.8</latitude><elevation>335</elevation><timezone>60</timezone></site>
  </sites>
  <sessions>
    <session id="se_1" lang="de"><begin>2006-07-18T21:50:00+01:00</begin>
      <end>2006-07-19T01:15:00+01:00</end><site>site_7</site>
      <weather>warm &amp; clear</weather><equipment>120/600 refractor</equipment></session>
  </sessions>
  <targets>
    <target id="_1008" xsi:type="oal:deepSkySC"><datasource>E&amp;T</datasource><name>M 24</name>
      <position><ra unit="rad">4.79441000</ra><dec unit="rad">-0.32375900</dec></position>
      <constellation>Sgr</constellation><smallDiameter unit="arcmin">40.00</smallDiameter></target>
    <target id="_2" xsi:type="oal:deepSkyGN"><datasource>NGC</datasource><name>NGC 6960</name></target>
    <target id="jup" xsi:type="oal:PlanetTargetType"><datasource>x</datasource><name>Jupiter</name>
      <alias>Zeus</alias></target>
  </targets>
  <scopes>
    <scope id="opt_1" xsi:type="oal:scopeType"><model>ED80</model><aperture>80</aperture>
      <focalLength>600</focalLength></scope>
  </scopes>
  <eyepieces>
    <eyepiece id="ep_1"><model>Nagler</model><focalLength>16</focalLength></eyepiece>
  </eyepieces>
  <lenses></lenses>
  <filters>
    <filter id="f_1"><model>UHC</model><type>narrow band</type></filter>
  </filters>
  <imagers/>
  <observation id="o1">
    <observer>usr_1</observer><site>site_7</site><session>se_1</session><target>_1008</target>
    <begin>2006-07-18T21:50:00+01:00</begin><faintestStar>6.0</faintestStar><seeing>2</seeing>
    <scope>opt_1</scope><eyepiece>ep_1</eyepiece><filter>f_1</filter><magnification>37.5</magnification>
    <result xsi:type="oal:findingsDeepSkyType" lang="de"><description><![CDATA[Sternwolke im Sch\u00fctzen
sehr sch\u00f6n
zweite Zeile]]></description><rating>1</rating></result>
  </observation>
  <observation id="o2">
    <observer>usr_1</observer><target>jup</target><begin>2008-12-25T23:46:00Z</begin>
    <result><description>Jupiter mit drei Monden</description></result>
  </observation>
  <observation id="o3">
    <observer>usr_1</observer><site>site_7</site><target>_2</target>
    <begin>2006-07-25T01:10:00</begin>
    <result><description>Cirrus</description></result>
    <result><description>West- und Ostteil</description></result>
  </observation>
</oal:observations>
"""


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--db", required=True)
    parser.add_argument("--zenitharo", required=True)
    parser.add_argument("--data", required=True)
    parser.add_argument("--schema", default="")
    parser.add_argument("--kill", action="store_true")
    ARGS, rest = parser.parse_known_args()
    ARGS.db = os.path.abspath(ARGS.db)
    ARGS.zenitharo = os.path.abspath(ARGS.zenitharo)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
