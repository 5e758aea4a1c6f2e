#!/usr/bin/env python3
"""The module's turning round of tav --diff's unified diff (NAME's pair against the root
files) into the change an activation makes (the root files to NAME's pair)."""
import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
MODULE_UTILS = os.path.join(HERE, '..', '..', 'ansible', 'ansible_collections', 'bootvane', 'dos',
                            'plugins', 'module_utils')
# The module's helper imported from the source tree, which the test leaves as it is: no byte
# code is written beside it.
sys.dont_write_bytecode = True
sys.path.insert(0, MODULE_UTILS)
import reversed_diff  # noqa: E402


class ReversedUnifiedDiff(unittest.TestCase):
    CASES = [
        ('labels, ranges and sides swap; removed lines stay first',
         ['--- C:\\TAV\\GAMES.A03', '+++ C:\\AUTOEXEC.BAT', '@@ -1,3 +1,4 @@', ' @ECHO OFF',
          '-ECHO Games', '+ECHO Default', '+SET TEMP=C:\\TEMP', ' PROMPT $P$G'],
         ['--- C:\\AUTOEXEC.BAT', '+++ C:\\TAV\\GAMES.A03', '@@ -1,4 +1,3 @@', ' @ECHO OFF',
          '-ECHO Default', '-SET TEMP=C:\\TEMP', '+ECHO Games', ' PROMPT $P$G']),
        ('a range without a count keeps its form',
         ['--- a', '+++ b', '@@ -1 +1,2 @@', '-x', '+y', '+z'],
         ['--- b', '+++ a', '@@ -1,2 +1 @@', '-y', '-z', '+x']),
        ('changed lines that read like labels stay body lines',
         ['--- a', '+++ b', '@@ -1,2 +1,2 @@', '--- old rule', '+++ new rule', ' end'],
         ['--- b', '+++ a', '@@ -1,2 +1,2 @@', '-++ new rule', '+-- old rule', ' end']),
        ('the no-newline marker follows the line it belongs to',
         ['--- a', '+++ b', '@@ -1,2 +1,2 @@', ' same', '-last', '\\ No newline at end of file',
          '+LAST'],
         ['--- b', '+++ a', '@@ -1,2 +1,2 @@', ' same', '-LAST', '+last',
          '\\ No newline at end of file']),
        ('both files of a pair, one after the other',
         ['--- A', '+++ B', '@@ -1 +1 @@', '-a', '+b', '--- C', '+++ D', '@@ -2,0 +3,1 @@',
          '+d'],
         ['--- B', '+++ A', '@@ -1 +1 @@', '-b', '+a', '--- D', '+++ C', '@@ -3,1 +2,0 @@',
          '-d']),
        ('no difference, no lines', [], []),
    ]

    def test_cases(self):
        for what, given, expected in self.CASES:
            with self.subTest(what):
                self.assertEqual(reversed_diff.reversed_unified_diff(given), expected)

    def test_turned_round_twice_is_the_diff_itself(self):
        for what, given, _ in self.CASES:
            with self.subTest(what):
                once = reversed_diff.reversed_unified_diff(given)
                self.assertEqual(reversed_diff.reversed_unified_diff(once), given)


if __name__ == '__main__':
    sys.exit(unittest.main())
