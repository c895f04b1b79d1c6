#!/bin/sh
# The reproducibility check's comparison of two release folders, fed two
# that differ in one byte and two that differ in one file: it must fail on
# each, naming the file, and pass two that are the same.
# Usage: check_reproducible_test.sh PATH/TO/check-reproducible
set -u

check=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/outcome.sh"

# compare NAME STATUS TEXT: the check on $work/a and $work/b exits with
# STATUS, and its output holds TEXT.
compare() {
  out=$(bash "$check" --compare "$work/a" "$work/b" 2>&1)
  status=$?
  outcome "$1" "$2" "$3" "$status" "$out"
}

# Two folders of the same three files.
fresh() {
  rm -rf "$work/a" "$work/b"
  mkdir "$work/a"
  printf 'source\n' >"$work/a/sweethearometer-1.0.tar.gz"
  printf 'package\n' >"$work/a/sweethearometer_1.0-1_amd64.deb"
  printf 'sums\n' >"$work/a/SHA256SUMS"
  cp -p -R "$work/a" "$work/b"
}

fresh
compare "the same files pass" 0 "every artifact identical"

fresh
printf 'packagf\n' >"$work/b/sweethearometer_1.0-1_amd64.deb"
compare "one byte different fails, the file named" 1 \
  "sweethearometer_1.0-1_amd64.deb differs between the two builds"

fresh
rm "$work/a/SHA256SUMS"
compare "a file of one folder only fails, named" 1 "SHA256SUMS is made by one build only"

[ "$failures" -eq 0 ]
