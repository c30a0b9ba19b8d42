#!/usr/bin/env bash
# Checks that every include in src/ runs downward through the layers, sets up what is
# missing, builds Debug with AddressSanitizer, UndefinedBehaviorSanitizer and warnings
# as errors, and runs every test in parallel.
# Then, unless ctest arguments pick tests, runs every fuzz target for about a minute.
# Extra arguments go to ctest, e.g. ./test.sh -R Clock
set -euo pipefail
cd "$(dirname "$0")"
./scripts/layers.sh
./scripts/setup.sh

build=build/debug
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTOVIK_SANITIZE=ON -DTOVIK_WERROR=ON >/dev/null
cmake --build "$build"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$build" -j "$(nproc)" --output-on-failure --no-tests=error "$@"

# Every libFuzzer target (fuzz/), each from its seeds and growing corpus, all in
# parallel for about a minute; any crash, sanitizer report, time-out or memory over
# the limit fails the run (see scripts/fuzz.sh, which also runs them longer).
if [ $# -eq 0 ]; then
  ./scripts/fuzz.sh 1
fi
