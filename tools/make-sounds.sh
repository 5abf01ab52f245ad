#!/bin/sh
# Remakes the bundled Ogg Vorbis sounds (needs sox and oggenc: Debian sox, vorbis-tools).
# The outputs are committed; the build does not run this.
#   click.ogg: 0.15 s, mono, 22050 Hz, a 880 Hz pluck with a fast fade.
set -eu
out="${1:-$(dirname "$0")/../data/data/share/main/other}"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$out"
sox -D -r 44100 -c 1 -n -b 16 "$tmp/click.wav" synth 0.15 pluck 880 fade q 0 0.15 0.12 vol 0.6 rate 22050
oggenc -Q -q 2 -s 7 -o "$out/click.ogg" "$tmp/click.wav"
