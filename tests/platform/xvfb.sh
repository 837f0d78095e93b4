# Sourced by the window tests: starts a virtual X server on a free display in
# the background ($xvfb its process), exports DISPLAY; needs $work, a scratch folder.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
