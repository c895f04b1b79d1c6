#!/bin/sh
# The release's check of a package's files, fed small packages made here:
# the files the release puts in pass; a LICENSE left beside copyright, and
# an executable without its execute bits, fail, each named.
# Usage: check_deb_contents_test.sh PATH/TO/check-deb-contents
set -u

check=$1
command -v dpkg-deb >/dev/null 2>&1 || { echo "no dpkg-deb: skipped"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/outcome.sh"

# The package's tree as the release stages it, in $work/pkg.
stage() {
  umask 022
  rm -rf "$work/pkg"
  pkg=$work/pkg
  mkdir -p "$pkg/DEBIAN" "$pkg/usr/bin" "$pkg/usr/share/doc/sweethearometer" \
    "$pkg/usr/share/lintian/overrides" "$pkg/usr/share/man/man1"
  printf 'Package: sweethearometer\nVersion: 1.0-1\nArchitecture: all\nMaintainer: A <a@example.org>\nDescription: test\n test\n' \
    >"$pkg/DEBIAN/control"
  printf '#!/bin/sh\n' >"$pkg/usr/bin/sweethearometer"
  chmod 755 "$pkg/usr/bin/sweethearometer"
  for file in doc/sweethearometer/changelog.Debian.gz doc/sweethearometer/copyright \
    lintian/overrides/sweethearometer man/man1/sweethearometer.1.gz; do
    printf 'x\n' >"$pkg/usr/share/$file"
  done
}

# expect NAME STATUS TEXT: the package of $work/pkg checked exits with
# STATUS, and the check's output holds TEXT.
expect() {
  dpkg-deb --root-owner-group -Zgzip --build "$work/pkg" "$work/p.deb" >/dev/null || {
    failures=$((failures + 1))
    echo "FAILED: $1: the package could not be made"
    return
  }
  out=$(bash "$check" "$work/p.deb" 2>&1)
  status=$?
  outcome "$1" "$2" "$3" "$status" "$out"
}

stage
expect "the release's files pass" 0 ""

stage
printf 'MIT\n' >"$work/pkg/usr/share/doc/sweethearometer/LICENSE"
expect "a LICENSE beside copyright fails" 1 \
  "not expected: -rw-r--r-- 0/0 ./usr/share/doc/sweethearometer/LICENSE"

stage
chmod 644 "$work/pkg/usr/bin/sweethearometer"
expect "an executable that cannot run fails" 1 "missing: -rwxr-xr-x 0/0 ./usr/bin/sweethearometer"

[ "$failures" -eq 0 ]
