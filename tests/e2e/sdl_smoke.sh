#!/bin/sh
# Starts zenitharo in its SDL2 window on a virtual X server, presses Enter (which
# ends the title screen where there is one; the menu ignores it) and Escape in
# the main menu, and expects exit code 0 and the farewell screen.
# Usage: sdl_smoke.sh ZENITHARO LOCATION_CFG
set -u
exe="$1"
cfg="$2"
work="$(mktemp -d)"
xvfb=""
program=""
cleanup() {
  [ -n "$program" ] && kill "$program" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
cp "$cfg" "$work/Location.cfg"

# The X server picks a free display and writes its number to fd 3.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
i=0
while [ ! -s "$work/display" ] && [ "$i" -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
if [ ! -s "$work/display" ]; then
  echo "Xvfb did not start" >&2
  exit 1
fi
DISPLAY=":$(head -n 1 "$work/display")"
export DISPLAY

"$exe" --dir "$work" > "$work/stdout.txt" 2> "$work/stderr.txt" &
program=$!
wid="$(timeout 30 xdotool search --sync --onlyvisible --name "Zenitharo" | head -n 1)"
if [ -z "$wid" ]; then
  echo "no window appeared" >&2
  cat "$work/stderr.txt" >&2
  exit 1
fi
xdotool windowfocus --sync "$wid" 2>/dev/null || true
xdotool key --clearmodifiers Return
# Escape goes on from the title, quits the menu and ends the farewell's wait;
# it is pressed again each second until the program has ended, so a key that
# came before the window took it does not matter, however slow the machine.
i=0
while kill -0 "$program" 2>/dev/null && [ "$i" -lt 600 ]; do
  [ $((i % 10)) -eq 0 ] && xdotool key --clearmodifiers Escape 2>/dev/null
  sleep 0.1; i=$((i + 1))
done
if kill -0 "$program" 2>/dev/null; then
  echo "the program did not end after Escape" >&2
  exit 1
fi
wait "$program"
rc=$?
program=""
cat "$work/stderr.txt" >&2
if [ "$rc" -ne 0 ]; then
  echo "exit code $rc, expected 0" >&2
  exit 1
fi
if ! grep -q "Good bye" "$work/stdout.txt"; then
  echo "no farewell screen" >&2
  exit 1
fi
echo "window opened, Escape ended the program with exit code 0"
