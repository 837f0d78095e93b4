#!/usr/bin/env bash
# Zenitharo developer entry point.
#   ./dev.sh run [program arguments]   set up, build and start the program
#   ./dev.sh test                      set up, build and run every test (also under ASan/UBSan)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
cd "$here"
jobs="$(nproc 2>/dev/null || echo 2)"

need_packages() {
  local missing=()
  local f pkg
  for f in tools/packages/*.txt; do
    [ -f "$f" ] || continue
    while read -r pkg; do
      pkg="${pkg%%#*}"; pkg="$(echo "$pkg" | tr -d '[:space:]')"
      [ -n "$pkg" ] || continue
      # "npm@npm": the package, unless that command is there already (a Node.js
      # from elsewhere brings its own npm and conflicts with Debian's).
      if [ "${pkg#*@}" != "$pkg" ]; then
        command -v "${pkg#*@}" >/dev/null 2>&1 && continue
        pkg="${pkg%%@*}"
      fi
      if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$pkg")
      fi
    done < "$f"
  done
  if [ ${#missing[@]} -gt 0 ]; then
    if [ "$(id -u)" = 0 ]; then
      echo "Installing: ${missing[*]}"
      export DEBIAN_FRONTEND=noninteractive
      apt-get update -qq
      apt-get install -y -qq --no-install-recommends "${missing[@]}"
    else
      echo "Missing Debian packages. Run as root:"
      echo "  apt-get install -y ${missing[*]}"
      exit 1
    fi
  fi
}

build() {  # build DIR [cmake options...]
  local dir="$1"; shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

# Installs into a temporary prefix and runs the installed program headless with a
# fresh user folder: it must seed that folder from the installed data and show the menu.
install_check() {
  local prefix home
  prefix="$(mktemp -d)"; home="$(mktemp -d)"
  cmake --install build --prefix "$prefix" >/dev/null
  for f in bin/zenitharo bin/zenitharo-ephem bin/zenitharo-db share/applications/zenitharo.desktop \
           share/icons/hicolor/64x64/apps/zenitharo.png share/zenitharo/Location.cfg; do
    [ -e "$prefix/$f" ] || { echo "install check: $f was not installed" >&2; exit 1; }
  done
  # Mark the installed copy, so the check sees that the installed data was taken.
  printf 'PLACE=INSTALLED COPY\r\nLONGITUDE=8.21EL\r\nLATITUDE=47.42NB\r\nZONE=1\r\n' > "$prefix/share/zenitharo/Location.cfg"
  (cd / && env -u XDG_DATA_HOME HOME="$home" "$prefix/bin/zenitharo" --headless --snap "$home/menu.png" /9 >/dev/null)
  grep -q "INSTALLED COPY" "$home/.local/share/zenitharo/Location.cfg" && [ -s "$home/menu.png" ] ||
    { echo "install check: the installed program did not set up its folder" >&2; exit 1; }
  rm -rf "$prefix" "$home"
  echo "install check: passed"
}

cmd="${1:-run}"; [ $# -gt 0 ] && shift
case "$cmd" in
  run)
    need_packages
    build build -DZENITHARO_TESTS=OFF -DZENITHARO_BENCH=OFF
    exec ./build/app/zenitharo "$@"
    ;;
  test)
    need_packages
    build build
    (cd build && ctest --output-on-failure -j "$jobs")
    install_check
    if [ -x tests/fuzz/run.sh ]; then tests/fuzz/run.sh; fi
    build build-asan -DZENITHARO_SANITIZE=ON -DZENITHARO_BENCH=OFF
    (cd build-asan && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j "$jobs" -LE nosan)
    ;;
  *)
    echo "usage: ./dev.sh run [args] | ./dev.sh test" >&2; exit 2 ;;
esac
