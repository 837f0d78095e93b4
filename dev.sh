#!/usr/bin/env bash
# Zenitharo developer entry point.
#   ./dev.sh run [program arguments]   set up, build (build-release/) and start the program
#   ./dev.sh package                   set up, build (build-release/) and make the Debian
#                                      package build-release/zenitharo_<version>_<arch>.deb
#   ./dev.sh test                      set up, build and run every test (also under ASan/UBSan,
#                                      the engine for aarch64 and the database engine for
#                                      big-endian s390x under qemu-user, and the web edition
#                                      in headless Chromium); install and package checks
#   ./dev.sh web [--build-only]        build the web edition into build-web/site and serve it
#                                      on http://127.0.0.1:8000/
#   ./dev.sh web-test [--screenshot F]  the browser test alone (F: a picture of the page)
# The test builds (build/, build-asan/) have the crash-test switches (ZENITHARO_TEST_SWITCHES);
# the programs that are run, installed and packaged come from build-release/, which has none.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
cd "$here"
jobs="$(nproc 2>/dev/null || echo 2)"

need_packages() {  # need_packages LIST.txt...: the Debian packages those lists name
  local missing=()
  local f pkg
  for f in "$@"; do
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

# The programs as they are run, installed and packaged: no tests, no benchmarks, no switches.
release_build() {
  build build-release -DZENITHARO_TESTS=OFF -DZENITHARO_BENCH=OFF -DZENITHARO_TEST_SWITCHES=OFF
}

# switches_check WHAT BIN DATA: the programs in BIN (zenitharo, zenitharo-db) have no crash-test
# switches: ZENITHARO_KILL_AT=1 does not end them at their first file event (a start writes
# files, an index is one) and ZENITHARO_COUNT_EVENTS writes no count. DATA: the shipped files.
switches_check() {
  local what="$1" bin="$2" data="$3" work rc=0
  work="$(mktemp -d)"
  cp "$data"/Location.cfg "$data"/HORIZONT.DAT "$data"/CITY.DBF "$data"/MYBOOK.DBF "$work/"
  (cd / && env ZENITHARO_KILL_AT=1 ZENITHARO_COUNT_EVENTS="$work/count" \
     "$bin/zenitharo" --headless --dir "$work" /9 >/dev/null 2>&1) || rc=$?
  [ "$rc" = 0 ] || { echo "$what check: zenitharo obeys ZENITHARO_KILL_AT (exit $rc)" >&2; exit 1; }
  rc=0
  (cd "$work" && env ZENITHARO_KILL_AT=1 ZENITHARO_COUNT_EVENTS="$work/count" \
     "$bin/zenitharo-db" index CITY.DBF LOCATION CHECK.TBX >/dev/null 2>&1) || rc=$?
  [ "$rc" = 0 ] || { echo "$what check: zenitharo-db obeys ZENITHARO_KILL_AT (exit $rc)" >&2; exit 1; }
  [ ! -e "$work/count" ] || { echo "$what check: ZENITHARO_COUNT_EVENTS wrote a count" >&2; exit 1; }
  rm -rf "$work"
}

# Installs into a temporary prefix and runs the installed program headless with a
# fresh user folder: it must seed that folder from the installed data and show the menu.
# The desktop entry and the AppStream metadata must pass their validators, the icons
# and manual pages be there, and the bash completion offer the installed options.
install_check() {
  local prefix home f
  prefix="$(mktemp -d)"; home="$(mktemp -d)"
  cmake --install build-release --prefix "$prefix" >/dev/null
  for f in bin/zenitharo bin/zenitharo-ephem bin/zenitharo-db bin/zenitharo-almanac \
           share/zenitharo/Location.cfg \
           share/applications/org.zenitharo.Zenitharo.desktop \
           share/metainfo/org.zenitharo.Zenitharo.metainfo.xml \
           share/man/man1/zenitharo.1.gz share/man/man1/zenitharo-ephem.1.gz \
           share/man/man1/zenitharo-db.1.gz share/man/man1/zenitharo-almanac.1.gz \
           share/bash-completion/completions/zenitharo \
           share/bash-completion/completions/zenitharo-ephem \
           share/bash-completion/completions/zenitharo-db \
           share/bash-completion/completions/zenitharo-almanac; do
    [ -e "$prefix/$f" ] || { echo "install check: $f was not installed" >&2; exit 1; }
  done
  desktop-file-validate "$prefix/share/applications/org.zenitharo.Zenitharo.desktop"
  appstreamcli validate --no-net "$prefix/share/metainfo/org.zenitharo.Zenitharo.metainfo.xml" >/dev/null ||
    { appstreamcli validate --no-net "$prefix/share/metainfo/org.zenitharo.Zenitharo.metainfo.xml" >&2; exit 1; }
  /usr/bin/python3 tests/desktop/icons_test.py "$prefix/share/icons/hicolor"
  for f in zenitharo zenitharo-ephem zenitharo-db zenitharo-almanac; do
    zcat "$prefix/share/man/man1/$f.1.gz" | grep -qE '(\\?-){2}help' ||
      { echo "install check: the manual page of $f lists no options" >&2; exit 1; }
  done
  bash -c '. "$1/share/bash-completion/completions/zenitharo-db"; COMP_WORDS=("$1/bin/zenitharo-db" "")
           COMP_CWORD=1; _zenitharo_db; [ "${COMPREPLY[*]}" = "dump check index" ]' - "$prefix" ||
    { echo "install check: the bash completion does not work" >&2; exit 1; }
  "$prefix/bin/zenitharo-almanac" --from 2000-01-01 --lon 0 --lat 51.5 --zone 0 --format csv |
    grep -q '^2000-01-01T16:0[0-9]:[0-9][0-9]Z,.*,set,Sun,' ||
    { echo "install check: the installed zenitharo-almanac gives no sunset" >&2; exit 1; }
  # Mark the installed copy, so the check sees that the installed data was taken.
  printf 'PLACE=INSTALLED COPY\r\nLONGITUDE=8.21EL\r\nLATITUDE=47.42NB\r\nZONE=1\r\n' > "$prefix/share/zenitharo/Location.cfg"
  (cd / && env -u XDG_DATA_HOME HOME="$home" "$prefix/bin/zenitharo" --headless --snap "$home/menu.png" /9 >/dev/null)
  grep -q "INSTALLED COPY" "$home/.local/share/zenitharo/Location.cfg" && [ -s "$home/menu.png" ] ||
    { echo "install check: the installed program did not set up its folder" >&2; exit 1; }
  switches_check install "$prefix/bin" "$prefix/share/zenitharo"
  rm -rf "$prefix" "$home"
  echo "install check: passed"
}

# The engine alone for 64-bit ARM with Debian's cross compiler, its tests run under qemu-user:
# the paths that processors without the x86 vector forms take. GoogleTest is built for ARM once
# from Debian's source package (its arm64 library package would need a multiarch setup).
aarch64_test() {
  local dir="$here/build-aarch64" chain="$here/cmake/aarch64-linux-gnu.cmake"
  if [ ! -f "$dir/gtest/lib/cmake/GTest/GTestConfig.cmake" ]; then
    cmake -S /usr/src/googletest -B "$dir/googletest" -DCMAKE_TOOLCHAIN_FILE="$chain" \
      -DCMAKE_BUILD_TYPE=Release -DBUILD_GMOCK=OFF -DCMAKE_INSTALL_PREFIX="$dir/gtest" >/dev/null
    cmake --build "$dir/googletest" -j "$jobs" >/dev/null
    cmake --install "$dir/googletest" >/dev/null
  fi
  build "$dir/engine" -DCMAKE_TOOLCHAIN_FILE="$chain" -DZENITHARO_ENGINE_ONLY=ON \
    -DGTest_DIR="$dir/gtest/lib/cmake/GTest"
  (cd "$dir/engine" && ctest --output-on-failure -j "$jobs")
}

# The database engine alone for big-endian s390x with Debian's cross compiler, its tests run
# under qemu-user: every number in the engine's files must be written low byte first whatever
# the processor. GoogleTest is built for s390x once, as for ARM. The byte-order test then writes
# its files on both processors (ZEN_DB_FILES_OUT), and they must be equal byte for byte.
s390x_test() {
  local dir="$here/build-s390x" chain="$here/cmake/s390x-linux-gnu.cmake" native s390x
  if [ ! -f "$dir/gtest/lib/cmake/GTest/GTestConfig.cmake" ]; then
    cmake -S /usr/src/googletest -B "$dir/googletest" -DCMAKE_TOOLCHAIN_FILE="$chain" \
      -DCMAKE_BUILD_TYPE=Release -DBUILD_GMOCK=OFF -DCMAKE_INSTALL_PREFIX="$dir/gtest" >/dev/null
    cmake --build "$dir/googletest" -j "$jobs" >/dev/null
    cmake --install "$dir/googletest" >/dev/null
  fi
  build "$dir/db" -DCMAKE_TOOLCHAIN_FILE="$chain" -DZENITHARO_DB_ONLY=ON \
    -DZENITHARO_TEST_SWITCHES=ON -DGTest_DIR="$dir/gtest/lib/cmake/GTest"
  (cd "$dir/db" && ctest --output-on-failure -j "$jobs")
  native="$(mktemp -d)"; s390x="$(mktemp -d)"
  ZEN_DB_FILES_OUT="$native" build/tests/db/db_byte_order_test >/dev/null
  ZEN_DB_FILES_OUT="$s390x" qemu-s390x -L /usr/s390x-linux-gnu "$dir/db/tests/db/db_byte_order_test" >/dev/null
  [ -n "$(ls "$native")" ] && diff -r "$native" "$s390x" ||
    { echo "s390x check: the files differ from the x86 ones" >&2; exit 1; }
  echo "s390x check: $(ls "$native" | wc -l) files equal byte for byte"
  rm -rf "$native" "$s390x"
}

# The web edition: Debian's emscripten (its scripts want Debian's python3; a node
# that is not Debian's own finds emscripten's acorn through NODE_PATH).
web_build() {
  export EMSDK_PYTHON=/usr/bin/python3 EM_PYTHON=/usr/bin/python3
  export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
  emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release -DZENITHARO_WEB=ON >/dev/null
  cmake --build build-web -j "$jobs" --target zenitharo zenitharo_site
  local size
  size="$(find build-web/site -type f -exec cat {} + | wc -c)"
  echo "web edition: build-web/site, $(( (size + 1023) / 1024 )) KiB to transfer"
}

# The browser test: puppeteer-core (pinned) from npm into build-web/npm, then
# the site in Debian's headless Chromium against the native program's snapshots.
# axe-core (pinned too) checks the page's accessibility.
puppeteer_version=24.43.1
axe_version=4.10.3
web_test() {
  web_build
  local npm_dir="$here/build-web/npm" have="" have_axe=""
  if [ -f "$npm_dir/node_modules/puppeteer-core/package.json" ]; then
    have="$(node -p "require('$npm_dir/node_modules/puppeteer-core/package.json').version")"
  fi
  if [ -f "$npm_dir/node_modules/axe-core/package.json" ]; then
    have_axe="$(node -p "require('$npm_dir/node_modules/axe-core/package.json').version")"
  fi
  if [ "$have" != "$puppeteer_version" ] || [ "$have_axe" != "$axe_version" ]; then
    mkdir -p "$npm_dir"
    echo '{"name": "zenitharo-web-test", "private": true}' > "$npm_dir/package.json"
    (cd "$npm_dir" && npm install --no-audit --no-fund --ignore-scripts --cache "$npm_dir/cache" \
       "puppeteer-core@$puppeteer_version" "axe-core@$axe_version" >/dev/null)
  fi
  node web/browser_test.mjs --site build-web/site --native build/app/zenitharo --data data \
    --modules "$npm_dir/node_modules" "$@"
  node web/files_browser_test.mjs --site build-web/site --native build/app/zenitharo --data data --modules "$npm_dir/node_modules"
}

# Makes the Debian package from build-release/: build-release/zenitharo_<version>_<arch>.deb.
make_package() {
  local out
  rm -f build-release/zenitharo_*.deb
  out="$(cd build-release && cpack -G DEB 2>&1)" || { echo "$out" >&2; exit 1; }
}

# Builds the Debian package and checks what it holds and what it depends on, and that
# lintian finds no error and no warning in it (the package's own overrides aside).
# (tools/check_deb.sh installs it on a freshly bootstrapped Debian 12.)
package_check() {
  local deb f files unpacked
  make_package
  deb="$(ls build-release/zenitharo_*.deb)"
  lintian --fail-on error,warning "$deb" ||
    { echo "package check: lintian finds errors or warnings in $deb" >&2; exit 1; }
  files="$(dpkg-deb -c "$deb")"
  for f in ./usr/bin/zenitharo ./usr/bin/zenitharo-ephem ./usr/bin/zenitharo-db \
           ./usr/bin/zenitharo-almanac ./usr/share/man/man1/zenitharo-almanac.1.gz \
           ./usr/share/bash-completion/completions/zenitharo-almanac \
           ./usr/share/zenitharo/CITY.DBF ./usr/share/applications/org.zenitharo.Zenitharo.desktop \
           ./usr/share/metainfo/org.zenitharo.Zenitharo.metainfo.xml \
           ./usr/share/icons/hicolor/256x256/apps/zenitharo.png \
           ./usr/share/icons/hicolor/scalable/apps/zenitharo.svg \
           ./usr/share/man/man1/zenitharo.1.gz ./usr/share/bash-completion/completions/zenitharo; do
    grep -q " $f\$" <<<"$files" || { echo "package check: $f is not in $deb" >&2; exit 1; }
  done
  for f in libc6 libsdl2-2.0-0 libpng16-16 libstdc++6; do
    dpkg-deb -f "$deb" Depends | grep -q "\b$f\b" || { echo "package check: $deb does not depend on $f" >&2; exit 1; }
  done
  [ "$(dpkg-deb -f "$deb" Section)" = science ] || { echo "package check: section" >&2; exit 1; }
  unpacked="$(mktemp -d)"
  dpkg-deb -x "$deb" "$unpacked"
  switches_check package "$unpacked/usr/bin" "$unpacked/usr/share/zenitharo"
  rm -rf "$unpacked"
  echo "package check: passed ($deb)"
}

cmd="${1:-run}"; [ $# -gt 0 ] && shift
case "$cmd" in
  run)
    need_packages tools/packages/build.txt
    release_build
    exec ./build-release/app/zenitharo "$@"
    ;;
  package)
    need_packages tools/packages/build.txt tools/packages/package.txt
    release_build
    make_package
    echo "Debian package: $(ls build-release/zenitharo_*.deb)"
    ;;
  test)
    need_packages tools/packages/*.txt
    build build -DZENITHARO_TESTS=ON -DZENITHARO_BENCH=ON -DZENITHARO_TEST_SWITCHES=ON
    (cd build && ctest --output-on-failure -j "$jobs")
    tools/check_style.sh build
    release_build
    install_check
    package_check
    if [ -x tests/fuzz/run.sh ]; then tests/fuzz/run.sh; fi
    build build-asan -DZENITHARO_SANITIZE=ON -DZENITHARO_BENCH=OFF -DZENITHARO_TESTS=ON \
      -DZENITHARO_TEST_SWITCHES=ON
    (cd build-asan && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j "$jobs" -LE nosan)
    aarch64_test
    s390x_test
    web_test
    ;;
  web)
    need_packages tools/packages/build.txt tools/packages/web.txt
    web_build
    [ "${1:-}" = "--build-only" ] && exit 0
    echo "Serving http://127.0.0.1:8000/ (Ctrl+C ends)"
    exec /usr/bin/python3 -m http.server 8000 --bind 127.0.0.1 --directory build-web/site
    ;;
  web-test)
    need_packages tools/packages/build.txt tools/packages/web.txt
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build build -j "$jobs" --target zenitharo
    web_test "$@"
    ;;
  *)
    echo "usage: ./dev.sh run [args] | ./dev.sh package | ./dev.sh test | ./dev.sh web [--build-only] | ./dev.sh web-test" >&2; exit 2 ;;
esac
