#!/usr/bin/env bash
# tools/dosbox-restart with a real DOSBox, run headless (BOOTVANE_DOSBOX_HEADLESS=1): each
# kind of drive it boots — a directory, a 1.44 MB floppy image, a hard-disk image partitioned
# as DOS's FDISK does (DOSBox reads its geometry) and as sfdisk does (the script passes it) —
# runs C:\AUTOEXEC.BAT, which leaves a marker file read back with mtools; a configuration
# whose [autoexec] boots the drive itself runs AUTOEXEC.BAT once, not twice; a partition
# DOSBox cannot mount as TAV sees it is refused. Everything happens in a scratch directory,
# HOME included. Exit status 77 (skipped) without dosbox, mtools or sfdisk.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
restart=$root/tools/dosbox-restart
for program in dosbox mtype mcopy mkfs.fat sfdisk fsck.fat; do
  command -v "$program" >/dev/null || { echo "skipped: needs $program"; exit 77; }
done

work=$(mktemp -d /tmp/bv-dosbox-restart-XXXXXX)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home MTOOLS_SKIP_CHECK=1
mkdir -p "$HOME"
cd "$work"
failed=0
fail() {
  echo "FAILED: $*" >&2
  failed=1
}

# An AUTOEXEC.BAT that appends one line to C:\MARKER.TXT each time it runs.
autoexec() { printf 'echo %s >> c:\\marker.txt\r\n' "$1" >"$work/autoexec.bat"; }

# Runs the script headless on the drive map $1; DOSBox must end by itself.
boot() {
  if ! BOOTVANE_DRIVES=$1 BOOTVANE_DOSBOX_HEADLESS=1 timeout 60 "$restart" warm \
    >"$work/dosbox.log" 2>&1; then
    fail "$1: the emulator did not end in order"
    cat "$work/dosbox.log" >&2
  fi
}

# The marker a boot wrote, as DOS wrote it, against the text it should hold.
expect_marker() {
  local what=$1 got=$2 want=$3
  got=$(tr -d '\r' <<<"$got")
  [ "$got" = "$want" ] || fail "$what: the boot wrote \"$got\", not \"$want\""
}

# A directory drive.
mkdir -p c
autoexec directory
cp autoexec.bat c/AUTOEXEC.BAT
boot "C=$work/c"
expect_marker "directory" "$(cat c/MARKER.TXT 2>/dev/null)" "directory"

# A floppy image as drive C:.
mkfs.fat -C -n FLOPPY floppy.img 1440 >/dev/null
autoexec floppy
mcopy -i floppy.img autoexec.bat ::AUTOEXEC.BAT
boot "C=$work/floppy.img"
expect_marker "floppy" "$(mtype -i floppy.img ::MARKER.TXT 2>/dev/null)" "floppy"
fsck.fat -n floppy.img >/dev/null || fail "floppy: fsck.fat finds errors after the boot"

# A hard disk as FDISK partitions it: 40 cylinders of 16 heads and 63 sectors, the partition
# from cylinder 0, head 1, sector 1 to the last cylinder's end.
python3 - <<'PY'
import struct
cylinders, heads, sectors = 40, 16, 63
total = cylinders * heads * sectors
with open("fdisk.img", "wb") as f:
    f.truncate(total * 512)
    last = cylinders - 1
    entry = bytes([0x80, 1, 1, 0, 6, heads - 1, sectors | ((last >> 8) << 6), last & 255])
    f.seek(446)
    f.write(entry + struct.pack("<II", sectors, total - sectors))
    f.seek(510)
    f.write(b"\x55\xaa")
PY
# Formats the image's partition at sector $2, boots the drive map $3 and checks the imgmount
# line DOSBox got ($4, a pattern) and the marker the boot wrote.
hard_disk() {
  local image=$1 start=$2 drives=$3 mount=$4 sectors
  sectors=$(($(stat -c %s "$image") / 512 - start))
  mkfs.fat -F 16 --offset "$start" "$image" $((sectors / 2)) >/dev/null
  autoexec "$image"
  mcopy -i "$image@@$((start * 512))" autoexec.bat ::AUTOEXEC.BAT
  line=$(BOOTVANE_DRIVES=$drives DOSBOX=echo "$restart" warm)
  # shellcheck disable=SC2053
  [[ "$line" == $mount ]] || fail "$image: the emulator was given: $line"
  boot "$drives"
  expect_marker "$image" "$(mtype -i "$image@@$((start * 512))" ::MARKER.TXT 2>/dev/null)" "$image"
}
# DOSBox reads this geometry itself.
hard_disk fdisk.img 63 "C=$work/fdisk.img" "*-t hdd -c*"

# A hard disk as sfdisk partitions it by default: from sector 2048, so DOSBox must be given
# the geometry; named as partition 1.
truncate -s 20M sfdisk.img
echo 'type=6' | sfdisk -q sfdisk.img
hard_disk sfdisk.img 2048 "C=$work/sfdisk.img@1" "*-t hdd -size 512,63,16,40 -c*"

# The same disk as a block device (a loop device over it, detached whatever happens): given to
# DOSBox as the image is, with the geometry read from the device. DOSBox 0.74 itself takes a
# device node for a directory and will not mount it, so no boot is tried here.
if loop=$(losetup -f --show sfdisk.img 2>/dev/null); then
  trap 'losetup -d "$loop"; rm -rf "$work"' EXIT
  line=$(BOOTVANE_DRIVES="C=$loop" BOOTVANE_DOSBOX_HEADLESS=0 DOSBOX=echo "$restart" warm)
  # shellcheck disable=SC2053
  [[ "$line" == "-c imgmount c \"$loop\" -t hdd -size 512,63,16,40 -c c: -c call c:\\autoexec.bat" ]] ||
    fail "device: the emulator was given: $line"
  losetup -d "$loop"
  trap 'rm -rf "$work"' EXIT
else
  echo "dosbox-restart: no loop device can be made here: the device drive is not tried"
fi

# A partition other than the first: DOSBox would mount partition 1 instead.
truncate -s 20M two.img
printf 'type=6, size=10M\ntype=6\n' | sfdisk -q two.img
if BOOTVANE_DRIVES="C=$work/two.img@2" DOSBOX=echo "$restart" warm >out 2>err; then
  fail "partition 2: not refused"
fi
grep -q "cannot be booted by DOSBox" err || fail "partition 2: the refusal does not say why: $(cat err)"

# A configuration that boots the drive itself: AUTOEXEC.BAT runs once, and the headless exit
# still comes after it.
rm -f c/MARKER.TXT
autoexec once
cp autoexec.bat c/AUTOEXEC.BAT
printf '[sdl]\noutput=surface\n[autoexec]\n# my own\nmount c "%s"\nC:\nCALL C:\\AUTOEXEC.BAT\n' \
  "$work/c" >my.conf
BOOTVANE_DOSBOX_CONF=$work/my.conf boot "C=$work/c"
expect_marker "own conf" "$(cat c/MARKER.TXT 2>/dev/null)" "once"
# The same conf without its boot lines: the script boots the drive.
rm -f c/MARKER.TXT
printf '[sdl]\noutput=surface\n[autoexec]\necho nothing here\n' >plain.conf
BOOTVANE_DOSBOX_CONF=$work/plain.conf boot "C=$work/c"
expect_marker "plain conf" "$(cat c/MARKER.TXT 2>/dev/null)" "once"

[ "$failed" = 0 ] && echo "dosbox-restart: every boot ran AUTOEXEC.BAT once"
exit "$failed"
