#!/usr/bin/env bash
# The window host on a virtual X server: F11 makes the window fill the screen
# with the picture centred on black at its whole scale, Alt+Enter brings it
# back, and neither key reaches the program. A desktop's window manager
# (openbox) makes a window fill the screen when it asks for that.
set -u
probe="$1"
shot="$2"
command -v openbox >/dev/null || { echo "openbox is not installed"; exit 1; }
work="$(mktemp -d)"
trap 'kill "$app" "$wm" "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
. "$(dirname "$0")/xvfb.sh"
openbox --sm-disable --startup "touch $work/wm" >/dev/null 2>&1 &
wm=$!
for _ in $(seq 100); do [ -e "$work/wm" ] && break; sleep 0.1; done
"$probe" --snap "$work/screen.png" >"$work/out" 2>"$work/err" &
app=$!
for _ in $(seq 100); do grep -q ready "$work/out" 2>/dev/null && break; sleep 0.1; done
win="$(xdotool search --sync --name Zenitharo | head -1)"
[ -n "$win" ] || { echo "no window"; cat "$work/err"; exit 1; }
fail=0
# Waits until the window has the size $1 and shows the probe's picture.
shows() {
  for _ in $(seq 50); do
    size="$(xdotool getwindowgeometry "$win" | sed -n 's/.*Geometry: //p')"
    [ "$size" = "$1" ] && "$shot" expect "$win" "$work/screen.png" >"$work/expect" && return 0
    sleep 0.1
  done
  echo "want $1, have $size: $(cat "$work/expect")"
  return 1
}
shows 640x480 || fail=1
xdotool key --window "$win" F11 a
shows 1024x768 || fail=1
xdotool key --window "$win" alt+Return b
shows 640x480 || fail=1
xdotool key --window "$win" alt+KP_Enter c
shows 1024x768 || fail=1
xdotool key --window "$win" F11 d
shows 640x480 || fail=1
kill -TERM "$app"
wait "$app"; rc=$?
got="$(tr '\n' ' ' <"$work/out")"
want="ready 97 98 99 100 quit "
if [ "$rc" != 0 ] || [ "$got" != "$want" ]; then
  echo "exit $rc"; echo "got:  $got"; echo "want: $want"; cat "$work/err"; fail=1
fi
[ "$fail" = 0 ] && echo "fullscreen toggle: ok"
exit "$fail"
