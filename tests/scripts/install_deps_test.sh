#!/bin/sh
# scripts/install-deps run with a PATH of stub commands only: no dpkg-query,
# apt-get and sudo only where a case puts them. The stubs record their calls,
# interleaved with what the script writes on standard output, so each case
# checks the exit status, standard error, what was installed and what was
# said before.
# Usage: install_deps_test.sh PATH/TO/install-deps
#
# The stubs' bodies are single-quoted on purpose; the lists of requirements
# and stubs split into words on purpose.
# shellcheck disable=SC2016,SC2086
set -u

script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
unset DEBIAN_FRONTEND

# The stub of each kind, written into bin/ on demand.
make_stub() {
  stub_file=$1/$2
  case $2 in
    apt-get)
      printf '#!/bin/sh\necho "apt-get $* [${DEBIAN_FRONTEND:-}]" >>"%s/calls"\n' "$work" >"$stub_file" ;;
    sudo)
      printf '#!/bin/sh\necho sudo >>"%s/calls"\nexec "$@"\n' "$work" >"$stub_file" ;;
    dpkg)
      # Records what it is asked to change; amd64 with no foreign architecture.
      printf '#!/bin/sh\ncase $1 in\n  --print-architecture) echo amd64 ;;\n  --print-foreign-architectures) ;;\n  *) echo "dpkg $*" >>"%s/calls" ;;\nesac\n' "$work" >"$stub_file" ;;
    pkg-config)
      # --exists NAME: whether modules/NAME exists.
      printf '#!/bin/sh\n[ "$1" = --exists ] && [ -e "%s/modules/$2" ]\n' "$work" >"$stub_file" ;;
    *)
      printf '#!/bin/sh\nexit 0\n' >"$stub_file" ;;
  esac
  chmod +x "$stub_file"
}

# check NAME STATUS STDERR CALLS STUBS REQUIREMENT...
#   STUBS: words cmd:NAME (a command on PATH), module:NAME (known to the
#   pkg-config stub), file:NAME (the file $work/files/NAME), uid:N (what id -u
#   says; 1000 otherwise). CALLS: the lines of standard output and the stubs'
#   calls in the order they came, each followed by ';'.
check() {
  name=$1 status=$2 stderr=$3 calls=$4 stubs=$5
  shift 5
  rm -rf "${work:?}/bin" "$work/modules" "$work/files" "$work/calls"
  mkdir "$work/bin" "$work/modules" "$work/files"
  uid=1000
  for stub in $stubs; do
    case $stub in
      cmd:*) make_stub "$work/bin" "${stub#cmd:}" ;;
      module:*) : >"$work/modules/${stub#module:}" ;;
      file:*) : >"$work/files/${stub#file:}" ;;
      uid:*) uid=${stub#uid:} ;;
    esac
  done
  printf '#!/bin/sh\necho %s\n' "$uid" >"$work/bin/id"
  chmod +x "$work/bin/id"
  ln -s "$(command -v env)" "$work/bin/env"

  PATH="$work/bin" /bin/sh "$script" "$@" >>"$work/calls" 2>"$work/stderr"
  got_status=$?
  got_stderr=$(cat "$work/stderr")
  got_calls=$( [ -e "$work/calls" ] && tr '\n' ';' <"$work/calls")
  stderr_lines=$(wc -l <"$work/stderr")

  if [ "$got_status" != "$status" ] || [ "$got_stderr" != "$stderr" ] || [ "$got_calls" != "$calls" ] ||
    { [ -n "$stderr" ] && [ "$stderr_lines" -ne 1 ]; }; then
    failures=$((failures + 1))
    echo "FAILED: $name"
    echo "  status: $got_status, expected $status"
    echo "  stderr: $got_stderr"
    echo "  expected: $stderr"
    echo "  calls: $got_calls"
    echo "  expected: $calls"
  fi
}

f=$work/files
all="cmd:cmake cmd:ninja cmd:pkg-config module:vterm file:sources"
needs="command:cmake:cmake command:ninja:ninja-build module:vterm:libvterm-dev file:$f/sources:src-pkg"
install="apt-get install -y -q --no-install-recommends"
sizes="apt-get lists them all with the download and disk sizes before it downloads"
as_root="and what they depend on, as root; $sizes"
through_sudo="and what they depend on, as root through sudo, which may ask for your password; $sizes"

check "everything there, no apt: nothing done" 0 "" "" \
  "$all" $needs
check "everything there, apt present: apt-get not called" 0 "" "" \
  "$all cmd:apt-get uid:0" $needs
check "no requirement at all" 0 "" "" \
  ""
check "one command missing, no apt: one line naming it" 1 \
  "install-deps: missing, to install by hand: the command ninja" "" \
  "cmd:cmake cmd:pkg-config module:vterm file:sources" $needs
check "one of several names of a command is enough" 0 "" "" \
  "cmd:clang++" "command:c++,g++,clang++:g++"
check "none of the names: all named" 1 \
  "install-deps: missing, to install by hand: the command c++ or g++ or clang++" "" \
  "" "command:c++,g++,clang++:g++"
check "each kind missing, no apt: all in one line" 1 \
  "install-deps: missing, to install by hand: the command cmake, the pkg-config module vterm, $f/sources" "" \
  "cmd:ninja cmd:pkg-config" $needs
check "a module without pkg-config is missing" 1 \
  "install-deps: missing, to install by hand: the pkg-config module vterm" "" \
  "cmd:cmake cmd:ninja module:vterm file:sources" $needs
check "a file found by a pattern" 0 "" "" \
  "file:libx-14.0.6.a" "file:$f/libx-*.a:libx-dev"
check "a pattern that matches nothing" 1 \
  "install-deps: missing, to install by hand: $f/libx-*.a" "" \
  "file:liby-14.a" "file:$f/libx-*.a:libx-dev"
check "missing as root with apt: said, then update, then install of its package" 0 "" \
  "install-deps: missing the command ninja;install-deps: installing the Debian packages ninja-build $as_root;apt-get update -q [];$install ninja-build [noninteractive];" \
  "cmd:cmake cmd:pkg-config module:vterm file:sources cmd:apt-get uid:0" $needs
check "missing with apt through sudo: said so before sudo runs" 0 "" \
  "install-deps: missing the pkg-config module vterm, $f/sources;install-deps: installing the Debian packages libvterm-dev src-pkg $through_sudo;sudo;apt-get update -q [];sudo;$install libvterm-dev src-pkg [noninteractive];" \
  "cmd:cmake cmd:ninja cmd:pkg-config cmd:apt-get cmd:sudo" $needs
check "missing with apt, neither root nor sudo: nothing run" 1 \
  "install-deps: need root or sudo to install: ninja-build (for the command ninja)" "" \
  "cmd:cmake cmd:pkg-config module:vterm file:sources cmd:apt-get" $needs
check "a package needed twice is installed once" 0 "" \
  "install-deps: missing the command clang++-14, the command clang-14;install-deps: installing the Debian packages clang-14 $as_root;apt-get update -q [];$install clang-14 [noninteractive];" \
  "cmd:apt-get uid:0" "command:clang++-14:clang-14" "command:clang-14:clang-14"
check "a package of another architecture: that architecture added first" 0 "" \
  "install-deps: missing $f/arm64/libc.so.6, $f/libc.so.6, $f/amd64/libc.so.6;install-deps: installing the Debian packages libc6:arm64 libc6 libc6:amd64 $as_root;dpkg --add-architecture arm64;apt-get update -q [];$install libc6:arm64 libc6 libc6:amd64 [noninteractive];" \
  "cmd:apt-get cmd:dpkg uid:0" "file:$f/arm64/libc.so.6:libc6:arm64" "file:$f/libc.so.6:libc6" \
  "file:$f/amd64/libc.so.6:libc6:amd64"
# The compiler's package from its name, as CXX names it (a path too).
for row in "g++ g++" "c++ g++" "clang++ clang" "clang++-19 clang-19" "g++-12 g++-12" \
  "/opt/none/bin/clang++-14 clang-14"; do
  set -- $row
  check "the compiler $1 is in the package $2" 0 "" \
    "install-deps: missing the compiler $1;install-deps: installing the Debian packages $2 $as_root;apt-get update -q [];$install $2 [noninteractive];" \
    "cmd:apt-get uid:0" "compiler:$1"
done
check "the first of the default compilers names the package" 0 "" \
  "install-deps: missing the compiler c++ or g++ or clang++;install-deps: installing the Debian packages g++ $as_root;apt-get update -q [];$install g++ [noninteractive];" \
  "cmd:apt-get uid:0" "compiler:c++,g++,clang++"
check "a compiler there is enough, whatever its name" 0 "" "" \
  "cmd:icpx cmd:apt-get uid:0" "compiler:icpx"
for name in icpx clang++-x g++- ccache; do
  check "an unknown compiler that is missing stops, named: $name" 1 \
    "install-deps: the C++ compiler '$name' is not installed, and which package has it is not known here: install it by hand, or name g++, g++-N, clang++ or clang++-N" "" \
    "cmd:apt-get uid:0" "command:cmake:cmake" "compiler:$name"
done
check "a missing compiler without apt: named to install by hand" 1 \
  "install-deps: missing, to install by hand: the compiler clang++-19" "" \
  "" "compiler:clang++-19"

check "a malformed requirement stops before anything" 2 \
  "install-deps: a requirement is KIND:WHAT:PACKAGE, not 'ninja-build'" "" \
  "cmd:apt-get uid:0" "ninja-build"
check "an unknown kind stops" 2 \
  "install-deps: unknown kind of requirement 'package'" "" \
  "cmd:apt-get uid:0" "package:ninja:ninja-build"

[ "$failures" -eq 0 ]
