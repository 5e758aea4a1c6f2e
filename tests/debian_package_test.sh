#!/usr/bin/env bash
# The Debian package, made as the README says from the build of the newcomer path's clone
# (tests/newcomer_path_test.sh SCRATCH left it): its name and dependencies, every part in its
# place (dpkg-deb -c), the manual pages naming /usr and the installed README linking to no
# script that is not installed; then installed with dpkg into a scratch root, its programs
# run from there, and removed again without a trace. SCRATCH is removed at the end.
#
#     tests/debian_package_test.sh SCRATCH
# Exit status 77 (skipped) without dpkg-deb or cpack, or when the newcomer path left no build.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
scratch=${1:?usage: debian_package_test.sh SCRATCH}
trap 'rm -rf "$scratch"' EXIT
for program in dpkg-deb dpkg dpkg-shlibdeps cpack; do
  command -v "$program" >/dev/null || { echo "skipped: needs $program"; exit 77; }
done
home=$scratch/home
[ -d "$home/bootvane/build" ] || { echo "skipped: no build of the newcomer path in $scratch"; exit 77; }

# The README's line that makes the package, run where the newcomer path left off.
line=$(sed -n '/^## A Debian package/,/^## /p' "$source_dir/README.md" | grep -m1 'cpack -G DEB' |
  sed 's/ *#.*$//')
[ -n "$line" ] || { echo "FAILED: the README gives no cpack line" >&2; exit 1; }
echo "The README's package command: $line"
(cd "$home" && eval "$line") >"$scratch/cpack.log" 2>&1 || { cat "$scratch/cpack.log" >&2; exit 1; }
deb=$(ls "$home"/bootvane/build/bootvane_*_*.deb)
echo "Made $(basename "$deb")"

failed=0
fail() {
  echo "FAILED: $*" >&2
  failed=1
}
[[ "$(basename "$deb")" =~ ^bootvane_2\.62_[a-z0-9]+\.deb$ ]] || fail "the package's name: $deb"
depends=$(dpkg-deb -f "$deb" Depends)
[[ "$depends" == *libncursesw6* ]] || fail "no dependency on the curses library: $depends"
[[ "$depends" != *asan* ]] || fail "a sanitizer build was packaged: $depends"

listing=$(dpkg-deb -c "$deb" | awk '{print $6}')
expected=(./usr/bin/tav ./usr/bin/tav-install ./usr/share/bootvane/dosbox-restart
  ./usr/share/bootvane/dist/TAV.EX_ ./usr/share/bootvane/dist/INSTALL.EXE
  ./usr/share/bootvane/dist/TAV.CF_ ./usr/share/bootvane/dist/TAV.DA_
  ./usr/share/man/man1/tav.1 ./usr/share/man/man1/tav-install.1
  ./usr/share/doc/bootvane/README.md)
# The bash completion, where the install rules hold one.
if grep -rq 'bash-completion' "$source_dir/doc/CMakeLists.txt" "$source_dir/CMakeLists.txt" \
  "$source_dir"/*/CMakeLists.txt 2>/dev/null; then
  expected+=(./usr/share/bash-completion/completions/tav)
fi
for path in "${expected[@]}"; do
  grep -qx -- "$path" <<<"$listing" || fail "the package lacks $path"
done
grep -q '^\./usr/local/' <<<"$listing" && fail "the package installs under /usr/local"

# Installed into a scratch root and run from there.
root=$scratch/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
dpkg_root() { dpkg --root="$root" --force-not-root --force-script-chrootless "$@"; }
dpkg_root --force-depends -i "$deb" >"$scratch/dpkg.log" 2>&1 || { cat "$scratch/dpkg.log" >&2; exit 1; }
[ "$("$root/usr/bin/tav" --version)" = "tav (Bootvane v2.62)" ] || fail "the installed tav does not run"
cmp -s "$root/usr/share/bootvane/dist/TAV.EX_" "$root/usr/bin/tav" ||
  fail "the distribution set's TAV.EX_ is not the installed tav"
grep -q '/usr/share/bootvane/dosbox\\-restart' "$root/usr/share/man/man1/tav.1" ||
  fail "tav(1) does not name /usr/share/bootvane"
grep -q '@prefix@\|/usr/local' "$root/usr/share/man/man1/tav.1" "$root/usr/share/man/man1/tav-install.1" &&
  fail "a manual page names another prefix"
grep -n '](tools/' "$root/usr/share/doc/bootvane/README.md" &&
  fail "the installed README links to scripts that are not installed"
[ -x "$root/usr/share/bootvane/dosbox-restart" ] || fail "dosbox-restart is not executable"

# Removed: nothing of it is left.
dpkg_root -r bootvane >>"$scratch/dpkg.log" 2>&1 || { cat "$scratch/dpkg.log" >&2; exit 1; }
left=$(cd "$root" && find . -path ./var -prune -o -print | grep -vx '\.' || true)
[ -z "$left" ] || fail "removing the package left: $left"

[ "$failed" = 0 ] && echo "debian package: built, listed, installed into a scratch root and removed"
exit "$failed"
