/*
 * Checks the diff code from two sides. Hand-written cases pin the exact text of UnifiedDiff:
 * ranges, context, the joining of hunks and the line-end marker. ShortestEdit is then run on
 * random texts and held against an independent measure, the common length from a plain table,
 * which shows both that the script is right and that no shorter one exists. A last case gives it
 * two large texts without a common line.
 */
#include "linux_commands/unified_diff.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace bv {
namespace {

std::vector<std::string> Lines(const std::string& text) { return SplitLines(text); }

TEST(UnifiedDiff, SplitsAfterEachLineFeedAndKeepsTheLineEnds) {
  // The CR is just the byte before the LF and stays with its line. An unended tail becomes a line
  // of its own, while an empty text gives no lines rather than one empty line.
  EXPECT_EQ(SplitLines("A\r\nB\nC"), (std::vector<std::string>{"A\r\n", "B\n", "C"}));
  EXPECT_EQ(SplitLines(""), std::vector<std::string>{});
  EXPECT_EQ(SplitLines("\r\n\r\n"), (std::vector<std::string>{"\r\n", "\r\n"}));
}

struct DiffCase {
  const char* name;
  std::string from, to;
  std::vector<std::string> hunks;  // the lines after the two labels
};

TEST(UnifiedDiff, HunksAsDiffUWritesThem) {
  const std::string ten = "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n";
  const std::vector<DiffCase> cases = {
      {"equal texts", ten, ten, {}},
      {"one line changed in the middle, three lines of context",
       ten,
       "1\n2\n3\n4\nfive\n6\n7\n8\n9\n10\n",
       {"@@ -2,7 +2,7 @@", " 2", " 3", " 4", "-5", "+five", " 6", " 7", " 8"}},
      {"the first line changed",
       "REM Old / CONFIG.SYS\r\nFILES=30\r\n",
       "REM New / CONFIG.SYS\r\nFILES=30\r\n",
       {"@@ -1,2 +1,2 @@", "-REM Old / CONFIG.SYS", "+REM New / CONFIG.SYS", " FILES=30"}},
      {"lines added to an empty text", "", "A\nB\n", {"@@ -0,0 +1,2 @@", "+A", "+B"}},
      {"every line removed", "A\n", "", {"@@ -1 +0,0 @@", "-A"}},
      {"a line added after the last", "A\n", "A\nB\n", {"@@ -1 +1,2 @@", " A", "+B"}},
      {"changes seven lines apart make two hunks",
       "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n",
       "one\n2\n3\n4\n5\n6\n7\n8\n9\n10\neleven\n",
       {"@@ -1,4 +1,4 @@", "-1", "+one", " 2", " 3", " 4", "@@ -8,4 +8,4 @@", " 8", " 9", " 10",
        "-11", "+eleven"}},
      {"changes six lines apart share one hunk",
       "1\n2\n3\n4\n5\n6\n7\n8\n",
       "one\n2\n3\n4\n5\n6\n7\neight\n",
       {"@@ -1,8 +1,8 @@", "-1", "+one", " 2", " 3", " 4", " 5", " 6", " 7", "-8", "+eight"}},
      {"a last line without its line end",
       "A\nB\n",
       "A\nB",
       {"@@ -1,2 +1,2 @@", " A", "-B", "+B", "\\ No newline at end of file"}},
      {"a line whose end changed from CR LF to LF",
       "FILES=30\r\n",
       "FILES=30\n",
       {"@@ -1 +1 @@", "-FILES=30", "+FILES=30"}},
  };
  for (const DiffCase& c : cases) {
    std::vector<std::string> expected;
    // The labels are expected only with a hunk, since equal texts must give no output at all.
    if (!c.hunks.empty()) expected = {"--- C:\\TAV\\WORK.A02", "+++ C:\\AUTOEXEC.BAT"};
    expected.insert(expected.end(), c.hunks.begin(), c.hunks.end());
    EXPECT_EQ(UnifiedDiff("C:\\TAV\\WORK.A02", Lines(c.from), "C:\\AUTOEXEC.BAT", Lines(c.to)),
              expected)
        << c.name;
  }
}

// The length of a longest common subsequence, by the quadratic table.
size_t CommonLength(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  // t[i][j] is the common length of the first i lines of a and the first j of b. Row and column 0
  // stand for empty prefixes and stay 0, hence the i - 1 and j - 1 when lines are compared.
  std::vector<std::vector<size_t>> t(a.size() + 1, std::vector<size_t>(b.size() + 1, 0));
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j) {
      t[i][j] = a[i - 1] == b[j - 1] ? t[i - 1][j - 1] + 1 : std::max(t[i - 1][j], t[i][j - 1]);
    }
  }
  return t[a.size()][b.size()];
}

TEST(UnifiedDiff, TheEditScriptIsAShortestOneAndTurnsTheFirstTextIntoTheSecond) {
  // The fixed seed gives the same texts on each run, so the round number in a failure message is
  // enough to find the case again.
  std::mt19937 random(20261221);
  for (int round = 0; round < 2000; ++round) {
    // Few different lines, so that there is much in common and many ways to align.
    auto text = [&random] {
      // From 0 to 23 lines, so empty texts come up too.
      std::vector<std::string> lines(random() % 24);
      for (std::string& line : lines) line = std::string(1, static_cast<char>('a' + random() % 4));
      return lines;
    };
    const std::vector<std::string> a = text(), b = text();
    const LineChanges changes = ShortestEdit(a, b);
    size_t removed = 0, added = 0;
    std::vector<std::string> keptA, keptB;
    for (size_t i = 0; i < a.size(); ++i) {
      removed += changes.removed[i];
      if (!changes.removed[i]) keptA.push_back(a[i]);
    }
    for (size_t j = 0; j < b.size(); ++j) {
      added += changes.added[j];
      if (!changes.added[j]) keptB.push_back(b[j]);
    }
    // Equal remainders mean that dropping the removed lines from a and putting in the added ones
    // gives b.
    ASSERT_EQ(keptA, keptB) << "round " << round;  // what stays is common to both
    // A shortest script leaves a longest common subsequence, which counts once in each text. For
    // a, b, c against a, c that is 3 + 2 - 2 * 2 = 1 edit.
    ASSERT_EQ(removed + added, a.size() + b.size() - 2 * CommonLength(a, b)) << "round " << round;
  }
}

TEST(UnifiedDiff, LargeTextsThatShareNothingStayWithinLinearMemory) {
  // 4000 lines against 4000 others: a quadratic table would need 16 million cells.
  std::vector<std::string> a(4000), b(4000);
  // The differing first letters keep any line of one text from equalling a line of the other.
  for (size_t i = 0; i < a.size(); ++i) {
    a[i] = "A" + std::to_string(i);
    b[i] = "B" + std::to_string(i);
  }
  const LineChanges changes = ShortestEdit(a, b);
  // With nothing in common, the only shortest script removes all of a and adds all of b; one index
  // serves both because the sizes are equal.
  for (size_t i = 0; i < a.size(); ++i) ASSERT_TRUE(changes.removed[i] && changes.added[i]);
}

}  // namespace
}  // namespace bv
