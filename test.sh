#!/usr/bin/env bash
# Sets up what is missing, builds Debug with AddressSanitizer, UndefinedBehaviorSanitizer
# and warnings as errors, and runs every test in parallel.
# Extra arguments go to ctest, e.g. ./test.sh -R Clock
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh

build=build/debug
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTOVIK_SANITIZE=ON -DTOVIK_WERROR=ON >/dev/null
cmake --build "$build"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$build" -j "$(nproc)" --output-on-failure --no-tests=error "$@"
