#!/usr/bin/env bash
# kill_test.sh GENFOLDER PROGRAM [RUNNER]: compaction, repair and mailbox
# move of the real program, ended abruptly before each of their file-system
# changes in turn
# (FOLDMEND_STOP_AT=N: the program kills itself, SIGKILL or
# TerminateProcess) and, natively, after random delays (SIGKILL from here).
# After every kill the folder must be the old one or the new one, or pass
# the check after one -REPAIR; and every message kept by the operation must
# then be in the folder's master, whatever other files were left behind.
# Repair runs twice: with TEMP on the folder's file system and with the
# folder on another one (a tmpfs mounted here when that works, else
# /dev/shm), where the cleaned master cannot be renamed from TEMP into place
# and must be copied. (The folder moves, not TEMP: Wine sets TEMP from its
# own settings, whatever the environment says.) After
# a killed -MOVE of a mailbox of several folders every file of the mailbox
# is whole at the source or at the destination, and VMAIL.INI is unchanged.
# With a RUNNER the programs run under it: under tools/wine-run on Windows
# paths, and only the stops at each change are made (a kill from outside
# would hit the runner, not the program); tools/qemu-run gives its process
# to the program, so there the kills from outside are made too.
set -u
gen=$1 prog=$2 runner=${3:-}
wine=0
case "$runner" in *wine-run) wine=1 ;; esac
dir=$(mktemp -d "${TMPDIR:-/tmp}/fm-kill-XXXXXX")
mounted=
trap 'if [ -n "$mounted" ]; then umount "$mounted"; else [ -z "$other" ] || rm -rf "$other"; fi; rm -rf "$dir"' EXIT
export TEMP="$dir/tmp"
mkdir "$TEMP"
fail=0 kills=0 intact=0 repaired=0
w=$dir/w  # the folder operated on

# other: a folder on another file system than $dir, for TEMP: a tmpfs
# mounted here (as root), else one in /dev/shm when that is another file
# system; else empty.
other=
find_other_fs() {
  mkdir -p "$dir/otherfs"
  if mount -t tmpfs -o size=256m tmpfs "$dir/otherfs" 2>/dev/null; then
    mounted="$dir/otherfs"
    other="$dir/otherfs"
  elif [ -d /dev/shm ] && [ "$(stat -c %d /dev/shm)" != "$(stat -c %d "$dir")" ]; then
    other=$(mktemp -d /dev/shm/fm-kill-XXXXXX)
  fi
}

path() {  # a path as the program sees it
  if [ "$wine" = 1 ]; then echo "Z:$1" | tr / '\\'; else echo "$1"; fi
}
fm() { $runner "$prog" "$@" </dev/null >/dev/null 2>&1; }
subjects() { grep -a -o 'Subject [0-9]*' "$1" | sort -u; }
same_pair() { cmp -s "$1/F.VTM" "$2/F.VTM" && cmp -s "$1/F.VTI" "$2/F.VTI"; }

# prepare NAME COUNT SIZE DAMAGE OP: the folder before (NAME.old), the folder
# after an uninterrupted OP (NAME.new) and the subjects the result holds.
prepare() {
  mkdir -p "$dir/$1.old"
  $runner "$gen" "$(path "$dir/$1.old")" F "$2" "$3" 0 7 "$4" </dev/null >/dev/null 2>&1 || exit 1
  cp -r "$dir/$1.old" "$dir/$1.new"
  fm -QU "-$5" "$(path "$dir/$1.new/F.VTM")" || { echo "FAIL: $5 on $1 -> $?"; exit 1; }
  subjects "$dir/$1.new/F.VTM" >"$dir/$1.kept"
  [ -s "$dir/$1.kept" ] || { echo "FAIL: no messages in $1"; exit 1; }
}

# verify NAME WHAT: the state left in $w after a kill.
verify() {
  local how
  if fm -QU -CH "$(path "$w/F.VTM")" && { same_pair "$w" "$dir/$1.old" || same_pair "$w" "$dir/$1.new"; }; then
    how=intact
    intact=$((intact + 1))
  else
    fm -QU -RE "$(path "$w/F.VTM")"
    if ! fm -QU -CH "$(path "$w/F.VTM")"; then
      echo "FAIL: $2: folder not brought back by -REPAIR ($(ls "$w" | tr '\n' ' '))"
      fail=1
      return
    fi
    how=repaired
    repaired=$((repaired + 1))
  fi
  local lost
  lost=$(subjects "$w/F.VTM" | comm -13 - "$dir/$1.kept" | wc -l)
  if [ "$lost" != 0 ]; then
    echo "FAIL: $2: $lost messages missing from the folder ($how; files: $(ls "$w" | tr '\n' ' '))"
    fail=1
  fi
  kills=$((kills + 1))
}

# Before each file-system change in turn, until the operation finishes.
by_step() {  # by_step NAME OP
  local n=1 rc
  while :; do
    rm -rf "$w"
    cp -r "$dir/$1.old" "$w"
    FOLDMEND_STOP_AT=$n fm -QU "-$2" "$(path "$w/F.VTM")"
    rc=$?
    if [ $rc -ne 137 ]; then
      [ $rc -eq 0 ] || { echo "FAIL: -$2 on $1 ended with $rc, neither stopped nor done"; fail=1; }
      [ $n -gt 2 ] || { echo "FAIL: -$2 on $1 made fewer than 2 file-system changes"; fail=1; }
      echo "ok: -$2 on $1 stopped before each of its $((n - 1)) file-system changes"
      return
    fi
    verify "$1" "-$2 on $1 stopped at change $n"
    n=$((n + 1))
    [ $n -lt 200 ] || { echo "FAIL: -$2 never finished"; fail=1; return; }
  done
}

# Killed from outside after random delays within the operation's run time.
by_time() {  # by_time NAME OP RUNS MAXMS
  local i pid
  for ((i = 0; i < $3; i++)); do
    rm -rf "$w"
    cp -r "$dir/$1.old" "$w"
    $runner "$prog" -QU "-$2" "$w/F.VTM" &
    pid=$!
    sleep "0.$(printf '%03d' $((RANDOM % $4)))"
    kill -KILL $pid 2>/dev/null
    wait $pid 2>/dev/null
    verify "$1" "-$2 on $1 killed after a random delay (run $i)"
  done
  echo "ok: -$2 on $1 killed $3 times after random delays"
}

# A mailbox of several folders (and files a move leaves alone) in $dir/box.old.
prepare_box() {  # prepare_box COUNT SIZE
  local f
  mkdir -p "$dir/box.old"
  for f in INBOX SENT DRAFTS ARCHIVE; do
    $runner "$gen" "$(path "$dir/box.old")" $f "$1" "$2" 0 $RANDOM none </dev/null >/dev/null 2>&1 || exit 1
  done
  printf '[GENERAL]\r\nHome mailbox location = C:\\MAIL\r\n' >"$dir/box.old/VMAIL.INI"
  echo new >"$dir/box.old/NEW1.CNM"
  (cd "$dir/box.old" && ls) >"$dir/box.files"
}

# verify_move WHAT: every file of the mailbox whole at the source or at the
# destination, VMAIL.INI and the new-mail file unchanged at the source.
verify_move() {
  local f
  for f in $(cat "$dir/box.files"); do
    if ! cmp -s "$dir/box.old/$f" "$dir/src/$f" && ! cmp -s "$dir/box.old/$f" "$dir/dst/$f"; then
      echo "FAIL: $1: $f whole neither at the source nor at the destination"
      fail=1
    fi
  done
  for f in VMAIL.INI NEW1.CNM; do
    cmp -s "$dir/box.old/$f" "$dir/src/$f" || { echo "FAIL: $1: $f changed"; fail=1; }
  done
  kills=$((kills + 1))
}

fresh_box() {
  rm -rf "$dir/src" "$dir/dst"
  cp -r "$dir/box.old" "$dir/src"
}

move_by_step() {
  local n=1 rc f
  while :; do
    fresh_box
    FOLDMEND_STOP_AT=$n fm -QU -MOVE "$(path "$dir/src")" "$(path "$dir/dst")"
    rc=$?
    if [ $rc -ne 137 ]; then
      [ $rc -eq 0 ] || { echo "FAIL: -MOVE ended with $rc, neither stopped nor done"; fail=1; }
      for f in $(cat "$dir/box.files"); do
        case "$f" in VMAIL.INI|NEW1.CNM) continue ;; esac
        cmp -s "$dir/box.old/$f" "$dir/dst/$f" || { echo "FAIL: -MOVE done but $f not whole at the destination"; fail=1; }
        [ ! -e "$dir/src/$f" ] || { echo "FAIL: -MOVE done but $f still at the source"; fail=1; }
      done
      echo "ok: -MOVE stopped before each of its $((n - 1)) file-system changes"
      return
    fi
    verify_move "-MOVE stopped at change $n"
    n=$((n + 1))
    [ $n -lt 200 ] || { echo "FAIL: -MOVE never finished"; fail=1; return; }
  done
}

move_by_time() {  # move_by_time RUNS MAXMS
  local i pid
  for ((i = 0; i < $1; i++)); do
    fresh_box
    $runner "$prog" -QU -MOVE "$dir/src" "$dir/dst" &
    pid=$!
    sleep "0.$(printf '%03d' $((RANDOM % $2)))"
    kill -KILL $pid 2>/dev/null
    wait $pid 2>/dev/null
    verify_move "-MOVE killed after a random delay (run $i)"
  done
  echo "ok: -MOVE killed $1 times after random delays"
}

prepare small 200 300 none CO
prepare dmg 200 300 nul RE
by_step small CO
by_step dmg RE
prepare_box 300 2000
move_by_step
find_other_fs
if [ -n "$other" ]; then
  echo "the folder on another file system than TEMP: $other ($(stat -f -c %T "$other"))"
  w=$other/w
  by_step dmg RE
  w=$dir/w
else
  echo "no other file system for TEMP here: repair across volumes not killed"
fi
if [ "$wine" = 0 ]; then
  prepare big 4000 6000 none CO
  prepare bigdmg 4000 6000 doublez RE
  by_time big CO 12 80
  by_time bigdmg RE 12 80
  if [ -n "$other" ]; then
    w=$other/w
    by_time bigdmg RE 12 80
    rm -rf "$w"
    w=$dir/w
  fi
  rm -rf "$dir/box.old"
  prepare_box 2000 6000
  move_by_time 12 150
fi
echo "$kills kills checked: $intact left the old or new folder, $repaired needed -REPAIR"
exit $fail
