#!/bin/sh
# Remakes the Ogg Vorbis fixtures of the sound tests (needs sox and oggenc).
#   tone-short.ogg: 0.5 s, mono, 22050 Hz, 440 Hz sine.
#   tone-long.ogg:  132000 frames (about 3 s), stereo, 44100 Hz, 330 Hz sine; its decoded size
#                   is exactly 11 chunks of 48000 bytes.
set -eu
out="${1:-$(dirname "$0")/../tests/engine/audio/fixtures}"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$out"
sox -D -r 22050 -c 1 -n -b 16 "$tmp/short.wav" synth 0.5 sine 440 vol 0.5
sox -D -r 44100 -c 2 -n -b 16 "$tmp/long.wav" synth 132000s sine 330 vol 0.5
oggenc -Q -q 0 -s 1 -o "$out/tone-short.ogg" "$tmp/short.wav"
oggenc -Q -q -1 -s 2 -o "$out/tone-long.ogg" "$tmp/long.wav"
