#!/usr/bin/env bash
# Sets up what is missing, builds Release and runs the client's main job.
# Extra arguments go to the client, e.g. ./run.sh --help
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh

build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DTOVIK_BUILD_TESTS=OFF -DTOVIK_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --target tovik_app
exec "$build/src/tovik" "$@"
