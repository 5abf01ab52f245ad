#!/usr/bin/env bash
# Runs the real program from its build root, as `make run` does, and checks one behaviour.
# usage: program_test.sh CASE PROGRAM BUILD_ROOT CLOSE_TOOL
#   window     the window appears with its title, shows the title background, and a close request ends it (148)
#   sigterm    SIGTERM ends it like a close request (148)
#   no-display without a display start-up fails: "Error" on standard error, status 108
#   no-xml     a required XML file missing from the data: status 255
#   music      the music really plays (recorded by the wave device, not silent)
#   no-device  without a sound device: the "Warning" text, then the program runs on (148 at the end)
#   idle       at 60 frames a second the main loop sleeps: its thread's CPU time stays well below wall time
set -u
case_name=$1 program=$2 root=$3 close_tool=$4
work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; rm -rf "$work"' EXIT
export QEN_NO_MESSAGE_BOX=1
export ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}

fail() {
  echo "FAIL: $*" >&2
  echo "--- program's standard error:" >&2
  cat "$work/stderr" >&2 2>/dev/null
  exit 1
}

# start [DIR]: starts the program in DIR (the build root by default) in the background.
start() {
  (cd "${1:-$root}" && exec "$program") >"$work/stdout" 2>"$work/stderr" &
  pid=$!
}

# finish: waits for the program (at most 20 s) and sets status.
finish() {
  for _ in $(seq 1 200); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && fail "the program did not end"
  wait "$pid"
  status=$?
  pid=
}

# window_id: the program's window once it is mapped (empty after 20 s).
window_id() {
  for _ in $(seq 1 200); do
    id=$(xdotool search --onlyvisible --class QENBROOK 2>/dev/null | head -n 1)
    [ -n "$id" ] && { echo "$id"; return; }
    kill -0 "$pid" 2>/dev/null || return
    sleep 0.1
  done
}

expect_status() {
  [ "$status" = "$1" ] || fail "exit status $status, expected $1"
}

# pixel X Y: "r g b" of the screenshot at X, Y.
pixel() {
  python3 - "$work/screen.ppm" "$1" "$2" <<'EOF'
import sys
data = open(sys.argv[1], "rb").read()
# Binary PPM: "P6", width, height, maximum, one blank, then the samples.
fields, at = [], 0
while len(fields) < 4:
    while data[at : at + 1].isspace():
        at += 1
    start = at
    while not data[at : at + 1].isspace():
        at += 1
    fields.append(data[start:at])
if fields[0] != b"P6" or fields[3] != b"255":
    sys.exit("not an 8-bit binary PPM")
width, x, y = int(fields[1]), int(sys.argv[2]), int(sys.argv[3])
at += 1 + (y * width + x) * 3
print(data[at], data[at + 1], data[at + 2])
EOF
}

# green R G B: clearly green.
green() {
  [ "$2" -gt 60 ] && [ "$2" -gt $(($1 + 30)) ] && [ "$2" -gt $(($3 + 20)) ]
}

case $case_name in
window)
  start
  id=$(window_id)
  [ -n "$id" ] || fail "no window of class QENBROOK"
  # The title is the string table's "windowtitle" text; a table without that key answers the key itself.
  expected=$(awk -F, '$1 == "windowtitle" { print $2 }' "$(dirname "$0")/../../../tools/strings/en.csv")
  # The window opens untitled; start-up names it.
  for _ in $(seq 1 80); do
    title=$(xdotool getwindowname "$id")
    [ "$title" = "${expected:-windowtitle}" ] && break
    sleep 0.25
  done
  [ "$title" = "${expected:-windowtitle}" ] || fail "window title '$title', expected '${expected:-windowtitle}'"
  # The felt-green background: green at the centre, darker towards a corner; black outside the window.
  # The first frame follows the loading of the data: wait for it (and for the window's final place).
  for _ in $(seq 1 80); do
    geometry=$(xdotool getwindowgeometry "$id")
    read -r x y <<<"$(echo "$geometry" | sed -nE 's/.*Position: ([0-9]+),([0-9]+).*/\1 \2/p')"
    size=$(echo "$geometry" | sed -nE 's/.*Geometry: ([0-9]+x[0-9]+).*/\1/p')
    import -window root -depth 8 "ppm:$work/screen.ppm" || fail "no screenshot"
    read -r r g b <<<"$(pixel $((x + 512)) $((y + 384)))"
    green "$r" "$g" "$b" && break
    sleep 0.25
  done
  [ "$size" = 1024x768 ] || fail "window size $size"
  green "$r" "$g" "$b" || fail "centre pixel $r $g $b is not green"
  read -r r2 g2 b2 <<<"$(pixel $((x + 4)) $((y + 4)))"
  if [ "$g2" -le 10 ] || [ "$g2" -ge "$g" ]; then fail "corner pixel $r2 $g2 $b2 is not a darker green"; fi
  if [ "$x" -gt 0 ]; then
    read -r r3 g3 b3 <<<"$(pixel $((x - 1)) $((y + 384)))"
    [ $((r3 + g3 + b3)) -eq 0 ] || fail "pixel left of the window is $r3 $g3 $b3"
  fi
  "$close_tool" "$id" || fail "could not send the close request"
  finish
  expect_status 148
  ! grep -q "^Error" "$work/stderr" || fail "an error was reported"
  ;;
sigterm)
  start
  [ -n "$(window_id)" ] || fail "no window"
  sleep 0.5
  kill -TERM "$pid"
  finish
  expect_status 148
  ;;
no-display)
  # No X server and no driver named: the program must not fall back to an invisible display.
  (cd "$root" && exec env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 20 "$program") \
    >"$work/stdout" 2>"$work/stderr"
  status=$?
  expect_status 108
  grep -q "^Error: " "$work/stderr" || fail "no \"Error\" text on standard error"
  ;;
no-xml)
  # A base folder of our own: the bundled data without "sound.xml" in its archive.
  cp -a "$root/Resources" "$work/base-Resources"
  mkdir "$work/base"
  mv "$work/base-Resources" "$work/base/Resources"
  cp "$root/archive.password" "$work/base/"
  archive="$work/base/Resources/data/share/main/other"
  mv "$archive" "$work/other.zip"
  zip -q -d "$work/other.zip" sound.xml || fail "sound.xml is not in the archive"
  mv "$work/other.zip" "$archive"
  start "$work/base"
  finish
  expect_status 255
  grep -q "sound.xml" "$work/stderr" || fail "the missing file is not named"
  ;;
music)
  cat >"$work/alsoft.conf" <<EOF
[general]
frequency=44100
channels=stereo
sample-type=int16
[wave]
file=$work/out.wav
EOF
  export ALSOFT_DRIVERS=wave ALSOFT_CONF="$work/alsoft.conf"
  start
  [ -n "$(window_id)" ] || fail "no window"
  sleep 3
  kill -TERM "$pid"
  finish
  expect_status 148
  [ -s "$work/out.wav" ] || fail "nothing was recorded"
  python3 - "$work/out.wav" <<'EOF' || fail "the recording is silent"
import struct, sys
data = open(sys.argv[1], "rb").read()
at = data.find(b"data")
samples = struct.unpack("<%dh" % ((len(data) - at - 8) // 2), data[at + 8 : at + 8 + ((len(data) - at - 8) // 2) * 2])
frames = len(samples) // 2
# 10 ms windows that are clearly audible.
windows = [max(abs(s) for s in samples[i : i + 882]) for i in range(0, len(samples) - 882, 882)]
loud = sum(1 for w in windows if w > 1000)
print("recorded %.2f s, peak %d, %d of %d windows audible" % (frames / 44100.0, max(windows or [0]), loud, len(windows)))
sys.exit(0 if frames > 44100 and loud > len(windows) // 4 else 1)
EOF
  ;;
no-device)
  export ALSOFT_DRIVERS=none
  start
  [ -n "$(window_id)" ] || fail "no window without a sound device"
  sleep 1
  kill -0 "$pid" 2>/dev/null || fail "the program stopped"
  kill -TERM "$pid"
  finish
  expect_status 148
  grep -qx "Warning: No sound device has been detected. The game will continue without audio." "$work/stderr" ||
    fail "no \"Warning\" text"
  ;;
idle)
  start
  [ -n "$(window_id)" ] || fail "no window"
  sleep 1
  ticks() { awk '{ print $14 + $15 }' "$1"; }
  main0=$(ticks "/proc/$pid/task/$pid/stat") all0=$(ticks "/proc/$pid/stat") t0=$(date +%s%N)
  sleep 3
  main1=$(ticks "/proc/$pid/task/$pid/stat") all1=$(ticks "/proc/$pid/stat") t1=$(date +%s%N)
  hz=$(getconf CLK_TCK)
  wall=$(((t1 - t0) / 10000000)) # in 1/100 s
  main=$(((main1 - main0) * 100 / hz)) all=$(((all1 - all0) * 100 / hz))
  echo "over $wall/100 s: main thread $main/100 s CPU, whole process (with the software renderer) $all/100 s"
  kill -TERM "$pid"
  finish
  expect_status 148
  [ $((main * 4)) -lt "$wall" ] || fail "the main loop used $main/100 s of CPU in $wall/100 s"
  ;;
*)
  echo "unknown case $case_name" >&2
  exit 2
  ;;
esac
echo "$case_name: ok"
