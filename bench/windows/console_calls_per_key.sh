#!/bin/sh
# Console calls per echoed key: the key-to-screen benchmark run twice under
# wine's console trace, with N and 2N keys; the calls each program makes for
# the extra N keys, divided by N, by function. wine traces the calls that
# change or read the screen buffer (WriteConsoleOutputW, SetConsoleCursorPosition,
# GetConsoleScreenBufferInfo and the like); ReadConsoleInputW is not traced.
#   console_calls_per_key.sh BENCH.exe [N]
# WINEPREFIX must name the prefix to use (make windows makes build-windows/wine-prefix).
set -eu
bench=$1
n=${2:-200}
: "${WINEPREFIX:?set WINEPREFIX}"
export WINEPREFIX WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

for keys in "$n" $((2 * n)); do
  WINEDEBUG=+pid,+console /usr/lib/wine/wine64 "$bench" "$keys" >"$tmp/out.$keys" 2>"$tmp/trace.$keys" </dev/null
done

# The programs and their process ids from the benchmark's table.
tr -d "\r" <"$tmp/out.$n" | grep -E "^(minimal|sweethearometer)" | while read -r line; do
  name=$(printf '%s\n' "$line" | sed 's/  .*//')
  case "$line" in *"not built"*) echo "$name: not built"; continue ;; esac
  calls() {
    pid=$(grep -F "$name " "$tmp/out.$1" | head -n 1 | tr -d "\r" | awk "{print \$NF}")
    hex=$(printf '%04x' "$pid")
    grep -i "^$hex:[0-9a-f]*:trace:console:" "$tmp/trace.$1" | sed 's/^[^:]*:[^:]*:trace:console:\([A-Za-z]*\).*/\1/' | sort | uniq -c
  }
  calls "$n" | sort -k2 >"$tmp/a"
  calls $((2 * n)) | sort -k2 >"$tmp/b"
  echo "$name: console calls per key"
  join -1 2 -2 2 -a 2 -e 0 -o 0,1.1,2.1 "$tmp/a" "$tmp/b" |
    awk -v n="$n" '{d = ($3 - $2) / n; if (d > 0) { printf "  %-32s %.2f\n", $1, d; total += d }} END { printf "  %-32s %.2f\n", "all", total }'
done
