#!/bin/sh
# The check that no test left a process running, fed what it must refuse: a
# process of the build folder still running, and a ps that cannot list the
# processes (the check cannot tell then, so it fails). A clean run passes.
# Usage: no_process_left_test.sh PATH/TO/no_process_left.sh
set -u

check=$1
work=$(mktemp -d)
lingering=""
trap '[ -z "$lingering" ] || kill "$lingering" 2>/dev/null; rm -rf "$work"' EXIT
. "$(dirname "$0")/outcome.sh"
mkdir "$work/build" "$work/bin"

# expect NAME STATUS TEXT [PATH]: the check on $work/build with a grace of
# one second exits with STATUS and its output holds TEXT.
expect() {
  out=$(PATH=${4:-$PATH} sh "$check" "$work/build" 1 2>&1)
  status=$?
  outcome "$1" "$2" "$3" "$status" "$out"
}

expect "nothing left running passes" 0 ""

printf '#!/bin/sh\nexit 1\n' >"$work/bin/ps"
chmod +x "$work/bin/ps"
expect "a ps that fails makes the check fail" 1 "cannot list the processes" "$work/bin:$PATH"

# A program of the build folder still running: sleep under a name there.
ln -s "$(command -v sleep)" "$work/build/lingering"
"$work/build/lingering" 300 &
lingering=$!
# Seen once it has started as that program (not the shell's fork before it).
until ps -o args= -p "$lingering" | grep -q -F "$work/build/lingering"; do
  kill -0 "$lingering" || break
done
expect "a process of the build folder still running fails" 1 "$work/build/lingering 300"

[ "$failures" -eq 0 ]
