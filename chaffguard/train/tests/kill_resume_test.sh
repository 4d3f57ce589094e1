#!/bin/bash
# chaffguard-train stopped at random points and run again until it finishes:
# killed with SIGKILL (any point, also inside a commit) or stopped with
# SIGINT (Ctrl-C). Afterwards the words database equals one clean run's row
# for row (key, token, counts, prob) and the learning record holds as many
# messages as the clean run's: nothing lost, nothing half-counted, nothing
# learnt twice. Fails too when fewer than 10 stops met a running program
# (judged by its exit code: 137 killed, 3 stopped, 130 interrupted before
# the program caught SIGINT).
# Usage: kill_resume_test.sh CHAFFGUARD-TRAIN
set -u
train=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0

# 160 spam in one mbox, 240 ham as .eml files, words drawn from overlapping
# vocabularies (fixed seed).
mkdir -p "$work/ham"
awk -v dir="$work" 'BEGIN {
  srand(7);
  split("cheap pills winner money offer click here free credit loan viagra casino prize urgent deal", s, " ");
  split("meeting agenda report draft monday lunch project review budget team notes schedule money offer", h, " ");
  for (i = 1; i <= 160; i++) {
    printf "From spam%d@example.net Thu Jan  1 00:00:00 1970\nFrom: s%d@spam.example\nSubject: %s %s\n\n", i, i, s[int(rand()*15)+1], s[int(rand()*15)+1] >> (dir "/spam.mbox");
    for (j = 0; j < 30; j++) printf "%s%s ", s[int(rand()*15)+1], (rand() < 0.3 ? int(rand()*50) : "") >> (dir "/spam.mbox");
    printf "\n>From here on\n\n" >> (dir "/spam.mbox");
  }
  for (i = 1; i <= 240; i++) {
    f = sprintf("%s/ham/m%03d.eml", dir, i);
    printf "From: h%d@work.example\r\nSubject: %s %s\r\n\r\n", i, h[int(rand()*15)+1], h[int(rand()*15)+1] > f;
    for (j = 0; j < 30; j++) printf "%s%s ", h[int(rand()*15)+1], (rand() < 0.3 ? int(rand()*50) : "") > f;
    printf "\r\n" > f; close(f);
  }
}'

args=(--holdout 10 --seed 3 --batch 5 --spam "$work/spam.mbox" --ham "$work/ham")
dump() {
  sqlite3 "$1/words4.db3" "SELECT key, word, spamcount, nospamcount, quote(prob) FROM words ORDER BY key"
  echo "record: $(sqlite3 "$1/cgtrain.db3" "SELECT count(*) FROM learnt")"
}

mkdir "$work/clean"
start=$(date +%s%N)
"$train" --base "$work/clean" "${args[@]}" >"$work/clean.out" 2>&1 || { echo "clean run failed"; cat "$work/clean.out"; exit 1; }
took_ms=$(( ($(date +%s%N) - start) / 1000000 ))
dump "$work/clean" >"$work/clean.dump"
echo "clean run: ${took_ms} ms, $(grep -c . "$work/clean.dump") lines"
[ "$(tail -1 "$work/clean.dump")" != "record: 0" ] || { echo "the clean run learnt nothing"; exit 1; }

hits=0
for trial in 1 2 3 4 5 6; do
  for sig in KILL INT; do
    base="$work/t$trial-$sig"
    mkdir "$base"
    for attempt in $(seq 1 60); do
      "$train" --base "$base" "${args[@]}" >"$base.out" 2>&1 &
      pid=$!
      # A random moment within the clean run's time.
      wait_ms=$(( RANDOM % (took_ms + 1) ))
      sleep "$(printf '%d.%03d' $((wait_ms / 1000)) $((wait_ms % 1000)))"
      kill -"$sig" "$pid" 2>/dev/null
      wait "$pid" 2>/dev/null
      rc=$?
      [ "$rc" -eq 0 ] && break
      case "$sig:$rc" in
        # 130: SIGINT came before the program had set up its handler.
        KILL:137|INT:3|INT:130) hits=$((hits + 1)) ;;
        *) echo "trial $trial $sig: unexpected exit code $rc"; cat "$base.out"; fail=1 ;;
      esac
    done
    if [ "$rc" -ne 0 ]; then
      echo "trial $trial $sig: never finished"; fail=1; continue
    fi
    dump "$base" >"$base.dump"
    if ! cmp -s "$work/clean.dump" "$base.dump"; then
      echo "trial $trial $sig: the databases differ from the clean run's after $attempt runs:"
      diff "$work/clean.dump" "$base.dump" | head -10
      fail=1
    else
      echo "trial $trial $sig: same as the clean run after $attempt runs"
    fi
  done
done
echo "stop requests that met a running program: $hits"
[ "$hits" -ge 10 ] || { echo "too few stops met a running program"; fail=1; }
[ "$fail" -eq 0 ] && echo "kill and resume: passed" || echo "kill and resume: FAILED"
exit "$fail"
