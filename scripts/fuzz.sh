#!/usr/bin/env bash
# Runs a fuzzing driver for a time budget: scripts/fuzz.sh TARGET SECONDS [SEED]
#   TARGET: data_reader, persistent_data, input_buffer, size_text,
#   points_table, part_file, session (typed sessions of the cable dialogs),
#   near_rules (the design-rule check near a change against the whole path's),
#   or all (each for SECONDS, all at once: a short CI run).
# scripts/fuzz-sessions.sh runs the session target long and lists what it
# finds by kind.
# Builds the driver into build/ (or $FUZZ_BUILD_DIR, e.g. build-asan for the
# sanitizer build) first. A build with libFuzzer (Clang with its runtime, as
# build-asan is) runs under its coverage guidance; any other build runs the
# deterministic driver. A failure leaves its input in the current directory
# (fuzz-failure-<target>.txt, or fuzz-failure-<target>-crash-<hash> from
# libFuzzer) and exits non-zero.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
all_targets=(data_reader persistent_data input_buffer size_text points_table part_file session near_rules)
target="${1:?usage: scripts/fuzz.sh ${all_targets[*]}|all SECONDS [SEED]}"
seconds="${2:?usage: scripts/fuzz.sh TARGET SECONDS [SEED]}"
seed="${3:-1}"
dir="${FUZZ_BUILD_DIR:-$root/build}"
[ -f "$dir/CMakeCache.txt" ] || cmake -S "$root" -B "$dir" > /dev/null
cmake --build "$dir" --target fuzz_data lumo_cables mirt_tools -j 4 > /dev/null
if [[ "$dir" == *asan* ]]; then
  export ASAN_OPTIONS="detect_stack_use_after_return=0:detect_leaks=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
fi
run() {
  # The driver stops itself at the budget and ends an execution past its
  # processor time; the outer limit, far above any honest time (the clock
  # counts the waits of a busy machine), catches a hang that even its own
  # alarms could not end.
  timeout --signal=KILL "$((${seconds%.*} + 1800))" "$dir/bin/fuzz_data" "$1" "$seconds" "$seed"
}
if [ "$target" != all ]; then
  run "$target"
  exit
fi
# Every target at once, each in a process of its own (each writes its own
# files), as many at once as there are cores; each one's output is shown
# whole once all have ended.
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
export -f run
export dir seconds seed
printf '%s\n' "${all_targets[@]}" |
  xargs -P "$(nproc)" -I{} bash -c 'run "$1" > "$2/$1.log" 2>&1 || touch "$2/$1.failed"' _ {} "$logs"
failed=""
for t in "${all_targets[@]}"; do
  cat "$logs/$t.log"
  [ -e "$logs/$t.failed" ] && failed="$failed $t"
done
if [ -n "$failed" ]; then
  echo "Fuzzing found a failure in:$failed" >&2
  exit 1
fi
