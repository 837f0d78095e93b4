#!/usr/bin/env python3
"""A kill campaign from outside: the real programs killed with SIGKILL by this
script (not by their own test switch) while they save, then started again.

Each trial starts from a fresh folder and runs one session of one kind:

  diary_add      the diary adds entries (Ctrl+F6)
  diary_edit     the diary edits entries (Ctrl+F5, a marker typed into Z1)
  location_add   the location screen adds places to the shipped city table
  location_edit  the location screen edits places (a marker in the remark)
  f7             the location screen edits a place, then F7 takes it over and
                 rewrites Location.cfg
  open_rebuild   the location screen entered without its index files, which
                 the open builds afresh over the 7281 places, then one edit
  tool_index     zenitharo-db index builds an index file of the city table

With --kill-switch (a build with ZENITHARO_TEST_SWITCHES) the index case also
builds from sorted runs: the city table twelve times over (88,032 records)
indexed with ZENITHARO_INDEX_MEMORY=1, so the keys go through several runs
kept in the new file before the tree is merged and written. That build is
killed by its own kill switch at each of its file events in turn (every write,
truncate and create of the engine, ZENITHARO_KILL_AT), and after each kill

  - the index file is the old one (over another field) or the new one, whole,
    and zenitharo-db check passes on it;
  - no file is left but the tool's one new file beside the index
    (BIG.TBX.XXXXXX.tmp, which only a SIGKILL leaves), no file of runs.

A session takes a snapshot after each save; the program takes it only once it
waits for its next key, so a snapshot on disk means that save had returned
(it was committed). The kill moment comes from the seed: either the j-th
change of the working folder seen from outside (the sizes and times of its
files, polled) or a delay into the run; j and the delay are a fraction drawn
from the seed times what a whole run of that kind shows on this machine. A run
that ends before the kill does not count; the campaign goes on until it has
the number of kills asked for. The same seed gives the same trials (kinds,
fractions) on every machine; where a kill lands depends on the machine, and
what is checked does not: whatever moment the kill hits, after it a new run
enters the screen and leaves it, and then

  - zenitharo-db check passes on the data file and both index files;
  - no record is blank (every field but memo fields blank: an add that was
    interrupted shows as an empty entry);
  - every record that was there before is there, and as before, except the
    records the session edits: one whose save was committed as saved, the one
    being saved as before or as saved, later ones as before;
  - every added record whose save was committed is there as saved, the one
    being saved wholly there or absent, no other record added;
  - Location.cfg is the old file or the new one, whole (the new one only when
    F7 was reached, and for certain once its snapshot exists).

Usage: kill_campaign.py --zenitharo PATH --db PATH --data DIR [--kills N]
                        [--seed S] [--keep DIR] [--kill-switch]
Prints the trials that failed and one summary line; exit code 0 when every
kill held the rules and the number of kills was reached, 1 otherwise.
"""

import argparse
import os
import random
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

CLOCK = "1995-01-02T21:05:09"


def number(i):
    return "%02d" % i


def diary_add(keyword, i):
    return ("<CtrlF6> %s%s <Tab> <Tab> <Tab> Entry<Space>%s <Tab> Line<Space>%s <CtrlEnter>"
            % (keyword, number(i), number(i), number(i)))


def diary_edit(i):
    return "<CtrlF5> <Tab> <Tab> <Tab> <Tab> E%s <CtrlEnter> <Down>" % number(i)


def location_add(i):
    return ("<CtrlF6> K%s <Down> Land<Space>%s <Down> -0080312 <Down> +472336 <Down> + <Space> 1"
            " <Down> Line<Space>%s <CtrlEnter>" % (number(i), number(i), number(i)))


def location_edit(i):
    return "<CtrlF5> <Down> <Down> <Down> <Down> <Down> E%s <CtrlEnter> <Up>" % number(i)


DIARY = {"choice": "/5", "enter": "<wait:5>", "leave": "<Esc> <Esc>", "table": "MYBOOK",
         "indexes": ["MYBKNDX1", "MYBKNDX2"], "marker_field": 4}
CITY = {"choice": "/3", "enter": "<wait:5> C", "leave": "<F9> <Esc> <Esc>", "table": "CITY",
        "indexes": ["INDEX1", "INDEX2"], "marker_field": 5}

# kind -> (screen, steps as (what, keys), leave keys or None for the screen's, without indexes)
KINDS = {
    "diary_add": (DIARY, [("add", diary_add("k", i)) for i in range(1, 9)], None, False),
    "diary_edit": (DIARY, [("edit", diary_edit(i)) for i in range(1, 5)], None, False),
    "location_add": (CITY, [("add", location_add(i)) for i in range(1, 5)], None, False),
    "location_edit": (CITY, [("edit", location_edit(i)) for i in range(1, 5)], None, False),
    "f7": (CITY, [("edit", location_edit(1)), ("config", "<F7>")], "<Esc> <Esc>", False),
    "open_rebuild": (CITY, [("edit", location_edit(1))], None, True),
    "tool_index": (CITY, [], None, False),
}
TOOL_INDEXES = [("LOCATION", "INDEX1.TBX"), ("COUNTRY", "INDEX2.TBX")]
# The build from sorted runs: the city table this many times over, in 1 MiB.
RUNS_COPIES, RUNS_MEMORY = 12, "1"


# ---- Files -----------------------------------------------------------------------------

def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError:
        return b""


def records(path):
    """(fields as (name, type), records as (deleted, [texts])) of a data file."""
    b = read(path)
    if len(b) < 32:
        return [], []
    count, header, length = struct.unpack("<IHH", b[4:12])
    fields = []
    for d in range(32, header - 1, 32):
        if b[d] == 0x0D or d + 32 > len(b):
            break
        fields.append((b[d:d + 11].split(b"\0")[0].decode("latin-1"), chr(b[d + 11]), b[d + 16]))
    rows = []
    for r in range(count):
        at = header + r * length
        raw = b[at:at + length]
        texts, p = [], 1
        for _, _, width in fields:
            texts.append(raw[p:p + width].decode("cp437"))
            p += width
        rows.append((raw[:1] == b"*", texts))
    return fields, rows


def blank(fields, row):
    return not row[0] and all(t.strip() == "" for (_, kind, _), t in zip(fields, row[1]) if kind != "M")


def copy_folder(source, target):
    shutil.rmtree(target, ignore_errors=True)
    shutil.copytree(source, target)


def signature(folder):
    sig = []
    try:
        with os.scandir(folder) as entries:
            for e in entries:
                try:
                    st = e.stat()
                except OSError:
                    continue
                sig.append((e.name, st.st_size, st.st_mtime_ns))
    except OSError:
        pass
    return tuple(sorted(sig))


# ---- Runs ------------------------------------------------------------------------------

class Campaign:
    def __init__(self, args):
        self.args = args
        self.root = tempfile.mkdtemp(prefix="zpcampaign_")
        self.work = os.path.join(self.root, "w")
        self.snaps = os.path.join(self.root, "snaps")
        self.bases = {}
        self.whole = {}  # kind -> (state after a whole run, changes seen, seconds)

    def program(self, screen, keys):
        return [self.args.zenitharo, "--headless", "--dir", self.work, "--clock", CLOCK,
                "--keys", keys, screen["choice"]]

    def session(self, kind):
        screen, steps, leave, _ = KINDS[kind]
        if kind == "tool_index":
            return None
        keys = screen["enter"]
        for k, (_, step_keys) in enumerate(steps, 1):
            keys += " %s <snap:%s>" % (step_keys, os.path.join(self.snaps, "done%02d.png" % k))
        return self.program(screen, keys + " " + (leave or screen["leave"]))

    def tool(self, trial):
        field, index = TOOL_INDEXES[trial % len(TOOL_INDEXES)]
        return [self.args.db, "index", "CITY.DBF", field, index]

    def start(self, command):
        out = open(os.path.join(self.root, "out.txt"), "wb")
        return subprocess.Popen(command, cwd=self.work, stdout=out, stderr=subprocess.STDOUT)

    def run(self, command):
        with open(os.path.join(self.root, "out.txt"), "wb") as out:
            return subprocess.run(command, cwd=self.work, stdout=out,
                                  stderr=subprocess.STDOUT).returncode

    def reopen(self, screen):
        return self.run(self.program(screen, screen["enter"] + " " + screen["leave"]))

    def check(self, screen):
        command = [self.args.db, "check", screen["table"] + ".DBF"] + \
            [i + ".TBX" for i in screen["indexes"]]
        with open(os.path.join(self.root, "check.txt"), "wb") as out:
            rc = subprocess.run(command, cwd=self.work, stdout=out, stderr=subprocess.STDOUT)
        return "" if rc.returncode == 0 else read(os.path.join(self.root, "check.txt")).decode(
            "latin-1", "replace")

    def state(self, screen):
        fields, rows = records(os.path.join(self.work, screen["table"] + ".DBF"))
        return {"fields": fields, "rows": rows, "config": read(os.path.join(self.work, "Location.cfg")),
                "files": sorted(os.listdir(self.work))}

    def fresh(self, kind):
        copy_folder(self.bases[kind], self.work)
        shutil.rmtree(self.snaps, ignore_errors=True)
        os.mkdir(self.snaps)

    def completed(self, kind):
        n = 0
        while n < len(KINDS[kind][1]) and os.path.exists(
                os.path.join(self.snaps, "done%02d.png" % (n + 1))):
            n += 1
        return n

    # The start folders: the shipped files; the diary with four entries more (so
    # that edits have entries to work on); the city table without its index files.
    def prepare(self):
        shipped = os.path.join(self.root, "shipped")
        os.mkdir(shipped)
        for name in ("Location.cfg", "HORIZONT.DAT", "CITY.DBF", "MYBOOK.DBF"):
            shutil.copy(os.path.join(self.args.data, name), shipped)
        copy_folder(shipped, self.work)
        keys = DIARY["enter"] + " " + " ".join(diary_add("base", i) for i in range(1, 5)) + \
            " " + DIARY["leave"]
        if self.run(self.program(DIARY, keys)) != 0 or self.reopen(CITY) != 0:
            sys.exit("kill_campaign: the start folder cannot be made: " +
                     read(os.path.join(self.root, "out.txt")).decode("latin-1", "replace"))
        base = os.path.join(self.root, "base")
        copy_folder(self.work, base)
        bare = os.path.join(self.root, "bare")
        copy_folder(base, bare)
        for name in CITY["indexes"]:
            os.remove(os.path.join(bare, name + ".TBX"))
        for kind, (_, _, _, without_indexes) in KINDS.items():
            self.bases[kind] = bare if without_indexes else base
        for kind in KINDS:
            self.whole[kind] = self.whole_run(kind)

    # A whole run of a kind without a kill: the state after it, the changes of the
    # folder seen while it ran and its duration.
    def whole_run(self, kind):
        screen = KINDS[kind][0]
        self.fresh(kind)
        command = self.session(kind) or self.tool(0)
        started = time.monotonic()
        process = self.start(command)
        changes, last = 0, signature(self.work)
        while process.poll() is None:
            now = signature(self.work)
            if now != last:
                changes, last = changes + 1, now
        seconds = time.monotonic() - started
        if process.returncode != 0 or self.completed(kind) != len(KINDS[kind][1]):
            sys.exit("kill_campaign: a whole %s run fails: %s" % (kind, read(
                os.path.join(self.root, "out.txt")).decode("latin-1", "replace")))
        if self.check(screen):
            sys.exit("kill_campaign: a whole %s run leaves unsound files" % kind)
        return self.state(screen), changes, seconds

    # ---- The build from runs, killed at each of its events ---------------------------

    def runs_tool(self, folder, memory=RUNS_MEMORY, **env):
        environment = {k: v for k, v in os.environ.items()
                       if k not in ("ZENITHARO_KILL_AT", "ZENITHARO_COUNT_EVENTS")}
        environment.update(ZENITHARO_INDEX_MEMORY=memory, **env)
        with open(os.path.join(self.root, "out.txt"), "wb") as out:
            return subprocess.run([self.args.db, "index", "BIG.DBF", "LOCATION", "BIG.TBX"],
                                  cwd=folder, stdout=out, stderr=subprocess.STDOUT,
                                  env=environment).returncode

    def runs_check(self, folder):
        with open(os.path.join(self.root, "check.txt"), "wb") as out:
            rc = subprocess.run([self.args.db, "check", "BIG.DBF", "BIG.TBX"], cwd=folder,
                                stdout=out, stderr=subprocess.STDOUT).returncode
        return "" if rc == 0 else read(os.path.join(self.root, "check.txt")).decode(
            "latin-1", "replace").strip().replace("\n", " | ")[:300]

    def runs_campaign(self):
        """(events, problems): the build from runs killed at each of its events."""
        base = os.path.join(self.root, "runs_base")
        os.mkdir(base)
        city = read(os.path.join(self.args.data, "CITY.DBF"))
        count, header, length = struct.unpack("<IHH", city[4:12])
        big = bytearray(city[:header])
        big[4:8] = struct.pack("<I", count * RUNS_COPIES)
        big += city[header:header + count * length] * RUNS_COPIES + b"\x1a"
        with open(os.path.join(base, "BIG.DBF"), "wb") as f:
            f.write(big)
        with open(os.path.join(self.root, "out.txt"), "wb") as out:
            rc = subprocess.run([self.args.db, "index", "BIG.DBF", "COUNTRY", "BIG.TBX"], cwd=base,
                                stdout=out, stderr=subprocess.STDOUT).returncode
        old = read(os.path.join(base, "BIG.TBX"))
        work = os.path.join(self.root, "runs")
        copy_folder(base, work)
        counted = os.path.join(self.root, "events.txt")
        if rc != 0 or self.runs_tool(work, ZENITHARO_COUNT_EVENTS=counted) != 0 or \
                self.runs_check(work):
            sys.exit("kill_campaign: a whole build from runs fails: " +
                     read(os.path.join(self.root, "out.txt")).decode("latin-1", "replace"))
        new = read(os.path.join(work, "BIG.TBX"))
        events = int(read(counted) or b"0")
        # Several runs: each is written on its own, where 5 MiB hold the keys in one run
        # and write none.
        copy_folder(base, work)
        os.remove(counted)
        if self.runs_tool(work, memory="5", ZENITHARO_COUNT_EVENTS=counted) != 0 or \
                events < int(read(counted) or b"0") + 2 or new == old:
            sys.exit("kill_campaign: the build from runs writes no runs (%d events)" % events)
        problems = []
        for at in range(1, events + 1):
            copy_folder(base, work)
            rc = self.runs_tool(work, ZENITHARO_KILL_AT=str(at))
            found = []
            if rc != -signal.SIGKILL:
                found.append("not killed (exit code %d)" % rc)
            now = read(os.path.join(work, "BIG.TBX"))
            if now not in (old, new):
                found.append("torn: the index is neither the old one nor the new one")
            unsound = self.runs_check(work)
            if unsound:
                found.append("unsound: " + unsound)
            left = sorted(set(os.listdir(work)) - {"BIG.DBF", "BIG.TBX"})
            if len(left) > 1 or any(not (n.startswith("BIG.TBX.") and n.endswith(".tmp") and
                                         len(n) == len("BIG.TBX.XXXXXX.tmp")) for n in left):
                found.append("stray: " + " ".join(left))
            if found:
                problems.append("killed at event %d of %d: %s" % (at, events, "; ".join(found)))
                if self.args.keep:
                    copy_folder(work, os.path.join(self.args.keep, "runs%d" % at))
        return events, problems

    # ---- One trial ------------------------------------------------------------------

    def trial(self, number_of_trial, kind, by_change, fraction):
        """None when the run ended before the kill, else a list of problems."""
        screen, steps, _, _ = KINDS[kind]
        after, changes, seconds = self.whole[kind]
        self.fresh(kind)
        before = self.state(screen)
        command = self.session(kind) or self.tool(number_of_trial)
        wanted = round(fraction * changes) if by_change else 0
        delay = 0.0 if by_change else fraction * seconds
        process = self.start(command)
        started = time.monotonic()
        if by_change:
            seen, last = 0, signature(self.work)
            while seen < wanted and process.poll() is None:
                now = signature(self.work)
                if now != last:
                    seen, last = seen + 1, now
        else:
            while time.monotonic() - started < delay and process.poll() is None:
                pass
        process.send_signal(signal.SIGKILL)
        process.wait()
        if process.returncode != -signal.SIGKILL:
            return None
        self.landed = {"out_of_step": 0, "blank_left": 0}
        done = self.completed(kind)
        if self.check(screen):
            self.landed["out_of_step"] = 1
        left = self.state(screen)
        self.landed["blank_left"] = sum(1 for row in left["rows"] if blank(left["fields"], row))
        problems = []
        if self.reopen(screen) != 0:
            problems.append("the new run failed: " + read(os.path.join(self.root, "out.txt")).decode(
                "latin-1", "replace")[-300:])
        unsound = self.check(screen)
        if unsound:
            problems.append("unsound: " + unsound.strip()[:300])
        now = self.state(screen)
        problems += self.compare(kind, before, after, now, done)
        self.landed["stray"] = sorted(set(now["files"]) - set(after["files"]) -
                                      set(before["files"]))
        return problems

    def compare(self, kind, before, after, now, done):
        steps = KINDS[kind][1]
        marker_field = KINDS[kind][0]["marker_field"]
        problems = []
        b, a, n = before["rows"], after["rows"], now["rows"]
        fields = now["fields"]
        for p, row in enumerate(n):
            if blank(fields, row):
                problems.append("blank: record %d" % (p + 1))
        if len(n) < len(b):
            problems.append("lost: %d records of %d" % (len(b) - len(n), len(b)))
            return problems
        if len(n) > len(a):
            problems.append("records added twice: %d, at most %d" % (len(n), len(a)))
            return problems
        # The record each step saves: the next appended one, or the one that holds
        # the step's marker after the whole run.
        positions, appended, edits = [], len(b), 0
        for what, _ in steps:
            if what == "add":
                positions.append(appended)
                appended += 1
            elif what == "edit":
                edits += 1
                marker = "E" + number(edits)
                found = [p for p in range(len(b))
                         if a[p] != b[p] and marker in a[p][1][marker_field]]
                positions.append(found[0] if found else None)
            else:
                positions.append(-1)
        saved = set()
        for k, at in enumerate(positions):
            step = k + 1
            if at is None:
                problems.append("no record holds the marker of step %d" % step)
                continue
            if at < 0:
                is_new, is_old = now["config"] == after["config"], now["config"] == before["config"]
                where = "Location.cfg"
            elif at >= len(n):
                is_new, is_old = False, steps[k][0] == "add"
                where = "record %d (absent)" % (at + 1)
            else:
                saved.add(at)
                is_new = n[at] == a[at]
                is_old = at < len(b) and n[at] == b[at]
                where = "record %d" % (at + 1)
            if step <= done and not is_new:
                problems.append("lost: step %d committed, %s not as saved" % (step, where))
            elif step == done + 1 and not (is_new or is_old):
                problems.append("torn: step %d, %s half saved" % (step, where))
            elif step > done + 1 and not is_old:
                problems.append("changed: step %d saved before it was reached, %s" % (step, where))
        for p in range(len(n)):
            if p in saved:
                continue
            if p >= len(b):
                problems.append("record %d added by no step" % (p + 1))
            elif n[p] != b[p]:
                problems.append("changed: record %d by no step" % (p + 1))
        if not any(at == -1 for at in positions) and now["config"] != before["config"]:
            problems.append("torn: Location.cfg changed")
        return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--zenitharo", required=True)
    parser.add_argument("--db", required=True)
    parser.add_argument("--data", required=True)
    parser.add_argument("--kills", type=int, default=500)
    parser.add_argument("--seed", type=int, default=20261221)
    parser.add_argument("--keep", help="a folder for the files of failed trials")
    parser.add_argument("--kill-switch", action="store_true",
                        help="the programs have the kill switch (ZENITHARO_TEST_SWITCHES): "
                        "kill the index build from runs at each of its events")
    args = parser.parse_args()
    args.zenitharo, args.db, args.data = (os.path.abspath(p) for p in
                                          (args.zenitharo, args.db, args.data))

    campaign = Campaign(args)
    try:
        campaign.prepare()
        rnd = random.Random(args.seed)
        kinds = sorted(KINDS)
        kills = {k: 0 for k in kinds}
        figures = {"out_of_step": 0, "blank_left": 0, "lost": 0, "blank": 0, "unsound": 0,
                   "torn": 0, "changed": 0, "stray": 0}
        failed, trials, missed = 0, 0, 0
        while sum(kills.values()) < args.kills and trials < 50 * args.kills:
            trials += 1
            kind = rnd.choice(kinds)
            by_change = rnd.random() < 0.5
            fraction = rnd.random()
            problems = campaign.trial(trials, kind, by_change, fraction)
            if problems is None:
                missed += 1
                continue
            kills[kind] += 1
            for name in ("out_of_step", "blank_left"):
                figures[name] += 1 if campaign.landed[name] else 0
            figures["stray"] += 1 if campaign.landed["stray"] else 0
            for name in ("lost", "blank", "unsound", "torn", "changed"):
                figures[name] += 1 if any(p.startswith(name) for p in problems) else 0
            if problems:
                failed += 1
                print("trial %d (seed %d): %s killed %s %.3f: %s" % (
                    trials, args.seed, kind, "at change" if by_change else "after delay",
                    fraction, "; ".join(problems)))
                if args.keep:
                    copy_folder(campaign.work, os.path.join(args.keep, "trial%d" % trials))
        total = sum(kills.values())
        runs_events, runs_problems = campaign.runs_campaign() if args.kill_switch else (0, [])
        for problem in runs_problems:
            print("index build from runs: " + problem)
        print("kill campaign, seed %d: %d kills (%s), %d runs ended before the kill; "
              "failed trials %d: lost %d, blank %d, unsound %d, torn %d, changed %d; "
              "kills that left the files out of step %d, left a blank record %d, "
              "left files of their own %d" % (
                  args.seed, total, ", ".join("%s %d" % (k, kills[k]) for k in kinds), missed,
                  failed, figures["lost"], figures["blank"], figures["unsound"], figures["torn"],
                  figures["changed"], figures["out_of_step"], figures["blank_left"],
                  figures["stray"]))
        if args.kill_switch:
            print("index build from runs: killed at each of its %d events, failed %d" % (
                runs_events, len(runs_problems)))
        else:
            print("index build from runs: not killed (no kill switch: give --kill-switch to a "
                  "ZENITHARO_TEST_SWITCHES build)")
        return 0 if failed == 0 and total >= args.kills and not runs_problems else 1
    finally:
        shutil.rmtree(campaign.root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
