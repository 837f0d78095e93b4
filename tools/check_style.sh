#!/usr/bin/env bash
# The tree's one style, checked: the layout of every hand-written C++ file against
# .clang-format, and the names of every C++ file against .clang-tidy.
# Files that a generator in tools/ writes (their first line says so) are left to
# that generator; their regenerate-and-compare tests hold them.
#
#   tools/check_style.sh [BUILD_DIR]     check (default build/; it needs compile_commands.json)
#   tools/check_style.sh --fix-format    lay out every hand-written file instead
#
# The names are read by clang-tidy from the build's own compile commands, plus
# commands made here for what that build does not compile: the fuzz targets and
# the browser host (the latter when emscripten's headers are installed).
# Exits 1 naming each file laid out otherwise and each name out of style.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
format=clang-format-14 tidy=run-clang-tidy-14
jobs="$(nproc 2>/dev/null || echo 2)"

sources() {  # the C++ files of the tree: git's list, or the source folders' files without git
  if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git -C "$root" ls-files -- '*.cpp' '*.h'
  else
    find platform astro zones db shell views place app tests bench -type f \( -name '*.cpp' -o -name '*.h' \) | sort
  fi
}

hand_written() {
  sources | while read -r f; do
    head -n 1 "$f" | grep -qE '^// (Generated|Written) by tools/' || echo "$f"
  done
}

if [ "${1:-}" = "--fix-format" ]; then
  hand_written | xargs "$format" -i
  exit 0
fi
build="$(cd "${1:-build}" && pwd)"
[ -f "$build/compile_commands.json" ] ||
  { echo "check_style: $build/compile_commands.json not found (build first)" >&2; exit 2; }

status=0
if ! hand_written | xargs "$format" --dry-run --Werror 2> "$build/style-format.log"; then
  echo "check_style: laid out otherwise than .clang-format says (tools/check_style.sh --fix-format):" >&2
  grep -oE '^[^:]+\.(cpp|h)' "$build/style-format.log" | sort -u | sed 's/^/  /' >&2
  status=1
fi

# The compile commands for the names: the build's, and the extra ones.
db="$build/style"
mkdir -p "$db"
/usr/bin/python3 - "$root" "$build/compile_commands.json" "$db/compile_commands.json" <<'PY'
import glob, json, os, sys
root, given, out = sys.argv[1:4]
entries = json.load(open(given))
known = {e["file"] for e in entries}
def add(path, flags):
    path = os.path.join(root, path)
    if path not in known:
        entries.append({"directory": root, "file": path,
                        "command": "clang++ -std=c++20 -I%s %s -c %s" % (root, flags, path)})
for f in sorted(glob.glob(os.path.join(root, "tests/fuzz/targets/*.cpp"))):
    add(os.path.relpath(f, root), "")
sysroot = "/usr/share/emscripten/cache/sysroot/include"
if os.path.isdir(sysroot):
    # What em++ passes to its clang (em++ -v): the target, the sysroot and its macros.
    web = ("--target=wasm32-unknown-emscripten --sysroot=%s -isystem %s/compat -fexceptions "
           "-DEMSCRIPTEN -D__EMSCRIPTEN_major__=3 -D__EMSCRIPTEN_minor__=1 "
           "-D__EMSCRIPTEN_tiny__=6 -D_LIBCPP_ABI_VERSION=2 -Dunix -D__unix -D__unix__"
           % (os.path.dirname(sysroot), sysroot))
    for f in ["platform/web/web_host.cpp", "app/window_host_web.cpp"]:
        add(f, web)
json.dump(entries, open(out, "w"), indent=1)
PY
[ "${STYLE_COMMANDS_ONLY:-}" = 1 ] && exit 0  # for other clang tools: the commands alone
if ! "$tidy" -p "$db" -j "$jobs" -quiet "$root/(platform|astro|db|shell|views|place|app|tests|bench)/" \
     > "$build/style-names.log" 2>&1; then
  echo "check_style: names out of style (.clang-tidy says which style):" >&2
  sed 's/\x1b\[[0-9;]*m//g' "$build/style-names.log" | grep -E ' error: ' | sort -u >&2
  status=1
fi
[ "$status" = 0 ] && echo "check_style: layout and names in style"
exit "$status"
