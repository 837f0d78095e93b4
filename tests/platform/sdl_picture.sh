#!/usr/bin/env bash
# Runs sdl_picture_probe on a virtual X server: the pixels the window shows
# equal the display's rendering after many small presents in each mode.
set -u
probe="$1"
work="$(mktemp -d)"
trap 'kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
"$probe"
