#!/usr/bin/env bash
# Builds the kit and transport tests with ThreadSanitizer in build/tsan and runs them
# in parallel; any data race fails the test that shows it.
# Extra arguments go to ctest, e.g. scripts/tsan.sh -R TcpSocket
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh

build=build/tsan
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTOVIK_TSAN=ON -DTOVIK_WERROR=ON >/dev/null
cmake --build "$build" --target test_kit test_transport
export TSAN_OPTIONS="second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
ctest --test-dir "$build" -L '^(kit|transport)$' -j "$(nproc)" --output-on-failure --no-tests=error "$@"
