#!/usr/bin/env bash
# Builds and runs the fuzz targets for a bounded time each, under libFuzzer with
# AddressSanitizer and UndefinedBehaviorSanitizer (clang from Debian's "clang").
# Exits non-zero when a target crashes, leaks or trips a sanitizer.
#
#   tests/fuzz/run.sh [TARGET...]     (default: every target)
#
# Environment:
#   FUZZ_SECONDS    run time per target in seconds (default 30)
#   FUZZ_BUILD_DIR  where the targets are built (default build-fuzz in the repository)
#   CXX_FUZZ        the compiler (default clang++)
#
# Adding a target: put two files into tests/fuzz/targets/:
#   NAME.cpp      defines LLVMFuzzerTestOneInput (install a platform::MemoryFileSystem
#                 so that no real file is touched);
#   NAME.sources  the engine sources it links, one path from the repository root
#                 a line ("#" starts a comment); a line "-lNAME" links that
#                 system library; the line "@platform" stands for the whole
#                 virtual PC without its launcher and its window and browser
#                 hosts (and libpng); a line "@FOLDER" (e.g. "@db") stands for
#                 every .cpp file of that folder, so that a file the layer
#                 gains is linked without a change here;
# and seed inputs into tests/fuzz/corpus/NAME/ (a few small files; the run's
# new findings go to the build folder, the committed seeds stay as they are).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
seconds="${FUZZ_SECONDS:-30}"
build="${FUZZ_BUILD_DIR:-$root/build-fuzz}"
cxx="${CXX_FUZZ:-clang++}"
if ! command -v "$cxx" >/dev/null; then
  echo "fuzz: $cxx not found (install Debian's clang)" >&2
  exit 1
fi
mkdir -p "$build"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in "$here"/targets/*.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi

status=0
for t in "${targets[@]}"; do
  src="$here/targets/$t.cpp"
  list="$here/targets/$t.sources"
  [ -f "$src" ] && [ -f "$list" ] || { echo "fuzz: no target $t" >&2; status=1; continue; }
  sources=(); libraries=()
  while read -r line; do
    line="${line%%#*}"; line="$(echo "$line" | tr -d '[:space:]')"
    case "$line" in
      "") ;;
      -l*) libraries+=("$line") ;;
      @platform)
        for f in "$root"/platform/*.cpp; do
          [ "$(basename "$f")" = launcher.cpp ] || sources+=("$f")  # the launcher is the program's
        done
        libraries+=(-lpng) ;;
      @*)
        for f in "$root/${line#@}"/*.cpp; do sources+=("$f"); done ;;
      *) sources+=("$root/$line") ;;
    esac
  done < "$list"
  exe="$build/fuzz_$t"
  echo "fuzz: building $t"
  "$cxx" -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -fno-omit-frame-pointer -I"$root" "$src" "${sources[@]}" ${libraries[@]+"${libraries[@]}"} -o "$exe"
  corpus="$build/corpus_$t"
  mkdir -p "$corpus" "$build/artifacts_$t"
  seeds="$here/corpus/$t"
  [ -d "$seeds" ] || seeds=""
  echo "fuzz: running $t for ${seconds}s"
  # The run works in the build folder so that no stray file lands in the sources.
  if ! (cd "$build" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
        "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=70000 \
        -artifact_prefix="$build/artifacts_$t/" -print_final_stats=1 "$corpus" ${seeds:+"$seeds"} \
        > "$build/fuzz_$t.log" 2>&1); then
    echo "fuzz: target $t FAILED; see $build/fuzz_$t.log and $build/artifacts_$t/" >&2
    tail -40 "$build/fuzz_$t.log" >&2
    status=1
  else
    grep -E "^stat::number_of_executed_units|Done [0-9]+ runs" "$build/fuzz_$t.log" | tail -1 || true
  fi
done
exit $status
