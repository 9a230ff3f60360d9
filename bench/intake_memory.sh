#!/usr/bin/env bash
# Time and peak memory of taking large pictures, whole-process:
#  - 100 MP and 400 MP PNG and JPEG in the converter at width 300 (only the
#    level of the picture that the working image uses is kept), and as the
#    window takes them (the converter with a quarter turn loads a picture as
#    the window does: every level the page can use);
#  - the four hostile pictures of make-hostile (--large: the 16-bit PNG with
#    every row, 2.9 GB of samples), each answered by the converter;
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

"$build/make-hostile" "$work" $large
for name in icon.ico rgba16.png scans.jpg claim.tga; do
  measure "hostile $name --width 40" "$convert" "$work/$name" --width 40
done

for size in "10000 10000 100" "20000 20000 400"; do
  set -- $size
  for type in png jpg; do
    picture="$work/big$3.$type"
    "$build/make-hostile" --big "$1" "$2" "$picture"
    measure "$3 MP $type, converter --width 300" "$convert" "$picture" --width 300
    measure "$3 MP $type, as the window takes it" "$convert" "$picture" --rotate 90 --width 300
    rm -f "$picture"
  done
done

if command -v jp2a >/dev/null; then
  picture="$work/photo24.png"
  "$build/make-hostile" --big 6000 4000 "$picture"
  measure "24 MP png to text, converter --width 300" "$convert" "$picture" --width 300
  measure "24 MP png to text, jp2a --width=300" jp2a --width=300 "$picture"
fi
