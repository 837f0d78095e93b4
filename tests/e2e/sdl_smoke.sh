#!/bin/sh
# Starts zenitharo in its SDL2 window on a virtual X server, presses Escape in the
# main menu (after an Enter that ends the title) and expects the program to end with exit code 0 and its farewell screen.
# Usage: sdl_smoke.sh ZENITHARO LOCATION_CFG
set -u
exe="$1"
cfg="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$cfg" "$work/Location.cfg"

cat > "$work/inside.sh" <<'INSIDE'
#!/bin/sh
exe="$1"; work="$2"
"$exe" --dir "$work" > "$work/stdout.txt" 2> "$work/stderr.txt" &
pid=$!
wid="$(timeout 30 xdotool search --sync --onlyvisible --name "Zenitharo" | head -n 1)"
if [ -z "$wid" ]; then
  echo "no window appeared" >&2
  kill "$pid" 2>/dev/null
  exit 1
fi
sleep 1
xdotool windowfocus --sync "$wid" 2>/dev/null || true
# Enter ends the title screen where there is one (the menu ignores it), then
# Escape leaves the menu.
xdotool key --clearmodifiers Return
sleep 1
xdotool key --clearmodifiers Escape
i=0
while kill -0 "$pid" 2>/dev/null && [ "$i" -lt 150 ]; do sleep 0.1; i=$((i + 1)); done
if kill -0 "$pid" 2>/dev/null; then
  echo "the program did not end after Escape" >&2
  kill "$pid"
  wait "$pid"
  exit 1
fi
wait "$pid"
exit $?
INSIDE
chmod +x "$work/inside.sh"

xvfb-run -a -s "-screen 0 1024x768x24" "$work/inside.sh" "$exe" "$work"
rc=$?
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
