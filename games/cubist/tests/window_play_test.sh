#!/usr/bin/env bash
# The installed cube puzzle played in a window as a person plays it, under an X server of the
# test's own: on an empty Memory Stick the first-run question shows over the screen, keys sent
# through XTEST (the default keys: arrows, D is circle) answer Yes, circle skips the opening to the
# title, SINGLE MODE, the stage-mode box, the stage-mode screen's title row and START lead into
# the first stage, and closing the window ends the program cleanly. The window follows real time:
# every step waits on what the window shows or the log says, never on a fixed time.
# With "close-at-question" the window is closed while the first-run question waits: the program
# still ends cleanly.
# Usage: window_play_test.sh [close-at-question], with CUBIST, CUBIST_DISC, XSERVER and X11_PROBE set.
set -euo pipefail
. "$XSERVER"

# A box of the console's screen (480x272) and a colour, as x11_probe see/gone take them.
dialog_panel="200 120 280 160 1C2844 6 2500"
yes_focused="50 205 90 225 FFD840 40 20"
title_bar="250 250 470 262 C83C28 40 1500"  # it fades in
mode_choice="60 180 200 240 C8781E 16 5000"
mode_menu="20 134 460 140 19B2FF 16 600"
stage_floor="150 0 330 60 797924 16 3000"

# Holds KEY for a moment, until the window shows (`see`) or stops showing (`gone`) the box, as a
# person presses a key until something happens. A press the game took may still be drawing its
# screen on a busy machine, so the key is let go and the screen given PATIENCE seconds (2 by
# default) before the key is pressed again: a second press too soon would be a second step.
press_until() {
  local key=$1 how=$2 box=$3 patience=${4:-2}
  for _ in $(seq 10); do
    kill -0 "$game" 2>/dev/null || fail "the cube puzzle ended by itself"
    xdotool keydown "$key"
    if "$X11_PROBE" "$how" collection $box 0.5 2>/dev/null; then
      xdotool keyup "$key"
      return 0
    fi
    xdotool keyup "$key"
    "$X11_PROBE" "$how" collection $box "$patience" 2>/dev/null && return 0
  done
  [ -z "${SHOTS:-}" ] || "$X11_PROBE" grab collection "$SHOTS/stuck.png" || true
  fail "$key did not lead to the next screen ($how $box)"
}

start_x
mkdir -p "$work/ms" "$work/host"
"$CUBIST" --disc "$CUBIST_DISC" --ms "$work/ms" --host "$work/host" --log "$work/log" >/dev/null 2>&1 &
game=$!
trap 'kill "$game" 2>/dev/null || true; cleanup' EXIT
id=$("$X11_PROBE" wait collection) || fail "no window"
xdotool mousemove --window "$id" 100 100 windowfocus --sync "$id"
"$X11_PROBE" see collection $dialog_panel 10 || fail "the first-run question is not on the screen"
poll grep -q "のセーブデータがありません。" "$work/log" || fail "no first-run question in the log"
[ -z "${SHOTS:-}" ] || "$X11_PROBE" grab collection "$SHOTS/question.png" || true
if [ "${1:-}" = close-at-question ]; then
  "$X11_PROBE" close collection
  wait_end "$game" || fail "the cube puzzle ended with $? after the window was closed at the question"
  echo "ok"
  exit 0
fi
# No has the focus: Left moves it to Yes, D (circle) answers.
press_until Left see "$yes_focused"
press_until d gone "$dialog_panel"
press_until d see "$title_bar"
grep -q "cubist: top menu" "$work/log" || fail "the title's menu did not start"
[ -z "${SHOTS:-}" ] || "$X11_PROBE" grab collection "$SHOTS/title.png" || true
press_until d see "$mode_choice"
press_until d gone "$mode_choice"
press_until d see "$mode_menu"
press_until d see "$stage_floor" 5
[ -z "${SHOTS:-}" ] || "$X11_PROBE" grab collection "$SHOTS/stage.png" || true
"$X11_PROBE" close collection
wait_end "$game" || fail "the cube puzzle ended with $? after the window was closed"
echo "ok"
