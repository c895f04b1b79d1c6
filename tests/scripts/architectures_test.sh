#!/usr/bin/env bash
# The scripts' shared opening (scripts/lib/common.sh) and their reading of
# the table of processors (scripts/lib/architectures.sh): the project's own
# table is well formed, a malformed one is refused, the lookups find what
# the table says, the common options are parsed or refused.
# Usage: architectures_test.sh PROJECT
# shellcheck disable=SC2016 # the snippets expand in the shell that runs them
set -u

project=$1
failures=0

# run SNIPPET [TABLE]: the snippet in bash after the two libraries, as a
# script of scripts/ would run it (TABLE: the text of a table instead of
# the project's); prints its standard output and error, returns its status.
run() {
  architectures_text=${2:-} bash -c '
    . "$(dirname "$0")/lib/common.sh"
    . "$root/scripts/lib/architectures.sh"
    '"$1" "$project/scripts/architectures_test" 2>&1
}

# expect NAME STATUS OUTPUT SNIPPET [TABLE]: OUTPUT is a shell pattern.
expect() {
  local name=$1 status=$2 pattern=$3 output code
  output=$(run "$4" "${5:-}")
  code=$?
  # shellcheck disable=SC2254 # the pattern is a pattern
  case $output in
    $pattern) [ "$code" -eq "$status" ] && return 0 ;;
  esac
  echo "FAIL $name: status $code (expected $status), output:" >&2
  printf "  %s\n" "$output" >&2
  failures=$((failures + 1))
}

header='# name    debian  release  unit'
table="$header
alpha   al      both     yes
beta    be      tarball  no
gamma   ga      deb      no
delta   de      none     no"

expect "the project's table is well formed" 0 "" 'check_architectures'
expect "every released processor has a compiler and a Debian release" 0 "" '
  for a in $(architecture_names release "tarball|deb|both"); do
    for c in processor triplet compiler qemu debian suite; do architecture_field "$a" "$c" >/dev/null; done
  done'

# Malformed tables, each refused with the line at fault named.
expect "a value missing" 1 "*the line of beta has 3 values for 4 columns*" 'check_architectures' \
  "$header
alpha al both yes
beta be tarball"
expect "an unknown release" 1 "*beta: release is tarball, deb, both or none, not zip*" 'check_architectures' \
  "$header
beta be zip no"
expect "an unknown unit value" 1 "*beta: unit is yes or no, not maybe*" 'check_architectures' \
  "$header
beta be deb maybe"
expect "a name twice" 1 "*alpha has two lines*" 'check_architectures' \
  "$header
alpha al deb no
alpha am deb no"
expect "no header" 1 "*no header*" 'check_architectures' "alpha al deb no"

expect "every name, in the table's order" 0 "alpha beta gamma delta " \
  'architecture_names | tr "\n" " "' "$table"
expect "the names that have a tarball" 0 "alpha beta " \
  'architecture_names release "tarball|both" | tr "\n" " "' "$table"
expect "the names that have a package" 0 "alpha gamma " \
  'architecture_names release "deb|both" | tr "\n" " "' "$table"
expect "a column of a line" 0 "ga" 'architecture_field gamma debian' "$table"
expect "a name from its Debian architecture" 0 "beta" 'architecture_of_debian be' "$table"
expect "an unknown name stops the script" 1 "*no column 'debian' of an architecture 'omega'*" \
  'value=$(architecture_field omega debian); echo "went on with $value"' "$table"
expect "an unknown column stops the script" 1 "*no column 'colour' of an architecture 'alpha'*" \
  'value=$(architecture_field alpha colour); echo "went on with $value"' "$table"
expect "an unknown Debian architecture stops the script" 1 "*no Debian architecture 'zz'*" \
  'value=$(architecture_of_debian zz); echo "went on with $value"' "$table"

# The common options: what is taken, what is left, what is refused.
expect "--jobs and --out taken, the rest left" 0 "3 /*/relative a b" \
  'cd /tmp && parse_options "--jobs --out" -- --jobs 3 --out relative a b; echo "$jobs $out ${arguments[*]}"'
expect "an absolute --out kept" 0 "/x/y" 'parse_options "--out" -- --out /x/y; echo "$out"'
expect "-- ends the options" 0 "--jobs" 'parse_options "--jobs" -- -- --jobs; echo "${arguments[*]}"'
expect "an option the script does not take" 2 "*unknown option --out*" \
  'parse_options "--jobs" -- --out d; echo went on'
expect "an unknown option" 2 "*unknown option --frob*" 'parse_options "--jobs --out" -- --frob; echo went on'
expect "--jobs without its number" 2 "*--jobs needs a value*" 'parse_options "--jobs" -- --jobs; echo went on'
expect "--jobs 0" 2 "*--jobs takes a positive number, not '0'*" 'parse_options "--jobs" -- --jobs 0; echo went on'
expect "--jobs not a number" 2 "*--jobs takes a positive number, not '2x'*" 'parse_options "--jobs" -- --jobs 2x; echo went on'

[ "$failures" -eq 0 ] || { echo "$failures case(s) failed" >&2; exit 1; }
echo "every case passed"
