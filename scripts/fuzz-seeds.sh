#!/usr/bin/env bash
# Writes the fuzz targets' seeds into tests/fixtures/<area>/corpus/<name>/ with the
# client's own writers (fuzz/seeds/WriteFuzzSeeds.cpp), built in build/fuzz.
# The packet parser's seeds are kept by hand.
set -euo pipefail
cd "$(dirname "$0")/.."
fuzz=build/fuzz
CC=clang CXX=clang++ cmake -S . -B "$fuzz" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTOVIK_FUZZ=ON \
  -DTOVIK_BUILD_TESTS=OFF -DTOVIK_BUILD_BENCHMARKS=OFF -DTOVIK_BUILD_TESTNET=OFF >/dev/null
cmake --build "$fuzz" --target write_fuzz_seeds
ASAN_OPTIONS=detect_leaks=0 "$fuzz/fuzz/write_fuzz_seeds" tests/fixtures
