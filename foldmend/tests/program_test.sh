#!/usr/bin/env bash
# program_test.sh GENFOLDER PROGRAM [RUNNER]: exit codes of the real program.
set -u
gen=$1 prog=$2 runner=${3:-}
wine=0
case "$runner" in *wine-run) wine=1 ;; esac
dir=$(mktemp -d /tmp/fm-prog-XXXXXX)
trap 'rm -rf "$dir"' EXIT
path() {  # a path as the program sees it
  if [ "$wine" = 1 ]; then echo "Z:$1" | tr / '\\'; else echo "$1"; fi
}
fail=0
expect() {  # expect CODE ARGS...
  local want=$1; shift
  $runner "$prog" "$@" >"$dir/out" 2>"$dir/err"
  local got=$?
  if [ "$got" != "$want" ]; then echo "FAIL: $* -> $got, expected $want"; fail=1; else echo "ok: $* -> $got"; fi
}
mkdir "$dir/ok" "$dir/bad"
$runner "$gen" "$(path "$dir/ok")" GOOD 20
$runner "$gen" "$(path "$dir/ok")" ALSO 5
$runner "$gen" "$(path "$dir/bad")" DAMAGED 5 100 0 1 sequence
expect 0 -QU -CH "$(path "$dir/ok/*.VTM")"
expect 13 -QU -CH "$(path "$dir/bad/*.VTM")"
expect 41 -QU -CH "$(path "$dir/none/*.VTM")"
expect 0 -QU -RE "$(path "$dir/bad/DAMAGED.VTM")" -CH "$(path "$dir/bad/DAMAGED.VTM")"
expect 0 -QU -CO "$(path "$dir/ok/*.VTM")"
expect 0 -QU -FI "$(path "$dir/ok/GOOD.VTM")"
expect 29 -QU -XY
expect 33 -QU -CH
mkdir "$dir/folder"
if [ "$wine" = 0 ]; then  # under Wine these failures show a message box
  expect 33 -CH
  grep -q '#033 -CHECK command incomplete or invalid' "$dir/err" || { echo "FAIL: no #033 on stderr"; fail=1; }
  expect 27 "$dir/folder"
  grep -q "#027 Could not open command file '$dir/folder'" "$dir/err" || { echo "FAIL: no #027 on stderr"; fail=1; }
  expect 29 -XY
  # The usage text: the package's program name, no line wider than a console.
  grep -q 'FOLDMEND option' "$dir/out" || { echo "FAIL: no usage text"; fail=1; }
  if grep -q 'FOLDMEND_UI' "$dir/out" || ! grep -q 'FOLDMEND.EXE' "$dir/out"; then echo "FAIL: usage names another program"; fail=1; fi
  if awk 'length > 79 { bad = 1 } END { exit !bad }' "$dir/out"; then echo "FAIL: usage lines wider than 79"; fail=1; fi
fi
exit $fail
