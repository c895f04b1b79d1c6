#!/bin/sh
# The figures page of a benchmark run, from benchmark outputs kept as they
# were printed: each figure in its row beside its floor, the machine's core
# count, and no section for a benchmark that did not run.
#   bench_figures_test.sh BENCH_FIGURES FIXTURES SCRATCH_DIR
set -u
figures=$1
fixtures=$2
scratch=$3
rm -rf "$scratch"
mkdir -p "$scratch"
trap 'rm -rf "$scratch"' EXIT

failures=0
# has FILE LINE: the page holds LINE exactly.
has() {
  grep -q -x -F -e "$2" "$1" || {
    echo "FAIL: $1 lacks: $2"
    failures=$((failures + 1))
  }
}
lacks() {
  ! grep -q -F -e "$2" "$1" || {
    echo "FAIL: $1 has: $2"
    failures=$((failures + 1))
  }
}

sh "$figures" posix "$fixtures" "$scratch/bench.md" || { echo "FAIL: posix page not written"; exit 1; }
page=$scratch/bench.md
cores=$(getconf _NPROCESSORS_ONLN 2>/dev/null || nproc)
grep -q "^$cores cores, " "$page" || { echo "FAIL: no core count"; failures=$((failures + 1)); }
grep -q '^Written by `make bench` on [0-9-]* [0-9:]* UTC:$' "$page" || { echo "FAIL: no date"; failures=$((failures + 1)); }
has "$page" '| bytes per scroll | 5.6 | 2 (a line feed at the bottom of a region) |'
has "$page" '| start-up to first prompt (100 runs, C++ run-time static) | median 11068 us, p99 19896 us (1.06x, p99 1.02x) | median 10452 us, p99 19492 us (raw mode, the first screen) |'
has "$page" '| bytes per key (95 keys of 8 names: 86 printable, 7 Backspace, 2 Escape over 20 characters; Enter not counted) | 1.95 (printable 1.49, Backspace 3.0, Escape 18.0) (1.06x) | 1.83 (printable 1.08, Backspace 3.0, Escape 30.0) (echo; BS, blank, BS) |'
has "$page" '| What | release (static, stripped) | this build (C++ run-time static) | floor (minimal C program, dynamic) |'
has "$page" "| peak resident memory after 3000 cycles typed ahead | 1116 KiB (1.09 MiB) 1.03x the floor | 1852 KiB (1.81 MiB) 1.71x the floor | 1080 KiB (1.05 MiB) 1.00x the floor |"
has "$page" '| first cycle | 210 | 68 glyph bytes changed | bytes_per_echoed_key 2.25, glyph_bytes_per_key 1 |'
has "$page" '| cycle at the bottom | 125 | 3007.65 glyph bytes changed | bytes_per_echoed_key 2.25, glyph_bytes_per_key 1 |'
has "$page" '| line end at the bottom | 10.8221 | 5.82208 | glyph_bytes_changed 25.7801 |'
has "$page" '| erase across a row start | 17 | 3 |  |'
has "$page" '| full repaint | 1331 | 1077 glyph bytes changed |  |'
has "$page" '| typical (12 digits) | 493 ns | 9.72 ns (floor: plain passes, no allocation) |'
has "$page" '| worst (86079 digits) | 130 us | 45.1 us (floor: plain passes, no allocation) |'

# Only the benchmarks that ran.
mkdir -p "$scratch/some"
cp "$fixtures/score_bench.out" "$scratch/some/"
sh "$figures" posix "$scratch/some" "$scratch/some.md" || { echo "FAIL: page of one benchmark not written"; exit 1; }
has "$scratch/some.md" '## The match score (score_bench)'
lacks "$scratch/some.md" 'terminal_bench'
lacks "$scratch/some.md" 'render_bytes_bench'

sh "$figures" windows "$fixtures" "$scratch/windows.md" || { echo "FAIL: Windows page not written"; exit 1; }
page=$scratch/windows.md
has "$page" '| key-to-screen time, median | 0.93 ms (1.07x) | 0.87 ms |'
has "$page" '| key-to-screen time, p99 | 1.39 ms | 1.33 ms |'
has "$page" '| `GetConsoleScreenBufferInfo` | 1.00 | 0 |'
[ "$(tail -n 1 "$page")" = '| all console calls | 3.00 | 2.00 |' ] || {
  echo "FAIL: the calls' total is not the last row"
  failures=$((failures + 1))
}

[ $failures -eq 0 ] && echo "every figure stands in its row beside its floor"
[ $failures -eq 0 ]
