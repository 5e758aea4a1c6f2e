#include "linux_commands/unified_diff.h"

#include <cstdint>
#include <utility>

namespace bv {

namespace {

// One box of the edit graph: lines [left, right) of `from` against [top, bottom) of `to`.
struct Box {
  int64_t left, top, right, bottom;
  int64_t Width() const { return right - left; }
  int64_t Height() const { return bottom - top; }
};

struct Point {
  int64_t x, y;
};

class Differ {
 public:
  Differ(const std::vector<std::string>& from, const std::vector<std::string>& to)
      : a_(from), b_(to) {
    changes_.removed.assign(from.size(), false);
    changes_.added.assign(to.size(), false);
  }

  LineChanges Run() {
    Compare(Box{0, 0, static_cast<int64_t>(a_.size()), static_cast<int64_t>(b_.size())});
    return std::move(changes_);
  }

 private:
  // Common lines at both ends need no search; what is left on one side only changes whole.
  // Otherwise the middle snake splits the box into two smaller ones.
  void Compare(Box box) {
    while (box.left < box.right && box.top < box.bottom && a_[box.left] == b_[box.top]) {
      ++box.left;
      ++box.top;
    }
    while (box.left < box.right && box.top < box.bottom &&
           a_[box.right - 1] == b_[box.bottom - 1]) {
      --box.right;
      --box.bottom;
    }
    if (box.left == box.right) {
      for (int64_t y = box.top; y < box.bottom; ++y) changes_.added[y] = true;
      return;
    }
    if (box.top == box.bottom) {
      for (int64_t x = box.left; x < box.right; ++x) changes_.removed[x] = true;
      return;
    }
    const auto [start, finish] = MiddleSnake(box);
    Compare(Box{box.left, box.top, start.x, start.y});
    // The snake itself: at most one edit and a run of common lines, which the trimming above
    // settles.
    Compare(Box{start.x, start.y, finish.x, finish.y});
    Compare(Box{finish.x, finish.y, box.right, box.bottom});
  }

  // The middle snake of a box whose both sides hold lines and whose ends differ: searched
  // from both corners at once until the two paths meet.
  std::pair<Point, Point> MiddleSnake(const Box& box) {
    const int64_t size = box.Width() + box.Height();
    const int64_t max = (size + 1) / 2;
    const int64_t delta = box.Width() - box.Height();
    const bool odd = (delta & 1) != 0;
    std::vector<int64_t> forward(2 * max + 3, 0), backward(2 * max + 3, 0);
    const int64_t offset = max + 1;
    auto vf = [&](int64_t k) -> int64_t& { return forward[k + offset]; };
    auto vb = [&](int64_t c) -> int64_t& { return backward[c + offset]; };
    vf(1) = box.left;
    vb(1) = box.bottom;

    for (int64_t d = 0; d <= max; ++d) {
      for (int64_t k = d; k >= -d; k -= 2) {
        const int64_t c = k - delta;
        int64_t x, px;
        if (k == -d || (k != d && vf(k - 1) < vf(k + 1))) {
          px = x = vf(k + 1);
        } else {
          px = vf(k - 1);
          x = px + 1;
        }
        int64_t y = box.top + (x - box.left) - k;
        const int64_t py = (d == 0 || x != px) ? y : y - 1;
        while (x < box.right && y < box.bottom && a_[x] == b_[y]) {
          ++x;
          ++y;
        }
        vf(k) = x;
        if (odd && c >= -(d - 1) && c <= d - 1 && y >= vb(c)) return {{px, py}, {x, y}};
      }
      for (int64_t c = d; c >= -d; c -= 2) {
        const int64_t k = c + delta;
        int64_t y, py;
        if (c == -d || (c != d && vb(c - 1) > vb(c + 1))) {
          py = y = vb(c + 1);
        } else {
          py = vb(c - 1);
          y = py - 1;
        }
        int64_t x = box.left + (y - box.top) + k;
        const int64_t px = (d == 0 || y != py) ? x : x + 1;
        while (x > box.left && y > box.top && a_[x - 1] == b_[y - 1]) {
          --x;
          --y;
        }
        vb(c) = y;
        if (!odd && k >= -d && k <= d && x <= vf(k)) return {{x, y}, {px, py}};
      }
    }
    // Not reached: the paths meet by d = max. Splitting at the corner keeps the result right.
    return {{box.left, box.top}, {box.left, box.top}};
  }

  const std::vector<std::string>& a_;
  const std::vector<std::string>& b_;
  LineChanges changes_;
};

std::string WithoutLineEnd(const std::string& line) {
  size_t end = line.size();
  if (end > 0 && line[end - 1] == '\n') --end;
  if (end > 0 && line[end - 1] == '\r') --end;
  return line.substr(0, end);
}

bool HasLineEnd(const std::string& line) { return !line.empty() && line.back() == '\n'; }

// "-3,4" as a hunk header names a range: its first line and its length, the length left out
// when it is 1, and the line before it when it is empty.
std::string Range(size_t first, size_t count) {
  if (count == 1) return std::to_string(first + 1);
  return std::to_string(count == 0 ? first : first + 1) + "," + std::to_string(count);
}

}  // namespace

std::vector<std::string> SplitLines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    end = end == std::string::npos ? bytes.size() : end + 1;
    lines.push_back(bytes.substr(start, end - start));
    start = end;
  }
  return lines;
}

LineChanges ShortestEdit(const std::vector<std::string>& from, const std::vector<std::string>& to) {
  return Differ(from, to).Run();
}

std::vector<std::string> UnifiedDiff(const std::string& fromLabel,
                                     const std::vector<std::string>& from,
                                     const std::string& toLabel, const std::vector<std::string>& to,
                                     size_t context) {
  const LineChanges changes = ShortestEdit(from, to);

  // The script as one walk over both texts: kept lines advance both, a removed line the first,
  // an added one the second; removals come before the additions they stand beside.
  struct Step {
    char mark;
    size_t i, j;  // positions in from and to before the step
  };
  std::vector<Step> steps;
  size_t i = 0, j = 0;
  while (i < from.size() || j < to.size()) {
    if (i < from.size() && changes.removed[i]) {
      steps.push_back({'-', i, j});
      ++i;
    } else if (j < to.size() && changes.added[j]) {
      steps.push_back({'+', i, j});
      ++j;
    } else {
      steps.push_back({' ', i, j});
      ++i;
      ++j;
    }
  }

  std::vector<std::string> out;
  size_t s = 0;
  while (s < steps.size()) {
    if (steps[s].mark == ' ') {
      ++s;
      continue;
    }
    // A hunk: from `context` kept steps before the change to `context` after the last change
    // that lies within twice the context of the one before.
    const size_t begin = s > context ? s - context : 0;
    size_t end = s;
    size_t kept = 0;
    for (size_t t = s; t < steps.size(); ++t) {
      if (steps[t].mark != ' ') {
        end = t + 1;
        kept = 0;
      } else if (++kept > 2 * context) {
        break;
      }
    }
    const size_t last = end + context < steps.size() ? end + context : steps.size();
    if (out.empty()) {
      out.push_back("--- " + fromLabel);
      out.push_back("+++ " + toLabel);
    }
    size_t fromCount = 0, toCount = 0;
    for (size_t t = begin; t < last; ++t) {
      fromCount += steps[t].mark != '+';
      toCount += steps[t].mark != '-';
    }
    out.push_back("@@ -" + Range(steps[begin].i, fromCount) + " +" +
                  Range(steps[begin].j, toCount) + " @@");
    for (size_t t = begin; t < last; ++t) {
      const std::string& line = steps[t].mark == '+' ? to[steps[t].j] : from[steps[t].i];
      out.push_back(steps[t].mark + WithoutLineEnd(line));
      if (!HasLineEnd(line)) out.push_back("\\ No newline at end of file");
    }
    s = last;
  }
  return out;
}

}  // namespace bv
