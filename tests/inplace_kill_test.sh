#!/usr/bin/env bash
# Kills the converter (kill -9) while it writes a file in place: a page its
# user may write, in a folder the user may not, so no file can be made beside
# it. After every kill the old page is whole, or the new one is, or the next
# run of the converter names the copy of the old content, and the command it
# gives puts the old bytes back.
set -euo pipefail
build="$1"
if [ "$(id -u)" -ne 0 ] || ! command -v setpriv >/dev/null || ! getent passwd nobody >/dev/null; then
  echo "skipped: needs root, setpriv and the user nobody"
  exit 0
fi
work="$(mktemp -d)"
cleanup() {
  [ -n "${converter:-}" ] && kill -9 "$converter" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
chmod 755 "$work"
mkdir "$work/cache" "$work/pages"
chown nobody "$work/cache"
uid=$(id -u nobody)
gid=$(id -g nobody)
as_nobody() {
  env XDG_CACHE_HOME="$work/cache" HOME="$work/cache" \
    setpriv --reuid="$uid" --regid="$gid" --clear-groups "$@"
}
# 300 x 3000 cells: about 26 MB of HTML.
"$build/make-hostile" --big 600 6000 "$work/tall.png"
"$build/make-hostile" --big 40 30 "$work/small.png"
head -c 3000000 /dev/urandom | base64 >"$work/old.htm"
page="$work/pages/page.htm"
unfinished="$work/cache/tessaglyph/unfinished"

# At least six runs, and more (up to twenty) until one was stopped within
# the write: on a loaded machine the kill can miss the write a few times.
midway=0
run=0
while [ "$run" -lt 6 ] || { [ "$midway" -eq 0 ] && [ "$run" -lt 20 ]; }; do
  run=$((run + 1))
  cp "$work/old.htm" "$page"
  chown nobody "$page"
  # exec: the process killed is the converter itself.
  (exec env XDG_CACHE_HOME="$work/cache" HOME="$work/cache" \
    setpriv --reuid="$uid" --regid="$gid" --clear-groups \
    "$build/tessaglyph-convert" "$work/tall.png" --width 300 -o "$page" 2>/dev/null) &
  converter=$!
  # The record of the copy is written once the copy is on the disk, just
  # before the page is touched; the kill comes 0 to 50 ms after it.
  for _ in $(seq 3000); do
    compgen -G "$unfinished/*.target" >/dev/null && break
    kill -0 "$converter" 2>/dev/null || break
    sleep 0.002
  done
  sleep "0.0$((RANDOM % 6))"
  kill -9 "$converter" 2>/dev/null || true
  wait "$converter" 2>/dev/null || true
  converter=""

  if cmp -s "$page" "$work/old.htm"; then
    echo "run $run: the old page is whole"
  elif compgen -G "$unfinished/*.target" >/dev/null; then
    midway=$((midway + 1))
    # The next run says where the old content is and how to put it back.
    notice=$(as_nobody "$build/tessaglyph-convert" "$work/small.png" --width 20 2>&1 >/dev/null)
    echo "run $run: $notice"
    line=$(grep -F "saving $page was stopped before it finished" <<<"$notice")
    restore=$(sed -n 's/.*(to put it back: \(cp -- .*\); to keep the file as it is: .*/\1/p' <<<"$line")
    [ -n "$restore" ] || { echo "no way back given: $notice"; exit 1; }
    as_nobody bash -c "$restore"
    cmp "$page" "$work/old.htm" || { echo "run $run: restoring did not give the old page"; exit 1; }
    rm -f "$unfinished"/*
  elif tail -c 9 "$page" | grep -q '</HTML>'; then
    echo "run $run: the new page is whole"
  else
    echo "run $run: the page is damaged and no copy is left"
    exit 1
  fi
done
echo "$midway of $run runs were stopped within the write"
[ "$midway" -gt 0 ] || { echo "no run was stopped within the write"; exit 1; }
echo "$run passed, 0 failed"
