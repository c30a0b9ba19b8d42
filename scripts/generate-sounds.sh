#!/bin/sh
# Writes the default alert sounds (short tones, 16-bit mono 16 kHz WAV) into
# resources/sounds with sox. Each stays well under the two seconds an alert may
# last before it is cut short.
set -eu
OUT="$(dirname "$0")/../resources/sounds"
mkdir -p "$OUT"

tone() {  # name, then sox synth arguments
    name=$1
    shift
    sox -q -n -r 16000 -b 16 -c 1 "$OUT/$name.wav" synth "$@" fade 0.005 0 0.02 gain -6
}

tone outgoing 0.12 sine 880
tone pttup 0.1 sine 660
tone incoming 0.1 sine 740 : synth 0.1 sine 988
tone over 0.15 sine 520
tone error 0.3 square 220 gain -6
tone alert 0.2 sine 1046 : synth 0.2 sine 1318
tone connection_lost 0.25 sine 440 : synth 0.25 sine 330
tone connection_found 0.25 sine 330 : synth 0.25 sine 440
tone kicked 0.4 sawtooth 200 gain -6
tone image_message 0.15 sine 1175 : synth 0.15 sine 1568
tone pttup_offline 0.15 sine 660 : synth 0.1 sine 440
tone channel_alert 0.2 triangle 880 : synth 0.2 triangle 1175
tone local_notification 0.2 sine 988
tone location 0.15 sine 784 : synth 0.15 sine 1046
tone new_conversation 0.12 sine 880 : synth 0.12 sine 1175
