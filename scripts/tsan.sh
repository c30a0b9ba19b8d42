#!/usr/bin/env bash
# Builds every test program with ThreadSanitizer in build/tsan and runs the whole
# suite in parallel; any data race, use after free or thread leak fails the test that
# shows it.
# Extra arguments go to ctest, e.g. scripts/tsan.sh -R TcpSocket
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh

build=build/tsan
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTOVIK_TSAN=ON -DTOVIK_WERROR=ON >/dev/null
cmake --build "$build"
export TSAN_OPTIONS="second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
./scripts/ctest.sh "$build" "$@"
