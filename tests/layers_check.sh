#!/bin/sh
# The product's folders include one way only, as the layer map of the build
# says (sweet_layer in the root CMakeLists.txt, written to layers.map): each
# file may include from its own folder and from the folders the map lists for
# it, and from nothing else. A file below a layer's top folder that is in no
# declared layer fails too, so no folder escapes the map.
#   layers_check.sh LAYERS_MAP SOURCE_DIR
set -u
map=$1
case $map in /*) ;; *) map=$PWD/$map ;; esac
cd "$2" || exit 1
[ -s "$map" ] || { echo "FAIL: no layer map at $map"; exit 1; }

# FOLDER: the folders its files may include from (besides its own), or "?".
allowed() {
  awk -v folder="$1" '
    { colon = index($0, ":") }
    substr($0, 1, colon - 1) == folder { print substr($0, colon + 1); found = 1 }
    END { if (!found) print "?" }' "$map"
}

# The top folders the layers live in (app, console, program, runtime, ...).
tops=""
for top in $(sed -n 's#^\([^:/]*\).*#\1#p' "$map" | sort -u); do
  [ -d "$top" ] && tops="$tops $top"
done
[ -n "$tops" ] || { echo "FAIL: none of the layers' folders is in $PWD"; exit 1; }

failures=0
for file in $(find $tops -name '*.cpp' -o -name '*.hpp' -o -name '*.h' | sort); do
  folder=${file%/*}
  permitted=$(allowed "$folder")
  if [ "$permitted" = "?" ]; then
    echo "FAIL: $file is in a folder with no place among the layers"
    failures=$((failures + 1))
    continue
  fi
  for included in $(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file"); do
    from=${included%/*}
    [ "$from" = "$included" ] && from=$folder  # a bare name: its own folder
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
