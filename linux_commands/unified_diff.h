// The differences between two texts as a unified diff, as `diff -u` writes it: the two labels,
// then hunks of changed lines with three lines of context. The edit script is a shortest one
// (Myers' algorithm in linear space), so memory grows with the files, not with their product.
#pragma once

#include <string>
#include <vector>

namespace bv {

// A text cut into lines, each with the bytes that end it (LF, or CR LF), the last one possibly
// without: two lines are the same line when all their bytes are the same.
std::vector<std::string> SplitLines(const std::string& bytes);

// For each line of `from` whether it goes and for each line of `to` whether it comes, in a
// shortest edit script that turns `from` into `to`.
struct LineChanges {
  std::vector<bool> removed, added;
};
LineChanges ShortestEdit(const std::vector<std::string>& from, const std::vector<std::string>& to);

// The unified diff of two texts split by SplitLines, without their line ends ("\ No newline
// at end of file" after a last line that has none); empty when they are the same.
std::vector<std::string> UnifiedDiff(const std::string& fromLabel,
                                     const std::vector<std::string>& from,
                                     const std::string& toLabel, const std::vector<std::string>& to,
                                     size_t context = 3);

}  // namespace bv
