#!/usr/bin/env bash
# The window host on a virtual X server: keys typed into the window arrive as
# DOS codes, and a quit request (SIGTERM, as the window manager's close) ends
# the reading through the Escape path.
set -u
probe="$1"
work="$(mktemp -d)"
trap 'kill "$app" "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
. "$(dirname "$0")/xvfb.sh"
"$probe" >"$work/out" 2>"$work/err" &
app=$!
for _ in $(seq 100); do grep -q ready "$work/out" 2>/dev/null && break; sleep 0.1; done
win="$(xdotool search --sync --name Zenitharo | head -1)"
[ -n "$win" ] || { echo "no window"; cat "$work/err"; exit 1; }
xdotool key --window "$win" --delay 50 F10 a Escape ctrl+Return Left shift+F1 ctrl+Next 5 space
want="ready 0 68 97 27 10 0 75 0 84 0 118 53 32 quit "
# The quit request goes only once every key has come out, however slow the machine.
for _ in $(seq 300); do
  [ "$(tr '\n' ' ' <"$work/out")" = "${want%quit }" ] && break
  sleep 0.1
done
kill -TERM "$app"
wait "$app"; rc=$?
got="$(tr '\n' ' ' <"$work/out")"
if [ "$rc" != 0 ] || [ "$got" != "$want" ]; then
  echo "exit $rc"; echo "got:  $got"; echo "want: $want"; cat "$work/err"; exit 1
fi
echo "window keys and quit: ok"
