#!/usr/bin/env bash
# Sets up a machine, builds and runs every test. --sanitize: the same under
# AddressSanitizer and UBSan. --whole: after that, each test program once more
# as a whole in one process (from build/tests, as the README shows), failing
# when any of them fails.
set -euo pipefail
cd "$(dirname "$0")/.."
whole=0
if [ "${1:-}" = "--whole" ]; then
  whole=1
  shift
fi
scripts/install-deps.sh
dir=$(scripts/build.sh "$@" | tail -n 1)
if [ "${1:-}" = "--sanitize" ]; then
  # The collector needs locals on the real stack: no fake stacks.
  export ASAN_OPTIONS="detect_stack_use_after_return=0:detect_leaks=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
fi
ctest --test-dir "$dir" -j "$(nproc)" --output-on-failure
if [ "$whole" = 1 ]; then
  failed=()
  cd "$dir/tests"
  for program in ../bin/*_test; do
    log=$(mktemp)
    if ! "$program" > "$log" 2>&1; then
      failed+=("$(basename "$program")")
      grep -E '^\[  FAILED  \]|Failure$|Segmentation' "$log" | head -20 || true
    fi
    rm -f "$log"
  done
  if [ "${#failed[@]}" -gt 0 ]; then
    echo "Failed when run whole: ${failed[*]}" >&2
    exit 1
  fi
  echo "Every test program passes run whole."
fi
