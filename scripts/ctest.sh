#!/usr/bin/env bash
# Runs a tree's tests in parallel as ./test.sh, scripts/tsan.sh and
# scripts/stress-test.sh do: a job per core, and at most three end-to-end tests at a
# time (tests/resources.json), whose programs take memory rather than cores, so that
# the other tests use the cores beside them.
# Usage: scripts/ctest.sh TREE [ctest arguments...], e.g. scripts/ctest.sh build/debug -R Clock
set -euo pipefail
cd "$(dirname "$0")/.."
tree=$1
shift
exec ctest --test-dir "$tree" -j "$(nproc)" --resource-spec-file "$PWD/tests/resources.json" \
  --output-on-failure --no-tests=error "$@"
