#!/bin/sh
# scripts/install-deps run with a PATH of stub commands only: no dpkg-query,
# apt-get and sudo only where a case puts them. The stubs record their calls,
# so each case checks the exit status, standard error and what was installed.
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
#   says; 1000 otherwise). CALLS: the stubs' calls, each followed by ';'.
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

  PATH="$work/bin" /bin/sh "$script" "$@" >"$work/stdout" 2>"$work/stderr"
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
check "missing as root with apt: update, then install of its package" 0 "" \
  "apt-get update -q [];$install ninja-build [noninteractive];" \
  "cmd:cmake cmd:pkg-config module:vterm file:sources cmd:apt-get uid:0" $needs
check "missing with apt through sudo" 0 "" \
  "sudo;apt-get update -q [];sudo;$install libvterm-dev src-pkg [noninteractive];" \
  "cmd:cmake cmd:ninja cmd:pkg-config cmd:apt-get cmd:sudo" $needs
check "missing with apt, neither root nor sudo: nothing run" 1 \
  "install-deps: need root or sudo to install: ninja-build (for the command ninja)" "" \
  "cmd:cmake cmd:pkg-config module:vterm file:sources cmd:apt-get" $needs
check "a package needed twice is installed once" 0 "" \
  "apt-get update -q [];$install clang-14 [noninteractive];" \
  "cmd:apt-get uid:0" "command:clang++-14:clang-14" "command:clang-14:clang-14"
check "a package of another architecture: that architecture added first" 0 "" \
  "dpkg --add-architecture arm64;apt-get update -q [];$install libc6:arm64 libc6 libc6:amd64 [noninteractive];" \
  "cmd:apt-get cmd:dpkg uid:0" "file:$f/arm64/libc.so.6:libc6:arm64" "file:$f/libc.so.6:libc6" \
  "file:$f/amd64/libc.so.6:libc6:amd64"
check "a malformed requirement stops before anything" 2 \
  "install-deps: a requirement is KIND:WHAT:PACKAGE, not 'ninja-build'" "" \
  "cmd:apt-get uid:0" "ninja-build"
check "an unknown kind stops" 2 \
  "install-deps: unknown kind of requirement 'package'" "" \
  "cmd:apt-get uid:0" "package:ninja:ninja-build"

[ "$failures" -eq 0 ]
