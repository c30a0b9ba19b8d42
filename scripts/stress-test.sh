#!/usr/bin/env bash
# Runs the whole suite while the machine is busy, to catch tests that depend on how
# loaded it is: one CPU-bound load process per core plus one that keeps touching
# 2 GiB of memory, for as many rounds as asked (default 3). Builds build/debug as
# ./test.sh does and makes ./test.sh's ctest call in each round; prints each round's
# failures and exits non-zero when any round had one. With --every-stage, each round
# is the whole ./test.sh instead (its build, suite, benchmarks, fuzzing and
# ThreadSanitizer stages), so that every stage is shown not to depend on the load.
# The load stops when the script ends, also on Ctrl-C.
# Usage: scripts/stress-test.sh [--every-stage] [rounds] [ctest arguments...], e.g.
#   scripts/stress-test.sh 1 -L kit
#   scripts/stress-test.sh --every-stage 1
# TOVIK_STRESS_TARGETS="test_kit" builds only those targets instead of the tree.
set -euo pipefail
cd "$(dirname "$0")/.."
every_stage=false
if [ "${1:-}" = --every-stage ]; then
  every_stage=true
  shift
fi
rounds=${1:-3}
[ $# -gt 0 ] && shift
if $every_stage && [ $# -gt 0 ]; then
  echo "stress-test: --every-stage runs ./test.sh whole and takes no ctest arguments" >&2
  exit 2
fi
case $rounds in '' | *[!0-9]* | 0)
  echo "stress-test: rounds must be a whole number above 0, not '$rounds'" >&2
  exit 2
  ;;
esac
./scripts/setup.sh

$every_stage || cmake -S . -B build/debug -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTOVIK_SANITIZE=ON -DTOVIK_WERROR=ON >/dev/null
# shellcheck disable=SC2086 # the targets are a list of words
$every_stage || cmake --build build/debug ${TOVIK_STRESS_TARGETS:+--target $TOVIK_STRESS_TARGETS}

load_pid=
stop_load() {
  if [ -n "$load_pid" ]; then
    kill "$load_pid" 2>/dev/null || true
    wait "$load_pid" 2>/dev/null || true
    load_pid=
  fi
}
trap stop_load EXIT
trap 'exit 130' INT TERM
# A time-out of its own as well, so that the load ends even if this script is killed
# outright: rounds of the whole suite take minutes, never an hour each.
stress-ng --quiet --cpu "$(nproc)" --vm 1 --vm-bytes 2G --vm-keep --timeout "$((rounds * 3600))s" &
load_pid=$!

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
failed_rounds=0
mkdir -p build
for round in $(seq 1 "$rounds"); do
  log=build/stress-round-$round.log
  echo "stress-test: round $round of $rounds, load average $(cut -d' ' -f1 /proc/loadavg)"
  if $every_stage; then
    started=$SECONDS
    if ./test.sh >"$log" 2>&1; then
      echo "stress-test: round $round passed every stage in $((SECONDS - started)) s:"
      sed -n '/^test.sh: stages/,$p' "$log" | tail -n +2
    else
      failed_rounds=$((failed_rounds + 1))
      echo "stress-test: round $round failed after $((SECONDS - started)) s (whole output: $log):"
      tail -30 "$log"
    fi
  elif ./scripts/ctest.sh build/debug "$@" >"$log" 2>&1; then
    echo "stress-test: round $round passed ($(grep -E 'tests passed' "$log" || true))"
  else
    failed_rounds=$((failed_rounds + 1))
    echo "stress-test: round $round failed (whole output: $log):"
    sed -n '/The following tests FAILED/,$p' "$log" | grep -E '^\s+[0-9]+ - ' || tail -5 "$log"
  fi
done
[ "$failed_rounds" -eq 0 ] || { echo "stress-test: $failed_rounds of $rounds rounds failed"; exit 1; }
echo "stress-test: all $rounds rounds passed under load"
