#!/bin/sh
# The layers check against small trees that break the map of this build: each
# must fail, naming the file at fault; a tree that keeps the map must pass.
#   layers_check_test.sh LAYERS_CHECK LAYERS_MAP SCRATCH_DIR
set -u
check=$1
map=$2
scratch=$3
rm -rf "$scratch"
mkdir -p "$scratch"
trap 'rm -rf "$scratch"' EXIT

failures=0
# case NAME EXPECTED(pass|fail) FILE INCLUDED: a tree of one file including one header.
case_of() {
  name=$1 expected=$2 file=$3 included=$4
  tree=$scratch/$name
  mkdir -p "$tree/${file%/*}"
  printf '#include "%s"\n' "$included" >"$tree/$file"
  output=$(sh "$check" "$map" "$tree" 2>&1)
  status=$?
  if [ "$expected" = pass ]; then
    [ $status -eq 0 ] && return
  elif [ $status -ne 0 ] && printf '%s\n' "$output" | grep -q "FAIL: $file "; then
    return
  fi
  echo "FAIL: $name: expected the check to $expected (status $status):"
  printf '%s\n' "$output"
  failures=$((failures + 1))
}

# A binding over its own pure half and the layers below it.
case_of posix-over-vt pass console/posix/a.cpp console/vt/renderer.hpp
case_of web-over-session pass console/web/a.cpp console/console_session.hpp
case_of windows-over-wincon pass console/windows/a.cpp console/wincon/key_events.hpp
case_of program-over-console pass program/a.cpp console/console_binding.hpp
case_of errors-own-folder pass runtime/errors/a.cpp runtime/errors/errors.hpp
# One binding's pure half in another binding.
case_of posix-over-wincon fail console/posix/a.cpp console/wincon/key_events.hpp
case_of web-over-wincon fail console/web/a.hpp console/wincon/console_update.hpp
case_of windows-over-vt fail console/windows/a.cpp console/vt/renderer.hpp
# A pure half over a binding, or two bindings over each other.
case_of wincon-over-posix fail console/wincon/a.cpp console/posix/raw_terminal.hpp
case_of vt-over-web fail console/vt/a.cpp console/web/a.hpp
case_of posix-over-windows fail console/posix/a.cpp console/windows/found_console.hpp
# Back up the layers: the ground floor over the top, a core over the session.
case_of errors-over-program fail runtime/errors/a.cpp program/frame.hpp
case_of model-over-app fail console/model/a.cpp app/text.hpp
case_of app-over-console fail app/a.cpp console/console_binding.hpp
case_of layout-over-vt fail console/layout/a.cpp console/vt/pen.hpp
# Around the map: a relative path up, a folder no layer declares.
case_of relative-up fail console/vt/a.cpp ../posix/raw_terminal.hpp
case_of undeclared-folder fail console/extra/a.cpp console/model/key.hpp
case_of undeclared-below-layer fail app/inner/a.cpp app/text.hpp

[ $failures -eq 0 ] && echo "the layers check fails every tree that breaks the map"
[ $failures -eq 0 ]
