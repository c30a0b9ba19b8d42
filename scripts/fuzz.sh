#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build/fuzz (the library instrumented for
# coverage, AddressSanitizer and UndefinedBehaviorSanitizer) and runs every one of
# them (or the named ones, e.g. scripts/fuzz.sh 10 fuzz_image_decode) for the given
# minutes each (default 10; fractions allowed). At most as many run at a time as the
# machine has cores, and fewer when their memory limits together would pass the memory
# available; TOVIK_FUZZ_JOBS sets the number instead. Target fuzz_<name> starts from
# its seeds in tests/fixtures/*/corpus/<name>/ and its own growing corpus in
# build/fuzz/corpus/<name>/. Any crash, sanitizer report or memory over 2 GiB fails the
# run at once; an input slower than 10 s fails it only when it is that slow alone too,
# run again once the other targets are done (beside them, a loaded machine makes any
# input slow). A failing input is left in build/fuzz/artifacts/. Leaks are left to the
# tests. Run ./scripts/setup.sh first on a new machine.
set -euo pipefail
cd "$(dirname "$0")/.."

minutes=${1:-10}
shift || true
seconds=$(awk -v m="$minutes" 'BEGIN { s = int(m * 60); print (s < 1 ? 1 : s) }')
fuzz=build/fuzz
timeout_s=10
rss_limit_mb=2048
# Compiled through the build's own ccache launcher, which hashes paths relative to the
# checkout, so that a fresh clone takes its objects from the cache as the other trees do.
CC=clang CXX=clang++ cmake -S . -B "$fuzz" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTOVIK_FUZZ=ON \
  -DTOVIK_BUILD_TESTS=OFF -DTOVIK_BUILD_BENCHMARKS=OFF -DTOVIK_BUILD_TESTNET=OFF >/dev/null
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

available_mb=$(awk '/^MemAvailable:/ { print int($2 / 1024) }' /proc/meminfo)
if [ -n "${TOVIK_FUZZ_JOBS:-}" ]; then
  jobs=$TOVIK_FUZZ_JOBS
  case $jobs in '' | *[!0-9]* | 0)
    echo "fuzz: TOVIK_FUZZ_JOBS must be a whole number above 0, not '$jobs'" >&2
    exit 2
    ;;
  esac
else
  # Each target may grow to its memory limit before libFuzzer stops it, so the limits of
  # the targets running at once stay within what the machine has free.
  jobs=$(nproc)
  by_memory=$((available_mb / rss_limit_mb))
  [ "$by_memory" -ge 1 ] || by_memory=1
  [ "$by_memory" -lt "$jobs" ] && jobs=$by_memory
fi
[ "$jobs" -gt ${#targets[@]} ] && jobs=${#targets[@]}

rm -rf "$fuzz/recheck"
mkdir -p "$fuzz/artifacts" "$fuzz/logs" "$fuzz/recheck"
echo "fuzzing ${#targets[@]} targets for $seconds seconds each, $jobs at a time" \
  "($(nproc) cores, ${available_mb} MiB available, each target limited to $rss_limit_mb MiB)"

# run_target TARGET: fuzzes for the stage's seconds. An input that times out is noted in
# $fuzz/recheck/ and the target goes on fuzzing for the time it has left, after at most
# three such inputs (a machine that busy makes more of them say nothing new).
run_target() {
  local target=$1 name=${1#fuzz_}
  local corpus=$fuzz/corpus/$name log=$fuzz/logs/$name.log run_log=$fuzz/logs/$name.run.log
  mkdir -p "$corpus"
  local seeds=(tests/fixtures/*/corpus/"$name")
  [ -d "${seeds[0]}" ] || seeds=()
  local remaining=$seconds started input timeouts=0
  : >"$log"
  while :; do
    started=$SECONDS
    if "$fuzz/fuzz/$target" -max_total_time="$remaining" -timeout="$timeout_s" -rss_limit_mb="$rss_limit_mb" \
        -detect_leaks=0 -print_final_stats=1 -artifact_prefix="$fuzz/artifacts/$name-" \
        "$corpus" "${seeds[@]}" >"$run_log" 2>&1; then
      cat "$run_log" >>"$log"
      break
    fi
    cat "$run_log" >>"$log"
    input=$(sed -n 's/^.*Test unit written to \(.*\)$/\1/p' "$run_log" | tail -1)
    if ! grep -q 'ERROR: libFuzzer: timeout after' "$run_log" || [ -z "$input" ]; then
      tail -60 "$run_log" >&2
      echo "$target FAILED; the input is in $fuzz/artifacts/ (log: $log)" >&2
      return 1
    fi
    grep -qxF "$input" "$fuzz/recheck/$target" 2>/dev/null || echo "$input" >>"$fuzz/recheck/$target"
    timeouts=$((timeouts + 1))
    remaining=$((remaining - (SECONDS - started)))
    [ "$remaining" -ge 1 ] && [ "$timeouts" -lt 3 ] || break
  done
  rm -f "$run_log"
  local runs coverage timed_out=""
  runs=$(awk '/stat::number_of_executed_units/ { total += $2 } END { print total + 0 }' "$log")
  coverage=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  [ -f "$fuzz/recheck/$target" ] && timed_out=", $(wc -l <"$fuzz/recheck/$target") input(s) to run again alone"
  echo "$target: $runs runs, coverage ${coverage:-?}$timed_out"
}

# recheck_alone TARGET INPUT: runs an input that timed out beside the other targets once
# more with nothing else of the stage running, under the same limits.
recheck_alone() {
  local target=$1 input=$2 name=${1#fuzz_} started=$SECONDS
  local log=$fuzz/logs/$name.recheck.log
  if "$fuzz/fuzz/$target" -timeout="$timeout_s" -rss_limit_mb="$rss_limit_mb" -detect_leaks=0 \
      -artifact_prefix="$fuzz/artifacts/$name-alone-" "$input" >"$log" 2>&1; then
    echo "$target: $(basename "$input") timed out beside the other targets, ran in" \
      "$((SECONDS - started)) s alone: not a finding"
    rm -f "$input"
  else
    tail -60 "$log" >&2
    echo "$target FAILED: $input is slow alone too (log: $log)" >&2
    return 1
  fi
}

# The sum of the resident memory of the targets running at once, sampled every second;
# its peak is printed at the end, beside what the machine had available.
peak_file=$fuzz/logs/peak-rss-kb
echo 0 >"$peak_file"
(
  peak=0
  while sleep 1; do
    now=$(ps -eo rss=,comm= | awk '$2 ~ /^fuzz_/ { total += $1 } END { print total + 0 }')
    [ "$now" -gt "$peak" ] && peak=$now && echo "$peak" >"$peak_file"
  done
) &
sampler=$!
trap 'kill "$sampler" 2>/dev/null || true' EXIT

export -f run_target
export fuzz seconds timeout_s rss_limit_mb
status=0
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_target {}' || status=1
kill "$sampler" 2>/dev/null || true
echo "fuzz: the targets running at once peaked at $(($(cat "$peak_file") / 1024)) MiB of the $available_mb MiB available"

for list in "$fuzz"/recheck/*; do
  [ -f "$list" ] || continue
  while read -r input; do
    recheck_alone "$(basename "$list")" "$input" || status=1
  done <"$list"
done
exit "$status"
