#!/bin/sh
# Remakes the bundled music (needs sox and oggenc: Debian sox, vorbis-tools).
# The outputs are committed; the build does not run this.
#   music_a.ogg: about 8 s, mono, 22050 Hz, a plucked arpeggio in C major (played in chunks).
#   music_b.ogg: about 4 s, mono, 22050 Hz, a slower plucked phrase in A minor (decoded whole).
set -eu
out="${1:-$(dirname "$0")/../data/data/share/main/other}"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$out"

# phrase NAME SECONDS_PER_NOTE NOTE...: one plucked note after another.
phrase() {
  name=$1 length=$2
  shift 2
  i=0
  for note in "$@"; do
    i=$((i + 1))
    sox -D -r 44100 -c 1 -n -b 16 "$tmp/$name-$(printf %02d $i).wav" \
      synth "$length" pluck "$note" fade q 0.005 "$length" 0.08 vol 0.5
  done
  sox -D "$tmp/$name"-*.wav -r 22050 "$tmp/$name.wav"
}

phrase a 0.25 C4 E4 G4 C5 E5 C5 G4 E4 F4 A4 C5 F5 A5 F5 C5 A4 \
              G3 B3 D4 G4 B4 G4 D4 B3 C4 E4 G4 C5 E5 G5 E5 C5
phrase b 0.5 A3 C4 E4 A4 G4 E4 D4 E4

oggenc -Q -q 0 -s 3 -o "$out/music_a.ogg" "$tmp/a.wav"
oggenc -Q -q 0 -s 4 -o "$out/music_b.ogg" "$tmp/b.wav"
