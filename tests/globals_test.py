#!/usr/bin/python3
"""No mutable global in the program's libraries outside their owners.

Usage: /usr/bin/python3 tests/globals_test.py NM FOLDER=LIBRARY...
   e.g. globals_test.py /usr/bin/nm shell=build/shell/libzen_shell.a views=...

Lists with `nm -C --defined-only` every object of static storage that lies in a
writable section (.data, .bss and their kin, but not .data.rel.ro, which is
read-only once the program is loaded) and fails naming each one that ALLOWED
does not list for its folder. It also fails on an entry of ALLOWED that no
longer exists, so the table stays the true list.

Some constants land in .bss too: a const object whose value is computed when
the program starts. nm cannot tell them from mutable data, so they are listed
here with the reason they are constant.
"""

import re
import subprocess
import sys

TO_BE_REMOVED = "to be removed: "

# Folder -> symbol (as nm -C prints it, "[abi:cxx11]" left out) -> why it is allowed.
# An entry whose reason starts with "optional: " may be missing (an optimising
# build drops it).
ALLOWED = {
    "shell": {
        "shell::(anonymous namespace)::TheProgramObject":
            "the one Program (program.h): everything the program keeps between keys",
        "shell::(anonymous namespace)::PartResets":
            "wiring: the upper folders' part resets, registered at start, kept across resets",
        "shell::(anonymous namespace)::PartCount": "wiring: the number of PartResets",
        "shell::Hooks": "wiring: the table of screens the executable fills before the run",
        "shell::kIntSinTable": "const; computed at start with std::sin, which is not constexpr",
    },
    "views": {
        "views::(anonymous namespace)::TheViewStateObject":
            "the views' ViewState (view_state.h), a part of the Program",
        "views::(anonymous namespace)::kRegistered":
            "optional: const; true once ResetViewState is registered with ResetProgram",
        "views::HorizonHooks":
            "wiring: the horizon view's table of screens the executable fills before the run",
        "views::HalfChordTable": "const; computed at start with std::sqrt, which is not constexpr",
        "views::(anonymous namespace)::WithinEngineYears(short, short, short, short, short, "
        "short)::kFirst": "const; the first instant of the engine's years, computed once",
        "views::(anonymous namespace)::WithinEngineYears(short, short, short, short, short, "
        "short)::kLast": "const; the last instant of the engine's years, computed once",
    },
    "place": {
        "place::TheScreenState()::state":
            "the database screens' ScreenState (screen_state.h), a part of the Program",
        "place::(anonymous namespace)::kRegistered":
            "optional: const; true once the screens' reset is registered with ResetProgram",
    },
    "db": {
        "db::TheEngine()::engine":
            "the table engine's Engine (engine.h), renewed with the screens' part of the Program",
    },
}

WRITABLE = re.compile(r"^\.(data|bss|tdata|tbss)(\.|$)")
READ_ONLY = re.compile(r"^\.data\.rel\.ro(\.|$)")
# Not the program's objects: the guard of a function's static (the static itself
# is listed), the compiler's reference to the exception personality, and the
# one-byte markers AddressSanitizer puts beside every global (__odr_asan.NAME).
IGNORED = re.compile(r"^(guard variable for |DW\.ref\.|__odr_asan[._]|___asan_gen_)")


def mutable_globals(nm, library):
    """{symbol: [object file, ...]} of the objects in writable sections."""
    out = subprocess.run([nm, "-C", "--defined-only", "-f", "sysv", library],
                         check=True, capture_output=True, text=True).stdout
    found = {}
    member = "?"
    for line in out.splitlines():
        head = re.match(r"^Symbols from .*\[(.*)\]:$", line)
        if head:
            member = head.group(1)
            continue
        fields = [f.strip() for f in line.split("|")]
        if len(fields) < 7 or fields[2].lower() not in ("b", "d", "v", "u"):
            continue
        name, section = fields[0].replace("[abi:cxx11]", ""), fields[6]
        if not WRITABLE.match(section) or READ_ONLY.match(section) or IGNORED.match(name):
            continue
        found.setdefault(name, []).append(member)
    return found


def main(argv):
    if len(argv) < 3:
        print(__doc__)
        return 2
    nm = argv[1]
    failures = []
    for pair in argv[2:]:
        folder, library = pair.split("=", 1)
        allowed = ALLOWED.get(folder, {})
        found = mutable_globals(nm, library)
        for name, members in sorted(found.items()):
            if name not in allowed:
                failures.append(f"{folder}: {name} ({', '.join(members)}) is a mutable global: "
                                f"make it a member of its folder's owner, or list it here "
                                f"with the reason it stays")
        for name, reason in sorted(allowed.items()):
            if name not in found and not reason.startswith("optional: "):
                failures.append(f"{folder}: {name} is listed but no longer there: "
                                f"remove its entry")
        pending = sorted(n for n, r in allowed.items() if r.startswith(TO_BE_REMOVED) and n in found)
        if pending:
            print(f"{folder}: still to move into their owner: {', '.join(pending)}")
    for failure in failures:
        print(failure)
    if not failures:
        print("every mutable global is an owner or listed with its reason")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
