#!/usr/bin/env bash
# How tools/dosbox-restart ends around the emulator, with a stand-in emulator (a script that
# records what it was given), so no DOSBox is needed:
#   - a missing emulator is one line naming it and the Debian package, status 127, and no
#     shell error text;
#   - with no display (neither DISPLAY nor WAYLAND_DISPLAY) it runs the emulator headless by
#     itself (SDL's dummy drivers, "exit" after the boot) and says so in one line; with a
#     display, or BOOTVANE_DOSBOX_HEADLESS=0, it does not;
#   - in a terminal the terminal's settings (stty -g) are as before however the emulator ends:
#     in order, killed, or the script itself interrupted.
# Everything happens in a scratch directory, HOME included.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
restart=$root/tools/dosbox-restart
work=$(mktemp -d /tmp/bv-dosbox-ends-XXXXXX)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home
mkdir -p "$HOME" "$work/c"
cd "$work"
failed=0
fail() {
  echo "FAILED: $*" >&2
  failed=1
}
export BOOTVANE_DRIVES=C=$work/c
unset BOOTVANE_DOSBOX_CONF BOOTVANE_DOSBOX_HEADLESS SDL_VIDEODRIVER SDL_AUDIODRIVER

# The stand-in: records its arguments and SDL drivers, then does what $EMULATOR_DOES says.
cat >"$work/emulator" <<'SH'
#!/usr/bin/env bash
printf '%s\n' "video=${SDL_VIDEODRIVER:-}" "audio=${SDL_AUDIODRIVER:-}" "$@" >"$EMULATOR_RECORD"
case "${EMULATOR_DOES:-}" in
  garble) stty -echo -icanon raw ;;
  garble-and-die) stty -echo -icanon raw; kill -KILL $$ ;;
  garble-and-hang) stty -echo -icanon raw; touch "$EMULATOR_RECORD.running"; sleep 30 ;;
esac
exit "${EMULATOR_STATUS:-0}"
SH
chmod +x "$work/emulator"
export EMULATOR_RECORD=$work/record

# A missing emulator, the default name and one of DOSBOX.
for emulator in "" bv-no-such-emulator "$work/no-such-dosbox"; do
  name=${emulator:-dosbox}
  status=0
  if [ -n "$emulator" ]; then
    env PATH=/usr/bin:/bin DOSBOX="$emulator" DISPLAY=:0 "$restart" warm >out 2>err || status=$?
  else
    # PATH without any dosbox: a directory holding only what the script runs.
    mkdir -p "$work/bin"
    for tool in bash env awk tr grep sed od stat dd; do ln -sf "$(command -v "$tool")" "$work/bin/$tool"; done
    env -u DOSBOX PATH="$work/bin" DISPLAY=:0 "$work/bin/bash" "$restart" warm >out 2>err || status=$?
  fi
  [ "$status" = 127 ] || fail "missing $name: status $status, not 127"
  want="dosbox-restart: the emulator $name is not installed (Debian: apt-get install dosbox)"
  [ "$(cat err)" = "$want" ] || fail "missing $name: the error output is \"$(cat err)\", not \"$want\""
  [ ! -s out ] || fail "missing $name: it wrote \"$(cat out)\" on standard output"
done

# No display: headless by itself, with its one line; with a display, a window.
headless_line="dosbox-restart: no display (neither DISPLAY nor WAYLAND_DISPLAY is set): DOSBox runs headless, without window and sound, and ends after the boot"
# check_run WHAT HEADLESS(yes/no) LINE(yes/no) ENV...: one run with the stand-in.
check_run() {
  local what=$1 want_headless=$2 want_line=$3
  shift 3
  rm -f record
  env "$@" DOSBOX="$work/emulator" "$restart" warm </dev/null >out 2>err ||
    { fail "$what: status $?: $(cat err)"; return; }
  [ -f record ] || { fail "$what: the emulator was not started"; return; }
  if [ "$want_headless" = yes ]; then
    grep -qx 'video=dummy' record && grep -qx 'audio=dummy' record ||
      fail "$what: not run without window and sound: $(tr '\n' ' ' <record)"
    [ "$(tail -n 1 record)" = exit ] || fail "$what: the emulator does not end after the boot: $(tr '\n' ' ' <record)"
  else
    grep -qx 'video=' record && grep -qx 'audio=' record ||
      fail "$what: SDL drivers set: $(tr '\n' ' ' <record)"
    if grep -qx exit record; then fail "$what: the emulator is told to end after the boot"; fi
  fi
  if [ "$want_line" = yes ]; then
    [ "$(cat err)" = "$headless_line" ] || fail "$what: standard error holds \"$(cat err)\""
  else
    [ ! -s err ] || fail "$what: lines on standard error: $(cat err)"
  fi
  [ ! -s out ] || fail "$what: it wrote \"$(cat out)\" on standard output"
}
check_run "no display" yes yes -u DISPLAY -u WAYLAND_DISPLAY
check_run "empty DISPLAY" yes yes -u WAYLAND_DISPLAY DISPLAY=
check_run "no display, headless asked for" yes no -u DISPLAY -u WAYLAND_DISPLAY BOOTVANE_DOSBOX_HEADLESS=1
check_run "X display" no no -u WAYLAND_DISPLAY DISPLAY=:0
check_run "Wayland display" no no -u DISPLAY WAYLAND_DISPLAY=wayland-0
check_run "no display, BOOTVANE_DOSBOX_HEADLESS=0" no no -u DISPLAY -u WAYLAND_DISPLAY BOOTVANE_DOSBOX_HEADLESS=0

# The emulator's status is the script's.
status=0
env DISPLAY=:0 DOSBOX="$work/emulator" EMULATOR_STATUS=3 "$restart" warm </dev/null >/dev/null 2>&1 || status=$?
[ "$status" = 3 ] || fail "the emulator's status 3 came back as $status"

# The terminal's settings, in a terminal of its own (script(1) gives it a pty): the same
# before and after, whichever way the emulator ends.
if command -v script >/dev/null; then
  for does in garble garble-and-die garble-and-hang; do
    rm -f "$work/tty-before" "$work/tty-after" "$EMULATOR_RECORD.running"
    cat >"$work/in-terminal" <<SH
#!/usr/bin/env bash
stty -g >"$work/tty-before"
if [ $does = garble-and-hang ]; then
  DOSBOX="$work/emulator" EMULATOR_DOES=$does DISPLAY=:0 "$restart" warm </dev/tty &
  for _ in \$(seq 1 100); do [ -f "$EMULATOR_RECORD.running" ] && break; sleep 0.1; done
  kill -TERM \$!
  pkill -KILL -P \$! 2>/dev/null || true
  wait \$! || true
else
  DOSBOX="$work/emulator" EMULATOR_DOES=$does DISPLAY=:0 "$restart" warm || true
fi
stty -g >"$work/tty-after"
SH
    chmod +x "$work/in-terminal"
    timeout 60 script -qec "$work/in-terminal" /dev/null </dev/null >/dev/null 2>&1 || true
    if [ ! -s "$work/tty-before" ] || [ ! -s "$work/tty-after" ]; then
      fail "$does: the terminal run did not finish"
    elif ! cmp -s "$work/tty-before" "$work/tty-after"; then
      fail "$does: the terminal's settings changed: $(cat "$work/tty-before") -> $(cat "$work/tty-after")"
    fi
  done
else
  echo "skipped the terminal's settings: script(1) is missing"
fi

[ "$failed" = 0 ] && echo "dosbox-restart: missing emulator, no display and the terminal's settings as expected"
exit "$failed"
