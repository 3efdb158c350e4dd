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
  # Each program runs whole in a process of its own, as many at once as
  # there are cores; a failing one prints its failures and is named.
  cd "$dir/tests"
  logs=$(mktemp -d)
  run_whole() {
    local name log
    name=$(basename "$1")
    log="$2/$name.log"
    if ! "$1" > "$log" 2>&1; then
      grep -E '^\[  FAILED  \]|Failure$|Segmentation' "$log" | head -20 || true
      touch "$2/$name.failed"
    fi
  }
  export -f run_whole
  ls ../bin/*_test | xargs -P "$(nproc)" -I{} bash -c 'run_whole "$1" "$2"' _ {} "$logs"
  failed=""
  for mark in "$logs"/*.failed; do
    [ -e "$mark" ] && failed="$failed $(basename "$mark" .failed)"
  done
  rm -rf "$logs"
  if [ -n "$failed" ]; then
    echo "Failed when run whole: $failed" >&2
    exit 1
  fi
  echo "Every test program passes run whole."
fi
