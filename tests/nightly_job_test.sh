#!/bin/sh
# The shipped nightly job as cron and systemd run it: the programs installed
# with `cmake --install` into a scratch prefix, the examples as installed
# there (a cron.d file and a service, edited as a sysop edits them: the
# board's user, its folder, its drive D:), on the sample board as the
# installed listpage-board writes it. Each job runs as the board's user (one
# made for the test with useradd; not root: the test's own user, said so),
# in the folder /, in a session of its own with no terminal, standard input
# from /dev/null, with nothing of the test's environment: cron's (SHELL,
# PATH=/usr/bin:/bin, HOME, LOGNAME and the file's variables) or the unit's
# (systemd's PATH, the user's HOME, LOGNAME, USER, SHELL and the
# Environment= lines). A fake logger, first on the PATH, records what the
# job logs; a fake mail, where a case has one, what it mails.
#
#   nightly_job_test.sh CMAKE BUILD-FOLDER
#
# Exits 77 (skipped) when the host lacks a tool that the test needs.
set -u
cmake=$1
build=$2
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
skip() {
  echo "skipped: $*"
  exit 77
}
for tool in setsid setpriv env awk; do
  command -v $tool >/dev/null 2>&1 || skip "no $tool on this host"
done

work=$(mktemp -d "${TMPDIR:-/tmp}/listpage-nightly-XXXXXX") || exit 1
chmod 755 "$work"
user=
cleanup() {
  rm -rf "$work"
  [ -n "$user" ] && [ "$(id -u)" = 0 ] && userdel "$user" 2>/dev/null
}
trap cleanup EXIT

"$cmake" --install "$build" --prefix "$work/prefix" >"$work/install.log" 2>&1 || {
  cat "$work/install.log"
  echo "FAIL: cmake --install $build --prefix $work/prefix"
  exit 1
}
examples=$work/prefix/share/doc/listpage/examples

# The board's user.
if [ "$(id -u)" = 0 ]; then
  command -v useradd >/dev/null 2>&1 || skip "no useradd to make a board user with"
  user=lpnightly$$
  home=$work/home
  useradd --user-group --home-dir "$home" --no-create-home --shell /usr/sbin/nologin "$user" ||
    skip "useradd $user failed"
  mkdir "$home" && chown "$user:" "$home"
  group=$(id -gn "$user")
  become="setpriv --reuid=$(id -u "$user") --regid=$(id -g "$user") --init-groups"
  $become test -x "$work/prefix/bin/listpage" ||
    skip "the board user $user cannot reach $work (TMPDIR=${TMPDIR:-})"
else
  user=$(id -un)
  home=$HOME
  group=$(id -gn)
  become=
  echo "not root: the jobs run as $user, the test's own user, not as a board user made for them"
fi
shell=$(awk -F: -v u="$user" '$1 == u { print $7 }' /etc/passwd)
shell=${shell:-/bin/sh}

# Runs the command that follows as the job runner starts a job: as the
# board's user, in /, without a terminal, with only the given environment.
# Leaves out, err and status in the given folder.
RunJob() {
  job_folder=$1
  shift
  (cd / && exec setsid -w $become env -i "$@") </dev/null >"$job_folder/out" 2>"$job_folder/err"
  echo $? >"$job_folder/status"
}

# The cron.d file run as cron runs it: its variable lines are the job's
# environment with SHELL, PATH, HOME and LOGNAME; the job line's command,
# after the five time fields and the user, goes to /bin/sh -c.
# (sh has no local variables: each function's own have names of their own.)
RunCronFile() {
  cron_folder=$1
  cron_file=$2
  set -- SHELL=/bin/sh "PATH=$3:/usr/bin:/bin" "HOME=$home" "LOGNAME=$user"
  job=
  while IFS= read -r line; do
    case $line in
    '' | '#'*) ;;
    [A-Za-z_]*=*) set -- "$@" "$line" ;;
    *) job=$line ;;
    esac
  done <"$cron_file"
  [ "$(printf '%s\n' "$job" | awk '{ print $6 }')" = "$user" ] ||
    fail "$cron_file runs its job as another user: $job"
  command=$(printf '%s\n' "$job" | sed 's/^[[:space:]]*\([^[:space:]]\{1,\}[[:space:]]\{1,\}\)\{6\}//')
  RunJob "$cron_folder" "$@" /bin/sh -c "$command"
}

# The service run as systemd runs it: User=, its Environment= lines, and
# ExecStart= split into words as systemd splits it (in double quotes "\\" is
# one backslash, as for sh), started in / (it names no WorkingDirectory=).
RunService() {
  unit_folder=$1
  unit_file=$2
  [ "$(sed -n 's/^User=//p' "$unit_file")" = "$user" ] || fail "$unit_file runs as another user"
  grep -q '^WorkingDirectory=' "$unit_file" &&
    fail "$unit_file names a working folder; the test runs it in /"
  set -- "PATH=$3:/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin" \
    "HOME=$home" "LOGNAME=$user" "USER=$user" "SHELL=$shell"
  while IFS= read -r line; do
    case $line in
    Environment=*) set -- "$@" "${line#Environment=}" ;;
    esac
  done <"$unit_file"
  exec_start=$(sed -n 's/^ExecStart=//p' "$unit_file")
  eval "set -- \"\$@\" $exec_start"
  RunJob "$unit_folder" "$@"
}

# A new board for a case (FOLDER STATE FAKES): the sample board as the
# installed listpage-board writes it from the installed description, the
# board user's, in the state the case names.
MakeBoard() {
  new_board=$1
  "$work/prefix/bin/listpage-board" "$work/prefix/share/doc/listpage/sample-board.txt" \
    "$new_board" || fail "listpage-board cannot write the sample board"
  chown -R "$user:$group" "$new_board" 2>/dev/null
  case $2 in
  fresh) ;;
  settled | dir7-gone | dir7-emptied | dir7-halved | ctrl-z | ctrl-z-accepted)
    # One night has passed: listpage has written every menu, as the board's
    # user.
    mkdir "$new_board.night"
    RunCronFile "$new_board.night" "$new_board.cron" "$3"
    for menu in pcb/gen/DIR pcb/prog/DIR pcb/ham/DIR; do
      [ -s "$new_board/$menu" ] || fail "the first night wrote no $menu"
      [ "$(stat -c %U "$new_board/$menu")" = "$user" ] || fail "$menu is not $user's"
    done
    listing=$new_board/pcb/dir/dir7
    case $2 in
    dir7-gone) mv "$listing" "$new_board/pcb/dir/DIR7.OLD" ;;
    dir7-emptied) : >"$listing" ;;
    # The heading and the first three of its eight entries.
    dir7-halved) head -n 7 "$listing" >"$listing.new" && mv "$listing.new" "$listing" ;;
    ctrl-z | ctrl-z-accepted)
      # A DOS editor's end of file, and an upload appended after it.
      printf '\032NEW.ARJ          1234  01-02-03  Appended\r\n' >>"$new_board/pcb/dir/dir1"
      ;;
    esac
    chown -R "$user:$group" "$new_board" 2>/dev/null
    if [ "$2" = ctrl-z-accepted ]; then
      # The sysop has seen it and accepts it, as the board's user.
      accepted=$(cd "$new_board" && $become env LISTPAGE_DRIVE_D="$new_board/cdrom" \
        "$work/prefix/bin/listpage-check" -q --accept 0 'C:\PCB\MAIN\CNAMES.@@@') ||
        fail "listpage-check --accept did not quiet the Ctrl-Z: $accepted"
      [ -z "$accepted" ] || fail "listpage-check --accept said: $accepted"
    fi
    ;;
  *) fail "no board state $2" ;;
  esac
}

# Whether `file` matches every extended regular expression of `patterns`,
# which " && " separates.
Matches() {
  rest=$2
  while :; do
    pattern=${rest%% && *}
    grep -Eq -e "$pattern" "$1" || return 1
    [ "$pattern" = "$rest" ] && return 0
    rest=${rest#* && }
  done
}

# What a case found against what it expects: "-" nothing (for logger and
# mail: not started), else patterns that it must match.
Expect() {
  if [ "$3" = - ]; then
    [ -s "$2" ] && fail "$name: $1 is not empty: $(cat "$2")"
  elif [ ! -f "$2" ]; then
    fail "$name: $1: nothing, where \"$3\" was expected"
  elif ! Matches "$2" "$3"; then
    fail "$name: $1 does not match \"$3\": $(cat "$2")"
  fi
}

# mail(1) of the host itself would take the "none" cases' report.
host_mail=
for bin in /usr/local/sbin /usr/local/bin /usr/sbin /usr/bin /sbin /bin; do
  [ -x "$bin/mail" ] && host_mail=$bin/mail
done

# The cases. A runner is "cron" (the cron.d file as shipped), "cron-mail"
# (with a line LISTPAGE_MAIL=sysop added) or "systemd" (the service as
# shipped, LISTPAGE_MAIL=sysop); the board "fresh" (its listing DIR13
# missing), "settled" (after one night) or "dir7-gone" (after one night,
# dir7 renamed to DIR7.OLD); mail "none" (no mail(1) on the PATH), "works"
# or "fails" (a fake mail that exits 1). The exit statuses that count, then
# what standard output, standard error, the system log and mail get.
# A listing renamed away or emptied makes a worse menu (exit status 2, the
# menu left as it was); one that lost more than half its entries, or a
# Ctrl-Z inside a listing, is a warning; an accepted warning is quiet.
fall='directory 7 \("Games: Adventure & Role Playing"\) would fall from 8 files and'
cases="
cron-first-night       |cron     |fresh    |none |1 |directory 13[^0-9] |- |- |-
cron-quiet-night       |cron     |settled  |none |0 |- |- |- |-
cron-listing-renamed   |cron     |dir7-gone|none |2 |$fall .* its listing .* is missing |- |- |-
cron-listing-emptied   |cron     |dir7-emptied|none |2 |$fall .* is empty \(0 bytes\) |- |- |-
cron-listing-halved    |cron     |dir7-halved|none |1 |$fall [0-9,]+ bytes in the menu on disk to 3 files |- |- |-
cron-ctrl-z            |cron     |ctrl-z   |none |1 |directory 1 .* holds a Ctrl-Z at column 1 |- |- |-
cron-ctrl-z-accepted   |cron     |ctrl-z-accepted|none |0 |- |- |- |-
cron-mail-missing      |cron-mail|fresh    |none |1 |- |^listpage-nightly: no mail\(1\) && directory 13[^0-9] |directory 13[^0-9] |-
service-mailed         |systemd  |fresh    |works|1 |- |- |- |directory 13[^0-9]
service-mail-missing   |systemd  |fresh    |none |1 |- |^listpage-nightly: no mail\(1\) && directory 13[^0-9] |^listpage-nightly: no mail\(1\) && directory 13[^0-9] |-
service-mail-fails     |systemd  |fresh    |fails|1 |- |could not send the report to sysop && directory 13[^0-9] |could not send && directory 13[^0-9] |directory 13[^0-9]
service-quiet-night    |systemd  |settled  |none |0 |- |- |- |-
service-listing-renamed|systemd  |dir7-gone|none |2 |- |$fall && listpage would write a worse menu |$fall |-
"

Trim() { printf '%s' "$1" | sed 's/^[[:space:]]*//; s/[[:space:]]*$//'; }
mkdir -p "$work/fakes/none"
while IFS='|' read -r name runner state mail status out err log mailed <&3; do
  name=$(Trim "$name")
  [ -n "$name" ] || continue
  runner=$(Trim "$runner")
  state=$(Trim "$state")
  mail=$(Trim "$mail")
  status=$(Trim "$status")
  out=$(Trim "$out")
  err=$(Trim "$err")
  log=$(Trim "$log")
  mailed=$(Trim "$mailed")
  if [ "$mail" = none ] && [ -n "$host_mail" ]; then
    echo "skipped: $name (this host has $host_mail)"
    continue
  fi
  folder=$work/cases/$name
  board=$work/boards/$name
  fakes=$work/fakes/$name
  mkdir -p "$folder" "$fakes" "$work/boards"
  # The fakes record into the case's folder, which the board user may write.
  cat >"$fakes/logger" <<END
#!/bin/sh
printf '%s\n' "\$*" >>"$folder/logger.args"
cat >>"$folder/logger"
END
  case $mail in
  works | fails)
    cat >"$fakes/mail" <<END
#!/bin/sh
printf '%s\n' "\$*" >>"$folder/mail.args"
cat >>"$folder/mail"
END
    [ "$mail" = fails ] && printf '%s\n' 'echo "mail: cannot send message" >&2' 'exit 1' >>"$fakes/mail"
    ;;
  esac
  chmod 755 "$fakes"/*
  chown -R "$user:$group" "$folder" 2>/dev/null

  # The examples as the sysop edits them for this board.
  sed "s|/srv/bbs|$board|g; s|^# LISTPAGE_DRIVE_D=.*|LISTPAGE_DRIVE_D=$board/cdrom|" \
    "$examples/listpage.cron" | awk -v u="$user" '/^[0-9*]/ { $6 = u } { print }' >"$board.cron"
  sed "s|/srv/bbs|$board|g; s|^User=.*|User=$user|; s|^Group=.*|Group=$group|;
    s|^# Environment=LISTPAGE_DRIVE_D=.*|Environment=LISTPAGE_DRIVE_D=$board/cdrom|" \
    "$examples/listpage-nightly.service" >"$board.service"
  for file in "$board.cron" "$board.service"; do
    grep -q "^[^#]*$work/prefix/bin/listpage-nightly $board " "$file" ||
      fail "$file does not run the installed listpage-nightly on $board"
    grep -q "LISTPAGE_DRIVE_D=$board/cdrom" "$file" || fail "$file maps no drive D:"
  done

  # Another night's warnings or setup must not reach the case's record.
  MakeBoard "$board" "$state" "$work/fakes/none"
  case $runner in
  cron) RunCronFile "$folder" "$board.cron" "$fakes" ;;
  cron-mail)
    printf '%s\n' LISTPAGE_MAIL=sysop | cat - "$board.cron" >"$board.cron-mail"
    RunCronFile "$folder" "$board.cron-mail" "$fakes"
    ;;
  systemd) RunService "$folder" "$board.service" "$fakes" ;;
  *) fail "$name: no runner $runner" ;;
  esac

  found=$(cat "$folder/status")
  case " $status " in
  *" $found "*) ;;
  *) fail "$name: exit status $found, not one of $status" ;;
  esac
  Expect "standard output" "$folder/out" "$out"
  Expect "standard error" "$folder/err" "$err"
  Expect "the system log" "$folder/logger" "$log"
  Expect "mail" "$folder/mail" "$mailed"
  if [ "$log" != - ]; then
    # The tag, and the priority of the night: a warning, or an error for a
    # menu not written.
    priority=user.warning
    [ "$found" = 2 ] && priority=user.err
    grep -qx -e "-t listpage-nightly -p $priority" "$folder/logger.args" ||
      fail "$name: logger not as -t listpage-nightly -p $priority: $(cat "$folder/logger.args")"
  fi
  if [ "$mailed" != - ]; then
    grep -q 'sysop$' "$folder/mail.args" || fail "$name: mail to another address: $(cat "$folder/mail.args")"
  fi
  echo "$name: exit status $found"
done 3<<END
$cases
END

[ "$failures" = 0 ] || exit 1
echo "the nightly job runs as cron and systemd run it"
