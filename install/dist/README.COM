#!/bin/sh
# Shows the README of the Bootvane directory this program lives in, a page at a time.
here=$(dirname -- "$0")
for name in README readme; do
  if [ -f "$here/$name" ]; then
    exec ${PAGER:-more} -- "$here/$name"
  fi
done
echo "README not found in $here." >&2
exit 2
