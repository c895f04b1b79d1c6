#!/bin/sh
# The web page's zip, made of a small page whose files come with the modes a
# build leaves (the linker makes the .wasm executable): every entry in the
# zip is 0644, in the folder of the version's name, with the given time.
# Usage: web_bundle_test.sh PATH/TO/web-bundle
set -u

bundle=$1
for tool in zip zipinfo; do
  command -v "$tool" >/dev/null 2>&1 || { echo "no $tool: skipped"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

mkdir "$work/page" "$work/out"
printf '<!doctype html>\n' >"$work/page/index.html"
printf 'wasm\n' >"$work/page/sweethearometer.wasm"
printf 'js\n' >"$work/page/sweethearometer.js"
# The service worker lists every other file, as the build writes it.
printf '%s\n' "const release = { version: '1.0-0', files: [\"index.html\", \"sweethearometer.js\", \"sweethearometer.wasm\"] };" \
  >"$work/page/service-worker.js"
chmod 755 "$work/page/sweethearometer.wasm"
chmod 600 "$work/page/sweethearometer.js"

zip=$(TMPDIR=$work SOURCE_DATE_EPOCH=1700000000 sh "$bundle" "$work/page" "$work/out") || {
  echo "FAILED: web-bundle did not make the zip"
  exit 1
}
# "MODE NAME" of each file, as the zip's directory says.
got=$(zipinfo "$zip" | awk '/^-/ { print $1, $NF }')
name=$(basename "$zip" .zip)
want="-rw-r--r-- $name/index.html
-rw-r--r-- $name/service-worker.js
-rw-r--r-- $name/sweethearometer.js
-rw-r--r-- $name/sweethearometer.wasm"
if [ "$got" != "$want" ]; then
  failures=$((failures + 1))
  echo "FAILED: the entries' modes:"
  echo "$got"
  echo "expected:"
  echo "$want"
fi
case $name in
  sweethearometer-[0-9]*-web) ;;
  *) failures=$((failures + 1)); echo "FAILED: the zip's name $name" ;;
esac
# The time of every entry is the one given (2023-11-14 22:13 UTC).
if zipinfo -T "$zip" | awk '/^-/ && $7 !~ /^20231114\.2213/ { bad = 1 } END { exit !bad }'; then
  failures=$((failures + 1))
  echo "FAILED: the entries' times:"
  zipinfo -T "$zip"
fi

[ "$failures" -eq 0 ]
