#!/usr/bin/env bash
# The program in its window on a virtual X server, started with a parameter
# that ends it at once with the farewell screen: the window shows that screen
# (as the headless run snapshots it) and stays until a key is pressed; when the
# window is closed it ends at once; with neither it ends by itself.
set -u
exe="$1"
shot="$2"
data="$3"
work="$(mktemp -d)"
app=""
trap 'kill $app "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
. "$(dirname "$0")/xvfb.sh"
mkdir "$work/headless"
cp "$data/Location.cfg" "$work/headless/"
"$exe" --headless --dir "$work/headless" --snap "$work/farewell.png" x >/dev/null 2>"$work/err" ||
  { echo "headless run failed"; cat "$work/err"; exit 1; }
fail=0

# Starts the program in a window; once its window shows the farewell screen,
# runs "$@" (what ends the hold), then waits for the program: exit code 0 and
# the farewell on stdout.
farewell() {
  rm -rf "$work/w"; mkdir "$work/w"
  cp "$data/Location.cfg" "$work/w/"
  "$exe" --dir "$work/w" x >"$work/out" 2>"$work/err" &
  app=$!
  win="$(timeout 10 xdotool search --sync --name Zenitharo | head -1)"
  seen=0
  [ -n "$win" ] && for _ in $(seq 100); do
    "$shot" expect "$win" "$work/farewell.png" >"$work/expect" 2>&1 && { seen=1; break; }
    sleep 0.1
  done
  # Seen in the window means the window stayed open with the farewell on it.
  [ "$seen" = 1 ] || { echo "$1: the farewell screen was not seen: $(cat "$work/expect")"; fail=1; }
  [ -n "$win" ] && "$@"
  wait "$app"; rc=$?
  app=""
  [ "$rc" = 0 ] && grep -q "Good bye" "$work/out" || { echo "$1: exit $rc"; cat "$work/out" "$work/err"; fail=1; }
}
key() { xdotool key --window "$win" space; }
farewell key
farewell kill -TERM "$app"
farewell true
[ "$fail" = 0 ] && echo "farewell held: ok"
exit "$fail"
