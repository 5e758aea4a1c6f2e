#include "host/disk/text_lines.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace bv {

const uint8_t* FindLineEnd(const uint8_t* p, const uint8_t* end) {
#if defined(__SSE2__)
  // Sixteen bytes a step: a stored file of many megabytes is scanned at the speed of a copy.
  const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n'), eof = _mm_set1_epi8(26);
  while (end - p >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)),
                                     _mm_cmpeq_epi8(v, eof));
    if (const int mask = _mm_movemask_epi8(hit)) return p + __builtin_ctz(mask);
    p += 16;
  }
#endif
  while (p < end && *p != '\r' && *p != '\n' && *p != 26) ++p;
  return p;
}

void TextLineSplitter::Emit(std::string_view line) {
  sink_(line.substr(0, kTextLineLimit));
  partial_.clear();
  open_ = false;
}

void TextLineSplitter::Feed(const uint8_t* data, size_t size) {
  const uint8_t* p = data;
  const uint8_t* const end = data + size;
  if (ended_) return;
  if (skipLineFeed_ && p < end) {
    if (*p == '\n') ++p;
    skipLineFeed_ = false;
  }
  while (p < end) {
    const uint8_t* q = FindLineEnd(p, end);
    const std::string_view piece(reinterpret_cast<const char*>(p), static_cast<size_t>(q - p));
    if (!piece.empty()) open_ = true;
    if (q == end) {
      // The line goes on in the next piece; only what it keeps is held.
      if (partial_.size() < kTextLineLimit)
        partial_.append(piece.substr(0, kTextLineLimit - partial_.size()));
      return;
    }
    const bool textEnds = *q == 26;
    if (textEnds && !open_) {
      ended_ = true;
      return;
    }
    if (partial_.empty()) {
      // A whole line of this piece followed by CR LF here: line and line end lie together in
      // the piece, which a copy can take as they are.
      crLfFollows_ = piece.size() <= kTextLineLimit && *q == '\r' && q + 1 < end && q[1] == '\n';
      Emit(piece);
      crLfFollows_ = false;
    } else {
      if (partial_.size() < kTextLineLimit)
        partial_.append(piece.substr(0, kTextLineLimit - partial_.size()));
      Emit(partial_);
    }
    if (textEnds) {
      ended_ = true;
      return;
    }
    if (*q == '\r') {
      if (q + 1 == end) {
        skipLineFeed_ = true;
      } else if (q[1] == '\n') {
        ++q;
      }
    }
    p = q + 1;
  }
}

void TextLineSplitter::Finish() {
  if (!ended_ && open_) Emit(partial_);
  ended_ = true;
}

}  // namespace bv
