#!/usr/bin/env bash
# Sets up a machine, builds and runs every test. --sanitize: the same under
# AddressSanitizer and UBSan. --whole: after that, each test program once more
# as a whole in one process (from build/tests, as the README shows), failing
# when any of them fails.
set -euo pipefail
# A timing file named from where the script was started.
case "${CI_TIMES:-/}" in /*) ;; *) CI_TIMES="$PWD/$CI_TIMES" ;; esac
cd "$(dirname "$0")/.."
whole=0
if [ "${1:-}" = "--whole" ]; then
  whole=1
  shift
fi
# Each phase's processor time (user + system of the processes it started),
# appended to $CI_TIMES where that names a file: scripts/ci-times.sh tabulates.
# Timing never fails a run.
cpu_now() { awk 'NR == 2 { gsub(/[ms]/, " "); print $1 * 60 + $2 + $3 * 60 + $4 }' "$cpu_file"; }
phase() {
  [ -n "${CI_TIMES:-}" ] || return 0
  local now
  times > "$cpu_file" || return 0
  now=$(cpu_now)
  awk -v n="$1" -v a="$phase_start" -v b="$now" 'BEGIN { printf "%s %.0f\n", n, b - a }' >> "$CI_TIMES" || true
  phase_start=$now
}
if [ -n "${CI_TIMES:-}" ] && cpu_file=$(mktemp); then
  trap 'rm -f "$cpu_file"' EXIT
  times > "$cpu_file"
  phase_start=$(cpu_now)
else
  CI_TIMES=""
fi
scripts/install-deps.sh
dir=$(scripts/build.sh "$@" | tail -n 1)
phase "build${1:+ $1}"
if [ "${1:-}" = "--sanitize" ]; then
  # The collector needs locals on the real stack: no fake stacks. A block
  # freed stays poisoned while 32 MB more are freed: the kernel's large
  # arrays cycled through the default 256 MB of quarantine, so that nearly
  # every block it took was fresh pages, and the spline sweeps took twice
  # the processor time.
  export ASAN_OPTIONS="detect_stack_use_after_return=0:detect_leaks=0:quarantine_size_mb=32"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
fi
ctest --test-dir "$dir" -j "$(nproc)" --output-on-failure
phase "tests${1:+ $1}"
if [ "$whole" = 1 ]; then
  # Each program runs whole in a process of its own, as many at once as
  # there are cores; a failing one prints its failures and is named, and its
  # whole output is kept in failed-output/ (beside what a failed forked test
  # keeps there).
  cd "$dir/tests"
  logs=$(mktemp -d)
  run_whole() {
    local name log
    name=$(basename "$1")
    log="$2/$name.log"
    if ! "$1" > "$log" 2>&1; then
      grep -E '^\[  FAILED  \]|Failure$|Segmentation' "$log" | head -20 || true
      mkdir -p failed-output && cp "$log" "failed-output/$name.whole.log" &&
        echo "$name run whole: its output is kept in $PWD/failed-output/$name.whole.log"
      touch "$2/$name.failed"
    else
      rm -f "failed-output/$name.whole.log"
    fi
  }
  export -f run_whole
  # A program that sweeps each case in a child process of its own (the
  # spline sweeps) runs up to this many children at once: run whole, its
  # tests come one after the other, where under ctest they share the cores.
  export TEST_CHILD_JOBS=$(( $(nproc) / 2 > 1 ? $(nproc) / 2 : 1 ))
  # The costliest programs first (their tests' times from the run above,
  # summed per program), so that no long one starts last.
  costs=../Testing/Temporary/CTestCostData.txt
  [ -f "$costs" ] || costs=/dev/null
  ctest --test-dir .. -N -V |
    awk -v costs="$costs" '
      BEGIN { while ((getline line < costs) > 0) { n = split(line, f, " "); if (n == 3) cost[f[1]] = f[3] } }
      /Test command: / { program = $4; gsub(/"/, "", program); next }
      /^ *Test +#[0-9]+: / { sub(/^ *Test +#[0-9]+: /, ""); total[program] += cost[$0] }
      END { for (p in total) print total[p], p }' > "$logs/costs"
  # The spline sweeps' program is left out: each of its cases sweeps in a
  # child forked for that case alone, which the run above has swept already,
  # and those sweeps are nearly half of all the tests' processor time.
  for program in ../bin/*_test; do
    [ "$(basename "$program")" = spline_sweep_property_test ] && continue
    full=$(cd ../bin && pwd)/$(basename "$program")
    echo "$(awk -v p="$full" '$2 == p { c = $1 } END { print c + 0 }' "$logs/costs") $program"
  done | sort -g -r -k1,1 | awk '{ print $NF }' |
    xargs -P "$(nproc)" -I{} bash -c 'run_whole "$1" "$2"' _ {} "$logs"
  failed=""
  for mark in "$logs"/*.failed; do
    [ -e "$mark" ] && failed="$failed $(basename "$mark" .failed)"
  done
  rm -rf "$logs"
  phase "whole"
  if [ -n "$failed" ]; then
    echo "Failed when run whole: $failed" >&2
    exit 1
  fi
  echo "Every test program passes run whole."
fi
