#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build/fuzz (the library instrumented for
# coverage, AddressSanitizer and UndefinedBehaviorSanitizer) and runs every one of
# them (or the named ones, e.g. scripts/fuzz.sh 10 fuzz_image_decode) for the given
# minutes (default 10; fractions allowed), in parallel, at most TOVIK_FUZZ_JOBS at a
# time (default: all). Target fuzz_<name> starts from its seeds
# in tests/fixtures/*/corpus/<name>/ and its own growing corpus in
# build/fuzz/corpus/<name>/. Any crash, sanitizer report, input slower than 10 s or
# memory over 2 GiB fails the run; the input is left in build/fuzz/artifacts/.
# Leaks are left to the tests. Run ./scripts/setup.sh first on a new machine.
set -euo pipefail
cd "$(dirname "$0")/.."

minutes=${1:-10}
shift || true
seconds=$(awk -v m="$minutes" 'BEGIN { s = int(m * 60); print (s < 1 ? 1 : s) }')
fuzz=build/fuzz
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
CC=clang CXX=clang++ cmake -S . -B "$fuzz" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTOVIK_FUZZ=ON \
  -DTOVIK_BUILD_TESTS=OFF -DTOVIK_BUILD_BENCHMARKS=OFF -DTOVIK_BUILD_TESTNET=OFF "${launcher[@]}" >/dev/null
cmake --build "$fuzz"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for program in "$fuzz"/fuzz/fuzz_*; do
    [ -x "$program" ] && targets+=("$(basename "$program")")
  done
fi
if [ ${#targets[@]} -eq 0 ]; then
  echo "no fuzz targets in $fuzz/fuzz" >&2
  exit 1
fi
mkdir -p "$fuzz/artifacts" "$fuzz/logs"
jobs=${TOVIK_FUZZ_JOBS:-${#targets[@]}}
echo "fuzzing ${#targets[@]} targets for $seconds seconds each, $jobs at a time"

run_target() {
  local target=$1 name=${1#fuzz_}
  local corpus=$fuzz/corpus/$name log=$fuzz/logs/$name.log
  mkdir -p "$corpus"
  local seeds=(tests/fixtures/*/corpus/"$name")
  [ -d "${seeds[0]}" ] || seeds=()
  if "$fuzz/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -detect_leaks=0 \
      -print_final_stats=1 -artifact_prefix="$fuzz/artifacts/$name-" "$corpus" "${seeds[@]}" >"$log" 2>&1; then
    local runs coverage
    runs=$(awk '/stat::number_of_executed_units/ { print $2 }' "$log")
    coverage=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
    echo "$target: ${runs:-?} runs, coverage ${coverage:-?}, no finding"
  else
    tail -60 "$log" >&2
    echo "$target FAILED; the input is in $fuzz/artifacts/ (log: $log)" >&2
    return 1
  fi
}
export -f run_target
export fuzz seconds
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_target {}'
