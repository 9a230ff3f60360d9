# Sourced by the whole-program tests that need a real X server.
# StartXvfb WORKDIR: starts Xvfb on a display number it picks itself, waits
# until the server answers, and sets xvfb (its process) and display (":N").
# Servers start and stop one at a time, across every test and checkout on the
# machine: a server that is going away removes its display's socket, which
# may by then be the socket of a new server that took the freed display, and
# two servers starting together can both take the same free display.
StartXvfb() {
  local work="$1" status=0
  exec 8>>/tmp/tessaglyph-xvfb-start.lock
  flock 8
  StartXvfbAlone "$work" || status=$?
  flock -u 8
  exec 8>&-
  return "$status"
}
# StopXvfb: ends the server of StartXvfb and waits until it is gone.
StopXvfb() {
  [ -n "${xvfb:-}" ] || return 0
  exec 8>>/tmp/tessaglyph-xvfb-start.lock
  flock 8
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
  xvfb=""
  flock -u 8
  exec 8>&-
}
StartXvfbAlone() {
  local work="$1"
  Xvfb -displayfd 9 -screen 0 1280x1024x24 -nolisten tcp -noreset 9>"$work/display" 8>&- >"$work/xvfb.log" 2>&1 &
  xvfb=$!
  for _ in $(seq 300); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  [ -s "$work/display" ] || { echo "Xvfb did not start"; cat "$work/xvfb.log"; return 1; }
  display=":$(tr -d '[:space:]' <"$work/display")"
  for _ in $(seq 300); do
    xdpyinfo -display "$display" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "Xvfb does not answer on $display"; cat "$work/xvfb.log"
  return 1
}

# X11Work BUILD: makes the test's folder (work) holding the program of BUILD
# and a settings file that skips the first-run dialog, as an installed
# program would have; at exit the program (app), the server (xvfb) and the
# folder go.
X11Cleanup() {
  [ -n "${app:-}" ] && kill "$app" 2>/dev/null || true
  StopXvfb
  rm -rf "$work"
}
X11Work() {
  work="$(mktemp -d)"
  trap X11Cleanup EXIT
  command -v xdotool >/dev/null || { echo "xdotool is missing (scripts/setup.sh installs it)"; return 1; }
  cp "$1/tessaglyph" "$work/"
  printf '[Options]\r\nfirstStart=0\r\n' > "$work/tessaglyph.ini"
}

# StartWindow: starts $work/tessaglyph on $display and waits until its main
# window shows; sets app (its process) and window (its X id) and focuses it.
StartWindow() {
  QT_QPA_PLATFORM=xcb "$work/tessaglyph" >"$work/app.log" 2>&1 &
  app=$!
  window=""
  for _ in $(seq 300); do
    window=$(xdotool search --onlyvisible --name '^Tessaglyph 1\.72$' 2>/dev/null | head -1 || true)
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || { echo "the window did not appear"; cat "$work/app.log"; return 1; }
  sleep 0.5
  xdotool windowfocus --sync "$window" || true
}
