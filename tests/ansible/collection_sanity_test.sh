#!/usr/bin/env bash
# ansible-test sanity on the collection bootvane.dos, in a copy of it in a scratch directory
# (ansible-test writes tests/output/ into the collection and its caches under HOME).
#
# The tests that install their own requirements into a virtualenv (pip from the network, the
# packages from PyPI) cannot run offline and are skipped by ansible-test here. The checkers of
# four of them are run as ansible-test runs them, with Debian's packages: validate-modules
# (the module's documentation against its declared arguments), pep8, yamllint and ansible-doc.
# import and pylint stay skipped: they need that virtualenv. Exit 77: ansible-test missing.
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/../.." && pwd)
collection=$source_dir/ansible/ansible_collections/bootvane/dos

command -v ansible-test >/dev/null || { echo "ansible-test is not installed (tools/setup-machine installs it)"; exit 77; }
# The Python ansible-test runs on, which has Ansible's own packages.
python=$(sed -n '1s/^#! *//p' "$(command -v ansible-test)" | awk '{print $1}')
[ -x "$python" ] || { echo "cannot tell the Python of ansible-test"; exit 77; }
version=$("$python" -c 'import sys; print("%d.%d" % sys.version_info[:2])')

scratch=$(mktemp -d "${TMPDIR:-/tmp}/bv-ansible-sanity.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/root/ansible_collections/bootvane" "$scratch/home"
cp -r "$collection" "$scratch/root/ansible_collections/bootvane/dos"
cd "$scratch/root/ansible_collections/bootvane/dos"
export HOME=$scratch/home ANSIBLE_COLLECTIONS_PATH=$scratch/root ANSIBLE_NOCOLOR=1
failed=0

needs_pypi=" ansible-doc import pep8 pylint runtime-metadata validate-modules yamllint "
offline=()
for test in $(ansible-test sanity --list-tests 2>/dev/null); do
  if [[ $needs_pypi == *" $test "* ]]; then
    echo "skipped $test: ansible-test installs its requirements from PyPI into a virtualenv"
  else
    offline+=(--test "$test")
  fi
done
echo "ansible-test sanity ${offline[*]}"
ansible-test sanity --local --python "$version" --color no "${offline[@]}" || failed=1

sanity=$(dirname "$("$python" -c 'import ansible_test, sys; sys.stdout.write(ansible_test.__file__)')")/_util/controller/sanity
modules=(plugins/modules/*.py)
python_files=(plugins/modules/*.py plugins/module_utils/*.py)

# The ignore file's entries for validate-modules, "path validate-modules:code".
ignored=$(sed -n 's/^\([^ ]*\) validate-modules:\([^ ]*\).*/\1 \2/p' tests/sanity/ignore-"$(ansible --version | sed -n '1s/.*core \([0-9]*\.[0-9]*\).*/\1/p')".txt 2>/dev/null || true)
if "$python" -c 'import voluptuous' 2>/dev/null; then
  echo "validate-modules ${modules[*]}"
  # --arg (argparse takes the unique start of an option) turns on the check of the module's
  # declared arguments against its documentation.
  PYTHONPATH=$sanity/validate-modules "$python" "$sanity/validate-modules/validate.py" \
    --format json --arg --collection ansible_collections/bootvane/dos \
    --collection-version "$(sed -n 's/^version: *//p' galaxy.yml)" "${modules[@]}" >"$scratch/vm.json" || true
  IGNORED=$ignored "$python" - "$scratch/vm.json" <<'EOF' || failed=1
import json, os, sys
ignored = set(tuple(l.split()) for l in os.environ['IGNORED'].splitlines() if l.strip())
found = 0
with open(sys.argv[1]) as f:
    report = json.load(f)
for path, result in sorted(report.items()):
    for error in result.get('errors', []):
        if (path, error['code']) in ignored:
            continue
        found += 1
        print('%s:%s:%s: %s: %s' % (path, error.get('line', 0), error.get('column', 0),
                                    error['code'], error['msg']))
sys.exit(1 if found else 0)
EOF
else
  echo "skipped validate-modules: voluptuous is not installed (python3-voluptuous)"
fi

if "$python" -c 'import pycodestyle' 2>/dev/null; then
  echo "pep8 ${python_files[*]}"
  "$python" -m pycodestyle --max-line-length 160 --config /dev/null \
    --ignore "$(sort "$sanity/pep8/current-ignore.txt" | paste -sd,)" "${python_files[@]}" || failed=1
else
  echo "skipped pep8: pycodestyle is not installed (python3-pycodestyle)"
fi

if "$python" -c 'import yamllint' 2>/dev/null; then
  echo "yamllint galaxy.yml meta/runtime.yml and the modules' documentation"
  # The linter reads the paths from standard input and prints a JSON report of its findings.
  report=$(printf '%s\n' galaxy.yml meta/runtime.yml "${modules[@]}" |
    "$python" "$sanity/yamllint/yamllinter.py")
  "$python" -c 'import json, sys
messages = json.loads(sys.argv[1] or "{}").get("messages", [])
for m in messages: print("%(path)s:%(line)s:%(column)s: %(code)s: %(message)s" % m)
sys.exit(1 if messages else 0)' "$report" || failed=1
else
  echo "skipped yamllint: yamllint is not installed"
fi

echo "ansible-doc bootvane.dos.tav"
ansible-doc -t module bootvane.dos.tav >"$scratch/doc.txt" || failed=1
grep -q 'BOOTVANE.DOS.TAV' "$scratch/doc.txt" || { echo "ansible-doc showed no documentation"; failed=1; }

exit $failed
