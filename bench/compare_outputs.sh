#!/usr/bin/env bash
# Times the converter's documents as whole processes: the median CPU time
# (user + system) and the median peak memory of each job, and for the HTML
# page the median of the ratios to jp2a --html timed alternately in the same
# run. With a second converter (an earlier build) every job is also timed with
# it, alternately, so both figures come from the same run.
# Usage: bench/compare_outputs.sh [BUILD_DIR] [RUNS] [OTHER_CONVERTER]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
runs="${2:-7}"
other="${3:-}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
photo="$work/photo.jpg"
tall="$work/tall.png"
QT_QPA_PLATFORM=offscreen "$build/make-samples" --photo 4000 3000 "$photo"
QT_QPA_PLATFORM=offscreen "$build/make-samples" --photo 1000 10000 "$tall"

median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
source "$root/bench/measure.sh"
# Runs a command once; prints "SECONDS KILOBYTES" (MeasureRun), or shows its
# error and fails.
measure() {
  local seconds kilobytes status
  read -r seconds kilobytes status < <(MeasureRun "$work/err" "$@")
  [ "$status" = 0 ] || { cat "$work/err" >&2; return 1; }
  echo "$seconds $kilobytes"
}
# job NAME ARGS...: the converter's median figures, and the other's.
job() {
  local name="$1"
  shift
  local cpu=() mem=() ocpu=() omem=()
  for _ in $(seq "$runs"); do
    read -r c m < <(measure "$build/tessaglyph-convert" "$@")
    cpu+=("$c") mem+=("$m")
    if [ -n "$other" ]; then
      read -r c m < <(measure "$other" "$@")
      ocpu+=("$c") omem+=("$m")
    fi
  done
  printf '%-30s %7.4f s %6d MB' "$name" "$(median "${cpu[@]}")" $(($(median "${mem[@]}") / 1024))
  if [ -n "$other" ]; then
    printf '   other: %7.4f s %6d MB' "$(median "${ocpu[@]}")" $(($(median "${omem[@]}") / 1024))
  fi
  printf '\n'
}

for f in gif png bmp jpg; do
  job "12 MP JPEG -w 300 -f $f" "$photo" --width 300 -f "$f" -o "$work/out.$f"
  ls -l "$work/out.$f" | awk '{printf "%-30s %d bytes\n", "  size", $5}'
done
# The GIF palette's mean error a channel (0 to 255) against the lossless PNG.
error_of() {
  "$1" "$photo" --width 300 -f gif -o "$work/e.gif" && "$1" "$photo" --width 300 -f png -o "$work/e.png"
  QT_QPA_PLATFORM=offscreen "$build/bench/OutputBench" --mean-error "$work/e.gif" "$work/e.png"
}
echo "gif mean error: $(error_of "$build/tessaglyph-convert")${other:+, other: $(error_of "$other")}"
for f in gif png bmp jpg; do
  job "1000x10000 -w 300 -f $f" "$tall" --width 300 -f "$f" -o "$work/tall-out.$f"
done
job "12 MP JPEG -w 300 -f html" "$photo" --width 300 -f html -o "$work/out.htm"
job "12 MP JPEG -w 60, 4 turns 45" "$photo" --width 60 --rotate 45 --rotate 45 --rotate 45 \
  --rotate 45 -o "$work/turned.txt"

# The HTML page against jp2a's, alternately.
if command -v jp2a >/dev/null; then
  ours=() theirs=() ratios=()
  for _ in $(seq "$runs"); do
    read -r a _ < <(measure "$build/tessaglyph-convert" "$photo" --width 300 -f html)
    read -r b _ < <(measure jp2a --width=300 --html "$photo")
    ours+=("$a") theirs+=("$b")
    ratios+=($(awk -v a="$a" -v b="$b" 'BEGIN {printf "%.4f", a / b}'))
  done
  echo "html: ours $(median "${ours[@]}") s, jp2a --html $(median "${theirs[@]}") s," \
    "median ratio $(median "${ratios[@]}")"
fi
