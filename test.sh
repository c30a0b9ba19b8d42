#!/usr/bin/env bash
# Sets up what is missing, builds Debug with AddressSanitizer, UndefinedBehaviorSanitizer
# and warnings as errors, and runs every test in parallel.
# Then, unless ctest arguments pick tests, fuzzes the packet parser for about 30 seconds.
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

# The packet parser's libFuzzer target, built with clang in its own folder (the library
# instrumented for coverage and the sanitizers); fed the seed packets and its growing
# corpus, it fails the run on any crash or sanitizer report. Leaks are left to the tests.
if [ $# -eq 0 ]; then
  fuzz=build/fuzz
  CC=clang CXX=clang++ cmake -S . -B "$fuzz" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTOVIK_FUZZ=ON \
    -DTOVIK_BUILD_TESTS=OFF -DTOVIK_BUILD_BENCHMARKS=OFF >/dev/null
  cmake --build "$fuzz" --target fuzz_protocol_parser
  mkdir -p "$fuzz/corpus" "$fuzz/artifacts"
  echo "fuzzing the packet parser for 30 seconds"
  if ! "$fuzz/fuzz/fuzz_protocol_parser" -max_total_time=30 -detect_leaks=0 -artifact_prefix="$fuzz/artifacts/" \
      "$fuzz/corpus" tests/fixtures/protocol/parser-corpus 2>"$fuzz/last-run.log"; then
    tail -60 "$fuzz/last-run.log" >&2
    echo "fuzz_protocol_parser failed; the input is in $fuzz/artifacts/" >&2
    exit 1
  fi
fi
