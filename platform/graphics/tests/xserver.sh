# The X server of a window test, sourced by the test scripts: a scratch folder $work, Xvfb on a
# display number it picks (the script exits 77, skipped, where Xvfb cannot start), and bounded polls.
# A failure prints the run's log ($work/log).
work=$(mktemp -d)
xvfb=""
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*"; [ -f "$work/log" ] && cat "$work/log"; exit 1; }

# Polls (at most 10 s) until the command succeeds.
poll() {
  for _ in $(seq 200); do "$@" && return 0; sleep 0.05; done
  return 1
}

start_x() {
  command -v Xvfb >/dev/null || { echo "skipped: Xvfb is not installed"; exit 77; }
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb=$!
  exec 3>&-
  poll test -s "$work/display" || { echo "skipped: Xvfb cannot start"; cat "$work/xvfb.log"; exit 77; }
  export DISPLAY=":$(head -n1 "$work/display")"
}

# Waits for a background program to end (at most END_WAIT seconds, 30 by default); its exit status.
# A game leaving from its play screen stops its sounds and waits out its last frames, in real time,
# which a sanitizer build on a small machine needs several times as long for: its tests give 90 s.
wait_end() {
  for _ in $(seq $(( (${END_WAIT:-30} + 9) / 10 ))); do
    poll bash -c "! kill -0 $1 2>/dev/null" && break
  done
  kill -0 "$1" 2>/dev/null && { kill "$1"; fail "the program did not end"; }
  wait "$1"
}
