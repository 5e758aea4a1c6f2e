#!/usr/bin/env bash
# The README's path for a newcomer, as written: the clone and the cd of its first block, then
# the lines of its "newcomer-path" block, are run one after the other in a terminal (tmux,
# 80 x 25) by an interactive bash, with HOME a scratch directory that holds a DOSBox drive
# directory (~/dos/c: an AUTOEXEC.BAT with a remark, a CONFIG.SYS, and SECOND.BAT for the
# second configuration). Only the clone's source is given: the clone is of this source tree,
# with its uncommitted changes laid over it. The build and the installation land in the
# scratch directory. No display is set and neither is BOOTVANE_DOSBOX_HEADLESS: the restart
# script must see by itself that DOSBox has to run headless, and say so. The terminal's
# settings (stty -g) are the same at the end as before the first line.
#
# Then: INSTALL with Enter, the first start (Y, Esc from the setup screen), F1 importing
# C:\SECOND.BAT as "Second", Enter on it; DOSBox boots the drive and the second configuration's
# AUTOEXEC.BAT writes C:\MARKER.TXT, which is read back. The first start's AUTOEXEC.BAK and
# CONFIG.BAK hold the originals.
#
#     tests/newcomer_path_test.sh SCRATCH     (SCRATCH must not exist; it is left for the
#                                              package test, which removes it)
# Exit status 77 (skipped) without tmux, dosbox or git.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
scratch=${1:?usage: newcomer_path_test.sh SCRATCH}
for program in tmux dosbox git cmake; do
  command -v "$program" >/dev/null || { echo "skipped: needs $program"; exit 77; }
done
git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1 ||
  { echo "skipped: the sources are no git clone, so the README's git clone cannot be followed"; exit 77; }
rm -rf "$scratch"
mkdir -p "$scratch/home/dos/c"
scratch=$(cd "$scratch" && pwd)
home=$scratch/home
socket=bv-newcomer-$$
trap 'tmux -L "$socket" kill-server 2>/dev/null || true' EXIT

# The README's lines: the clone and the cd of its first block, then the newcomer-path block in
# the same shell.
mapfile -t first < <(sed -n '/^```sh$/,/^```$/{p;/^```$/q}' "$source_dir/README.md" | sed '1d;$d' |
  grep -E '^(git clone|cd) ')
[ "${#first[@]}" = 2 ] && [[ "${first[0]}" == "git clone "* ]] && [[ "${first[1]}" == "cd "* ]] ||
  { echo "FAILED: the README's first block does not start with the clone and its cd: ${first[*]}" >&2; exit 1; }
mapfile -t block < <(sed -n '/^<!-- newcomer-path/,/^<!-- end of newcomer-path/p' "$source_dir/README.md" |
  sed -n '/^```sh$/,/^```$/p' | sed '1d;$d')
[ "${#block[@]}" -ge 1 ] || { echo "FAILED: no newcomer-path block in README.md" >&2; exit 1; }
[ "${#block[@]}" -le 5 ] || { echo "FAILED: more than five commands after the clone" >&2; exit 1; }
lines=("${first[@]}" "${block[@]}")
echo "The README's newcomer path (${#lines[@]} commands):"
printf '    %s\n' "${lines[@]}"

# The drive directory of a DOSBox user.
c=$home/dos/c
printf '@ECHO OFF\r\nREM my own remark\r\n\r\nPATH C:\\DOS\r\n' >"$c/AUTOEXEC.BAT"
printf 'FILES=30\r\nREM buffers\r\nBUFFERS=20\r\n' >"$c/CONFIG.SYS"
touch -d '1994-03-04 05:06:08' "$c/AUTOEXEC.BAT" "$c/CONFIG.SYS"
cp -p "$c/AUTOEXEC.BAT" "$scratch/original-autoexec"
cp -p "$c/CONFIG.SYS" "$scratch/original-config"
printf '@ECHO OFF\r\necho second configuration> c:\\marker.txt\r\n' >"$c/SECOND.BAT"

# The terminal: a login-like bash in the scratch home; what the README's lines need of the
# machine (cmake, g++, git, dosbox) comes from the system PATH.
tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 25 -c "$home" \
  "env -i HOME='$home' PATH=/usr/local/bin:/usr/bin:/bin TERM=screen LANG=C.UTF-8 \
   PS1='newcomer\$ ' bash --norc --noprofile -i"
pane() { tmux -L "$socket" capture-pane -p; }
wait_for() {
  local text=$1 seconds=${2:-20}
  for _ in $(seq 1 $((seconds * 10))); do
    pane | grep -qF -- "$text" && return 0
    sleep 0.1
  done
  echo "FAILED: \"$text\" did not appear within $seconds s; the pane:" >&2
  pane >&2
  exit 1
}
keys() { tmux -L "$socket" send-keys "$@"; }
# Runs one command line and waits for the prompt that follows it.
run() {
  local before
  before=$(tmux -L "$socket" capture-pane -p -S - | grep -c '^newcomer\$' || true)
  keys -l "$1"
  keys Enter
  for _ in $(seq 1 1800); do
    local now
    now=$(tmux -L "$socket" capture-pane -p -S - | grep -c '^newcomer\$' || true)
    [ "$now" -gt "$before" ] && return 0
    sleep 0.1
  done
  echo "FAILED: \"$1\" did not end within 3 minutes" >&2
  pane >&2
  exit 1
}
wait_for 'newcomer$'
keys -l "cd '$home' && stty -g >'$scratch/stty-before' && clear"
keys Enter
sleep 0.3

start=$(date +%s)
for line in "${lines[@]}"; do
  case "$line" in
    "git clone "*)
      # The clone of this tree, uncommitted changes included.
      run "${line/<repository>/$(printf '%q' "$source_dir")}"
      (cd "$source_dir" && git ls-files -z --cached --others --exclude-standard |
        tar --null -T - -cf -) | tar -C "$home/bootvane" -xf -
      ;;
    tav-install)
      keys -l "$line"
      keys Enter
      wait_for "Destination Path: C:\\TAV"
      keys Enter
      wait_for "Installation Has Been Completed."
      wait_for 'newcomer$'
      ;;
    tav)
      keys -l "$line"
      keys Enter
      wait_for "Is Your Designated Boot Drive Is Drive C:\\ ?"
      keys y
      wait_for "Change TAV Setup"
      keys Escape
      wait_for "F10 Quit"
      # F1: the description, then Enter through the fields and the save question.
      keys F1
      wait_for "Add New Configuration"
      keys -l "Second"
      keys Enter Enter Enter
      wait_for "Save Configuration Changes [Y/N]:"
      keys Enter
      wait_for "Would You Like To Import An Existing Configuration"
      keys y
      wait_for "Import AUTOEXEC.BAT: C:\\AUTOEXEC.BAT"
      keys End
      for _ in $(seq 1 12); do keys BSpace; done
      keys -l "SECOND.BAT"
      keys Enter Enter
      wait_for "  Second"
      # Enter on it: TAV switches the pair and restarts into DOSBox, which ends after the boot.
      keys Down
      sleep 0.3
      keys Enter
      wait_for 'dosbox-restart: no display (neither DISPLAY nor WAYLAND_DISPLAY is set)' 60
      wait_for 'SHELL:Redirect output to c:\marker.txt' 60
      wait_for 'newcomer$' 60
      ;;
    *) run "$line" ;;
  esac
done
end=$(date +%s)
echo "The path took $((end - start)) s, build included."
run "stty -g >'$scratch/stty-after'"

failed=0
fail() {
  echo "FAILED: $*" >&2
  failed=1
}
marker=$(tr -d '\r' <"$c/MARKER.TXT" 2>/dev/null || true)
[ "$marker" = "second configuration" ] ||
  fail "DOSBox's boot did not run the second configuration: C:\\MARKER.TXT holds \"$marker\""
grep -q '^REM Second / AUTOEXEC.BAT' "$c/AUTOEXEC.BAT" ||
  fail "the root AUTOEXEC.BAT is not the second configuration's"
cmp -s "$c/TAV/AUTOEXEC.BAK" "$scratch/original-autoexec" ||
  fail "AUTOEXEC.BAK does not hold the original AUTOEXEC.BAT"
cmp -s "$c/TAV/CONFIG.BAK" "$scratch/original-config" ||
  fail "CONFIG.BAK does not hold the original CONFIG.SYS"
[ "$(stat -c %Y "$c/TAV/AUTOEXEC.BAK")" = "$(stat -c %Y "$scratch/original-autoexec")" ] ||
  fail "AUTOEXEC.BAK does not carry the original's date"
[ -x "$home/.local/bin/tav" ] || fail "tav is not installed under ~/.local"
[ -s "$scratch/stty-before" ] && [ -s "$scratch/stty-after" ] ||
  fail "the terminal's settings were not read before and after"
cmp -s "$scratch/stty-before" "$scratch/stty-after" ||
  fail "the terminal's settings changed: $(cat "$scratch/stty-before" 2>/dev/null) -> $(cat "$scratch/stty-after" 2>/dev/null)"
if [ "$failed" != 0 ]; then
  tmux -L "$socket" capture-pane -p -S - >&2
  exit 1
fi
echo "newcomer path: DOSBox booted the second configuration ($marker)"
