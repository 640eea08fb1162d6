#!/bin/sh
# Packs the Windows archive as make windows does, unpacks it as README.txt
# says (into C:\TOOLS of the wine prefix), and does with it what a sysop
# does, every program run through cmd.exe:
#
# - the documents: README.txt, each program's manual page as text and
#   sample-board.txt, with CR LF line ends; each program gives its usage for
#   /?, and every document its help names is in the archive;
# - README.txt's steps on the sample board, as written;
# - a board under C:\PCB whose listing and description hold letters of code
#   page 437, run by README.txt's EVENT.BAT: the report in CHECK0.TXT, a log
#   appended to with >> and a menu saved by listpage-view --text are in the
#   console's code page with CR LF, --json is UTF-8; \\?\ and \\.\ paths
#   and the / options;
# - a board under C:\Program Files\My BBS, its conference file quoted;
# - in a console (a tmux pane) whose code page has none of the board's
#   letters and no box lines: the report and the menu show them right;
#
# and every menu is the Linux listpage's, byte for byte, on the same board.
#
#   windows_zip_test.sh CPACK BUILD-FOLDER LINUX-BUILD-FOLDER
#
# The Linux build gives listpage, listpage-board and listpage-view (make
# windows builds them). Exits 77 (skipped) when wine is not installed.
set -u
cpack=$1
build=$2
linux=$3
if ! command -v wine >/dev/null 2>&1; then
  echo "wine is not installed: skipped"
  exit 77
fi
for program in app/listpage tools/listpage-board tools/listpage-view; do
  if [ ! -x "$linux/$program" ]; then
    echo "FAIL: the Linux build lacks $program (make windows builds it)"
    exit 1
  fi
done
export WINEDEBUG=-all
# Wine turns file names and console text into Windows text by the locale:
# without a UTF-8 locale (a bare environment has none) both see only "?".
export LC_ALL=C.UTF-8
drive_c=${WINEPREFIX:-$HOME/.wine}/drive_c
work=$(mktemp -d "${TMPDIR:-/tmp}/listpage-zip-XXXXXX") || exit 1
socket=$work/tmux.socket
# The folders a sysop would use, in the test's own wine prefix.
clean_drive() {
  rm -rf "$drive_c/TOOLS" "$drive_c/SAMPLE" "$drive_c/PCB" "$drive_c/Program Files/My BBS" \
    "$drive_c"/LISTPAGE-TEST-*.BAT
}
cleanup() {
  tmux -S "$socket" -f /dev/null kill-server 2>/dev/null
  clean_drive
  rm -rf "$work"
}
trap cleanup EXIT
clean_drive
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
cr=$(printf '\r')

# A batch file of the lines on standard input, with CR LF line ends as cmd.exe
# wants them, run by cmd.exe: `batch NAME` leaves what it printed in
# $work/NAME.out and $work/NAME.err.
batch() {
  sed "s/\$/$cr/" >"$drive_c/LISTPAGE-TEST-$1.BAT"
  wine cmd /c "C:\\LISTPAGE-TEST-$1.BAT" >"$work/$1.out" 2>"$work/$1.err" </dev/null
}
# The errorlevels that a batch printed as "errorlevel=N", one a line.
levels() { tr -d '\r' <"$work/$1.out" | sed -n 's/^errorlevel=//p' | tr '\n' ' '; }
expect_equal() {  # what, expected, actual
  [ "$2" = "$3" ] || fail "$1: expected [$2], got [$3]"
}
# Every line of a file ends in CR LF, and it holds no UTF-8 (the lead bytes
# of the letters and box lines at hand).
crlf_text() {  # what, file
  [ -s "$2" ] || { fail "$1: $2 is empty or missing"; return; }
  lines=$(wc -l <"$2")
  crlf=$(grep -c "$cr\$" "$2")
  [ "$lines" = "$crlf" ] || fail "$1: $crlf of $lines lines end in CR LF"
  if LC_ALL=C grep -q "$(printf '[\303\342]')" "$2"; then fail "$1 holds UTF-8"; fi
}
same_menu() {  # what, windows menu, linux menu
  if [ ! -f "$2" ]; then
    fail "$1: no menu at $2"
  elif ! cmp -s "$2" "$3"; then
    fail "$1: the menu differs from the Linux program's ($(wc -c <"$2") and $(wc -c <"$3") bytes)"
  fi
}

"$cpack" -G ZIP --config "$build/CPackConfig.cmake" -B "$work/package" >/dev/null || {
  echo "FAIL: cpack"
  exit 1
}
set -- "$work"/package/listpage-*-win64.zip
[ -f "$1" ] || { echo "FAIL: no archive in $work/package"; exit 1; }
archive=$1

# Unpacked into C:\TOOLS, as README.txt tells, it gives C:\TOOLS\LISTPAGE.
mkdir "$drive_c/TOOLS"
(cd "$drive_c/TOOLS" && cmake -E tar xf "$archive") || { echo "FAIL: cannot unpack $archive"; exit 1; }
[ "$(ls "$drive_c/TOOLS")" = "LISTPAGE" ] || fail "the archive holds $(ls "$drive_c/TOOLS" | tr '\n' ' '), not the one folder LISTPAGE"
cd "$drive_c/TOOLS/LISTPAGE" || { echo "FAIL: no folder LISTPAGE in the archive"; exit 1; }
echo "the archive holds: $(ls | tr '\n' ' ')"
grep -q "Unpack the archive into C:.TOOLS" README.txt || fail "README.txt does not say to unpack into C:\\TOOLS"
grep -q "tar -xf $(basename "$archive") -C C:.TOOLS" README.txt ||
  fail "README.txt does not name the archive $(basename "$archive")"

programs="listpage listpage-view listpage-check listpage-board"
for name in $programs; do
  [ -f "$name.exe" ] || fail "$name.exe is not in the archive"
  [ -f "$name.txt" ] || fail "$name.txt (the manual page) is not in the archive"
done
[ -f README.txt ] || fail "README.txt is not in the archive"
[ -f sample-board.txt ] || fail "sample-board.txt is not in the archive"

# Every line ends in CR LF, and a manual page is text, not troff.
for document in README.txt sample-board.txt $(for name in $programs; do echo "$name.txt"; done); do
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
grep -q 'CR LF' README.txt || fail "README.txt does not say how redirected text is written"

# Each program from C:\TOOLS\LISTPAGE, through cmd.exe: /? gives its usage,
# and every text file that its help names is there.
for name in $programs; do
  printf '@echo off\nC:\\TOOLS\\LISTPAGE\\%s.exe /?\necho errorlevel=%%errorlevel%%\n' "$name" |
    batch "$name-help"
  expect_equal "$name.exe /?" "0 " "$(levels "$name-help")"
  [ -s "$work/$name-help.err" ] && fail "$name.exe /? wrote to standard error: $(cat "$work/$name-help.err")"
  grep -q "usage: $name " "$work/$name-help.out" || fail "$name.exe /? gives no usage: $(cat "$work/$name-help.out")"
  crlf_text "$name.exe /? > file" "$work/$name-help.out"
  named=$(grep -o '[A-Za-z-]*\.txt' "$work/$name-help.out" | sort -u)
  [ -n "$named" ] || fail "$name.exe /? names no document of the archive"
  for document in $named; do
    [ -f "$document" ] || fail "$name.exe /? names $document, which is not in the archive"
  done
done
if grep -q "'C:\|@@@'" "$work/listpage-help.out"; then
  fail "listpage.exe's usage quotes its example path in single quotes"
fi

# README.txt's steps on the sample board, line for line as it writes them.
tr -d '\r' <README.txt >"$work/README"
awk '/^Trying it on the sample board/ { on = 1; next }
     on && /^---/ && seen { exit }
     on && /^[A-Z]/ { seen = 1 }
     on && /^  [^ ]/ { print substr($0, 3) }' "$work/README" >"$work/sample-steps"
grep -q 'listpage-board.exe' "$work/sample-steps" || fail "README.txt has no steps for the sample board"
batch sample <"$work/sample-steps"
grep -q 'with 1 warning' "$work/sample.out" || fail "the sample board's check: $(head -c 600 "$work/sample.out")"
grep -q 'page 1 of' "$work/sample.out" || fail "listpage-view shows no pages of the sample menu"
mkdir "$work/linux-sample"
"$linux/tools/listpage-board" sample-board.txt "$work/linux-sample" || fail "the Linux listpage-board"
(cd "$work/linux-sample" && LISTPAGE_DRIVE_D="$work/linux-sample/cdrom" \
  "$linux/app/listpage" 0 'C:\PCB\MAIN\CNAMES.@@@' >/dev/null)
same_menu "the sample board" "$drive_c/SAMPLE/pcb/gen/DIR" "$work/linux-sample/pcb/gen/DIR"

# A board under C:\PCB, built by listpage-board.exe. "~" stands for the
# code page 437 letter U with diaeresis (0x9A) in the directory list, and the
# listing of that directory is named with it.
board_a='board-title The Garden BBS
conference-file MAIN/CNAMES.@@@
conference 0
  name Main Board
  upload-listing C:\PCB\UPLOADS\MAIN.UPL
  menu-file C:\PCB\GEN\DIR
  directory-list C:\PCB\GEN\DIR.LST
directory-list GEN/DIR.LST
  C:\PCB\DIR\UTILS | Utilities & Tools
  C:\PCB\DIR\M~SIK | M~SIK F~R ALLE
  C:\PCB\DIR\GAMES | Games
listing DIR/UTILS
  + PCBUTIL.LZH 1349990 12-14-93 Bug fix release
  + QMAIL.ZIP 698099 05-11-93 Complete package
listing DIR/MUSIK
  + SONG.MOD 1000 05-17-94 A song
  + TUNE.MOD 2000 06-17-94 A tune
listing UPLOADS/MAIN.UPL
  + NEW.ZIP 42 06-01-95 New upload'
in_cp437() {  # board folder, the name its listing gets
  LC_ALL=C sed 's/~/\x9a/g' "$1/GEN/DIR.LST" >"$1/GEN/DIR.LST.new" && mv "$1/GEN/DIR.LST.new" "$1/GEN/DIR.LST"
  mv "$1/DIR/MUSIK" "$1/DIR/$2"
}
printf '%s\n' "$board_a" >"$drive_c/BOARD-A.TXT"
printf '@echo off\nC:\\TOOLS\\LISTPAGE\\listpage-board.exe C:\\BOARD-A.TXT C:\\PCB\necho errorlevel=%%errorlevel%%\n' |
  batch board-a
rm -f "$drive_c/BOARD-A.TXT"
expect_equal "listpage-board.exe on C:\\PCB" "0 " "$(levels board-a)"
in_cp437 "$drive_c/PCB" "MÜSIK"  # wine's name of the file (the locale's UTF-8)
mkdir -p "$work/linux-a/PCB"
printf '%s\n' "$board_a" >"$work/board-a.txt"
"$linux/tools/listpage-board" "$work/board-a.txt" "$work/linux-a/PCB" || fail "the Linux listpage-board"
in_cp437 "$work/linux-a/PCB" "$(printf 'M\232SIK')"  # the board's own bytes on Linux

# Every option in its / form, in any letter case, gives what its - form gives.
batch options <<'END'
@echo off
cd /d C:\PCB
C:\TOOLS\LISTPAGE\listpage-check.exe -q 0 C:\PCB\MAIN\CNAMES.@@@ > C:\PCB\DASH-Q.TXT
echo errorlevel=%errorlevel%
C:\TOOLS\LISTPAGE\listpage-check.exe /q 0 C:\PCB\MAIN\CNAMES.@@@ > C:\PCB\SLASH-Q.TXT
echo errorlevel=%errorlevel%
C:\TOOLS\LISTPAGE\listpage-check.exe /JSON 0 C:\PCB\MAIN\CNAMES.@@@ > C:\PCB\SLASH-J.TXT
echo errorlevel=%errorlevel%
C:\TOOLS\LISTPAGE\listpage-check.exe 0 C:\PCB\MAIN\CNAMES.@@@ --json > C:\PCB\DASH-J.TXT
echo errorlevel=%errorlevel%
C:\TOOLS\LISTPAGE\listpage-view.exe /Version
echo errorlevel=%errorlevel%
END
expect_equal "listpage-check -q, /q, /JSON, --json; listpage-view /Version" "1 1 1 1 0 " "$(levels options)"
cmp -s "$drive_c/PCB/DASH-Q.TXT" "$drive_c/PCB/SLASH-Q.TXT" || fail "listpage-check /q differs from -q"
grep -q 'GAMES' "$drive_c/PCB/SLASH-Q.TXT" || fail "listpage-check /q: $(cat "$drive_c/PCB/SLASH-Q.TXT")"
cmp -s "$drive_c/PCB/DASH-J.TXT" "$drive_c/PCB/SLASH-J.TXT" || fail "listpage-check /JSON differs from --json"
grep -q 'listpage-view 1' "$work/options.out" || fail "listpage-view /Version: $(cat "$work/options.out")"

# README.txt's EVENT.BAT as it stands: the board has warnings (the GAMES
# listing is missing), so the batch says so and runs listpage.
awk '/^  @echo off$/ { n++ } n == 2 && /^  / { print substr($0, 3) } n == 2 && /^  :done$/ { exit }' \
  "$work/README" >"$work/event-steps"
grep -q 'rem EVENT.BAT' "$work/event-steps" || fail "README.txt has no EVENT.BAT"
batch event <"$work/event-steps"
grep -q 'Conference 0: warnings, see C:.PCB.CHECK0.TXT' "$work/event.out" ||
  fail "EVENT.BAT: $(cat "$work/event.out")"
check0=$drive_c/PCB/CHECK0.TXT
crlf_text "listpage-check > CHECK0.TXT" "$check0"
# One code page (437 without a console) for descriptions and host paths.
LC_ALL=C grep -q "$(printf 'M\232SIK F\232R ALLE')" "$check0" || fail "CHECK0.TXT lacks the description in code page 437"
LC_ALL=C grep -q "$(printf 'DIR.M\232SIK')" "$check0" || fail "CHECK0.TXT lacks the listing's path in code page 437"
grep -q 'listpage would write the menu' "$check0" || fail "CHECK0.TXT: $(cat "$check0")"
(cd "$work/linux-a/PCB" && "$linux/app/listpage" 0 'C:\PCB\MAIN\CNAMES.@@@' >/dev/null)
same_menu "the board under C:\\PCB" "$drive_c/PCB/GEN/DIR" "$work/linux-a/PCB/GEN/DIR"

# Redirected text: a log that several runs append to, and a menu saved by
# listpage-view, in one code page with CR LF; JSON in UTF-8, host paths too.
# \\?\ and \\.\ paths are the paths they spell.
batch redirected <<'END'
@echo off
cd /d C:\PCB
C:\TOOLS\LISTPAGE\listpage-check.exe 0 C:\PCB\MAIN\CNAMES.@@@ >> C:\PCB\LOG.TXT
C:\TOOLS\LISTPAGE\listpage-check.exe 0 C:\PCB\MAIN\CNAMES.@@@ >> C:\PCB\LOG.TXT
C:\TOOLS\LISTPAGE\listpage-view.exe --text C:\PCB\GEN\DIR >> C:\PCB\LOG.TXT
C:\TOOLS\LISTPAGE\listpage-view.exe /text C:\PCB\GEN\DIR > C:\PCB\MENU.TXT
C:\TOOLS\LISTPAGE\listpage-check.exe --json 0 C:\PCB\MAIN\CNAMES.@@@ > C:\PCB\PLAIN.JSON
echo errorlevel=%errorlevel%
C:\TOOLS\LISTPAGE\listpage-check.exe --json 0 \\?\C:\PCB\MAIN\CNAMES.@@@ > C:\PCB\FILE-NS.JSON
echo errorlevel=%errorlevel%
C:\TOOLS\LISTPAGE\listpage-check.exe --json 0 \\.\C:\pcb\main\cnames.@@@ > C:\PCB\DEVICE-NS.JSON
echo errorlevel=%errorlevel%
del C:\PCB\GEN\DIR
C:\TOOLS\LISTPAGE\listpage.exe 0 \\?\C:\PCB\MAIN\CNAMES.@@@ > nul
END
crlf_text "listpage-check >> LOG.TXT twice, listpage-view --text >> LOG.TXT" "$drive_c/PCB/LOG.TXT"
crlf_text "listpage-view /text > MENU.TXT" "$drive_c/PCB/MENU.TXT"
(cd "$work/linux-a/PCB" && "$linux/tools/listpage-view" --text GEN/DIR) >"$work/linux-menu.txt"
iconv -f CP437 -t UTF-8 "$drive_c/PCB/MENU.TXT" | tr -d '\r' >"$work/windows-menu.txt"
cmp -s "$work/windows-menu.txt" "$work/linux-menu.txt" ||
  fail "listpage-view /text > MENU.TXT is not the Linux text in code page 437: $(diff "$work/windows-menu.txt" "$work/linux-menu.txt" | head -5)"
expect_equal "listpage-check of C:\\PCB\\..., \\\\?\\C:\\PCB\\..., \\\\.\\C:\\pcb\\..." "0 0 0 " "$(levels redirected)"
for json in PLAIN FILE-NS DEVICE-NS; do
  file=$drive_c/PCB/$json.JSON
  grep -q '"description": "MÜSIK FÜR ALLE"' "$file" || fail "$json.JSON lacks the description in UTF-8"
  grep -q '"host_path": "C:\\\\PCB\\\\DIR\\\\MÜSIK"' "$file" || fail "$json.JSON lacks the listing's host path in UTF-8"
  grep -q '"host_path": "C:\\\\PCB\\\\MAIN\\\\CNAMES.@@@"' "$file" || fail "$json.JSON: the conference file is not C:\\PCB\\MAIN\\CNAMES.@@@"
  if grep -q "$cr" "$file"; then fail "$json.JSON has CR LF line ends"; fi
done
same_menu "listpage 0 \\\\?\\C:\\PCB\\MAIN\\CNAMES.@@@" "$drive_c/PCB/GEN/DIR" "$work/linux-a/PCB/GEN/DIR"

# A board under C:\Program Files\My BBS, its records relative to it: the
# conference file in double quotes is one word; without them it is cut at
# the blank, as DOS cut it.
board_b='board-title The Blank Board
conference-file MAIN/CNAMES.@@@
conference 0
  name Main Board
  upload-listing UPLOADS\MAIN.UPL
  menu-file GEN\DIR
  directory-list GEN\DIR.LST
directory-list GEN/DIR.LST
  DIR\UTILS | Utilities & Tools
  DIR\DOORS | Door Programs
listing DIR/UTILS
  + PCBUTIL.LZH 1349990 12-14-93 Bug fix release
listing DIR/DOORS
  + DOOR.ZIP 5000 01-02-96 A door
listing UPLOADS/MAIN.UPL
  + NEW.ZIP 42 06-01-95 New upload'
printf '%s\n' "$board_b" >"$drive_c/BOARD-B.TXT"
batch blank <<'END'
@echo off
C:\TOOLS\LISTPAGE\listpage-board.exe C:\BOARD-B.TXT "C:\Program Files\My BBS"
echo errorlevel=%errorlevel%
cd /d "C:\Program Files\My BBS"
C:\TOOLS\LISTPAGE\listpage-check.exe 0 C:\Program Files\My BBS\MAIN\CNAMES.@@@ > CUT.TXT
echo errorlevel=%errorlevel%
C:\TOOLS\LISTPAGE\listpage.exe 0 C:\Program Files\My BBS\MAIN\CNAMES.@@@ > nul
if exist GEN\DIR echo the cut path wrote a menu
C:\TOOLS\LISTPAGE\listpage-check.exe "C:\Program Files\My BBS\MAIN\CNAMES.@@@" > LIST.TXT
echo errorlevel=%errorlevel%
C:\TOOLS\LISTPAGE\listpage-check.exe 0 "C:\Program Files\My BBS\MAIN\CNAMES.@@@" > WHOLE.TXT
echo errorlevel=%errorlevel%
C:\TOOLS\LISTPAGE\listpage.exe 0 "C:\Program Files\My BBS\MAIN\CNAMES.@@@" > nul
END
rm -f "$drive_c/BOARD-B.TXT"
blank="$drive_c/Program Files/My BBS"
expect_equal "listpage-board, listpage-check cut, listed, whole" "0 2 0 0 " "$(levels blank)"
grep -q 'wrote a menu' "$work/blank.out" && fail "listpage wrote a menu for a path cut at its blank"
grep -q 'listpage ignores everything after the second word' "$blank/CUT.TXT" ||
  fail "CUT.TXT: $(cat "$blank/CUT.TXT")"
grep -q 'Main Board' "$blank/LIST.TXT" || fail "LIST.TXT: $(cat "$blank/LIST.TXT")"
grep -q 'conference file C:.Program Files.My BBS.MAIN.CNAMES.@@@' "$blank/WHOLE.TXT" ||
  fail "WHOLE.TXT: $(head -c 800 "$blank/WHOLE.TXT")"
mkdir -p "$work/linux-b/My BBS"
printf '%s\n' "$board_b" >"$work/board-b.txt"
"$linux/tools/listpage-board" "$work/board-b.txt" "$work/linux-b/My BBS" || fail "the Linux listpage-board"
(cd "$work/linux-b/My BBS" && "$linux/app/listpage" 0 "$work/linux-b/My BBS/MAIN/CNAMES.@@@" >/dev/null)
same_menu "the board under C:\\Program Files\\My BBS" "$blank/GEN/DIR" "$work/linux-b/My BBS/GEN/DIR"

# In a console whose code page (1252) has no U with diaeresis at 0x9A and no
# box lines: the report and the menu's page show every character.
if command -v tmux >/dev/null 2>&1; then
  batch_file="$drive_c/LISTPAGE-TEST-CONSOLE.BAT"
  sed "s/\$/$cr/" >"$batch_file" <<'END'
@echo off
chcp 1252 > nul
chcp
cd /d C:\PCB
C:\TOOLS\LISTPAGE\listpage-check.exe 0 C:\PCB\MAIN\CNAMES.@@@
C:\TOOLS\LISTPAGE\listpage-view.exe --text C:\PCB\GEN\DIR
END
  tm() { tmux -S "$socket" -f /dev/null "$@"; }
  tm new-session -d -s console -x 100 -y 120 -c "$work" \
    "wine cmd /c C:\\\\LISTPAGE-TEST-CONSOLE.BAT; tmux -S '$socket' wait-for -S console-done; sleep 600" ||
    fail "no tmux session"
  timeout 120 tmux -S "$socket" -f /dev/null wait-for console-done || fail "the console batch did not end"
  tm capture-pane -p -J -S -200 -t console >"$work/console.txt"
  grep -q '1252' "$work/console.txt" || fail "the console did not take code page 1252: $(head -3 "$work/console.txt")"
  grep -q 'MÜSIK FÜR ALLE' "$work/console.txt" || fail "the console shows no description MÜSIK FÜR ALLE"
  grep -q 'DIR.MÜSIK' "$work/console.txt" || fail "the console shows no listing path ...\\DIR\\MÜSIK"
  grep -q '│' "$work/console.txt" || fail "the console shows no box lines of the menu"
  grep -q 'Ã' "$work/console.txt" && fail "the console shows UTF-8 as code page 1252"
  [ "$failures" = 0 ] || sed -n '1,60p' "$work/console.txt"
else
  echo "tmux is not installed: the console is not tried"
fi

[ "$failures" = 0 ] || exit 1
echo "the archive is whole, and its programs do as README.txt says"
