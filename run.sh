#!/usr/bin/env bash
# Sets up what is missing, builds Release quietly, starts the loopback test network
# and runs the client's main job against it through the client's control: it
# registers a new user with a generated password, signs in and waits to be online,
# signs out softly, signs in again (simplified: past the login servers), signs out
# and quits. The client's replies and events are printed, one a line; both programs
# stop at the end. Extra arguments go to the client, e.g. ./run.sh --help
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh

build=build/release
mkdir -p "$build"
echo "run.sh: building the client and the test network (Release; the log is $build/build.log)"
if ! { cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
         -DTOVIK_BUILD_TESTS=OFF -DTOVIK_BUILD_BENCHMARKS=OFF -DTOVIK_BUILD_TESTNET=ON &&
       cmake --build "$build" --target tovik_app testnet; } >"$build/build.log" 2>&1; then
  tail -n 40 "$build/build.log" >&2
  exit 1
fi

run=$(mktemp -d)
"$build/testnet/testnet" --resources-out "$run/resources" >"$run/testnet.log" 2>&1 &
testnet=$!
stop_testnet() {
  kill "$testnet" 2>/dev/null || true
  wait "$testnet" 2>/dev/null || true
  rm -rf "$run"
}
trap stop_testnet EXIT
# The deployment file comes last: once it is there, the folder is complete.
for _ in $(seq 200); do
  [ -s "$run/resources/deployment.json" ] && break
  kill -0 "$testnet" 2>/dev/null || { cat "$run/testnet.log" >&2; exit 1; }
  sleep 0.05
done
[ -s "$run/resources/deployment.json" ] || { echo "run.sh: the test network did not start" >&2; exit 1; }
echo "run.sh: the test network runs; the client's lines follow (its log is kept apart)"

user=newcomer
# The password exists only here and on the client's stdin.
password=$(od -An -N12 -tx1 /dev/urandom | tr -d ' \n')
status=0
TOVIK_HOME="$run/home" TOVIK_RESOURCES="$run/resources" \
  "$build/src/tovik" --control "$@" 2>"$run/client.log" >"$run/client.out" <<EOF || status=$?
{"id":1,"op":"register","username":"$user","password":"$password"}
{"id":2,"op":"wait","event":"EVENT_ACCOUNT_CREATED","timeout":30}
{"id":3,"op":"signin","username":"$user","password":"$password"}
{"id":4,"op":"wait","event":"EVENT_SIGN_IN_COMPLETED","timeout":30}
{"id":5,"op":"softsignout"}
{"id":6,"op":"wait","event":"EVENT_SIGN_OUT_COMPLETED","timeout":30}
{"id":7,"op":"signin"}
{"id":8,"op":"wait","event":"EVENT_SIGN_IN_COMPLETED","timeout":30}
{"id":9,"op":"signout"}
{"id":10,"op":"wait","event":"EVENT_SIGN_OUT_COMPLETED","timeout":30}
{"id":11,"op":"quit"}
EOF
cat "$run/client.out"
if [ "$status" -ne 0 ] || grep -q '"ok":false' "$run/client.out"; then
  echo "run.sh: the run did not go through; the client's log ends:" >&2
  tail -n 30 "$run/client.log" >&2
  exit 1
fi
if grep -q '"id":11,"ok":true' "$run/client.out"; then
  echo "run.sh: registered, signed in twice and signed out; both programs stop"
fi
