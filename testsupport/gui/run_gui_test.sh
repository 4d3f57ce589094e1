#!/usr/bin/env bash
# run_gui_test.sh WINE_RUN OUTPUT_DIR PREFIX DRIVER.exe [ARGS...]
# Runs a window-driving test program under Wine (through tools/wine-run) and
# turns the screenshots it saved as OUTPUT_DIR/PREFIX*.bmp into PNG files,
# printing the path of each. Screenshots of an earlier run are removed first.
# Exits with the driver's exit code.
set -uo pipefail
[ $# -ge 4 ] || { echo "usage: run_gui_test.sh WINE_RUN OUTPUT_DIR PREFIX DRIVER.exe [ARGS...]" >&2; exit 2; }
wine_run=$1 out=$2 prefix=$3
shift 3
[ -f "$1" ] || { echo "missing $1"; exit 1; }
mkdir -p "$out"
rm -f "$out/$prefix"*.bmp "$out/$prefix"*.png
# The driver's output goes to a file, not a pipe: a Wine program started on
# the way (the virtual desktop's explorer.exe on a first window) inherits the
# output and can outlive the driver, and a reader of a pipe would wait for it.
log=$(mktemp)
"$wine_run" --timeout "${GUI_TEST_TIMEOUT:-150}" "$@" >"$log" 2>&1
status=$?
tr -d '\r' <"$log"
rm -f "$log"
for bmp in "$out/$prefix"*.bmp; do
  [ -f "$bmp" ] || continue
  if command -v convert >/dev/null 2>&1 && convert "$bmp" "${bmp%.bmp}.png"; then
    rm -f "$bmp"
    echo "screenshot: ${bmp%.bmp}.png"
  else
    echo "screenshot: $bmp"
  fi
done
exit "$status"
