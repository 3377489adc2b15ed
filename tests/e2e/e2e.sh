#!/usr/bin/env bash
# A candidate's session driven from outside the program, as a person would: the real executable on a virtual
# screen, keys and clicks with xdotool at the program's fixed window geometry, a screenshot after every step.
# Fails when a step's window does not appear.
#   e2e.sh APP_DIR OUT_DIR
set -euo pipefail
app_src=$1 out=$2
rm -rf "$out" && mkdir -p "$out"
work=$(mktemp -d /tmp/examora-e2e.XXXXXX)
cp -a "$app_src" "$work/app"
rm -f "$work/app/log/"* "$work/app/tmp.ini"
app="$work/app"

# A display number of its own, chosen by the server among the free ones.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(head -n 1 "$work/display") QTWEBENGINE_DISABLE_SANDBOX=1 TMPDIR=$work
unset QT_QPA_PLATFORM
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

step=0
shot() {  # shot NAME: a screenshot of the whole screen
  step=$((step + 1))
  sleep 0.6
  import -window root "$out/$(printf '%02d' $step)-$1.png"
  echo "step $step: $1"
}
fail() {
  echo "e2e: $*" >&2
  shot "failed"
  [ -n "$pid" ] && ! kill -0 "$pid" 2>/dev/null && echo "e2e: the program is gone" >&2
  tail -n 20 "$work/out.txt" >&2 || true
  exit 1
}
# wait_window TITLE [SECONDS]: the id of a visible window whose title contains TITLE
wait_window() {
  local id
  for _ in $(seq $((${2:-15} * 10))); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1) && [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}
# ok_box: answers the program's message box with its OK button (the box has no keyboard focus without a
# window manager).
ok_box() {
  local title
  for title in 提示 确认; do
    if wait_window "$title" 1 >/dev/null; then
      sleep 0.6  # the box fades in
      [ "$title" = 提示 ] && click "$title" 390 239 || click "$title" 260 239
      if ! gone "$title"; then
        # Without a window manager the box may not take the click; give it the keyboard and press Enter.
        xdotool windowfocus --sync "$(wait_window "$title" 1)" 2>/dev/null || true
        key Return
        gone "$title" || fail "the $title box stayed open"
      fi
      return 0
    fi
  done
  return 1
}
gone() {  # gone TITLE: waits until no visible window has that title
  for _ in $(seq 100); do xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0; sleep 0.1; done
  return 1
}
# click WINDOW X Y [double]: a click at a point of a window (its title; the native window behind a title may
# be made anew while the program runs), in window coordinates
click() {
  local x y id
  id=$(wait_window "$1" 5) || fail "no window titled $1 to click"
  eval "$(xdotool getwindowgeometry --shell "$id")"
  x=$((X + $2)) y=$((Y + $3))
  xdotool mousemove "$x" "$y"
  sleep 0.2
  if [ "${4:-}" = double ]; then xdotool click --repeat 2 --delay 80 1; else xdotool click 1; fi
}
key() { xdotool key --clearmodifiers "$@"; sleep 0.3; }
# open_by_click WINDOW X Y TITLE: clicks until a window titled TITLE shows (a click that lands while the
# program is still closing a box is lost, as it would be for a person); prints its id.
open_by_click() {
  local id
  for _ in 1 2 3; do
    click "$1" "$2" "$3" >&2
    wait_window "$4" 4 >/dev/null && { echo "$4"; return 0; }
  done
  return 1
}

"$app/examora" >"$work/out.txt" 2>&1 &
pid=$!
sleep 1.2
shot splash
wait_window Quillary 20 >/dev/null || fail "the main window did not appear"
main=Quillary
shot home

# Toolbar buttons, left to right, in the main window's coordinates (title bar 34 px, toolbar 113 px).
toolbar() { click "$main" $((55 + 111 * $1)) 90; }

toolbar 1; shot chapter-practice
toolbar 2; shot outline

# Every further step lives in its own file, so that a window's own part is added beside it.
for part in "$(dirname "$0")"/steps/*.sh; do
  [ -f "$part" ] && source "$part"
done

toolbar 0; shot home-again
click "$main" 1016 17  # the close button
wait_window "确认" 10 >/dev/null || fail "no confirmation before quitting"
shot quit-asked
key Return
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "the program did not end after OK"
pid=
echo "e2e: $step steps passed"
