#!/usr/bin/env bash
# Starts the real application on a real X server and waits for its window.
set -euo pipefail
build="$1"
source "$(dirname "$0")/x11_support.sh"
# The application lives in a folder of its own, as it would when installed.
X11Work "$build"
cp -r "$build/images" "$work/images"

StartXvfb "$work"

DISPLAY="$display" QT_QPA_PLATFORM=xcb "$work/tessaglyph" >"$work/app.log" 2>&1 &
app=$!
for _ in $(seq 300); do
  if DISPLAY="$display" xwininfo -root -tree 2>/dev/null | grep -q '"Tessaglyph 1.72"'; then
    geometry=$(DISPLAY="$display" xwininfo -name "Tessaglyph 1.72" | awk '/Map State/ {print $3}')
    if [ "$geometry" = "IsViewable" ]; then
      echo "window shown: Tessaglyph 1.72"
      kill -0 "$app"
      echo "1 passed, 0 failed"
      exit 0
    fi
  fi
  sleep 0.1
done
echo "the window did not appear"; cat "$work/app.log"
exit 1
