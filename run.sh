#!/usr/bin/env bash
# Sets up what is missing, builds Release quietly, starts the loopback test network
# and has two clients do the main job against it through their controls: alice and
# bob register (with generated passwords), sign in and add each other; alice talks
# a spoken phrase to bob twice, live, and bob's loudspeaker writes what he plays
# to WAV files. Then alice sends bob a text alert, a picture and her location; bob,
# in the background, is woken by the push service's VoIP push; both print their
# histories and quit, and bob starts once more and signs in by himself. Printed:
# each client's replies and events, bob's files, how well each lines up with the
# phrase (correlation of the 20 ms envelopes), the mouth-to-ear time of each
# message (the first one at bob's default jitter length) and what each history
# holds. The exit status is 0 only when both histories hold the whole exchange.
# All programs stop at the end. Extra arguments go to both clients.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh

build=build/release
mkdir -p "$build"
echo "run.sh: building the client and the test network (Release; the log is $build/build.log)"
if ! { cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
         -DTOVIK_BUILD_TESTS=OFF -DTOVIK_BUILD_TESTNET=ON -DTOVIK_WERROR=ON &&
       cmake --build "$build" --target tovik_app testnet; } >"$build/build.log" 2>&1; then
  tail -n 40 "$build/build.log" >&2
  exit 1
fi

run=$(mktemp -d)
mkdir -p "$run/in"
# The phrase at the encoder's rate, a gap, the phrase again: alice's microphone.
espeak-ng -v en -s 150 -w "$run/in/spoken.wav" "The quick brown fox jumps over the lazy dog."
sox "$run/in/spoken.wav" -r 16000 -c 1 -b 16 -e signed-integer "$run/in/phrase.wav"
sox "$run/in/phrase.wav" "$run/in/twice.wav" pad 0 3 repeat 1
phrase_seconds=$(soxi -D "$run/in/phrase.wav")

pids=()
stop_all() {
  for fd in 5 6 7 8; do eval "exec $fd>&-" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  rm -rf "$run"
}
trap stop_all EXIT
# start NAME FD PROGRAM ARGS...: the program reads its control lines from fd FD.
start() {
  local name=$1 fd=$2
  shift 2
  mkfifo "$run/$name.in"
  "$@" <"$run/$name.in" >"$run/$name.out" 2>"$run/$name.log" &
  pids+=($!)
  eval "exec $fd>\"$run/$name.in\""
}
# wait_for NAME FILE TEXT SECONDS VERB: waits until the program's FILE ("out" or
# "log") holds the text; else says the program did not VERB it and stops.
wait_for() {
  for _ in $(seq $(($4 * 20))); do
    grep -qF -- "$3" "$run/$1.$2" && return 0
    sleep 0.05
  done
  echo "run.sh: $1 did not $5 $3; its log ends:" >&2
  tail -n 30 "$run/$1.log" >&2
  exit 1
}
# expect NAME TEXT [SECONDS]: waits until the program's output holds the text.
expect() { wait_for "$1" out "$2" "${3:-30}" answer; }
# expect_log NAME TEXT: waits until the program's log holds the text.
expect_log() { wait_for "$1" log "$2" 10 log; }

start testnet 5 "$build/testnet/testnet" --control --resources-out "$run/resources"
expect testnet '"event":"ready"'
echo "run.sh: the test network runs; the clients' lines follow (their logs are kept apart)"
export TOVIK_RESOURCES="$run/resources"
# Where alice's location services say she is.
mkdir -p "$run/alice"
echo '{"latitude":52.52,"longitude":13.405,"accuracy":10,"name":"Alexanderplatz","locality":"Berlin"}' \
  >"$run/alice/location.json"
TOVIK_HOME="$run/alice" start alice 6 "$build/src/tovik" --control --audio-in "$run/in/twice.wav" "$@"
TOVIK_HOME="$run/bob" start bob 7 "$build/src/tovik" --control --audio-out "$run/bob-out" "$@"
for who in alice:6 bob:7; do
  name=${who%:*} fd=${who#*:}
  # The password exists only here and on the client's stdin.
  password=$(od -An -N12 -tx1 /dev/urandom | tr -d ' \n')
  echo "{\"id\":1,\"op\":\"register\",\"username\":\"$name\",\"password\":\"$password\"}" >&"$fd"
  echo '{"id":2,"op":"wait","event":"EVENT_ACCOUNT_CREATED","timeout":30}' >&"$fd"
  expect "$name" '"id":2,"ok":true'
  echo "{\"id\":3,\"op\":\"signin\",\"username\":\"$name\",\"password\":\"$password\"}" >&"$fd"
  echo '{"id":4,"op":"wait","event":"EVENT_SIGN_IN_COMPLETED","timeout":30}' >&"$fd"
  expect "$name" '"id":4,"ok":true'
  # The settings' history switch, off on a new device.
  echo '{"id":6,"op":"history","enable":true}' >&"$fd"
  expect "$name" '"id":6,"ok":true'
done
echo '{"id":5,"op":"add","username":"bob"}' >&6
echo '{"id":5,"op":"add","username":"alice"}' >&7
for _ in $(seq 100); do
  echo '{"id":1,"op":"records"}' >&5
  sleep 0.1
  grep -q '"about":"bob"' "$run/testnet.out" && grep -q '"about":"alice"' "$run/testnet.out" && break
done
for message in 1 2; do
  echo "{\"id\":$((10 + message)),\"op\":\"talk\",\"user\":\"bob\"}" >&6
  sleep "$(awk -v p="$phrase_seconds" 'BEGIN { print p + 0.4 }')"
  echo "{\"id\":$((20 + message)),\"op\":\"release\"}" >&6
  sleep 2.6
done
sleep 2

echo "run.sh: alice sends bob a text alert, a picture and her location"
echo '{"id":31,"op":"alert","user":"bob","text":"Call me when you hear this"}' >&6
echo "{\"id\":32,\"op\":\"picture\",\"user\":\"bob\",\"file\":\"$PWD/resources/images/moderator.png\"}" >&6
echo '{"id":33,"op":"location","user":"bob"}' >&6
for id in 31 32 33; do expect alice "\"id\":$id,\"ok\":true"; done

echo "run.sh: bob goes to the background; the push service wakes him with a VoIP push"
echo '{"id":34,"op":"background"}' >&7
expect bob '"id":34,"ok":true'
echo '{"id":2,"op":"device_push","to":"bob","kind":"voip"}' >&5
expect testnet '"id":2,"ok":true'
expect_log bob '[QAD]PushKit CheckUser'
echo '{"id":35,"op":"state"}' >&7
expect bob '"id":35,"ok":true,"signedIn":true'
echo "run.sh: bob answered the wake-up in the background and is still signed in"

# history NAME FD KIND...: waits until NAME's history holds an entry of each kind
# ("ao out bob": a voice message out to bob), asking again each second.
history() {
  local name=$1 fd=$2 asked=40
  shift 2
  for _ in $(seq 20); do
    asked=$((asked + 1))
    echo "{\"id\":$asked,\"op\":\"history\"}" >&"$fd"
    expect "$name" "\"id\":$asked,\"ok\":true"
    local missing=0 kind way contact
    for entry in "$@"; do
      read -r kind way contact <<<"$entry"
      grep -qF "\"kind\":\"$kind\",\"incoming\":$([ "$way" = in ] && echo true || echo false),\"contact\":\"$contact\"" \
        "$run/$name.out" || missing=1
    done
    [ "$missing" = 0 ] && return 0
    sleep 1
  done
  echo "run.sh: $name's history lacks some of: $*" >&2
  exit 1
}
history alice 6 "ao out bob" "am out bob" "im out bob" "loc out bob"
history bob 7 "ai in alice" "am in alice" "im in alice" "loc in alice"
for fd in 6 7; do echo '{"id":30,"op":"quit"}' >&"$fd"; done
expect alice '"id":30,"ok":true'
expect bob '"id":30,"ok":true'
for name in alice bob; do
  echo "--- $name"
  cat "$run/$name.out"
done
echo "--- what bob played"
start_in=$(grep -o '"event":"audio_in_start","monotonic":[0-9.]*' "$run/alice.out" | head -1 | sed 's/.*://')
message=0
for file in "$run"/bob-out/*.wav; do
  seconds=$(soxi -D "$file")
  # The alert sounds are segments of their own, far shorter than the phrase.
  if awk -v s="$seconds" -v p="$phrase_seconds" 'BEGIN { exit !(s < p / 2) }'; then
    echo "$(basename "$file"): ${seconds} s (an alert sound)"
    continue
  fi
  message=$((message + 1))
  echo "{\"id\":$((40 + message)),\"op\":\"compare\",\"reference\":\"$run/in/phrase.wav\",\"output\":\"$file\"}" >&5
  expect testnet "\"id\":$((40 + message)),\"ok\":true"
  line=$(grep "\"id\":$((40 + message))," "$run/testnet.out")
  correlation=$(echo "$line" | grep -o '"correlation":[-0-9.e]*' | sed 's/.*://')
  offset=$(echo "$line" | grep -o '"offset_ms":[-0-9]*' | sed 's/.*://')
  segment=$(basename "$file" .wav | sed 's/.*-at-//')
  # Where the phrase began on alice's microphone timeline: message 1 at 0 s, message 2
  # after the phrase and the 3 s gap.
  mouth=$(awk -v start="$start_in" -v m="$message" -v p="$phrase_seconds" -v at="$segment" -v off="$offset" \
    'BEGIN { print (at + off / 1000 - (start + (m - 1) * (p + 3))) * 1000 }')
  printf '%s: %.2f s, correlation %.3f, mouth-to-ear %.0f ms%s\n' "$(basename "$file")" "$seconds" "$correlation" \
    "$mouth" "$([ "$message" = 1 ] && echo ' (the first message, at the default jitter length)')"
done
[ "$message" -ge 2 ] || { echo "run.sh: bob did not play both messages" >&2; tail -n 30 "$run/bob.log" >&2; exit 1; }
for name in alice bob; do
  echo "--- $name's history"
  grep '"event":"history_entry"' "$run/$name.out" | sort -u
done

echo "run.sh: bob starts again and signs in by himself"
exec 7>&-
wait "${pids[2]}" || true
TOVIK_HOME="$run/bob" start bob-again 8 "$build/src/tovik" --control "$@"
echo '{"id":1,"op":"wait","event":"EVENT_SIGN_IN_COMPLETED","timeout":30}' >&8
expect bob-again '"id":1,"ok":true'
echo '{"id":2,"op":"quit"}' >&8
expect bob-again '"id":2,"ok":true'
echo "run.sh: alice talked to bob twice and sent him an alert, a picture and her location;"
echo "run.sh: bob was woken in the background and signed in again by himself; all programs stop"
