#!/usr/bin/env bash
# The install rules: what `cmake --install` puts where, and that the
# installed converter finds its way without the build folder.
set -euo pipefail
build=${1:?build folder}
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
fail() { echo "install_test: $*" >&2; exit 1; }
for f in bin/tessaglyph bin/tessaglyph-convert bin/tessaglyph-banner; do
  [ -x "$prefix/$f" ] || fail "$f is not installed as a program"
done
for lang in English Russian Arabic French SimplifiedChinese; do
  [ -f "$prefix/share/tessaglyph/language/$lang.ini" ] || fail "language $lang missing"
done
ls "$prefix"/share/tessaglyph/images/*.png >/dev/null 2>&1 || fail "no sample pictures"
[ -f "$prefix/share/doc/tessaglyph/README.md" ] || fail "no README for Help, Contents"
[ ! -e "$prefix/share/tessaglyph/images/.made" ] || fail "the build's stamp was installed"
desktop="$prefix/share/applications/tessaglyph.desktop"
[ -f "$desktop" ] || fail "no desktop entry"
grep -qx 'Exec=tessaglyph %f' "$desktop" || fail "desktop entry does not start tessaglyph with a file"
grep -qx 'Icon=tessaglyph' "$desktop" || fail "desktop entry names no icon"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$desktop" || fail "desktop entry is not valid"
fi
icon="$prefix/share/icons/hicolor/scalable/apps/tessaglyph.svg"
[ -f "$icon" ] || fail "no icon"
grep -q '<svg' "$icon" || fail "the icon is no SVG drawing"
sample=$(ls "$prefix"/share/tessaglyph/images/*.png | head -1)
out=$(cd / && "$prefix/bin/tessaglyph-convert" --width 20 "$sample")
[ "$(printf '%s\n' "$out" | head -1 | tr -d '\r' | wc -c)" -eq 41 ] || fail "the installed converter gave: $out"

# The man pages read with man, and every option of the help in them.
for program in tessaglyph-convert tessaglyph-banner; do
  page="$prefix/share/man/man1/$program.1"
  [ -f "$page" ] || fail "no man page $program.1"
  text=$(LC_ALL=C MANWIDTH=100 man -l "$page" 2>&1 >/dev/null) || fail "man cannot read $program.1"
  [ -z "$text" ] || fail "man warns about $program.1: $text"
  text=$(LC_ALL=C MANWIDTH=100 man -l "$page" 2>/dev/null | col -b)
  for section in NAME SYNOPSIS DESCRIPTION EXAMPLES "SEE ALSO"; do
    grep -q "^$section" <<<"$text" || fail "$program.1 has no $section"
  done
  grep -q "^       $program - " <<<"$text" || fail "$program.1 names no purpose"
  for option in $("$prefix/bin/$program" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
    grep -q -- "$option" <<<"$text" || fail "$program.1 lacks $option"
  done
done

# The bash completion, where bash-completion looks, offers the options and
# their values from the installed programs.
completions="$prefix/share/bash-completion/completions"
complete_words() { # PROGRAM WORD... : the completions of the last word
  bash -c '
    source "$1"; shift
    COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
    _tessaglyph_complete
    printf "%s\n" "${COMPREPLY[@]}"' _ "$completions/$1" "${@:2}"
}
export PATH="$prefix/bin:$PATH"
for program in tessaglyph-convert tessaglyph-banner; do
  [ -f "$completions/$program" ] || fail "no bash completion for $program"
  offered=$(complete_words "$program" "$program" "--" | sort -u)
  expected=$("$prefix/bin/$program" --help | grep -o -- '^  -[^ ]*\(, --[a-z-]*\)\?' |
    grep -o -- '--[a-z-]*' | sort -u)
  [ "$offered" = "$expected" ] || fail "$program completes '--' as: $offered"
done
[ "$(complete_words tessaglyph-convert tessaglyph-convert -f h | tr '\n' ' ')" = "html " ] ||
  fail "tessaglyph-convert -f h does not complete to html"
[ "$(complete_words tessaglyph-banner tessaglyph-banner x --align "" | tr '\n' ' ')" = "left center right " ] ||
  fail "tessaglyph-banner --align completes wrongly"
[ "$(complete_words tessaglyph-banner tessaglyph-banner --mo | tr '\n' ' ')" = "--mode " ] ||
  fail "tessaglyph-banner --mo does not complete"
touch "$prefix/picture-one.png"
[ "$(cd "$prefix" && complete_words tessaglyph-convert tessaglyph-convert pict)" = "picture-one.png" ] ||
  fail "tessaglyph-convert does not complete picture files"
echo "install_test: ok"
