#!/usr/bin/env bash
# Sets up what is missing, builds Release quietly, starts the loopback test network
# and has two clients do the main job against it through their controls: alice and
# bob register (with generated passwords), sign in and add each other; alice talks
# a spoken phrase to bob twice, live, and bob's loudspeaker writes what he plays to
# WAV files. Then bob goes away (signs out), alice talks to him and sends him an
# alert, and bob signs in again and finds both in his history. Alice sends bob a
# text alert, a picture and her location; bob, in the background, is woken by the
# push service's VoIP push; both histories are read, and bob starts once more and
# signs in by himself.
#
# Printed: one line a step with its outcome and duration, each live message with how
# well bob's WAV file lines up with the phrase (correlation of the 20 ms envelopes)
# and its mouth-to-ear time (the first one at bob's default jitter length), both
# histories as tables, and last the folder that keeps the programs' event lines
# (*.out), their logs (*.log) and bob's WAV files (bob-out/). With --raw the event
# lines are printed as well. The exit status is 0 only when both histories hold the
# whole exchange. All programs stop at the end. Other arguments go to both clients.
#
# TOVIK_RUN_CLIENT and TOVIK_RUN_TESTNET name programs already built: then nothing is
# set up or built (the end-to-end test of this script does so).
set -euo pipefail
cd "$(dirname "$0")"
# A point before the decimals of $EPOCHREALTIME and of what awk prints.
export LC_NUMERIC=C

raw=0
if [ "${1:-}" = --raw ]; then
  raw=1
  shift
fi

begun=$EPOCHREALTIME
# took START: the seconds since START (an $EPOCHREALTIME), as "0.4 s".
took() { awk -v a="$1" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f s", b - a }'; }

if [ -n "${TOVIK_RUN_CLIENT:-}" ]; then
  client=$TOVIK_RUN_CLIENT
  testnet=${TOVIK_RUN_TESTNET:?TOVIK_RUN_TESTNET names the testnet program beside TOVIK_RUN_CLIENT}
  echo "run.sh: the client and the test network as built ($client)"
else
  ./scripts/setup.sh
  build=build/release
  mkdir -p "$build"
  if ! { cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
           -DTOVIK_BUILD_TESTS=OFF -DTOVIK_BUILD_TESTNET=ON -DTOVIK_WERROR=ON &&
         cmake --build "$build" --target tovik_app testnet; } >"$build/build.log" 2>&1; then
    tail -n 40 "$build/build.log" >&2
    echo "run.sh: the build failed; its log is $build/build.log" >&2
    exit 1
  fi
  client=$build/src/tovik
  testnet=$build/testnet/testnet
  echo "run.sh: built the client and the test network (Release, $(took "$begun"); the log is $build/build.log)"
fi
client=$(realpath "$client")
testnet=$(realpath "$testnet")

run=$(mktemp -d "${TMPDIR:-/tmp}/tovik-run-XXXXXX")
mkdir -p "$run/in"
# Alice's microphone: the phrase at the encoder's rate, 3 s, the phrase again, a
# longer gap (bob goes away meanwhile), the phrase a third time.
gap_away=8
espeak-ng -v en -s 150 -w "$run/in/spoken.wav" "The quick brown fox jumps over the lazy dog."
sox "$run/in/spoken.wav" -r 16000 -c 1 -b 16 -e signed-integer "$run/in/phrase.wav"
sox -n -r 16000 -c 1 -b 16 -e signed-integer "$run/in/gap.wav" trim 0 3
sox -n -r 16000 -c 1 -b 16 -e signed-integer "$run/in/gap-away.wav" trim 0 "$gap_away"
sox "$run/in/phrase.wav" "$run/in/gap.wav" "$run/in/phrase.wav" "$run/in/gap-away.wav" "$run/in/phrase.wav" \
  "$run/in/microphone.wav"
phrase=$(soxi -D "$run/in/phrase.wav")

pids=()
declare -A fd_of next_of pid_of
stop_all() {
  local status=$?
  for fd in 5 6 7 8; do eval "exec $fd>&-" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  if [ "$status" != 0 ]; then
    echo "run.sh: kept in $run: the event lines (*.out), the logs (*.log) and bob's WAV files (bob-out/)"
  fi
}
trap stop_all EXIT
fail() {
  echo "run.sh: $*" >&2
  exit 1
}
# start NAME FD PROGRAM ARGS...: the program reads its control lines from fd FD.
start() {
  local name=$1 fd=$2
  shift 2
  mkfifo "$run/$name.in"
  "$@" <"$run/$name.in" >"$run/$name.out" 2>"$run/$name.log" &
  pids+=($!)
  pid_of[$name]=$!
  eval "exec $fd>\"$run/$name.in\""
  fd_of[$name]=$fd
}
# ask NAME MEMBERS: sends {"id":N,MEMBERS} to the program; N is left in $asked.
ask() {
  next_of[$1]=$((${next_of[$1]:-0} + 1))
  asked=${next_of[$1]}
  echo "{\"id\":$asked,$2}" >&"${fd_of[$1]}"
}
# answer NAME ID [SECONDS]: waits for the reply to request ID, left in $answered;
# the status is 0 when it says ok.
answer() {
  local line
  for _ in $(seq $((${3:-30} * 10))); do
    line=$(jq -Rc --argjson id "$2" 'fromjson? | select(type == "object" and .id == $id)' "$run/$1.out" | head -n1)
    if [ -n "$line" ]; then
      answered=$line
      [ "$(jq -r .ok <<<"$line")" = true ]
      return
    fi
    sleep 0.1
  done
  echo "run.sh: $1 did not answer request $2 in ${3:-30} s; its log ends:" >&2
  tail -n 20 "$run/$1.log" >&2
  exit 1
}
# call NAME MEMBERS [SECONDS]: asks and waits for an ok reply, else stops.
call() {
  ask "$1" "$2"
  answer "$1" "$asked" "${3:-30}" || fail "$1 refused {$2}: $(jq -r .error <<<"$answered")"
}
# sleep_until TIME: sleeps until the $EPOCHREALTIME TIME (at once when it passed).
sleep_until() {
  local left
  left=$(awk -v t="$1" -v n="$EPOCHREALTIME" 'BEGIN { d = t - n; print (d > 0 ? d : 0) }')
  sleep "$left"
}
# calc EXPRESSION: its value, an expression of numbers this script made.
calc() { awk "BEGIN { printf \"%.6f\", $1 }"; }

t=$EPOCHREALTIME
start testnet 5 "$testnet" --control --resources-out "$run/resources"
for _ in $(seq 100); do grep -q '"event":"ready"' "$run/testnet.out" && break; sleep 0.1; done
grep -q '"event":"ready"' "$run/testnet.out" || fail "the test network did not start: $(tail -n 5 "$run/testnet.log")"
echo "the test network is ready on 127.0.0.1 ($(took "$t"))"
export TOVIK_RESOURCES="$run/resources"
# Where alice's location services say she is.
mkdir -p "$run/alice"
echo '{"latitude":52.52,"longitude":13.405,"accuracy":10,"name":"Alexanderplatz","locality":"Berlin"}' \
  >"$run/alice/location.json"
TOVIK_HOME="$run/alice" start alice 6 "$client" --control --audio-in "$run/in/microphone.wav" "$@"
TOVIK_HOME="$run/bob" start bob 7 "$client" --control --audio-out "$run/bob-out" "$@"
declare -A password
for name in alice bob; do
  # The password exists only here and on the client's stdin.
  password[$name]=$(od -An -N12 -tx1 /dev/urandom | tr -d ' \n')
  t=$EPOCHREALTIME
  call $name "\"op\":\"register\",\"username\":\"$name\",\"password\":\"${password[$name]}\""
  call $name '"op":"wait","event":"EVENT_ACCOUNT_CREATED","timeout":30' 31
  echo "$name registered ($(took "$t"))"
  t=$EPOCHREALTIME
  call $name "\"op\":\"signin\",\"username\":\"$name\",\"password\":\"${password[$name]}\""
  call $name '"op":"wait","event":"EVENT_SIGN_IN_COMPLETED","timeout":30' 31
  echo "$name signed in ($(took "$t"))"
  # The settings' history switch, off on a new device.
  call $name '"op":"history","enable":true'
done

# told TO ABOUT: how often the test network told TO of ABOUT's presence, left in
# $told. (No step runs in a subshell, which would lose the request ids it took.)
told() {
  call testnet '"op":"records"'
  told=$(jq --arg to "$1" --arg about "$2" '[.presence[] | select(.to == $to and .about == $about)] | length' \
    <<<"$answered")
}
t=$EPOCHREALTIME
call alice '"op":"add","username":"bob"'
call bob '"op":"add","username":"alice"'
heard_both=0
for _ in $(seq 100); do
  told alice bob
  if [ "$told" -gt 0 ]; then
    told bob alice
    [ "$told" -gt 0 ] && heard_both=1 && break
  fi
  sleep 0.1
done
[ "$heard_both" = 1 ] || fail "alice and bob did not hear each other's presence"
echo "alice and bob added each other and hear each other's presence ($(took "$t"))"

# talk AT: alice presses the talk button at the $EPOCHREALTIME AT and lets go 0.4 s
# after the phrase's end; the time she held it is left in $held.
talk() {
  sleep_until "$1"
  for _ in $(seq 20); do
    ask alice '"op":"talk","user":"bob"'
    answer alice "$asked" 15 && break
    # Her client may take a moment to read the presence the network sent.
    jq -r .error <<<"$answered" | grep -q '^no presence' || fail "alice's talk to bob: $(jq -r .error <<<"$answered")"
    sleep 0.1
  done
  local pressed=$EPOCHREALTIME
  sleep_until "$(calc "$1 + $phrase + 0.4")"
  call alice '"op":"release"'
  held=$(took "$pressed")
}
# heard N: waits for bob's Nth played voice segment (alert sounds, far shorter than
# the phrase, are skipped); its file is left in $heard_file, its length in $heard.
heard() {
  local file seconds found
  for _ in $(seq 150); do
    found=0
    while read -r file; do
      seconds=$(soxi -D "$file")
      awk -v s="$seconds" -v p="$phrase" 'BEGIN { exit !(s >= p / 2) }' || continue
      found=$((found + 1))
      if [ "$found" = "$1" ]; then
        heard_file=$file
        heard=$(printf '%.1f s' "$seconds")
        return 0
      fi
    done < <(jq -Rr 'fromjson? | select(.event == "audio_out_segment") | .file' "$run/bob.out")
    sleep 0.1
  done
  return 1
}
# compare FILE MIC_AT: the correlation of bob's FILE with the phrase and its
# mouth-to-ear time, for the phrase that began MIC_AT seconds into alice's
# microphone, left in $comparison.
compare() {
  call testnet "\"op\":\"compare\",\"reference\":\"$run/in/phrase.wav\",\"output\":\"$1\""
  local correlation offset start segment
  correlation=$(jq -r .correlation <<<"$answered")
  offset=$(jq -r .offset_ms <<<"$answered")
  start=$(jq -Rr 'fromjson? | select(.event == "audio_in_start") | .monotonic' "$run/alice.out" | head -n1)
  segment=$(basename "$1" .wav | sed 's/.*-at-//')
  comparison=$(awk -v c="$correlation" -v at="$segment" -v off="$offset" -v start="$start" -v mic="$2" \
    'BEGIN { printf "correlation %.2f, mouth-to-ear %.0f ms", c, (at + off / 1000 - (start + mic)) * 1000 }')
}

# Message 1 at the start of alice's microphone, message 2 after the phrase and 3 s.
first=$EPOCHREALTIME
talk "$first"
held1=$held
talk "$(calc "$first + $phrase + 3")"
held2=$held
for message in 1 2; do
  heard "$message" || fail "bob did not play message $message; his log ends: $(tail -n 5 "$run/bob.log")"
  mic=$(awk -v m="$message" -v p="$phrase" 'BEGIN { print (m - 1) * (p + 3) }')
  held_var=held$message
  compare "$heard_file" "$mic"
  echo "alice -> bob: voice ${!held_var}, heard $heard, $comparison$(
    [ "$message" = 1 ] && echo ' (first message: default jitter length)')"
done

# Bob goes away; what alice sends meanwhile reaches him when he signs in again.
t=$EPOCHREALTIME
told alice bob
before=$told
call bob '"op":"signout"'
call bob '"op":"wait","event":"EVENT_SIGN_OUT_COMPLETED","timeout":30' 31
# Alice hears bob leave before she sends.
for _ in $(seq 50); do
  told alice bob
  [ "$told" -gt "$before" ] && break
  sleep 0.1
done
away_text="Are you there, bob?"
call alice "\"op\":\"alert\",\"user\":\"bob\",\"text\":\"$away_text\""
talk "$(calc "$first + 2 * $phrase + 3 + $gap_away")"
call bob "\"op\":\"signin\",\"username\":\"bob\",\"password\":\"${password[bob]}\""
call bob '"op":"wait","event":"EVENT_SIGN_IN_COMPLETED","timeout":30' 31

# read_history NAME: asks for NAME's history; its entries, one JSON a line, go to
# $run/NAME.history.
read_history() {
  call "$1" '"op":"history"'
  jq -nRc --argjson id "$asked" --argjson count "$(jq .count <<<"$answered")" '
    [inputs | fromjson?] as $lines | ($lines | map(.id? == $id) | index(true)) as $at
    | $lines[:$at] | map(select(.event? == "history_entry")) | if $count == 0 then [] else .[-$count:] end | .[]' \
    "$run/$1.out" >"$run/$1.history"
}
# holds NAME WAY KIND COUNT [TEXT]: whether NAME's history holds COUNT entries of
# KIND going WAY ("in" or "out"), with TEXT in theirs when given.
holds() {
  [ "$(jq -s --arg way "$2" --arg kind "$3" --arg text "${5:-}" '
    [.[] | select(.incoming == ($way == "in") and .kind == $kind and ((.text // "") | contains($text)))] | length' \
    "$run/$1.history")" -ge "$4" ]
}
# until_holds NAME CHECK...: asks for NAME's history each second until the check passes.
until_holds() {
  local name=$1
  shift
  for _ in $(seq "${wait_seconds:-20}"); do
    read_history "$name"
    "$@" && return 0
    sleep 1
  done
  return 1
}
away_holds() { holds bob in am 1 "$away_text" && holds bob in ai 1; }
until_holds bob away_holds || fail "bob's history lacks alice's alert or voice from while he was away"
echo "bob went away; alice talked to him (voice $held) and sent an alert; he signed in again and his history shows both ($(took "$t"))"

# sent WHAT MEMBERS: alice's request to bob, and its transcript line.
sent() {
  local started=$EPOCHREALTIME
  call alice "$2"
  echo "alice -> bob: $1 ($(took "$started"))"
}
sent 'alert "Call me when you hear this"' '"op":"alert","user":"bob","text":"Call me when you hear this"'
# The picture: the README's own of the welcome screen.
sent 'picture welcome.png' "\"op\":\"picture\",\"user\":\"bob\",\"file\":\"$PWD/docs/screens/welcome.png\""
sent 'location Alexanderplatz, Berlin' '"op":"location","user":"bob"'

t=$EPOCHREALTIME
call bob '"op":"background"'
call testnet '"op":"device_push","to":"bob","kind":"voip"'
for _ in $(seq 100); do grep -qF '[QAD]PushKit CheckUser' "$run/bob.log" && break; sleep 0.1; done
grep -qF '[QAD]PushKit CheckUser' "$run/bob.log" || fail "bob did not answer the VoIP push"
call bob '"op":"state"'
[ "$(jq -r .signedIn <<<"$answered")" = true ] || fail "bob is signed out after the VoIP push"
echo "bob went to the background; a VoIP push woke him and he is still signed in ($(took "$t"))"

# Everything of the exchange, as each side keeps it.
exchange() {
  local name=$1 way=$2
  holds "$name" "$way" "$([ "$way" = out ] && echo ao || echo ai)" 3 && holds "$name" "$way" am 2 &&
    holds "$name" "$way" im 1 && holds "$name" "$way" loc 1
}
whole=0
until_holds alice exchange alice out && wait_seconds=10 until_holds bob exchange bob in && whole=1
# table NAME: the history as aligned columns, after a line that sums it up.
table() {
  jq -sr '
    def kind: {"ao": "voice", "ai": "voice", "am": "alert", "im": "picture", "loc": "location"}[.kind] // .kind;
    map(kind) as $all
    | (["voice", "alert", "picture", "location"] | map(. as $k | $all | map(select(. == $k)) | length
       | select(. > 0) | "\(.) \($k)")) as $known
    | ($all | map(select(IN("voice", "alert", "picture", "location") | not)) | length) as $other
    | ($known + (if $other > 0 then ["\($other) other"] else [] end) | join(", ")) as $kinds
    | (group_by(.status) | map("\(length) \(.[0].status)")) as $statuses
    | "\($kinds), \(if all(.status == "Delivered") then "all delivered" else $statuses | join(", ") end)"' \
    "$run/$1.history" | sed "s/^/$1's history: /"
  {
    printf '  time\tway\tkind\twith\tstatus\twhat\n'
    jq -r '
      def kind: {"ao": "voice", "ai": "voice", "am": "alert", "im": "picture", "loc": "location"}[.kind] // .kind;
      [(.wallTime // "" | .[11:19]), (if .incoming then "in" else "out" end), kind, .contact, .status,
       (if .duration_ms then "\(.duration_ms / 100 | round / 10) s" else (.text // "" | .[:40]) end)] | "  " + join("\t")' \
      "$run/$1.history"
  } | column -t -s $'\t'
}
table alice
table bob

t=$EPOCHREALTIME
call bob '"op":"quit"'
exec 7>&-
wait "${pid_of[bob]}" || true
TOVIK_HOME="$run/bob" start bob-again 8 "$client" --control "$@"
call bob-again '"op":"wait","event":"EVENT_SIGN_IN_COMPLETED","timeout":30' 31
call bob-again '"op":"quit"'
call alice '"op":"quit"'
echo "bob started again and signed in by himself ($(took "$t"))"
call testnet '"op":"quit"'
for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done

errors=$(for name in alice bob bob-again; do
  jq -Rr --arg name "$name" 'fromjson? | select(.event? == "EVENT_ERROR") | "\($name) \(.errorCode)"' "$run/$name.out"
done | sort | uniq -c | awk '{ printf "%s%s: EVENT_ERROR %s (%d)", sep, $2, $3, $1; sep = "; " }')
echo "error events: ${errors:-none}"

if [ "$raw" = 1 ]; then
  for name in testnet alice bob bob-again; do
    echo "--- $name"
    cat "$run/$name.out"
  done
fi
[ "$whole" = 1 ] || echo "run.sh: a history lacks part of the exchange (see the tables)" >&2
echo "run.sh: done in $(took "$begun"); kept in $run: the event lines (*.out), the logs (*.log) and bob's WAV files (bob-out/)"
trap - EXIT
[ "$whole" = 1 ]
