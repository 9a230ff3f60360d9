#!/usr/bin/env bash
# Converts a folder of 12-megapixel photos (4000 x 3000 JPEGs) to HTML at
# width 300 in one call of tessaglyph-convert with -j 2, against a shell loop
# that runs jp2a --html on each, and prints the wall time, the processor time
# (user and system) and the peak memory (the largest resident set of any
# process) of both, and the ratios. The wall times depend on what else the
# machine runs; the processor times much less. The photos are made into a temporary folder and removed after.
# Usage: bench/compare_batch.sh [BUILD_DIR] [PHOTOS] [JOBS]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
count="${2:-200}"
jobs="${3:-2}"
command -v jp2a >/dev/null || { echo "jp2a is not installed (apt-get install jp2a)"; exit 1; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time is not installed (apt-get install time)"; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/photos" "$work/ours" "$work/theirs"
# Three photos of different content, copied to make the folder; each file is
# read and decoded anew by both.
for i in 0 1 2; do
  QT_QPA_PLATFORM=offscreen "$build/make-samples" --photo $((4000 - i)) $((3000 - i)) \
    "$work/seed$i.jpg"
done
for i in $(seq -w 1 "$count"); do
  cp "$work/seed$((10#$i % 3)).jpg" "$work/photos/photo$i.jpg"
done
# Both read the same files once before timing, so both find them in the cache.
cat "$work"/photos/*.jpg >/dev/null

measure() { # LABEL COMMAND...: prints the wall time and peak memory, gives the wall seconds
  local label=$1
  shift
  /usr/bin/time -f "%e %U %S %M" -o "$work/time" "$@" >/dev/null
  read -r wall user system peak <"$work/time"
  cpu=$(awk -v u="$user" -v s="$system" 'BEGIN {printf "%.2f", u + s}')
  printf '%-30s %8.2f s wall %8.2f s processor %6d MB peak\n' "$label" "$wall" "$cpu" \
    $((peak / 1024)) >&2
  echo "$wall $cpu"
}
ours=$(measure "tessaglyph-convert -j $jobs" "$build/tessaglyph-convert" "$work"/photos/*.jpg \
  --width 300 -f html --output-dir "$work/ours" -j "$jobs")
theirs=$(measure "loop of jp2a --html" bash -c '
  for f in "$1"/photos/*.jpg; do
    jp2a --html --width=300 "$f" >"$1/theirs/$(basename "$f" .jpg).html"
  done' _ "$work")
[ "$(ls "$work/ours" | wc -l)" -eq "$count" ] || { echo "not every photo was converted"; exit 1; }
read -r ours_wall ours_cpu <<<"$ours"
read -r theirs_wall theirs_cpu <<<"$theirs"
awk -v a="$ours_wall" -v b="$theirs_wall" -v c="$ours_cpu" -v d="$theirs_cpu" -v n="$count" \
  'BEGIN {printf "%d photos: tessaglyph-convert takes %.2f x the loop'"'"'s wall time, %.2f x its processor time\n", n, a / b, c / d}'
