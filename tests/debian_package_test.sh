#!/usr/bin/env bash
# The Debian package, made as the README says from the build of the newcomer path's clone
# (tests/newcomer_path_test.sh SCRATCH left it): its name and dependencies, every part in its
# place (dpkg-deb -c), the programs stripped, the manual pages gzipped and naming /usr, the
# copyright file and the changelog, the installed README linking to no script that is not
# installed; then installed with dpkg into a scratch root, its programs run from there, and
# removed again without a trace; and lintian, Debian's check of a package, finds no error.
# SCRATCH is removed at the end.
#
#     tests/debian_package_test.sh SCRATCH
# Exit status 77 (skipped) without dpkg-deb or cpack, or when the newcomer path left no build;
# without lintian everything else is checked, and then it is skipped, saying so.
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
# The README's shell stands in the clone.
(cd "$home/bootvane" && eval "$line") >"$scratch/cpack.log" 2>&1 || { cat "$scratch/cpack.log" >&2; exit 1; }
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
  ./usr/lib/bootvane/dist/TAV.EX_ ./usr/lib/bootvane/dist/INSTALL.EXE
  ./usr/lib/bootvane/dist/TAV.CF_ ./usr/lib/bootvane/dist/TAV.DA_
  ./usr/share/man/man1/tav.1.gz ./usr/share/man/man1/tav-install.1.gz
  ./usr/share/doc/bootvane/README.md ./usr/share/doc/bootvane/copyright
  ./usr/share/doc/bootvane/changelog.gz)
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
cmp -s "$root/usr/lib/bootvane/dist/TAV.EX_" "$root/usr/bin/tav" ||
  fail "the distribution set's TAV.EX_ is not the installed tav"
for program in usr/bin/tav usr/bin/tav-install usr/lib/bootvane/dist/TAV.EX_ usr/lib/bootvane/dist/INSTALL.EXE; do
  if readelf -S "$root/$program" | grep -q '\.symtab'; then fail "$program is not stripped"; fi
done
zgrep -q '/usr/share/bootvane/dosbox\\-restart' "$root/usr/share/man/man1/tav.1.gz" ||
  fail "tav(1) does not name /usr/share/bootvane"
zgrep -q '/usr/lib/bootvane/dist/' "$root/usr/share/man/man1/tav-install.1.gz" ||
  fail "tav-install(1) does not name /usr/lib/bootvane/dist"
zgrep -q '@prefix@\|/usr/local' "$root/usr/share/man/man1/tav.1.gz" "$root/usr/share/man/man1/tav-install.1.gz" &&
  fail "a manual page names another prefix"
zcat "$root/usr/share/doc/bootvane/changelog.gz" | head -1 | grep -qx 'bootvane (2\.62) unstable; urgency=medium' ||
  fail "the changelog does not start with this version"
maintainer=$(dpkg-deb -f "$deb" Maintainer)
[[ "$maintainer" =~ ^[^\<]+\ \<[^@\>]+@[^@\>]+\>$ ]] || fail "the maintainer field: \"$maintainer\""
[[ "$maintainer" != *@localhost* ]] || fail "the maintainer's address is on localhost: $maintainer"
grep -n '](tools/' "$root/usr/share/doc/bootvane/README.md" &&
  fail "the installed README links to scripts that are not installed"
[ -x "$root/usr/share/bootvane/dosbox-restart" ] || fail "dosbox-restart is not executable"
# tav-install started outside a set installs from the one installed with it.
[ -f "$root/usr/lib/bootvane/dist/TAV.EX_" ] || fail "no distribution set in /usr/lib/bootvane/dist"

# Removed: nothing of it is left.
dpkg_root -r bootvane >>"$scratch/dpkg.log" 2>&1 || { cat "$scratch/dpkg.log" >&2; exit 1; }
left=$(cd "$root" && find . -path ./var -prune -o -print | grep -vx '\.' || true)
[ -z "$left" ] || fail "removing the package left: $left"

# Debian's own check: no error (warnings and notes are shown, not counted).
if command -v lintian >/dev/null; then
  lintian --fail-on error "$deb" >"$scratch/lintian.log" 2>&1 ||
    fail "lintian finds errors: $(grep '^E:' "$scratch/lintian.log" || cat "$scratch/lintian.log")"
  grep -v '^E:' "$scratch/lintian.log" || true
else
  lintian_missing=1
fi

[ "$failed" = 0 ] || exit 1
echo "debian package: built, listed, installed into a scratch root and removed"
if [ -n "${lintian_missing:-}" ]; then
  echo "skipped: lintian is not installed (tools/setup-machine installs it), so the package was not checked by it"
  exit 77
fi
exit 0
