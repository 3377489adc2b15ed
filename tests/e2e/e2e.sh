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
# A window is named by its title, the program's own fixed text, or as role:NAME by the window role the program
# gives it: the file dialogs' titles come from Qt and follow the language it is given.
SAVE_ROLE=examora-save-file OPEN_ROLE=examora-open-file
# visible_window NAME: the id of a visible window of that name, now
visible_window() {
  local id
  case $1 in
    role:*)
      for id in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
        [ "$(xprop -id "$id" -notype WM_WINDOW_ROLE 2>/dev/null)" = "WM_WINDOW_ROLE = \"${1#role:}\"" ] &&
          { echo "$id"; return 0; }
      done
      return 1
      ;;
    *) id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1) && [ -n "$id" ] && echo "$id" ;;
  esac
}
# wait_window NAME [SECONDS]: the id of a visible window of that name
wait_window() {
  local id
  for _ in $(seq $((${2:-15} * 10))); do
    id=$(visible_window "$1") && { echo "$id"; return 0; }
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
gone() {  # gone NAME: waits until no visible window has that name
  for _ in $(seq 100); do visible_window "$1" >/dev/null || return 0; sleep 0.1; done
  return 1
}
# click WINDOW X Y [double]: a click at a point of a window (its name; the native window behind a name may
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
# focused ID: waits until window ID holds the keyboard. The program gives a new window the focus only once the
# server has shown it, later under load; keys sent before then reach the window underneath.
focused() {
  for _ in $(seq 100); do [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ] && return 0; sleep 0.1; done
  return 1
}
# key_in NAME KEY...: the keys to the window of that name, once it holds the keyboard
key_in() {
  local id
  id=$(wait_window "$1" 10) || fail "no window $1 for the keys $*"
  shift
  focused "$id" || fail "the window $id did not get the keyboard"
  key "$@"
}
# selection WHICH: the text of the primary or clipboard selection ("" when nobody holds it)
selection() { timeout 5 xclip -o -selection "$1" 2>/dev/null || true; }
# own_selection WHICH TEXT: this script holds the selection with TEXT until someone takes it; prints the holder's
# process id once the selection reads back as TEXT.
own_selection() {
  local holder
  printf '%s' "$2" | xclip -quiet -selection "$1" -i >/dev/null 2>&1 &
  holder=$!
  for _ in $(seq 50); do [ "$(selection "$1")" = "$2" ] && { echo "$holder"; return 0; }; sleep 0.1; done
  kill "$holder" 2>/dev/null || true
  return 1
}
# put_text ID TEXT: the focused field of window ID holds exactly TEXT afterwards. The text is pasted, not typed:
# xdotool types a character outside the keyboard map by remapping a spare key for it, and a busy program reads
# some of those keys with the map of the moment, dropping or doubling characters. The field is then selected
# whole, which hands its text to the primary selection: that is read back until it is TEXT.
put_text() {
  local id=$1 text=$2 got= clip mark
  xdotool mousemove 0 0  # no tooltip over the window while it is written to
  for _ in 1 2 3; do
    focused "$id" || fail "the window $id did not get the keyboard"
    mark=$(own_selection primary "e2e-mark-$RANDOM") || fail "cannot hold the primary selection"
    clip=$(own_selection clipboard "$text") || fail "cannot hold the clipboard"
    key ctrl+a ctrl+v ctrl+a
    for _ in $(seq 50); do
      got=$(selection primary)
      [ "$got" = "$text" ] && break
      sleep 0.1
    done
    kill "$clip" "$mark" 2>/dev/null || true
    [ "$got" = "$text" ] && return 0
  done
  fail "the field holds \"$got\", not \"$text\""
}
# popup_in ID: the id of a popup that shows over window ID (the file-name completer's list, which takes the keys
# while it shows): a window the server shows outside any manager, whose corner lies in window ID
popup_in() {
  local id WINDOW X Y WIDTH HEIGHT SCREEN x0 y0 x1 y1
  eval "$(xdotool getwindowgeometry --shell "$1")"
  x0=$X y0=$Y x1=$((X + WIDTH)) y1=$((Y + HEIGHT))
  for id in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
    xwininfo -id "$id" 2>/dev/null | grep -q "Override Redirect State: yes" || continue
    eval "$(xdotool getwindowgeometry --shell "$id")"
    ((X >= x0 && X < x1 && Y >= y0 && Y < y1)) && { echo "$id"; return 0; }
  done
  return 1
}
# choose_file ROLE PATH WHAT: answers the open file dialog of that role with PATH. The completer's list opens
# under the field once the folder is read, and a click on the field just above it closes it (a key would reach
# the dialog itself if the list had just closed).
choose_file() {
  local id popup WINDOW X Y WIDTH HEIGHT SCREEN
  id=$(wait_window "role:$1" 10) || fail "the $3 dialog did not appear"
  put_text "$id" "$2"
  if popup=$(popup_in "$id"); then
    eval "$(xdotool getwindowgeometry --shell "$popup")"
    xdotool mousemove $((X + 10)) $((Y - 8)) click 1
    for _ in $(seq 50); do popup_in "$id" >/dev/null || break; sleep 0.1; done
    popup_in "$id" >/dev/null && fail "the file-name list of the $3 dialog stayed open"
    visible_window "role:$1" >/dev/null || fail "the $3 dialog closed before its answer"
  fi
  key_in "role:$1" Return
  gone "role:$1" || fail "the $3 dialog stayed open"
}
# open_by_click WINDOW X Y NAME: clicks until a window of that name shows (a click that lands while the
# program is still closing a box is lost, as it would be for a person); prints its name.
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
key_in "确认" Return
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "the program did not end after OK"
pid=
echo "e2e: $step steps passed"
