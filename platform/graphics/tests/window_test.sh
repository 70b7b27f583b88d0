#!/usr/bin/env bash
# The window under a real X server that the test starts itself (Xvfb on a display number Xvfb picks).
# Usage: window_test.sh CASE, with GECARD, DIALOG_LOG, PAD_LOG and X11_PROBE naming the programs.
# Exits 77 (skipped) with a message where Xvfb cannot start. Waits are bounded polls for readiness
# only.
set -euo pipefail
case=$1
. "$(dirname "$0")/xserver.sh"

case $case in
frames)
  # --frames ends a run in a window, and its screenshot equals the headless one bit for bit. The card
  # is complete after 60 drawn frames; the shot at blank 230 leaves a busy machine room for frames
  # drawn late (each one skips blanks in real time). The headless shot is taken soon after the card is
  # complete: a headless run draws only shortly ahead of its screenshots.
  start_x
  timeout 30 "$GECARD" --frames 240 --screenshot 230:"$work/window.png" --log "$work/log" >/dev/null 2>&1 ||
    fail "gecard in a window did not end cleanly after --frames 240"
  grep -q "window: open" "$work/log" || fail "no window was opened"
  "$GECARD" --headless --frames 90 --screenshot 80:"$work/headless.png" >/dev/null 2>&1
  cmp -s "$work/window.png" "$work/headless.png" || fail "the window's screenshot differs from the headless one"
  ;;
readback)
  # What the X server holds in the window is the test card scaled 2x.
  start_x
  "$GECARD" --headless --frames 90 --screenshot 80:"$work/headless.png" >/dev/null 2>&1
  "$GECARD" --frames 600 --log "$work/log" >/dev/null 2>&1 &
  card=$!
  "$X11_PROBE" match collection "$work/headless.png" || { kill "$card"; fail "the window never showed the card"; }
  kill "$card"
  ;;
keys-close)
  # Keys sent through XTEST reach the pad as the settings map them; closing the window raises the
  # quit request, and the program ends through its exit callback.
  start_x
  mkdir -p "$work/ms"
  printf 'key X = circle\nkey Up = cross\n' >"$work/settings.ini"
  "$PAD_LOG" --ms "$work/ms" --log "$work/log" >/dev/null 2>&1 &
  pad=$!
  id=$("$X11_PROBE" wait collection) || { kill "$pad"; fail "no window"; }
  xdotool mousemove --window "$id" 100 100 windowfocus --sync "$id"
  xdotool keydown x
  poll grep -q "pad 00002000" "$work/log" || fail "x did not press circle"
  xdotool keydown Up
  poll grep -q "pad 00006000" "$work/log" || fail "Up did not press cross"
  xdotool keyup x keyup Up
  poll grep -q "pad 00000000" "$work/log" || fail "the keys were not released"
  "$X11_PROBE" close collection
  wait_end "$pad" || fail "pad_log ended with $?"
  grep -q "pad_log: exit callback" "$work/log" || fail "the exit callback did not run"
  grep -q "pad_log: ends" "$work/log" || fail "the program did not end through its exit callback"
  ;;
display-lost)
  # The X server goes away under a running window: one log line, and the run goes on to its end.
  start_x
  "$GECARD" --frames 150 --log "$work/log" >/dev/null 2>&1 &
  card=$!
  "$X11_PROBE" wait collection >/dev/null || { kill "$card"; fail "no window"; }
  kill "$xvfb"
  wait "$xvfb" 2>/dev/null || true
  xvfb=""
  wait_end "$card" || fail "gecard ended with $? after the display went away"
  grep -q "window: the display went away" "$work/log" || fail "the lost display was not logged"
  ;;
no-window)
  # A display that cannot be reached: the window cannot be made, the run goes on without it.
  DISPLAY=":65000" timeout 20 "$GECARD" --frames 30 --screenshot 20:"$work/shot.png" --log "$work/log" \
    >/dev/null 2>&1 || fail "gecard did not run on without a window"
  grep -q "running on without a window" "$work/log" || fail "no log line for the missing window"
  test -s "$work/shot.png" || fail "no screenshot"
  ;;
dialog-readback)
  # While the question waits, the window shows what a headless screenshot of it shows: the picture
  # dimmed under the dialog's panel, scaled 2x.
  start_x
  "$DIALOG_LOG" --headless --frames 40 --screenshot 30:"$work/headless.png" >/dev/null 2>&1
  "$DIALOG_LOG" --ms "$work/ms" --log "$work/log" >/dev/null 2>&1 &
  dialog=$!
  # The picture alone may show for a frame before the question starts: from the panel on, the
  # window must show the screenshot.
  "$X11_PROBE" see collection 200 120 280 160 1C2844 0 3000 10 || { kill "$dialog"; fail "no dialog panel"; }
  "$X11_PROBE" match collection "$work/headless.png" || { kill "$dialog"; fail "the window never showed the dialog"; }
  kill "$dialog"
  ;;
dialog-held-key)
  # A button held when the question starts does not answer it; let go and pressed again, it does
  # (D is circle, the confirm button, and Yes has the focus).
  start_x
  mkdir -p "$work/ms"
  "$DIALOG_LOG" --ms "$work/ms" --log "$work/log" --argument held >/dev/null 2>&1 &
  dialog=$!
  id=$("$X11_PROBE" wait collection) || { kill "$dialog"; fail "no window"; }
  xdotool mousemove --window "$id" 100 100 windowfocus --sync "$id"
  xdotool keydown d
  poll grep -q "dialog_log: question up" "$work/log" || { kill "$dialog"; fail "the question did not stay up"; }
  xdotool keyup d
  poll grep -q "dialog_log: pad 00000000" "$work/log" || { kill "$dialog"; fail "d was not let go"; }
  grep -q "dialog_log: answer" "$work/log" && { kill "$dialog"; fail "the held key answered"; }
  # Held until it is seen, as a person's press lasts: a tap shorter than a frame may fall between two samples.
  xdotool keydown d
  poll grep -q "dialog_log: answer 1" "$work/log" || { kill "$dialog"; fail "a fresh press did not answer yes"; }
  xdotool keyup d
  "$X11_PROBE" close collection
  wait_end "$dialog" || fail "dialog_log ended with $?"
  ;;
dialog-close)
  # The window closed while the question waits: the quit request reaches the exit callback, the
  # program ends cleanly, and the question is left unanswered.
  start_x
  mkdir -p "$work/ms"
  "$DIALOG_LOG" --ms "$work/ms" --log "$work/log" >/dev/null 2>&1 &
  dialog=$!
  poll grep -q "dialog_log: question up" "$work/log" || { kill "$dialog"; fail "no question"; }
  "$X11_PROBE" close collection
  wait_end "$dialog" || fail "dialog_log ended with $?"
  grep -q "dialog_log: exit callback" "$work/log" || fail "the exit callback did not run"
  grep -q "dialog_log: ends" "$work/log" || fail "the program did not end through its exit callback"
  grep -q "dialog_log: answer" "$work/log" && fail "the close answered the question"
  ;;
*)
  echo "unknown case $case"
  exit 2
  ;;
esac
echo "ok: $case"
