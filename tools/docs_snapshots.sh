#!/usr/bin/env bash
# Makes the README's pictures: runs the program headless through docs/tour.keys
# (fixed clock and the shipped place) and leaves the PNG files in OUTDIR.
#   tools/docs_snapshots.sh PATH/TO/zenitharo [OUTDIR]   (default OUTDIR: docs/)
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
exe="$(realpath "$1")"
out="$(realpath -m "${2:-$top/docs}")"
mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$top"/data/* "$work"/
keys="$(sed 's/<snap:\([^>]*\)>/<snap:'"${out//\//\\/}"'\/\1>/g' "$top/docs/tour.keys")"
"$exe" --headless --dir "$work" --clock 2000-01-01T21:00:00 --keys "$keys" > "$work/stdout.txt"
for f in menu heliocentric equatorial horizon jupiter; do
  [ -s "$out/$f.png" ] || { echo "docs_snapshots: $f.png was not written" >&2; exit 1; }
done
grep -q "Good bye" "$work/stdout.txt" || { echo "docs_snapshots: the program did not end through its farewell screen" >&2; exit 1; }
