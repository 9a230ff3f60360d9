#!/usr/bin/env bash
# Times a banner of a 2000-character line at 8, 36, 72 and 200 points as
# whole processes: the median CPU time (user + system) and peak memory over
# RUNS runs, the sizes taken in turn within each round, and each size's ratio
# to 8 points.
# - "line": BannerBench --line, the command's pipeline for one line (draw,
#   rows, bytes to standard output) without its bound on the cells;
# - "command": tessaglyph-banner itself, which refuses a banner of more than
#   4,000,000 cells before drawing it, so the larger sizes show that refusal.
# Then the in-process figures of BannerBench for the same line and for a
# keystroke in the window.
# Usage: bench/compare_banner.sh [BUILD_DIR] [RUNS]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
runs="${2:-7}"
sizes=(8 36 72 200)
text="$(printf 'Tessaglyph banner %.0s' $(seq 112) | cut -c1-2000)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
source "$root/bench/measure.sh"
measure() { MeasureRun "$work/err" "$@"; }

# table NAME COMMAND...: the command run with --size N for every size in turn.
table() {
  local name="$1"
  shift
  declare -A cpu mem status
  for _ in $(seq "$runs"); do
    for size in "${sizes[@]}"; do
      read -r c m s < <("$@" "$size")
      cp "$work/err" "$work/err.$size"
      cpu[$size]+="$c " mem[$size]+="$m " status[$size]=$s
    done
  done
  local base
  base="$(median ${cpu[8]})"
  for size in "${sizes[@]}"; do
    local t
    t="$(median ${cpu[$size]})"
    printf '%-8s %4d pt  %8.4f s  %6d MB  %6.1f x 8 pt' "$name" "$size" "$t" \
      $(($(median ${mem[$size]}) / 1024)) "$(awk -v a="$t" -v b="$base" 'BEGIN {print a / b}')"
    [ "${status[$size]}" = 0 ] || printf '  (exit %s: %s)' "${status[$size]}" "$(head -c 60 "$work/err.$size")"
    printf '\n'
  done
}
line() { measure "$build/bench/BannerBench" --line "$1"; }
banner() { measure "$build/tessaglyph-banner" "$text" --size "$1"; }

table line line
table command banner
"$build/bench/BannerBench" --benchmark_filter='LongLine|Keystroke' --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true 2>/dev/null | grep -E 'median|Benchmark'
