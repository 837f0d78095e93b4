#!/usr/bin/python3
"""Runs every example command of the README and checks its effect.

    readme_examples_test.py --readme README.md --bin DIR

The examples are the lines of the ```sh blocks and the code spans the text marks with
"Example:". Each runs in bash, with the programs of --bin first on PATH (a leading
build/app/ is the same folder), HOME a fresh folder set up by a first run of the program
from the shipped files, and the program's folder (~/.local/share/zenitharo) as
the current folder. It must end with exit code 0 and do what it says: a --snap or <snap:F>
picture written (with a start at /1 .. /5 a picture of that choice: the title's
640x350 picture means the script's keys went to the title), a > FILE redirect or an -o FILE filled,
otherwise some output on stdout.
Lines of the developer's commands (./dev.sh, sudo) set up the machine and are not run.
"""
import argparse
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile

NOT_RUN = ("./dev.sh ", "sudo ")
PROGRAMS = ("zenitharo", "zenitharo-ephem", "zenitharo-db", "zenitharo-almanac")


def examples(readme):
    """The example commands: (line number, command)."""
    found = []
    in_sh = False
    for number, line in enumerate(open(readme, encoding="utf-8"), 1):
        line = line.rstrip("\n")
        if line.startswith("```"):
            in_sh = line.strip() == "```sh"
            continue
        if in_sh:
            command = re.sub(r"\s+#.*$", "", line).strip()
            if command:
                found.append((number, command))
            continue
        for span in re.findall(r"Example:\s*`([^`]+)`", line):
            found.append((number, span))
    return found


def effect_error(command, result, cwd):
    """What the command failed to do, or None."""
    if result.returncode != 0:
        return "exit code %d: %s" % (result.returncode, result.stderr.strip()[-400:])
    snaps = re.findall(r"--snap\s+(\S+)", command) + re.findall(r"<snap:([^>]+)>", command)
    redirect = re.search(r">\s*(\S+)\s*$", command) or re.search(r"\s-o\s+(\S+)", command)
    for name in snaps:
        path = os.path.join(cwd, os.path.expanduser(name))
        if not os.path.isfile(path) or open(path, "rb").read(8) != b"\x89PNG\r\n\x1a\n":
            return "no picture %s" % name
        _, height = struct.unpack(">II", open(path, "rb").read(24)[16:24])
        if re.search(r"\s/[1-5](\s|$)", command) and height == 350:
            return "%s shows the title: the script's keys went to it" % name
    if redirect:
        path = os.path.join(cwd, redirect.group(1))
        if not os.path.isfile(path) or os.path.getsize(path) == 0:
            return "nothing written to %s" % redirect.group(1)
    elif not snaps and not result.stdout.strip():
        return "no output"
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--readme", required=True)
    parser.add_argument("--bin", required=True)
    args = parser.parse_args()

    found = examples(args.readme)
    if not found:
        sys.exit("no examples found in %s" % args.readme)
    top = tempfile.mkdtemp(prefix="zen_readme_")
    failures = []
    try:
        home = os.path.join(top, "home")
        bin_dir = os.path.join(top, "bin")
        os.makedirs(home)
        os.makedirs(bin_dir)
        for program in PROGRAMS:
            os.symlink(os.path.abspath(os.path.join(args.bin, program)), os.path.join(bin_dir, program))
        env = dict(os.environ, HOME=home, PATH=bin_dir + os.pathsep + os.environ.get("PATH", ""))
        env.pop("XDG_DATA_HOME", None)
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)
        folder = os.path.join(home, ".local", "share", "zenitharo")
        # A newcomer's first run: the folder set up from the shipped files, then the location
        # database opened once (C in the horizon view), which makes its two indexes.
        subprocess.run([os.path.join(bin_dir, "zenitharo"), "--headless", "--keys", "<wait:2> C",
                        "/3"], env=env, cwd=home, check=True, capture_output=True, timeout=120)
        ran = 0
        for number, command in found:
            if command.startswith(NOT_RUN):
                continue
            command = re.sub(r"(^|\s)build/app/", r"\1", command)
            command = command.replace("/tmp/z", os.path.join(top, "z"))
            if not command.split()[0] in PROGRAMS:
                failures.append("README line %d: not a command of the programs: %s" % (number, command))
                continue
            result = subprocess.run(["bash", "-c", command], env=env, cwd=folder, text=True,
                                    capture_output=True, timeout=300, stdin=subprocess.DEVNULL)
            error = effect_error(command, result, folder)
            ran += 1
            if error:
                failures.append("README line %d: %s\n    %s" % (number, command, error))
        print("%d README examples run" % ran)
    finally:
        shutil.rmtree(top, ignore_errors=True)
    if failures:
        print("\n".join(failures))
        sys.exit(1)


if __name__ == "__main__":
    main()
