#!/usr/bin/python3
"""The source folders build on each other in layers; no #include goes the wrong way.

Usage: /usr/bin/python3 tests/layering_test.py [SOURCE_DIR]

Reads every #include "..." of the tracked .cpp and .h files under the folders
of LAYERS and under tests/ and bench/, and fails naming file, line and include
for each one that the tables below do not allow.
"""

import os
import re
import subprocess
import sys

# Which other folders each source folder may include. An entry "folder/header.h"
# allows that one header of the folder; "*" allows every folder.
LAYERS = {
    # The virtual PC and the engine stand on nothing of the program.
    "platform": [],
    "astro": [],
    # The named time zones: their generated rules and the lookup, for every layer and tool.
    "zones": [],
    # The almanac: the events of a place over a time range, from the engine's positions.
    "almanac": ["astro"],
    # The database engine: the virtual PC's files, and its clock for the tables' dates.
    "db": ["platform/files.h", "platform/clock.h"],
    "shell": ["platform", "astro", "zones"],
    "views": ["platform", "astro", "zones", "almanac", "shell"],
    "place": ["platform", "astro", "zones", "db", "shell"],
    # The executables wire everything together.
    "app": ["*"],
}

# tests/X and bench/X may include what X may, X itself, tests/Y (bench/Y) for
# each folder Y that X may include, the shared headers at the top of tests/
# (bench/), and what TEST_EXTRAS adds for X.
TEST_EXTRAS = {
    # The database engine's tests run it on a virtual PC whose host sets the clock.
    "db": ["platform"],
}
# These test folders test the whole program and may include anything.
WHOLE_PROGRAM_TESTS = ["tests", "tests/e2e", "tests/fuzz"]

TEST_ROOTS = ["tests", "bench"]
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def tracked_sources(root):
    """The .cpp and .h files of the checked folders, as paths from the root."""
    folders = list(LAYERS) + TEST_ROOTS
    try:
        out = subprocess.run(["git", "-C", root, "ls-files", "--"] + folders,
                             check=True, capture_output=True, text=True).stdout
        paths = out.splitlines()
    except (OSError, subprocess.CalledProcessError):
        paths = []
        for folder in folders:
            for here, _, files in os.walk(os.path.join(root, folder)):
                paths += [os.path.relpath(os.path.join(here, f), root) for f in files]
    return sorted(p for p in paths if p.endswith((".cpp", ".h")))


def resolve(root, source, name):
    """The included file as a path from the root, or None for a header of no folder here."""
    beside = os.path.normpath(os.path.join(os.path.dirname(source), name))
    if os.path.exists(os.path.join(root, beside)) and not beside.startswith(".."):
        return beside
    first = name.split("/", 1)[0]
    if first in LAYERS or first in TEST_ROOTS:
        return os.path.normpath(name)
    return None


def owner(path):
    """The folder a file belongs to: "shell", "tests/views", "tests" (its top level)..."""
    parts = path.split("/")
    if parts[0] in TEST_ROOTS:
        return parts[0] if len(parts) == 2 else parts[0] + "/" + parts[1]
    return parts[0]


def source_allows(folder, target, extras=()):
    """Whether source folder `folder` (with the extra entries) may include the file `target`."""
    if target.split("/", 1)[0] == folder:
        return True
    for entry in LAYERS.get(folder, []) + list(extras):
        if entry == "*" or target == entry or (target.split("/", 1)[0] == entry and "/" not in entry):
            return True
    return False


def allows(folder, target):
    """Whether files of `folder` (an owner()) may include the file `target`."""
    if folder in WHOLE_PROGRAM_TESTS:
        return True
    if "/" not in folder:
        return source_allows(folder, target)
    root_name, mirrored = folder.split("/", 1)
    target_owner = owner(target)
    if target_owner == root_name:
        return True  # the shared headers at the top of tests/ (bench/)
    if target_owner.startswith(root_name + "/"):
        other = target_owner.split("/", 1)[1]
        return other == mirrored or source_allows(mirrored, other + "/")
    return source_allows(mirrored, target, TEST_EXTRAS.get(mirrored, []))


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                           os.path.join(os.path.dirname(__file__), ".."))
    sources = tracked_sources(root)
    if not sources:
        sys.exit("layering: no sources found under %s" % root)
    faults = []
    for source in sources:
        folder = owner(source)
        with open(os.path.join(root, source), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                target = resolve(root, source, match.group(1))
                if target is not None and not allows(folder, target):
                    faults.append('%s:%d: #include "%s": %s may not include %s' %
                                  (source, number, match.group(1), folder, owner(target)))
    for fault in faults:
        print(fault)
    if faults:
        print("layering: %d include(s) against the layers" % len(faults))
        return 1
    print("layering: %d files, every include within the layers" % len(sources))
    return 0


if __name__ == "__main__":
    sys.exit(main())
