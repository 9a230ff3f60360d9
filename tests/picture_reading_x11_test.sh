#!/usr/bin/env bash
# Opens a 300 megapixel picture through the real Open dialog on a real X
# server and, while it is read, opens the File menu with the real mouse: the
# menu must appear before the reading ends.
set -euo pipefail
build="$1"
source "$(dirname "$0")/x11_support.sh"
X11Work "$build"
mkdir "$work/images"
# 20000 x 15000 of black, its rows under the Paeth filter: a second or more.
"$build/make-hostile" --flat 20000 15000 "$work/images/large.png"

StartXvfb "$work"
export DISPLAY="$display"

StartWindow

# Windows shown: the main window, a dialog, a menu.
mapped() { xdotool search --onlyvisible --classname '.' 2>/dev/null | wc -l; }
cpu() { awk '{print $14 + $15}' "/proc/$app/stat"; }
now() { date +%s%N; }

# Open: the dialog shows the "images" folder.
before=$(mapped)
xdotool key --window "$window" ctrl+o
for _ in $(seq 300); do [ "$(mapped)" -gt "$before" ] && break; sleep 0.05; done
sleep 0.5
dialog=$(xdotool search --onlyvisible --name '.' 2>/dev/null | grep -vx "$window" | tail -1 || true)
[ -n "$dialog" ] || { echo "the Open dialog did not appear"; exit 1; }
# A double click on the picture's row, the first in the list.
xdotool mousemove --window "$dialog" 138 70 click --repeat 2 --delay 80 1
# The dialog goes; the reading is under way.
for _ in $(seq 300); do [ "$(mapped)" -le "$before" ] && break; sleep 0.02; done
shown=$(mapped)
started=$(now)

# The File menu, with the mouse, while the picture is read.
xdotool mousemove --window "$window" 18 10 click 1
menu=""
for _ in $(seq 500); do
  if [ "$(mapped)" -gt "$shown" ]; then
    menu=$(now)
    break
  fi
  sleep 0.01
done
[ -n "$menu" ] || { echo "the File menu did not open"; cat "$work/app.log"; exit 1; }
xdotool key Escape

# The reading ends when the program stops working.
last=$(cpu)
quiet=0
ended=""
for _ in $(seq 600); do
  sleep 0.1
  current=$(cpu)
  if [ "$current" = "$last" ]; then
    quiet=$((quiet + 1))
    if [ "$quiet" -ge 5 ]; then
      ended=$(($(now) - 500000000))
      break
    fi
  else
    quiet=0
    last=$current
  fi
done
[ -n "$ended" ] || { echo "the reading did not end"; exit 1; }
kill -0 "$app"
echo "the menu opened after $(((menu - started) / 1000000)) ms; the reading ended after $(((ended - started) / 1000000)) ms"
[ "$menu" -lt "$ended" ] || { echo "the menu opened only once the picture was read"; exit 1; }
echo "1 passed, 0 failed"
