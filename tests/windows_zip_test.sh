#!/bin/sh
# Packs the Windows archive as make windows does, unpacks it, and checks what
# a sysop finds in it: the programs, README.txt and each program's manual
# page as text, all with CR LF line ends; each program, run from the unpacked
# folder under wine, gives its usage for /?, and every document its help
# names is in the archive.
#
#   windows_zip_test.sh CPACK BUILD-FOLDER
#
# Exits 77 (skipped) when wine is not installed.
set -u
cpack=$1
build=$2
if ! command -v wine >/dev/null 2>&1; then
  echo "wine is not installed: skipped"
  exit 77
fi
export WINEDEBUG=-all
work=$(mktemp -d "${TMPDIR:-/tmp}/listpage-zip-XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

"$cpack" -G ZIP --config "$build/CPackConfig.cmake" -B "$work/package" >/dev/null || {
  echo "FAIL: cpack"
  exit 1
}
set -- "$work"/package/listpage-*-win64.zip
[ -f "$1" ] || { echo "FAIL: no archive in $work/package"; exit 1; }
mkdir "$work/unpacked"
(cd "$work/unpacked" && cmake -E tar xf "$1") || { echo "FAIL: cannot unpack $1"; exit 1; }
# Everything stands in one folder, named as the archive.
cd "$work/unpacked/$(basename "$1" .zip)" || { echo "FAIL: no folder $(basename "$1" .zip)"; exit 1; }
echo "the archive holds: $(ls | tr '\n' ' ')"

programs="listpage listpage-view listpage-check"
for name in $programs; do
  [ -f "$name.exe" ] || fail "$name.exe is not in the archive"
  [ -f "$name.txt" ] || fail "$name.txt (the manual page) is not in the archive"
done
[ -f README.txt ] || fail "README.txt is not in the archive"

# Every line ends in CR LF, and a manual page is text, not troff.
cr=$(printf '\r')
for document in README.txt $(for name in $programs; do echo "$name.txt"; done); do
  [ -f "$document" ] || continue
  lines=$(wc -l <"$document")
  crlf=$(grep -c "$cr\$" "$document")
  [ "$lines" -gt 20 ] || fail "$document has only $lines lines"
  [ "$lines" = "$crlf" ] || fail "$document: $crlf of $lines lines end in CR LF"
  if grep -q '^\.\(TH\|SH\|B\) ' "$document"; then fail "$document holds troff requests"; fi
  if LC_ALL=C grep -q '[^ -~'"$cr"']' "$document"; then fail "$document holds bytes that are no ASCII text"; fi
done
for name in $programs; do
  grep -q 'README.txt' "$name.txt" 2>/dev/null || fail "$name.txt does not point to README.txt"
done
grep -q 'PATH' README.txt || fail "README.txt does not tell to add the folder to PATH"
grep -q 'if errorlevel 2' README.txt || fail "README.txt has no if errorlevel example"
grep -qi 'drive that is not there' README.txt || fail "README.txt does not say what a missing drive does"

# Each program from the unpacked folder: /? gives its usage, and every text
# file that its help names is there.
for name in $programs; do
  wine "./$name.exe" '/?' >"$work/$name.help" 2>"$work/$name.errors" </dev/null
  status=$?
  [ "$status" = 0 ] || fail "$name.exe /? exits $status"
  [ -s "$work/$name.errors" ] && fail "$name.exe /? wrote to standard error: $(cat "$work/$name.errors")"
  grep -q "usage: $name " "$work/$name.help" || fail "$name.exe /? gives no usage: $(cat "$work/$name.help")"
  named=$(grep -o '[A-Za-z-]*\.txt' "$work/$name.help" | sort -u)
  [ -n "$named" ] || fail "$name.exe /? names no document of the archive"
  for document in $named; do
    [ -f "$document" ] || fail "$name.exe /? names $document, which is not in the archive"
  done
done
if grep -q "'C:\|@@@'" "$work/listpage.help"; then
  fail "listpage.exe's usage quotes its example path in single quotes"
fi

[ "$failures" = 0 ] || exit 1
echo "the archive is whole"
