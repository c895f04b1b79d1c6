#!/bin/sh
# The product's folders depend one way only: each may include from the
# folders listed for it and from nothing else, so a binding gets only its own
# pure half and the shared layers below it, and no two folders include each
# other. Usage: layers_test.sh SOURCE_DIR
set -u
cd "$1" || exit 1

# FOLDER: the folders its files may include from (besides its own).
allowed() {
  case $1 in
    runtime/errors) echo "" ;;
    app) echo "runtime/errors" ;;
    console/model) echo "runtime/errors" ;;
    console/layout) echo "console/model runtime/errors" ;;
    console/vt) echo "console/layout console/model runtime/errors" ;;
    console/wincon) echo "console/layout console/model runtime/errors" ;;
    console) echo "console/model app runtime/errors" ;;
    console/posix | console/web) echo "console console/vt console/layout console/model runtime/errors" ;;
    console/windows) echo "console console/wincon console/layout console/model runtime/errors" ;;
    runtime/program) echo "console app runtime/errors console/model" ;;
    *) echo "?" ;;
  esac
}

failures=0
for file in $(find app console runtime -name '*.cpp' -o -name '*.hpp' | sort); do
  folder=${file%/*}
  permitted=$(allowed "$folder")
  if [ "$permitted" = "?" ]; then
    echo "FAIL: $file is in a folder with no place among the layers"
    failures=$((failures + 1))
    continue
  fi
  for included in $(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file"); do
    from=${included%/*}
    [ "$from" = "$folder" ] && continue
    ok=no
    for p in $permitted; do [ "$from" = "$p" ] && ok=yes; done
    if [ $ok = no ]; then
      echo "FAIL: $file includes $included"
      failures=$((failures + 1))
    fi
  done
done
[ $failures -eq 0 ] && echo "every include follows the layers"
[ $failures -eq 0 ]
