#!/usr/bin/env bash
# Sets up a machine, builds and runs every test. --sanitize: the same under
# AddressSanitizer and UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
dir=$(scripts/build.sh "$@" | tail -n 1)
if [ "${1:-}" = "--sanitize" ]; then
  # The collector needs locals on the real stack: no fake stacks.
  export ASAN_OPTIONS="detect_stack_use_after_return=0:detect_leaks=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
fi
ctest --test-dir "$dir" -j "$(nproc)" --output-on-failure
