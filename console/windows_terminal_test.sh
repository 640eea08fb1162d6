#!/bin/sh
# Runs listpage.exe under wine in a real terminal (an 80x25 tmux pane) beside
# the Linux listpage on the same board, and checks that the scan screens are
# the same cell for cell (characters, and colours as far as wine's console
# shows them: its default colours read as light grey on black), that both
# write the same menu byte for byte (also for the sample board), and that
# Ctrl-C mid-scan leaves the old menu and no temporary file. Also a command
# line beyond ASCII, and listpage-view.exe turning pages on console keys.
#
#   windows_terminal_test.sh LISTPAGE.EXE LISTPAGE LISTPAGE-BOARD SAMPLE-BOARD LISTPAGE-VIEW.EXE
#     LISTPAGE-HOLD-READS
#
# LISTPAGE, LISTPAGE-BOARD and LISTPAGE-HOLD-READS are the Linux programs (make windows builds
# them). Exits 77 (skipped) when tmux or wine is not installed or the Linux
# programs have not been built.
set -u
windows=$1
linux=$2
board_builder=$3
sample=$4
viewer=$5
hold_reads=$6
for tool in tmux wine; do
  if ! command -v $tool >/dev/null 2>&1; then
    echo "$tool is not installed: skipped"
    exit 77
  fi
done
if [ ! -x "$linux" ] || [ ! -x "$board_builder" ] || [ ! -x "$hold_reads" ]; then
  echo "the Linux build ($linux) is missing: skipped"
  exit 77
fi
export WINEDEBUG=-all
# Wine turns command lines and file names into Windows text by the locale,
# and tmux draws the viewer's box characters by it: without a UTF-8 locale
# (a bare environment has none) both see only "?".
export LC_ALL=C.UTF-8

work=$(mktemp -d "${TMPDIR:-/tmp}/listpage-wine-XXXXXX") || exit 1
socket=$work/tmux.socket
failures=0

tm() { tmux -S "$socket" -f /dev/null "$@"; }
cleanup() {
  tm kill-server 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
expect_equal() {  # what, expected, actual
  if [ "$2" != "$3" ]; then
    fail "$1"
    echo "  expected: [$2]"
    echo "  actual:   [$3]"
  fi
}
# The Windows form of a folder of this machine: wine's drive Z: is /.
windows_path() { printf 'Z:%s' "$1" | tr / '\\'; }

start_pane() {
  tm new-session -d -s "$1" -x 80 -y 25 -c "$work" "$2" || exit 1
  tm set-option -t "$1" remain-on-exit on >/dev/null
}
wait_for() { timeout 120 tmux -S "$socket" -f /dev/null wait-for "$1" || fail "timed out waiting for $1"; }
signal_cmd() { echo "tmux -S '$socket' wait-for -S $1"; }
cursor() { tm display -p -t "$1" '#{cursor_x} #{cursor_y} #{cursor_flag}'; }
# Trailing blanks aside: wine's console clears rows that a terminal is sent
# spaces for.
characters() { tm capture-pane -p -N -t "$1" | sed 's/ *$//'; }
# Each row as 80 PC attributes in hex; the terminal's default colours count
# as 07 (light grey on black), and bit 7 shows either as blinking (an ANSI
# terminal) or as a bright background (the Windows console).
colours() {
  tm capture-pane -p -e -N -t "$1" | LC_ALL=C awk '
    BEGIN {
      for (i = 1; i < 256; i++) ord[sprintf("%c", i)] = i
      esc = sprintf("%c", 27)
      split("0 4 2 6 1 5 3 7", pc, " ")
      fg = 7; bg = 0; blink = 0
    }
    function sgr(params,    count, p, k, n) {
      if (params == "") params = "0"
      count = split(params, p, ";")
      for (k = 1; k <= count; k++) {
        n = p[k] + 0
        if (n == 0) { fg = 7; bg = 0; blink = 0 }
        else if (n >= 30 && n <= 37) fg = pc[n - 30 + 1]
        else if (n >= 90 && n <= 97) fg = pc[n - 90 + 1] + 8
        else if (n == 39) fg = 7
        else if (n >= 40 && n <= 47) { bg = pc[n - 40 + 1]; blink = 0 }
        else if (n >= 100 && n <= 107) { bg = pc[n - 100 + 1]; blink = 1 }
        else if (n == 49) { bg = 0; blink = 0 }
        else if (n == 5) blink = 1
        else if (n == 25) blink = 0
      }
    }
    {
      out = ""; cells = 0
      n = length($0)
      i = 1
      while (i <= n) {
        c = substr($0, i, 1)
        if (c == esc && substr($0, i + 1, 1) == "[") {
          j = i + 2
          params = ""
          while (j <= n && substr($0, j, 1) !~ /[@-~]/) { params = params substr($0, j, 1); j++ }
          if (substr($0, j, 1) == "m") sgr(params)
          i = j + 1
          continue
        }
        b = ord[c]
        if (b < 128 || b >= 192) { out = out sprintf("%02X", fg + 16 * bg + 128 * blink); cells++ }
        i++
      }
      # Cells after the last character were erased, not written (a
      # terminal erases in the colours in effect when it is told to, which
      # the capture does not show): their colours are unknown, "--".
      while (cells < 80) { out = out "--"; cells++ }
      # The capture carries its colours from one row on to the next.
      print out
    }'
}

# The numbers of the rows whose colours differ in two captures, a cell of
# unknown colours agreeing with any.
rows_of_other_colours() {
  awk 'NR == FNR { first[FNR] = $0; next }
    {
      a = first[FNR]
      for (i = 1; i <= length($0) || i <= length(a); i += 2) {
        x = substr(a, i, 2); y = substr($0, i, 2)
        if (x != y && x != "--" && y != "--") { print FNR; next }
      }
    }' "$1" "$2"
}

# Compares two panes cell for cell, characters and colours. Wine's console
# brings its cells to the terminal on a timer of its own, so a capture can
# fall between two of its updates: the panes are captured again until they
# agree or three seconds have passed, and the last captures are what is
# reported.
compare_screens() {  # linux pane, windows pane, label prefix
  tries=0
  while :; do
    characters "$1" > "$work/linux.characters"
    characters "$2" > "$work/windows.characters"
    colours "$1" > "$work/linux.colours"
    colours "$2" > "$work/windows.colours"
    if cmp -s "$work/linux.characters" "$work/windows.characters" &&
      [ -z "$(rows_of_other_colours "$work/linux.colours" "$work/windows.colours")" ]; then
      return
    fi
    tries=$((tries + 1))
    [ $tries -ge 30 ] && break
    sleep 0.1
  done
  r=1
  while [ $r -le 25 ]; do
    expect_equal "${3}row $r characters" "$(sed -n ${r}p "$work/linux.characters")" \
      "$(sed -n ${r}p "$work/windows.characters")"
    r=$((r + 1))
  done
  for r in $(rows_of_other_colours "$work/linux.colours" "$work/windows.colours"); do
    fail "${3}row $r colours"
    echo "  expected: [$(sed -n ${r}p "$work/linux.colours")]"
    echo "  actual:   [$(sed -n ${r}p "$work/windows.colours")]"
  done
}

# The board: one conference with twelve directories, so that the table
# scrolls, and the upload listing; the old menu is there.
{
  echo "board-title Wine Test Board"
  echo "conference-file pcb/cnames.dat"
  echo "conference 0"
  echo "  name Main Board"
  echo "  upload-listing C:\\PCB\\UPLOADS"
  echo "  menu-file C:\\PCB\\DIRMENU"
  echo "  directory-list C:\\PCB\\DIR.LST"
  echo "directory-list pcb/dir.lst"
  n=1
  while [ $n -le 12 ]; do echo "  C:\\PCB\\DIR$n | Directory $n"; n=$((n + 1)); done
  n=1
  while [ $n -le 12 ]; do
    echo "listing pcb/dir$n"
    echo "  + PROG$n.ZIP 12345 05-17-94 A program"
    n=$((n + 1))
  done
  echo "listing pcb/uploads"
  echo "  | no uploads yet"
  echo "file pcb/dirmenu"
  echo "  | the old menu"
} > "$work/board.txt"
"$board_builder" "$work/board.txt" "$work/board" >/dev/null || exit 1
cp -R "$work/board" "$work/linux"
cp -R "$work/board" "$work/windows"
drive_c=$(windows_path "$work/windows")

# 1. The same run on each side, standard output on the terminal.
start_pane linux "cd '$work/linux' && '$linux' 0 'C:\\PCB\\CNAMES.DAT'; $(signal_cmd linux-done); exec sleep 300"
start_pane windows "cd '$work/windows' && LISTPAGE_DRIVE_C='$drive_c' wine '$windows' 0 \
'C:\\PCB\\CNAMES.DAT'; $(signal_cmd windows-done); exec sleep 300"
wait_for linux-done
wait_for windows-done
compare_screens linux windows ""
expect_equal "cursor" "$(cursor linux)" "$(cursor windows)"
cmp "$work/linux/pcb/dirmenu" "$work/windows/pcb/dirmenu" || fail "the menus differ"

# 2. The sample board, without a terminal: the same menu byte for byte.
for side in linux windows; do
  "$board_builder" "$sample" "$work/sample-$side" >/dev/null || exit 1
done
(cd "$work/sample-linux" && "$linux" 0 'C:\PCB\MAIN\CNAMES.@@@' >/dev/null </dev/null)
(cd "$work/sample-windows" && LISTPAGE_DRIVE_C=$(windows_path "$work/sample-windows") \
  wine "$windows" 0 'C:\PCB\MAIN\CNAMES.@@@' >/dev/null </dev/null)
linux_menu=$(find "$work/sample-linux/pcb/gen" -maxdepth 1 -iname dir -type f)
windows_menu=$(find "$work/sample-windows/pcb/gen" -maxdepth 1 -iname dir -type f)
if [ -z "$linux_menu" ] || [ -z "$windows_menu" ]; then
  fail "sample board: a menu is missing ($linux_menu, $windows_menu)"
else
  cmp "$linux_menu" "$windows_menu" || fail "sample board: the menus differ"
fi

# 2a. The previewer on the sample board's menu: a key turns the page, q ends.
if [ -n "$windows_menu" ]; then
  start_pane view "cd '$(dirname "$windows_menu")' && wine '$viewer' --board-name Test \
'$(basename "$windows_menu")'; $(signal_cmd view-done); exec sleep 300"
  page_shows() {  # pane, text: waits until row 8 of the pane holds the text
    tries=0
    while [ $tries -lt 300 ]; do
      characters "$1" | sed -n 8p | grep -F "$2" >/dev/null && { echo yes; return; }
      sleep 0.1
      tries=$((tries + 1))
    done
    echo no
  }
  expect_equal "view: page 1" yes "$(page_shows view '│001│')"
  tm send-keys -t view x
  expect_equal "view: page 2 after a key" yes "$(page_shows view '│011│')"
  tm send-keys -t view q
  wait_for view-done
fi

# 2b. A conference file named on the command line with a letter beyond
# ASCII, in a folder that Windows (and wine) spells in Unicode: the name
# reaches the board's code page 437 from the command line as typed.
cp -R "$work/board" "$work/accent"
mkdir "$work/accent/MÜLLER"
mv "$work/accent/pcb/cnames.dat" "$work/accent/MÜLLER/CNAMES.DAT"
cp "$work/accent/pcb/dirmenu" "$work/old-menu"
(cd "$work/accent" && LISTPAGE_DRIVE_C=$(windows_path "$work/accent") \
  wine "$windows" 0 'C:\MÜLLER\CNAMES.DAT' >/dev/null </dev/null)
cmp -s "$work/old-menu" "$work/accent/pcb/dirmenu" &&
  fail "accent: the conference file named with Ü was not found"

# 3. A long listing read on each side: the screens mid-scan are the same
# cell for cell. Then Ctrl-C: the old menu stays, no temporary file is left,
# and the console shows its cursor again. On each side the holder keeps the
# scan on row 3's listing (each thread that reads it waits at its first
# read) until the program is sent a signal, however fast the machine.
cp -R "$work/board" "$work/slow"
cp -R "$work/slow" "$work/slow-linux"
cp "$work/slow/pcb/dirmenu" "$work/old-menu"
start_pane slow-linux "cd '$work/slow-linux' && exec '$hold_reads' pcb/dir3 '$linux' 0 'C:\\PCB\\CNAMES.DAT'"
start_pane slow "cd '$work/slow' && LISTPAGE_DRIVE_C='$(windows_path "$work/slow")' '$hold_reads' pcb/dir3 \
wine '$windows' 0 'C:\\PCB\\CNAMES.DAT'; echo \$? > '$work/status'; $(signal_cmd slow-done); exec sleep 300"
scanning() {  # pane: waits until its status bar shows DIR3 being read
  tries=0
  while [ $tries -lt 600 ]; do
    if characters "$1" | sed -n 24p | grep -F 'Scanning: [C:\PCB\DIR3' >/dev/null; then
      echo yes
      return
    fi
    sleep 0.1
    tries=$((tries + 1))
  done
  echo no
}
expect_equal "slow: the Linux status bar shows the listing being read" yes "$(scanning slow-linux)"
expect_equal "slow: the status bar shows the listing being read" yes "$(scanning slow)"
compare_screens slow-linux slow "slow: "
# A hidden cursor's place is not shown (wine's console leaves the terminal's
# cursor where it last wrote).
expect_equal "slow: cursor hidden" "$(cursor slow-linux | cut -d' ' -f3)" \
  "$(cursor slow | cut -d' ' -f3)"
tm kill-session -t slow-linux
tm send-keys -t slow C-c
wait_for slow-done
cmp "$work/old-menu" "$work/slow/pcb/dirmenu" || fail "slow: the old menu changed"
expect_equal "slow: no temporary file" "" "$(find "$work/slow" -name '*.tmp')"
# Wine hands on the low byte of STATUS_CONTROL_C_EXIT (0xC000013A).
expect_equal "slow: ended by the interrupt" "58" "$(cat "$work/status" 2>/dev/null)"
expect_equal "slow: cursor shown" "1" "$(cursor slow | cut -d' ' -f3)"

if [ $failures -gt 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all wine terminal checks passed"
