#!/usr/bin/env bash
# The window's icon on a virtual X server: the window host sets _NET_WM_ICON, and
# its pixels are those of the 64-pixel desktop icon.
#   window_icon.sh PROBE ICON64.PNG
set -u
probe="$1"; png="$2"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'kill "$app" "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
. "$here/../platform/xvfb.sh"
"$probe" >"$work/out" 2>"$work/err" &
app=$!
for _ in $(seq 100); do grep -q ready "$work/out" 2>/dev/null && break; sleep 0.1; done
win="$(xdotool search --sync --name Zenitharo | head -1)"
[ -n "$win" ] || { echo "no window"; cat "$work/err"; exit 1; }
xprop -id "$win" -notype -f _NET_WM_ICON 32c _NET_WM_ICON >"$work/icon"
/usr/bin/python3 - "$work/icon" "$png" "$here" <<'PY'
import re, sys
sys.path.insert(0, sys.argv[3])
from icons_test import read_png
text = open(sys.argv[1]).read()
if '=' not in text:
    sys.exit('window icon: no _NET_WM_ICON: ' + text.strip())
values = [int(v) for v in re.findall(r'\d+', text.split('=', 1)[1])]
w, h, _, rows = read_png(sys.argv[2])
if values[:2] != [w, h]:
    sys.exit(f'window icon: {values[:2]} pixels, want {[w, h]}')
want = []
for row in rows:
    for x in range(w):
        r, g, b, a = row[4 * x:4 * x + 4]
        want.append(a << 24 | r << 16 | g << 8 | b)
got = values[2:2 + w * h]
bad = sum(1 for p, q in zip(got, want) if p != q) + abs(len(got) - len(want))
if bad:
    sys.exit(f'window icon: {bad} of {w * h} pixels differ from {sys.argv[2]}')
print('window icon: ok')
PY
