# shellcheck shell=bash
# Sourced by the benchmark scripts (bench/*/run, bench/chaffguard/*): what
# they share. Sets
#   repo        the repository's root (absolute)
#   bench_name  the script's file name, the prefix of its error lines
# and offers the build step, the timer and the ratio to the reference tool.
# Times are seconds of wall clock as bc prints them (".25" for 0.25). Sets
# no shell options: each script sets its own.
# shellcheck disable=SC2034  # used by the scripts
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bench_name=$(basename "$0")

# bench_build TARGET...: configures the native preset and builds TARGETs,
# both quietly (errors are shown). When configuring fails, nothing is built
# and the script goes on with the programs of the last build.
bench_build() {
  cmake --preset native >/dev/null || return 0
  cmake --build --preset native --target "$@" >/dev/null
}

# bench_fail MESSAGE: "<bench_name>: MESSAGE" on standard error, exit 1.
bench_fail() {
  echo "$bench_name: $*" >&2
  exit 1
}

# bench_need_program PATH HINT: stops unless PATH is an executable file.
bench_need_program() {
  [ -x "$1" ] || bench_fail "$1 missing: $2"
}

# bench_need_command NAME: stops unless the command NAME is found (the
# reference tools come with tools/setup).
bench_need_command() {
  command -v "$1" >/dev/null || bench_fail "$1 missing (tools/setup)"
}

# bench_now: the wall clock, seconds with nanoseconds.
bench_now() { date +%s.%N; }

# bench_since T0: the seconds from T0 (bench_now) to now.
bench_since() { echo "$(bench_now) - $1" | bc -l; }

# bench_tenths T0 T1: the seconds from T0 to T1 with one decimal.
bench_tenths() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", b - a }'; }

# bench_seconds CMD...: runs CMD once, its standard output discarded (a
# failure is timed like a success), and prints its wall time.
bench_seconds() {
  local t0
  t0=$(bench_now)
  "$@" >/dev/null || true
  bench_since "$t0"
}

# bench_smaller BEST T: the smaller of two times; T when BEST is empty.
bench_smaller() {
  if [ -z "$1" ] || [ "$(echo "$2 < $1" | bc -l)" = 1 ]; then echo "$2"; else echo "$1"; fi
}

# bench_best RUNS CMD...: runs CMD RUNS times as bench_seconds does and
# prints the best wall time.
bench_best() {
  local runs=$1 best="" t i
  shift
  for ((i = 0; i < runs; i++)); do
    t=$(bench_seconds "$@")
    best=$(bench_smaller "$best" "$t")
  done
  echo "$best"
}

# bench_ratio A B: A / B with two decimals, as the benches print a program's
# figure against the reference tool's.
bench_ratio() { printf '%.2f' "$(echo "$1 / $2" | bc -l)"; }
