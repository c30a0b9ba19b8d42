#!/usr/bin/env bash
# Sets up what is missing, builds Release, starts the loopback test network in the
# background and runs the client's main job against it; both stop at the end.
# Extra arguments go to the client, e.g. ./run.sh --help
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh

build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DTOVIK_BUILD_TESTS=OFF -DTOVIK_BUILD_BENCHMARKS=OFF -DTOVIK_BUILD_TESTNET=ON >/dev/null
cmake --build "$build" --target tovik_app testnet

run=$(mktemp -d)
"$build/testnet/testnet" --address-file "$run/supernode" >"$run/testnet.log" 2>&1 &
testnet=$!
stop_testnet() {
  kill "$testnet" 2>/dev/null || true
  wait "$testnet" 2>/dev/null || true
  rm -rf "$run"
}
trap stop_testnet EXIT
for _ in $(seq 100); do
  [ -s "$run/supernode" ] && break
  kill -0 "$testnet" 2>/dev/null || { cat "$run/testnet.log" >&2; exit 1; }
  sleep 0.05
done
[ -s "$run/supernode" ] || { echo "run.sh: the test network did not start" >&2; exit 1; }

"$build/src/tovik" --supernode "$(cat "$run/supernode")" "$@"
