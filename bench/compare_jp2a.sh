#!/usr/bin/env bash
# Times tessaglyph-convert against jp2a on the same 4000 x 3000 JPEG at width
# 300, alternating the two with jpeg-floor (libjpeg alone writing the same
# rows: the least the job can cost), and prints the median CPU times and the
# medians of the ratios of each round's runs. Also the CPU time of a start
# that converts nothing (--version), which the libraries loaded cost.
# Usage: bench/compare_jp2a.sh [BUILD_DIR] [RUNS]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
runs="${2:-21}"
command -v jp2a >/dev/null || { echo "jp2a is not installed (apt-get install jp2a)"; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
photo="$work/photo.jpg"
QT_QPA_PLATFORM=offscreen "$build/make-samples" --photo 4000 3000 "$photo"
floor="$build/bench/jpeg-floor"
[ -x "$floor" ] || floor=""
if [ -n "$floor" ]; then
  "$build/tessaglyph-convert" "$photo" --width 300 >"$work/ours.txt"
  "$floor" "$photo" 300 >"$work/floor.txt"
  cmp -s "$work/ours.txt" "$work/floor.txt" || { echo "jpeg-floor does not write the same rows"; exit 1; }
fi

command -v perf >/dev/null || { echo "perf is not installed (apt-get install linux-perf)"; exit 1; }
batch=5
batched() { # COMMAND...: mean CPU milliseconds (task-clock) of a batch of runs
  perf stat -x, -e task-clock -r "$batch" -o "$work/stat" -- "$@" >/dev/null
  awk -F, '/task-clock/ {printf "%.2f", $1}' "$work/stat"
}
ours=() theirs=() floors=() starts=() ratios=() floor_ratios=()
for _ in $(seq "$runs"); do
  a=$(batched "$build/tessaglyph-convert" "$photo" --width 300)
  b=$(batched jp2a --width=300 "$photo")
  s=$(batched "$build/tessaglyph-convert" --version)
  ours+=("$a") theirs+=("$b") starts+=("$s")
  ratios+=($(awk -v a="$a" -v b="$b" 'BEGIN {printf "%.4f", a / b}'))
  if [ -n "$floor" ]; then
    f=$(batched "$floor" "$photo" 300)
    floors+=("$f")
    floor_ratios+=($(awk -v a="$f" -v b="$b" 'BEGIN {printf "%.4f", a / b}'))
  fi
done
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
echo "tessaglyph-convert --width 300:   median $(median "${ours[@]}") ms CPU over $runs rounds of $batch"
echo "jp2a --width=300:                 median $(median "${theirs[@]}") ms CPU"
echo "tessaglyph-convert --version:     median $(median "${starts[@]}") ms CPU"
echo "median ratio (tessaglyph-convert / jp2a): $(median "${ratios[@]}")"
if [ -n "$floor" ]; then
  echo "jpeg-floor (libjpeg alone):       median $(median "${floors[@]}") ms CPU"
  echo "median ratio (jpeg-floor / jp2a): $(median "${floor_ratios[@]}")"
fi
