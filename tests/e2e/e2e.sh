#!/usr/bin/env bash
# A candidate's session driven from outside the program, as a person would: the real executable on a virtual
# screen, keys and clicks with xdotool where the program says its buttons, list items and page elements are, a
# screenshot after every step. Each step waits for the state it needs; it fails when that state does not come.
#   e2e.sh APP_DIR OUT_DIR
set -euo pipefail
app_src=$1 out=$2
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$out" && mkdir -p "$out"
work=$(mktemp -d /tmp/examora-e2e.XXXXXX)
cp -a "$app_src" "$work/app"
# The candidate's bank of a run in the build folder stays there: the session starts from the shipped bank.
rm -f "$work/app/log/"* "$work/app/tmp.ini" "$work/app/data/Ql_Data.db3" "$work/app/data/Ql_Data.shipped.ini" \
  "$work/app/data/Ql_Data.previous.db3"
app="$work/app"

# A display number of its own, chosen by the server among the free ones.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(head -n 1 "$work/display") QTWEBENGINE_DISABLE_SANDBOX=1 TMPDIR=$work
export EXAMORA_UI_PROBE=$work/probe.sock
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
  sleep 0.6  # the picture shows the screen settled; no step depends on this wait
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
gone() {  # gone NAME: waits until no visible window has that name
  for _ in $(seq 100); do visible_window "$1" >/dev/null || return 0; sleep 0.1; done
  return 1
}

# Where to click is asked of the program itself (tests/e2e/probe.py; the requests are described in
# src/base/ui/UiProbe.h): a window or widget by its object name, a list item by its text, a page element by a
# selector, each read as it is on this screen, with these fonts, now. Nothing here is a pixel position.
probe() { python3 "$here/probe.py" "$EXAMORA_UI_PROBE" "$@"; }
# answer_of REQUEST...: the probe's answer, "none" while the thing is not there
answer_of() { probe "$@" 2>/dev/null || true; }
# wait_answer WANT SECONDS REQUEST...: waits until the probe answers WANT
wait_answer() {
  local want=$1 seconds=$2 got=
  shift 2
  for _ in $(seq $((seconds * 5))); do
    got=$(answer_of "$@")
    [ "$got" = "$want" ] && return 0
    sleep 0.2
  done
  echo "e2e: \"$*\" answers \"$got\", not \"$want\"" >&2
  return 1
}
# centre REQUEST...: waits (up to 20 s) until the probe answers with a box; prints the box's centre as "X Y"
centre() {
  local box x y w h
  for _ in $(seq 100); do
    box=$(answer_of "$@")
    if [ -n "$box" ] && [ "$box" != none ]; then
      read -r x y w h <<<"$box"
      echo "$((x + w / 2)) $((y + h / 2))"
      return 0
    fi
    sleep 0.2
  done
  return 1
}
# click_on WHAT [double] REQUEST...: a click in the middle of the box the probe finds
click_on() {
  local what=$1 at x y
  shift
  local times=1
  [ "$1" = double ] && { times=2; shift; }
  at=$(centre "$@") || fail "no $what to click ($*)"
  read -r x y <<<"$at"
  xdotool mousemove "$x" "$y"
  xdotool click --repeat "$times" --delay 80 1
}
click_widget() { click_on "widget $2 of $1" widget "$1" "$2"; }       # WINDOW WIDGET
click_item() { click_on "item \"$3\" of $2" ${4:-} item "$1" "$2" "$3"; }  # WINDOW VIEW TEXT [double]
click_element() { click_on "element $3 of $2" element "$1" "$2" "$3"; }  # WINDOW VIEW SELECTOR
# shows WINDOW [WIDGET] [SECONDS]: waits until it is on the screen and takes clicks
shows() { local n=${3:-20}; for _ in $(seq $((n * 5))); do [ "$(answer_of widget "$1" ${2:+"$2"})" != none ] && return 0; sleep 0.2; done; return 1; }
# hidden WINDOW: waits until no window of that name shows
hidden() { wait_answer none 20 property "$1" "" visible; }
# open_by_click WINDOW WIDGET OPENS: clicks until the window OPENS shows (a click that lands while the program is
# still closing a box is lost, as it would be for a person)
open_by_click() {
  for _ in 1 2 3; do
    click_widget "$1" "$2"
    shows "$3" "" 8 && return 0
  done
  return 1
}
# answer_box TEXT: the program's message box shows TEXT; its OK button answers it.
answer_box() {
  wait_answer "$1" 20 property TFrmMessageBox lblText text || fail "no message \"$1\""
  shows TFrmMessageBox imgYes || fail "the message \"$1\" cannot be answered"
  click_widget TFrmMessageBox imgYes
  for _ in $(seq 100); do
    [ "$(answer_of property TFrmMessageBox lblText text)" != "$1" ] && return 0
    sleep 0.2
  done
  fail "the message \"$1\" stayed open"
}
key() { xdotool key --clearmodifiers "$@"; }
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
# under the field once the folder is read, and a click on the field closes it (a key would reach the dialog
# itself if the list had just closed).
choose_file() {
  local id
  id=$(wait_window "role:$1" 10) || fail "the $3 dialog did not appear"
  put_text "$id" "$2"
  if popup_in "$id" >/dev/null; then
    click_widget QFileDialog fileNameEdit
    for _ in $(seq 50); do popup_in "$id" >/dev/null || break; sleep 0.1; done
    popup_in "$id" >/dev/null && fail "the file-name list of the $3 dialog stayed open"
    visible_window "role:$1" >/dev/null || fail "the $3 dialog closed before its answer"
  fi
  key_in "role:$1" Return
  gone "role:$1" || fail "the $3 dialog stayed open"
}

"$app/examora" >"$work/out.txt" 2>&1 &
pid=$!
# The splash, unless the main window has already taken its place.
for _ in $(seq 100); do
  [ "$(answer_of widget TfrmSplash)" != none ] || [ "$(answer_of widget TFrm_Main)" != none ] && break
  sleep 0.2
done
shot splash
shows TFrm_Main "" 30 || fail "the main window did not appear"
shot home

# tool BUTTON PANEL: a toolbar button, then the panel it shows
tool() {
  click_widget TFrm_Main "$1"
  shows TFrm_Main "$2" || fail "the toolbar button $1 did not show $2"
}

tool Img_KaoSTK rzpnlKaoSProblem; shot chapter-practice
tool Img_KaoSTG rzpnlKaoSDG; shot outline

# Every further step lives in its own file, so that a window's own part is added beside it.
for part in "$here"/steps/*.sh; do
  [ -f "$part" ] && source "$part"
done

tool Img_HomePage rzpnlMain_Home; shot home-again
click_widget TFrm_Main imgClose
wait_answer 确认 20 property TFrmMessageBox "" windowTitle || fail "no confirmation before quitting"
shot quit-asked
shows TFrmMessageBox imgYes || fail "the confirmation cannot be answered"
click_widget TFrmMessageBox imgYes
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "the program did not end after OK"
pid=
echo "e2e: $step steps passed"
