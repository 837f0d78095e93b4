#!/usr/bin/env bash
# The program in its window on a virtual X server, in the diary with an entry
# just saved, ended from outside: the X server goes away, or SIGTERM, or SIGHUP.
# Each ends the program as a quit does: the screens are left (the folder lock
# is given up, so its file is gone), the diary's files are sound and hold the
# entry; a lost display says so on stderr and gives exit code 1, a signal
# exit code 0.
set -u
exe="$1"
db="$2"
data="$3"
work="$(mktemp -d)"
app=""
xvfb=""
trap 'kill $app $xvfb 2>/dev/null; rm -rf "$work"' EXIT
fail=0

# ends NAME CODE MESSAGE ACTION: a window on a new X server, the diary open
# and an entry saved; then ACTION; the program must end with CODE and, when
# MESSAGE is not empty, that line on stderr.
ends() {
  local name="$1" code="$2" message="$3" action="$4"
  rm -rf "$work/d" "$work/display"
  mkdir "$work/d"
  cp "$data"/* "$work/d/"
  . "$(dirname "$0")/xvfb.sh"
  "$exe" --dir "$work/d" /5 >"$work/out" 2>"$work/err" &
  app=$!
  local win
  win="$(timeout 20 xdotool search --sync --name Zenitharo | head -1)"
  # The diary is open once it holds the folder's lock.
  for _ in $(seq 200); do [ -e "$work/d/ZENITHARO.LCK" ] && break; sleep 0.1; done
  if [ -z "$win" ] || [ ! -e "$work/d/ZENITHARO.LCK" ]; then
    echo "$name: the diary did not open"; cat "$work/err"; fail=1
    kill "$app" "$xvfb"; wait "$app"; app=""; wait "$xvfb"; xvfb=""
    return
  fi
  sleep 1  # the title of the diary's screen is drawn; keys typed sooner are dropped
  xdotool key --window "$win" --delay 100 ctrl+F6 k 1 Tab Tab Tab
  xdotool type --window "$win" --delay 100 "Saved before the end"
  xdotool key --window "$win" --delay 100 ctrl+Return
  for _ in $(seq 300); do
    "$db" dump "$work/d/MYBOOK.DBF" 2>/dev/null | grep -q "Saved before the end" && break
    sleep 0.1
  done
  eval "$action"
  # A safety bound only: the outcome is what the program did when it ended.
  for _ in $(seq 200); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$app" 2>/dev/null; then
    echo "$name: still running 20 s later"; fail=1
    kill -KILL "$app"
  fi
  wait "$app"
  local rc=$?
  app=""
  kill "$xvfb" 2>/dev/null
  wait "$xvfb" 2>/dev/null
  xvfb=""
  [ "$rc" = "$code" ] || { echo "$name: exit $rc, want $code"; cat "$work/err"; fail=1; }
  if [ -n "$message" ] && ! grep -qx "$message" "$work/err"; then
    echo "$name: no \"$message\" on stderr:"; cat "$work/err"; fail=1
  fi
  [ -e "$work/d/ZENITHARO.LCK" ] && { echo "$name: the diary was not left"; fail=1; }
  "$db" check "$work/d/MYBOOK.DBF" "$work/d/MYBKNDX1.TBX" "$work/d/MYBKNDX2.TBX" >"$work/check" 2>&1 ||
    { echo "$name: the diary's files are not sound:"; cat "$work/check"; fail=1; }
  "$db" dump "$work/d/MYBOOK.DBF" | grep -q "Saved before the end" ||
    { echo "$name: the saved entry is missing"; fail=1; }
}

ends "display lost" 1 "zenitharo: the display was lost" 'kill "$xvfb"'
ends "SIGTERM" 0 "" 'kill -TERM "$app"'
ends "SIGHUP" 0 "" 'kill -HUP "$app"'
[ "$fail" = 0 ] && echo "lost display and quit signals: ok"
exit "$fail"
