#!/usr/bin/env bash
# The quality harness: each tool's terminal picture of each photo at 60 and
# 100 columns, drawn in one monospace font at 8 x 16 pixel cells and scored
# against the photo scaled to the same size (build/bench/ArtQuality: SSIM of
# 4 x 4 block means, higher is better; mean CIE76 colour error, lower is
# better). Peers that are not installed are left out (apt-get install chafa
# jp2a caca-utils).
# Every tool is given the same size: the columns asked for and the rows of
# the photo in 8 x 16 cells (chafa and jp2a take a cell of 1:2 by themselves,
# img2txt is told the rows, and the converter's font is DejaVu Sans Mono at
# 9 points, whose 7 x 14 pixel cell is 1:2 too). A picture of another size
# is marked with its size.
# Usage: bench/quality.sh [BUILD_DIR] PHOTO...
# Without photos it takes the sample photographs of python3-skimage.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
if [ $# -gt 0 ] && [ -d "$1" ]; then build="$1"; shift; fi
photos=("$@")
if [ ${#photos[@]} -eq 0 ]; then
  data=/usr/lib/python3/dist-packages/skimage/data
  photos=("$data/chelsea.png" "$data/coffee.png" "$data/rocket.jpg" "$data/motorcycle_left.png")
fi
font="DejaVu Sans Mono"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
ascii="$(printf '%s' ' !"#$%&'"'"'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\]^_`abcdefghijklmnopqrstuvwxyz{|}~')"
convert=("$build/tessaglyph-convert" -f ansi --font "$font" --font-size 9)

# name|command with @PHOTO@ and @COLUMNS@
tools=(
  "tessaglyph classic|${convert[*]@Q} --columns @COLUMNS@ @PHOTO@"
  "tessaglyph shapes (ASCII)|${convert[*]@Q} --style shapes --symbols ${ascii@Q} --columns @COLUMNS@ @PHOTO@"
  "tessaglyph shapes (preset)|${convert[*]@Q} --style shapes --columns @COLUMNS@ @PHOTO@"
  "tessaglyph blocks|${convert[*]@Q} --style blocks --columns @COLUMNS@ @PHOTO@"
  "tessaglyph braille|${convert[*]@Q} --style braille --columns @COLUMNS@ @PHOTO@"
)
command -v chafa >/dev/null && tools+=(
  "chafa -s N|chafa -c full -s @COLUMNS@ @PHOTO@"
  "chafa --symbols ascii|chafa -c full --symbols ascii -s @COLUMNS@ @PHOTO@")
command -v jp2a >/dev/null && tools+=("jp2a --colors|jp2a --colors --width=@COLUMNS@ @PHOTO@")
command -v img2txt >/dev/null && tools+=("img2txt|img2txt -f ansi -W @COLUMNS@ -H @ROWS@ @PHOTO@")

header="| tool |"
rule="|---|"
for photo in "${photos[@]}"; do
  for columns in 60 100; do
    header+=" $(basename "${photo%.*}") $columns |"
    rule+="---|"
  done
done
echo "SSIM / mean colour error (delta E) of each tool's picture"
echo "$header"
echo "$rule"
for entry in "${tools[@]}"; do
  name="${entry%%|*}"
  template="${entry#*|}"
  row="| $name |"
  for photo in "${photos[@]}"; do
    # jp2a reads JPEG and PNG; others get the photo as given.
    for columns in 60 100; do
      command="${template//@PHOTO@/${photo@Q}}"
      command="${command//@COLUMNS@/$columns}"
      rows="$(QT_QPA_PLATFORM=offscreen "$build/bench/ArtQuality" --rows "$photo" "$columns" 2>/dev/null)"
      command="${command//@ROWS@/$rows}"
      out="$work/out.ans"
      if eval "$command" >"$out" 2>/dev/null && [ -s "$out" ]; then
        read -r ssim error size < <(QT_QPA_PLATFORM=offscreen "$build/bench/ArtQuality" "$photo" "$out" "$font" 2>/dev/null)
        if [ "$size" = "${columns}x$rows" ]; then
          row+=" $ssim / $error |"
        else
          row+=" $ssim / $error ($size) |"
        fi
      else
        row+=" - |"
      fi
    done
  done
  echo "$row"
done
