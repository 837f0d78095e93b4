#!/usr/bin/env bash
# Runs sdl_picture_probe on a virtual X server: the pixels the window shows
# equal the display's rendering after many small presents in each mode.
set -u
probe="$1"
work="$(mktemp -d)"
trap 'kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
. "$(dirname "$0")/xvfb.sh"
"$probe"
