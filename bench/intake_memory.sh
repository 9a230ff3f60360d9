#!/usr/bin/env bash
# Time and peak memory of taking large pictures, whole-process:
#  - 100 MP and 400 MP PNG and JPEG in the converter at width 300 (only the
#    level of the picture that the working image uses is kept), and with a
#    quarter turn (read in full as the window reads it, keeping the levels
#    of the widest working image; the window also keeps the styles' sample
#    level of up to 100 MP);
#  - the four hostile pictures of make-hostile (--large: the 16-bit PNG with
#    every row, 2.9 GB of samples), each answered by the converter;
#  - the same pictures opened in the window itself, on Xvfb through its Open
#    dialog (xdotool): the CPU time from the double click until the program
#    is idle again, and the window's peak resident memory (VmHWM);
#  - large PNGs of every filter (the others' rows are under Paeth) and of
#    gray, gray and alpha, RGBA and 16-bit samples, in the converter;
#  - a 24 MP PNG to text against jp2a.
# Usage: bench/intake_memory.sh [BUILD_DIR] [--large]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
large="${2:-}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
convert="$build/tessaglyph-convert"
export QT_QPA_PLATFORM=offscreen

measure() { # LABEL COMMAND...: CPU seconds and peak resident memory
  local label="$1"
  shift
  /usr/bin/time -f "%U %S %M %x" -o "$work/time" "$@" >/dev/null 2>"$work/err" || true
  read -r user system peak status < <(tail -n 1 "$work/time")
  printf '%-44s cpu %6.2f s  peak %5d MB  status %s %s\n' "$label" \
    "$(awk -v u="$user" -v s="$system" 'BEGIN {print u + s}')" $((peak / 1024)) "$status" \
    "$(head -c 90 "$work/err" | tr '\n' ' ')"
}

# The window on its own X server, the settings skipping the first run.
window_ready=""
start_window() {
  mkdir -p "$work/app/images"
  cp "$build/tessaglyph" "$work/app/"
  printf '[Options]\r\nfirstStart=0\r\n' >"$work/app/tessaglyph.ini"
  source "$root/tests/x11_support.sh"
  StartXvfb "$work"
  trap 'StopXvfb; rm -rf "$work"' EXIT
  window_ready=1
}
measure_window() { # LABEL PICTURE: opens it in a new window, waits until idle
  local label="$1" picture="$2"
  command -v xdotool >/dev/null && command -v Xvfb >/dev/null || return 0
  [ -n "$window_ready" ] || start_window
  rm -f "$work/app/images/"*
  ln -s "$picture" "$work/app/images/$(basename "$picture")"
  DISPLAY="$display" QT_QPA_PLATFORM=xcb "$work/app/tessaglyph" >/dev/null 2>&1 &
  local app=$! window="" dialog="" before
  for _ in $(seq 300); do
    window=$(DISPLAY="$display" xdotool search --onlyvisible --pid "$app" --name '^Tessaglyph 1\.72$' 2>/dev/null | head -1 || true)
    [ -n "$window" ] && break
    sleep 0.1
  done
  sleep 0.5
  # Ctrl+O until the Open dialog shows: a key may come before the window
  # takes keys.
  for _ in 1 2 3 4 5; do
    DISPLAY="$display" xdotool windowfocus --sync "$window" 2>/dev/null || true
    DISPLAY="$display" xdotool key --window "$window" ctrl+o 2>/dev/null
    for _ in $(seq 60); do
      dialog=$(DISPLAY="$display" xdotool search --onlyvisible --pid "$app" --name '.' 2>/dev/null | grep -vx "$window" | tail -1 || true)
      [ -n "$dialog" ] && break 2
      sleep 0.05
    done
  done
  sleep 0.5
  # A double click on the picture, the first in the list, until the dialog
  # goes (the list may not be filled yet); the CPU counts from the click that
  # opened it.
  for _ in 1 2 3 4 5; do
    before=$(awk '{print $14 + $15}' "/proc/$app/stat")
    DISPLAY="$display" xdotool mousemove --window "$dialog" 138 70 click --repeat 2 --delay 80 1 2>/dev/null
    for _ in $(seq 40); do
      DISPLAY="$display" xdotool search --onlyvisible --pid "$app" --name '.' 2>/dev/null | grep -qx "$dialog" || break 2
      sleep 0.05
    done
  done
  local last current quiet=0
  last=$before
  for _ in $(seq 1200); do
    sleep 0.1
    current=$(awk '{print $14 + $15}' "/proc/$app/stat")
    if [ "$current" = "$last" ]; then
      quiet=$((quiet + 1))
      [ "$quiet" -ge 10 ] && break
    else
      quiet=0
      last=$current
    fi
  done
  local peak
  peak=$(awk '/VmHWM/ {print $2}' "/proc/$app/status")
  kill "$app" 2>/dev/null || true
  wait "$app" 2>/dev/null || true
  printf '%-44s cpu %6.2f s  peak %5d MB\n' "$label" \
    "$(awk -v a="$before" -v b="$last" -v t="$(getconf CLK_TCK)" 'BEGIN {print (b - a) / t}')" \
    $((peak / 1024))
}

"$build/make-hostile" "$work" $large
for name in icon.ico rgba16.png work.png scans.jpg claim.tga; do
  measure "hostile $name --width 40" "$convert" "$work/$name" --width 40
  measure_window "hostile $name, opened in the window" "$work/$name"
done

for size in "10000 10000 100" "20000 20000 400"; do
  set -- $size
  for type in png jpg; do
    picture="$work/big$3.$type"
    "$build/make-hostile" --big "$1" "$2" "$picture"
    measure "$3 MP $type, converter --width 300" "$convert" "$picture" --width 300
    measure "$3 MP $type, as the window takes it" "$convert" "$picture" --rotate 90 --width 300
    measure_window "$3 MP $type, opened in the window" "$picture"
    rm -f "$picture"
  done
done

# Large PNGs of the other filters and kinds, in the converter: the rows under
# Sub, Average and Paeth are undone in waves, the samples turned into RGB in
# SIMD lanes. 16-bit RGBA at its limit of 1.6 GB of samples.
for made in "0 2/8 20000 20000 RGB, every row none" "1 2/8 20000 20000 RGB, every row sub" \
  "2 2/8 20000 20000 RGB, every row up" "3 2/8 20000 20000 RGB, every row average" \
  "3 0/8 20000 20000 gray, every row average" "1 4/8 20000 20000 gray+alpha, every row sub" \
  "4 6/8 20000 20000 RGBA, every row paeth" "1 6/16 14000 14000 RGBA 16-bit, every row sub"; do
  set -- $made
  picture="$work/kind.png" w="$3" h="$4"
  "$build/make-hostile" --big "$w" "$h" "$picture" "$1" "$2"
  shift 4
  measure "$((w * h / 1000000)) MP png, $*, converter --width 300" "$convert" "$picture" --width 300
  rm -f "$picture"
done

# The formats that Qt's readers decode whole: at their limit (49 MP, 24 MP
# for GIF) and just over it, made from a PNG by ImageMagick.
if command -v convert >/dev/null; then
  for made in "bmp 7000 7000" "tif 7000 7000" "webp 7000 7000" "gif 4900 4900" "bmp 7200 7200"; do
    set -- $made
    "$build/make-hostile" --big "$2" "$3" "$work/source.png"
    picture="$work/picture-$2.$1"
    convert "$work/source.png" "$picture" 2>/dev/null || continue
    measure "$1 $2x$3, converter --width 300" "$convert" "$picture" --width 300
    measure_window "$1 $2x$3, opened in the window" "$picture"
    rm -f "$picture" "$work/source.png"
  done
fi

if command -v jp2a >/dev/null; then
  picture="$work/photo24.png"
  "$build/make-hostile" --big 6000 4000 "$picture"
  measure "24 MP png to text, converter --width 300" "$convert" "$picture" --width 300
  measure "24 MP png to text, jp2a --width=300" jp2a --width=300 "$picture"
fi
