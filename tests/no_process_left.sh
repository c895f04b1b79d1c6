#!/bin/sh
# Runs after every other test: fails when a process the tests started is still
# running. Those are the processes whose command line names a file of the build
# folder: a program under test, a test program's own fork, a GNU screen session
# with the program inside. One that is just ending gets a few seconds
# (SECONDS, 10 by default).
# Usage: no_process_left.sh ABSOLUTE/BUILD/FOLDER [SECONDS]
set -u

export BUILD_FOLDER="$1/"
grace=${2:-10}
self=$$

# Every process as "pid ppid command line", less this check itself, what it
# started and what started it (ctest may have been given the build folder).
left_behind() {
  processes=$(ps -A -o pid= -o ppid= -o args=) || return 1
  printf '%s\n' "$processes" | SELF=$self awk '
    { pid[NR] = $1; parent[$1] = $2
      line = $0; sub(/^ *[0-9]+ +[0-9]+ /, "", line); args[NR] = line }
    END {
      for (p = ENVIRON["SELF"]; p > 1; p = parent[p]) ours[p] = 1
      for (i = 1; i <= NR; i++) {
        if (index(args[i], ENVIRON["BUILD_FOLDER"]) == 0 || (pid[i] in ours)) continue
        for (p = parent[pid[i]]; p > 1 && p != ENVIRON["SELF"]; p = parent[p]) {}
        if (p != ENVIRON["SELF"]) print pid[i] " " args[i]
      }
    }'
}

rounds=0
while :; do
  if ! left=$(left_behind); then
    echo "cannot list the processes (ps -A)"
    exit 1
  fi
  [ -z "$left" ] && exit 0
  rounds=$((rounds + 1))
  [ "$rounds" -ge "$grace" ] && break
  sleep 1
done
echo "processes the tests left running (process id, command line):"
echo "$left"
exit 1
