#!/bin/sh
# Runs listpage in a real terminal (an 80x25 tmux pane) and checks what the
# terminal shows: the final screen cell by cell (characters and colours read
# back with capture-pane), the cursor, the screen while a long listing is
# read, an interrupted run, and a run that ends early.
#
#   terminal_test.sh LISTPAGE LISTPAGE-BOARD LISTPAGE-HOLD-READS
#
# Exits 77 (skipped) when tmux is not installed.
set -u
listpage=$1
board_builder=$2
hold_reads=$3
if ! command -v tmux >/dev/null 2>&1; then
  echo "tmux is not installed: skipped"
  exit 77
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/listpage-terminal-XXXXXX") || exit 1
socket=$work/tmux.socket
failures=0
interrupted_pid=

tm() { tmux -S "$socket" -f /dev/null "$@"; }
cleanup() {
  [ -n "$interrupted_pid" ] && kill -TERM "$interrupted_pid" 2>/dev/null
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

# Starts `command` (a sh script) in a fresh 80x25 pane of session $1.
start_pane() {
  tm new-session -d -s "$1" -x 80 -y 25 -c "$work" "$2" || exit 1
  tm set-option -t "$1" remain-on-exit on >/dev/null
}
wait_for() { timeout 60 tmux -S "$socket" -f /dev/null wait-for "$1" || fail "timed out waiting for $1"; }
signal_cmd() { echo "tmux -S '$socket' wait-for -S $1"; }

# The pane's rows, as characters and as one colour letter per cell (the
# legend of the screen model's tests: . 7, b 1, d 8, - 112, B 113, C 123,
# Y 126, W 127, ? any other, blank for the terminal's default colours).
characters() { tm capture-pane -p -N -t "$1"; }
colours() {
  tm capture-pane -p -e -N -t "$1" | LC_ALL=C awk '
    BEGIN {
      for (i = 1; i < 256; i++) ord[sprintf("%c", i)] = i
      esc = sprintf("%c", 27)
      split("0 4 2 6 1 5 3 7", pc, " ")  # ANSI colour n is PC colour pc[n + 1]
      fg = -1; bg = -1; blink = 0
    }
    function sgr(params,    count, p, k, n) {
      if (params == "") params = "0"
      count = split(params, p, ";")
      for (k = 1; k <= count; k++) {
        n = p[k] + 0
        if (n == 0) { fg = -1; bg = -1; blink = 0 }
        else if (n >= 30 && n <= 37) fg = n - 30
        else if (n >= 90 && n <= 97) fg = n - 90 + 8
        else if (n == 39) fg = -1
        else if (n >= 40 && n <= 47) bg = n - 40
        else if (n == 49) bg = -1
        else if (n == 5) blink = 1
        else if (n == 25) blink = 0
        else { fg = -2; bg = -2 }
      }
    }
    function letter(    f, b, a) {
      if (fg == -1 && bg == -1 && !blink) return " "
      if (fg == -2 || bg == -2) return "?"
      f = fg < 0 ? 7 : pc[(fg % 8) + 1] + (fg >= 8 ? 8 : 0)
      b = bg < 0 ? 0 : pc[(bg % 8) + 1]
      a = f + 16 * b + (blink ? 128 : 0)
      if (a == 7) return "."
      if (a == 1) return "b"
      if (a == 8) return "d"
      if (a == 112) return "-"
      if (a == 113) return "B"
      if (a == 123) return "C"
      if (a == 126) return "Y"
      if (a == 127) return "W"
      return "?"
    }
    {
      out = ""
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
        if (b < 128 || b >= 192) out = out letter()  # not a UTF-8 continuation byte
        i++
      }
      print out
    }'
}
row() { sed -n "$2p" "$1"; }
cursor() { tm display -p -t "$1" '#{cursor_x} #{cursor_y} #{cursor_flag}'; }

# The board: one conference with twelve directories, so that the table
# scrolls, and the upload listing.
{
  echo "board-title Terminal Test Board"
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
} > "$work/board.txt"
"$board_builder" "$work/board.txt" "$work/board" || exit 1
run="cd '$work/board' && '$listpage' 0 'C:\\PCB\\CNAMES.DAT'"

heading_characters="█ Conference: [Main Board····]    [Creating Multi-Page PCBoard Directory Menu] █"
heading_colours="b-BBBBBBBBBBBBBWWWWWWWWWWWWWWBBBBBBWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWB-b"
blank_characters=$(printf '%80s' '')
blank_colours=$(printf '%80s' '' | tr ' ' '.')

# Checks the screen that a complete run leaves in pane $1.
check_final_screen() {
  characters "$1" > "$work/characters"
  colours "$1" > "$work/colours"
  expect_equal "$1: heading characters" "$heading_characters" "$(row "$work/characters" 1)"
  expect_equal "$1: heading colours" "$heading_colours" "$(row "$work/colours" 1)"
  r=2
  while [ $r -le 25 ]; do
    expect_equal "$1: row $r characters" "$blank_characters" "$(row "$work/characters" $r)"
    expect_equal "$1: row $r colours" "$blank_colours" "$(row "$work/colours" $r)"
    r=$((r + 1))
  done
}

# 1. A complete run with standard output on the terminal.
start_pane full "$run; $(signal_cmd full-done); exec sleep 300"
wait_for full-done
expect_equal "pane size" "80x25" "$(tm display -p -t full '#{pane_width}x#{pane_height}')"
check_final_screen full
expect_equal "full: cursor visible on row 6, column 1" "0 5 1" "$(cursor full)"
[ -f "$work/board/pcb/DIRMENU" ] || fail "full: no menu file written"

# 2. Standard output redirected: the line ends (one after each of the first
# ten rows, one at the closing) go to the file, and the cursor stays on row 5
# at the closing.
start_pane redirected "$run > '$work/stdout'; $(signal_cmd redirected-done); exec sleep 300"
wait_for redirected-done
check_final_screen redirected
expect_equal "redirected: cursor" "0 4 1" "$(cursor redirected)"
expect_equal "redirected: 11 line ends on standard output" \
  "$(n=0; while [ $n -lt 11 ]; do printf '\r\n'; n=$((n + 1)); done | od -An -c)" \
  "$(od -An -c < "$work/stdout")"

# 3. A long listing: the terminal shows it being read; then the run is
# interrupted and leaves the terminal usable. The holder keeps the scan on
# the listing of row 3 (each thread that reads it waits at its first read)
# until the run is sent its signal, however fast the machine.
cp -R "$work/board" "$work/slow"
start_pane slow "cd '$work/slow' && { '$hold_reads' pcb/dir3 '$listpage' 0 'C:\\PCB\\CNAMES.DAT' & echo \$! > '$work/pid'; \
wait \$!; echo \$? > '$work/status'; }; printf X; $(signal_cmd slow-done); exec sleep 300"
shown=no
tries=0
while [ $tries -lt 200 ]; do
  if characters slow | sed -n 24p | grep -F 'Scanning: [C:\PCB\DIR3' >/dev/null; then
    shown=yes
    break
  fi
  sleep 0.1
  tries=$((tries + 1))
done
interrupted_pid=$(cat "$work/pid" 2>/dev/null)
if [ $shown = yes ]; then
  characters slow > "$work/characters"
  colours slow > "$work/colours"
  expect_equal "slow: title bar" \
    " █                            Terminal Test Board                             █ " \
    "$(row "$work/characters" 1)"
  expect_equal "slow: title bar colours" \
    ".b----------------------------CCCCCCCCCCCCCCCCCCC-----------------------------b." \
    "$(row "$work/colours" 1)"
  expect_equal "slow: table rows 1 and 2 shown" \
    " │ │0001││Directory 1·······················││[        1]││[         12,345]│ │ 
 │ │0002││Directory 2·······················││[        1]││[         12,345]│ │ 
 │ │    ││                                  ││           ││                 │ │ " \
    "$(sed -n 8,10p "$work/characters")"
  expect_equal "slow: table colours" \
    ".W--WWWWW-WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW-WWWWWWWWWWWW-WWWWWWWWWWWWWWWWWW--." \
    "$(row "$work/colours" 8)"
  expect_equal "slow: totals" "[        2]  [         24,690]" \
    "$(row "$work/characters" 20 | sed 's/.*Totals *//; s/│.*//')"
  expect_equal "slow: cursor hidden on row 10" "0 9 0" "$(cursor slow)"
else
  fail "slow: the status bar never showed the listing being read"
fi
[ -n "$interrupted_pid" ] && kill -TERM "$interrupted_pid"
wait_for slow-done
interrupted_pid=
expect_equal "slow: ended by SIGTERM" "143" "$(cat "$work/status" 2>/dev/null)"
# The shell's X comes after the run, at the cursor, in the terminal's own colours.
expect_equal "slow: cursor shown after the interrupt" "1 9 1" "$(cursor slow)"
expect_equal "slow: the shell writes at the cursor" "X" "$(characters slow | sed -n 10p | cut -c 1)"
expect_equal "slow: in default colours" " " "$(colours slow | sed -n 10p | cut -c 1)"

# 4. Without LISTPAGE.CNF the run ends at once and the terminal is untouched.
mkdir "$work/empty"
start_pane early "cd '$work/empty' && printf '\\033[31mred\\033[0m plain\\n\\033[1;44mbold on blue\\033[0m\\n'; \
$(signal_cmd early-ready); tmux -S '$socket' wait-for early-go; '$listpage' 0 'C:\\PCB\\CNAMES.DAT'; \
$(signal_cmd early-done); exec sleep 300"
wait_for early-ready
before=$(tm capture-pane -p -e -N -t early)
cursor_before=$(cursor early)
tm wait-for -S early-go
wait_for early-done
expect_equal "early: terminal content untouched" "$before" "$(tm capture-pane -p -e -N -t early)"
expect_equal "early: cursor untouched" "$cursor_before" "$(cursor early)"

if [ $failures -gt 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all terminal checks passed"
