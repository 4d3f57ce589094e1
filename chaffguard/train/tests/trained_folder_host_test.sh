#!/usr/bin/env bash
# trained_folder_host_test.sh TRAIN HOST [RUNNER]: chaffguard-train trains a
# data folder from spam and ham (an mbox and a folder of .eml files) and
# chaffguard-host, loading the plug-in, then uses it: a new message made of
# spam words is marked as spam, one made of ham words is not. Under Wine
# (RUNNER tools/wine-run) both are the Windows programs.
set -u
train=$1 host=$2 runner=${3:-}
wine=0
case "$runner" in *wine-run) wine=1 ;; esac
dir=$(mktemp -d /tmp/cg-train-host-XXXXXX)
trap 'rm -rf "$dir"' EXIT
path() {  # a path as the program sees it
  if [ "$wine" = 1 ]; then echo "Z:$1" | tr / '\\'; else echo "$1"; fi
}
fail=0
check() {  # check CONDITION-EXIT-STATUS TEXT
  if [ "$1" -eq 0 ]; then echo "ok: $2"; else echo "FAIL: $2"; fail=1; fi
}

$runner "$host" --init "$(path "$dir/base")" >"$dir/init.out" 2>&1
check $? "chaffguard-host --init laid out the base folder"
ini_before=$(md5sum <"$dir/base/chaffguard.ini")

spamwords="cheap pills winner money offer click prize credit casino loan"
hamwords="meeting agenda report draft monday lunch project review budget schedule"
mkdir "$dir/ham"
for i in $(seq 1 40); do
  printf 'From spam%d@example.net Thu Jan  1 00:00:00 1970\r\nFrom: s%d@spam.example\r\nSubject: %s\r\n\r\n%s %s\r\n\r\n' \
    "$i" "$i" "$spamwords" "$spamwords" "number$i" >>"$dir/spam.mbox"
  printf 'From: h%d@work.example\r\nSubject: %s\r\n\r\n%s %s\r\n' "$i" "$hamwords" "$hamwords" "item$i" >"$dir/ham/m$i.eml"
done

$runner "$train" --base "$(path "$dir/base")" --holdout 0 --spam "$(path "$dir/spam.mbox")" --ham "$(path "$dir/ham")" \
  >"$dir/train.out" 2>&1
status=$?
tr -d '\r' <"$dir/train.out"
check $status "chaffguard-train exit status $status"
grep -q 'learnt 80 (spam 40, ham 40)' "$dir/train.out"
check $? "chaffguard-train learnt 40 spam and 40 ham"
learnt=$(sqlite3 "$dir/base/cgtrain.db3" "SELECT count(*) FROM learnt" 2>&1)
[ "$learnt" = 80 ]
check $? "the learning record holds 80 messages ($learnt)"
[ "$(md5sum <"$dir/base/chaffguard.ini")" = "$ini_before" ]
check $? "chaffguard.ini unchanged"

# Two new messages from outside, through the plug-in.
for kind in spam ham; do
  words=$spamwords; [ "$kind" = ham ] && words=$hamwords
  printf 'Received: from pc (203.0.113.9) by mail\r\nFrom: new@%s.example\r\nSubject: %s\r\n\r\n%s\r\n' \
    "$kind" "$words" "$words" >"$dir/new-$kind.eml"
done
$runner "$host" --base "$(path "$dir/base")" --from new@outside.example --to bob@localhost \
  "$(path "$dir/new-spam.eml")" "$(path "$dir/new-ham.eml")" >"$dir/host.out" 2>&1
check $? "chaffguard-host ran the plug-in on the trained folder"
tr -d '\r' <"$dir/host.out"
spam_marked=0 ham_marked=0
for q in "$dir"/base/QUEUE/*; do
  grep -q 'SPAM detected!' "$q" || continue
  if grep -q 'new@spam.example' "$q"; then spam_marked=1; fi
  if grep -q 'new@ham.example' "$q"; then ham_marked=1; fi
done
[ "$spam_marked" = 1 ]
check $? "the new spam is marked as spam"
[ "$ham_marked" = 0 ]
check $? "the new ham is not marked"
exit $fail
