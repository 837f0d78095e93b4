#!/usr/bin/env bash
# Installs the Debian package on a freshly bootstrapped, minimal Debian 12 and runs
# it there: the package's declared dependencies must be all it needs.
#
#   tools/check_deb.sh [PACKAGE.deb]      (default: the package ./dev.sh test made,
#                                          build-release/zenitharo_*.deb, else
#                                          build/zenitharo_*.deb from "cd build && cpack -G DEB")
#
# Needs root, the Debian package debootstrap and access to a Debian mirror
# ($MIRROR, default http://deb.debian.org/debian); takes a minute or two. The
# root is made under /var/tmp and removed at the end ($KEEP=1 keeps it).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
deb="${1:-$(ls "$here"/build-release/zenitharo_*.deb "$here"/build/zenitharo_*.deb 2>/dev/null | head -1)}"
[ -n "$deb" ] && [ -f "$deb" ] || { echo "check_deb: no package; run: cd build && cpack -G DEB" >&2; exit 2; }
[ "$(id -u)" = 0 ] || { echo "check_deb: needs root (debootstrap, chroot)" >&2; exit 2; }
command -v debootstrap >/dev/null || { echo "check_deb: needs debootstrap (apt-get install debootstrap)" >&2; exit 2; }
mirror="${MIRROR:-http://deb.debian.org/debian}"
root="$(mktemp -d /var/tmp/zenitharo-deb.XXXXXX)"
cleanup() {
  umount "$root/proc" 2>/dev/null || true
  if [ "${KEEP:-0}" = 1 ]; then echo "check_deb: root kept in $root"; else rm -rf "$root"; fi
}
trap cleanup EXIT

echo "check_deb: bootstrapping Debian 12 (minbase) in $root"
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$root.log" 2>&1 ||
  { tail -20 "$root.log" >&2; rm -f "$root.log"; exit 1; }
rm -f "$root.log"
cp /etc/resolv.conf "$root/etc/resolv.conf"
mount -t proc proc "$root/proc"
cp "$deb" "$root/tmp/zenitharo.deb"
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
                 DEBIAN_FRONTEND=noninteractive "$@"; }

echo "check_deb: installing $(basename "$deb") with its dependencies"
echo "check_deb: Depends: $(dpkg-deb -f "$deb" Depends)"
{ in_root apt-get update -qq && in_root apt-get install -y -qq --no-install-recommends /tmp/zenitharo.deb; } \
  >"$root/tmp/apt.log" 2>&1 || { tail -20 "$root/tmp/apt.log" >&2; exit 1; }

echo "check_deb: running the installed programs"
in_root sh -ec '
  cd /tmp
  zenitharo --version
  zenitharo --headless --snap /tmp/m.png /9 >/dev/null
  test -s /tmp/m.png
  test -f /root/.local/share/zenitharo/Location.cfg
  test "$(zenitharo-ephem --date 2000-01-01 --to 2000-01-03 --format csv | wc -l)" = 4
  zenitharo-almanac --from 2000-01-01 --lon 0 --lat 51.5 --zone 0 --format csv | grep -q ",set,Sun,"
  zenitharo-db check /usr/share/zenitharo/CITY.DBF
'
echo "check_deb: removing the package"
in_root apt-get purge -y -qq zenitharo >"$root/tmp/apt.log" 2>&1 || { tail -20 "$root/tmp/apt.log" >&2; exit 1; }
left="$(cd "$root" && ls -d usr/bin/zenitharo* usr/share/zenitharo 2>/dev/null || true)"
[ -z "$left" ] || { echo "check_deb: left after removal: $left" >&2; exit 1; }
echo "check_deb: passed"
