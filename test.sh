#!/usr/bin/env bash
# Checks that every include in src/ runs downward through the layers, sets up what is
# missing, builds Debug with AddressSanitizer, UndefinedBehaviorSanitizer and warnings
# as errors (build/debug, the layers as shared libraries), and runs every test in
# parallel. Then, unless ctest arguments pick tests, compiles the benchmarks in the
# Release tree (build/release, which ./run.sh shares; none is run) and runs every fuzz
# target for about a minute (build/fuzz) and the whole suite under ThreadSanitizer
# (build/tsan). Ends with each tree's size and each stage's wall time.
# Extra arguments go to ctest, e.g. ./test.sh -R Clock
set -euo pipefail
cd "$(dirname "$0")"

stages=()
# stage NAME COMMAND...: runs the command and notes its wall time.
stage() {
  local name=$1 start=$SECONDS
  shift
  "$@"
  stages+=("$(printf '%-10s %4d s' "$name" $((SECONDS - start)))")
}

debug_tree() {
  cmake -S . -B build/debug -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTOVIK_SANITIZE=ON -DTOVIK_WERROR=ON >/dev/null
  cmake --build build/debug
}

release_benchmarks() {
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOVIK_BUILD_TESTS=OFF \
    -DTOVIK_BUILD_BENCHMARKS=ON -DTOVIK_BUILD_TESTNET=ON -DTOVIK_WERROR=ON >/dev/null
  cmake --build build/release
}

summary() {
  echo "test.sh: trees"
  for tree in build/debug build/release build/fuzz build/tsan; do
    [ -d "$tree" ] && printf '  %-14s %s\n' "$tree" "$(du -sh "$tree" | cut -f1)"
  done
  echo "test.sh: stages"
  printf '  %s\n' "${stages[@]}"
}

stage layers ./scripts/layers.sh
stage setup ./scripts/setup.sh
stage build debug_tree
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
stage tests ./scripts/ctest.sh build/debug "$@"

if [ $# -eq 0 ]; then
  stage benchmarks release_benchmarks
  # Every libFuzzer target (fuzz/), each from its seeds and growing corpus for about a
  # minute, as many at a time as the cores and memory allow; any crash, sanitizer
  # report, memory over the limit, or input slow also when run alone fails the run
  # (see scripts/fuzz.sh, which also runs them longer).
  stage fuzz ./scripts/fuzz.sh 1
  # The whole suite again under ThreadSanitizer (build/tsan): a data race, a use after
  # free or a thread leak fails the test that shows it.
  stage tsan ./scripts/tsan.sh
fi
summary
