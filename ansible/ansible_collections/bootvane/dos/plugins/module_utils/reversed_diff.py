# -*- coding: utf-8 -*-
# tav --diff NAME compares NAME's stored pair (the "-" side) with the root files (the "+"
# side). An activation goes the other way, from the root files to NAME's pair, and Ansible
# shows a change as before -> after: the diff is turned round before it is shown.

from __future__ import absolute_import, division, print_function
__metaclass__ = type

import re

_HUNK = re.compile(r'^@@ -(\d+)(?:,(\d+))? \+(\d+)(?:,(\d+))? @@(.*)$')


def _range(start, count):
    return start if count is None else start + ',' + count


def reversed_unified_diff(lines):
    """The unified diff of the given lines with its two sides swapped: the labels, the hunk
    ranges and the "-" and "+" lines; in each run of changed lines the removed ones stay
    first, as diff writes them. A hunk's header says how many lines it holds, so a changed
    line that reads like a label is never taken for one."""
    out = []
    i = 0
    while i < len(lines):
        line = lines[i]
        hunk = _HUNK.match(line)
        if hunk is None:
            if line.startswith('--- ') and i + 1 < len(lines) and lines[i + 1].startswith('+++ '):
                out.append('--- ' + lines[i + 1][4:])
                out.append('+++ ' + line[4:])
                i += 2
            else:
                out.append(line)
                i += 1
            continue
        old_start, old_count, new_start, new_count, tail = hunk.groups()
        out.append('@@ -%s +%s @@%s' % (_range(new_start, new_count),
                                        _range(old_start, old_count), tail))
        old_left = 1 if old_count is None else int(old_count)
        new_left = 1 if new_count is None else int(new_count)
        removed, added = [], []
        last = out  # where the line before a "\ No newline at end of file" went
        i += 1
        # A hunk ends after its counted lines and the marker that may follow the last one.
        while i < len(lines) and (old_left > 0 or new_left > 0 or lines[i].startswith('\\')):
            body = lines[i]
            if body.startswith('-'):
                added.append('+' + body[1:])
                last = added
                old_left -= 1
            elif body.startswith('+'):
                removed.append('-' + body[1:])
                last = removed
                new_left -= 1
            elif body.startswith('\\'):
                # "\ No newline at end of file" belongs to the line before it.
                last.append(body)
            else:
                out.extend(removed + added)
                removed, added = [], []
                out.append(body)
                last = out
                old_left -= 1
                new_left -= 1
            i += 1
        out.extend(removed + added)
    return out
