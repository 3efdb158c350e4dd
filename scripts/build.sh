#!/usr/bin/env bash
# Configures and builds into build/ (or build-asan/ with --sanitize: built
# with Clang, so a change is checked by both compilers, and the fuzzing
# driver runs under libFuzzer's coverage guidance).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build
# DEBUG_INFO=none (as CI sets it): no debug information, but line tables in
# the sanitizer build, whose reports name each frame's file and line.
debug="${DEBUG_INFO:-full}"
flags=()
if [ "${1:-}" = "--sanitize" ]; then
  dir=build-asan
  [ "$debug" = none ] && debug=lines
  flags=(-DSANITIZE=ON -DBUILD_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++)
fi
flags+=(-DDEBUG_INFO="$debug")
# A compiler cache, where one is installed, makes rebuilds of other checkouts cheap.
if command -v ccache > /dev/null; then
  flags+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$dir" "${flags[@]}" > /dev/null
cmake --build "$dir" -j "$(nproc)" >&2
echo "$dir"
