// The streaming text rewrite. The lines are found in the piece read as it lies (the same lines
// TextLineSplitter finds: CR LF, a lone LF and a lone CR end a line, character 26 ends the text,
// a line keeps at most 255 characters), and a kept line that is its own bytes followed by CR LF
// is never formed: kept lines that follow one another in the source are one run of bytes,
// written from the piece read. A line that a piece ends inside is read again with the next piece,
// so runs go on across pieces; only the other lines (a lone line end, a line over 255
// characters) are formed. A kept run long enough and lying where the file's blocks fall alike in
// source and rewrite is copied by the kernel from the source file itself.
#include "host/disk/text_rewrite.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "host/disk/text_lines.h"
#include "host/disk/text_rewrite_output.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace bv {

namespace {

// A text rewrite reads in pieces of this size.
constexpr size_t kRewritePiece = 1 << 17;
// A line not ended in its piece is read again with the next piece when it may still be a line
// of a run (at most 255 characters and a CR), so that only longer lines are formed.
constexpr size_t kCarry = kTextLineLimit + 1;
// A run of kept lines at least this long that reaches the end of the piece read may be left in
// the source for the kernel to copy, and go on in the next piece.
constexpr size_t kKernelRun = 1 << 16;
// The kernel's copy costs what a copy through this process costs only where the run's bytes
// lie at the same place within a block of this size in both files; elsewhere it costs half as
// much again, and where the file system shares blocks between files it can share them only then.
constexpr uint64_t kBlock = 4096;

// The bytes that end a line or the text (CR, LF, 26) in a piece, found 64 bytes at a time: a
// bit for each byte of the block, so that the next line end costs a few instructions, whatever
// the length of the lines.
class LineEnds {
 public:
  LineEnds(const uint8_t* data, const uint8_t* end) : data_(data), end_(end), block_(data) {
    marks_ = Marks(block_);
  }

  // The first byte at or after p (p <= end) that ends a line or the text; end when none does.
  const uint8_t* From(const uint8_t* p) {
    if (p >= block_ + 64) {
      block_ = data_ + (static_cast<size_t>(p - data_) & ~size_t{63});
      if (block_ >= end_) return end_;
      marks_ = Marks(block_);
    }
    uint64_t m = marks_ & (~uint64_t{0} << (p - block_));
    while (m == 0) {
      block_ += 64;
      if (block_ >= end_) return end_;
      m = marks_ = Marks(block_);
    }
    return block_ + __builtin_ctzll(m);
  }

 private:
  uint64_t Marks(const uint8_t* p) const {
    const size_t n = static_cast<size_t>(std::min<ptrdiff_t>(end_ - p, 64));
    uint64_t m = 0;
#if defined(__SSE2__)
    if (n == 64) {
      const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n'), eof = _mm_set1_epi8(26);
      for (int k = 0; k < 4; ++k) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)),
                                         _mm_cmpeq_epi8(v, eof));
        m |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(hit))) << (16 * k);
      }
      return m;
    }
#endif
    for (size_t i = 0; i < n; ++i) {
      if (p[i] == '\r' || p[i] == '\n' || p[i] == 26) m |= uint64_t{1} << i;
    }
    return m;
  }

  const uint8_t* data_;
  const uint8_t* end_;
  const uint8_t* block_;  // the block whose marks are held, 64 bytes on from data_ at a time
  uint64_t marks_ = 0;
};

class TextRewrite {
 public:
  TextRewrite(FaultSeam& seam, FileReader& source,
              const std::function<bool(std::string_view)>& keep, int fd)
      : source_(source), keep_(keep), out_(seam, fd), in_(kCarry + kRewritePiece) {}

  int Run(const std::vector<std::string>& leading);

 private:
  // Writes the lines of the bytes from in_'s start to end (the piece read, after what the piece
  // before left); answers where the line begins that goes on in the next piece (end: none).
  // `last`: no byte follows.
  const uint8_t* Piece(const uint8_t* end, bool last);
  // The line from p to its end at q, where it is not a run's: formed (with what an earlier
  // piece held of it), handed to the filter, written when kept. False once the text has ended.
  bool FormedLine(const uint8_t* p, const uint8_t* q);
  // What the line so far keeps of [p, q), when it goes on in the next piece.
  void Hold(const uint8_t* p, const uint8_t* q);
  // Before the bytes from `next` on are moved to the buffer's start for the next piece.
  void AfterPiece(const uint8_t* next);
  void EndRun();
  uint64_t OffsetOf(const uint8_t* p) const {
    return pieceOffset_ + static_cast<uint64_t>(p - in_.data());
  }

  FileReader& source_;
  const std::function<bool(std::string_view)>& keep_;
  RewriteOutput out_;
  int sourceFd_ = -1;
  std::vector<uint8_t> in_;
  uint64_t pieceOffset_ = 0;  // where the bytes in in_ lie in the source
  // The run of kept lines not yet written, as offsets in the source: in the piece read, or,
  // once it is left for the kernel, from an earlier piece on.
  uint64_t runBegin_ = 0, runEnd_ = 0;
  bool runInSource_ = false;
  // What a line keeps that is not read again with the next piece (longer than that allows, or
  // the file's last without a line end).
  std::string partial_;
  bool skipLineFeed_ = false;  // the last piece ended in a CR
  bool ended_ = false;         // a character 26 has ended the text
};

void TextRewrite::Hold(const uint8_t* p, const uint8_t* q) {
  const size_t room = kTextLineLimit - std::min(partial_.size(), kTextLineLimit);
  partial_.append(reinterpret_cast<const char*>(p), std::min(room, static_cast<size_t>(q - p)));
}

bool TextRewrite::FormedLine(const uint8_t* p, const uint8_t* q) {
  // A character 26 where the line has no character yet ends the text without a line.
  if (*q == 26 && q == p && partial_.empty()) return false;
  std::string_view line;
  if (partial_.empty()) {
    line = std::string_view(reinterpret_cast<const char*>(p),
                            std::min(static_cast<size_t>(q - p), kTextLineLimit));
  } else {
    Hold(p, q);
    line = partial_;
  }
  if (keep_(line)) {
    EndRun();
    out_.Line(line);
  }
  partial_.clear();
  return *q != 26;
}

const uint8_t* TextRewrite::Piece(const uint8_t* end, bool last) {
  const uint8_t* const data = in_.data();
  const uint8_t* p = data;
  if (skipLineFeed_ && p < end) {
    if (*p == '\n') ++p;
    skipLineFeed_ = false;
  }
  LineEnds ends(data, end);
  while (p < end) {
    const uint8_t* q = ends.From(p);
    // A line that may be one of a run, not ended here or ended by a CR that may have its LF in
    // the next piece, is read again with it.
    const bool goesOn = q == end || (*q == '\r' && q + 1 == end);
    if (goesOn && !last && partial_.empty() && static_cast<size_t>(end - p) <= kCarry) return p;
    if (q == end) {
      Hold(p, q);
      return end;
    }
    if (partial_.empty() && *q == '\r' && q + 1 < end && q[1] == '\n' &&
        static_cast<size_t>(q - p) <= kTextLineLimit) {
      // The line and its CR LF lie here as the rewrite writes them.
      if (keep_(std::string_view(reinterpret_cast<const char*>(p), static_cast<size_t>(q - p)))) {
        const uint64_t at = OffsetOf(p);
        if (at != runEnd_) {
          EndRun();
          runBegin_ = at;
        }
        runEnd_ = OffsetOf(q + 2);
      }
      p = q + 2;
      continue;
    }
    if (!FormedLine(p, q)) {
      ended_ = true;
      return end;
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
  return end;
}

void TextRewrite::EndRun() {
  if (runEnd_ > runBegin_) {
    if (!runInSource_) {
      out_.Append(in_.data() + (runBegin_ - pieceOffset_), runEnd_ - runBegin_);
    } else {
      // The kernel copies to the last block boundary; the rest lies in the piece read.
      const uint64_t cut = std::max(runEnd_ - runEnd_ % kBlock, pieceOffset_);
      if (cut > runBegin_) out_.KernelCopy(source_, sourceFd_, runBegin_, cut - runBegin_);
      const uint64_t from = std::max(cut, runBegin_);
      out_.Append(in_.data() + (from - pieceOffset_), runEnd_ - from);
    }
  }
  runBegin_ = runEnd_ = 0;
  runInSource_ = false;
}

void TextRewrite::AfterPiece(const uint8_t* next) {
  // The piece's buffer is read into again: a run ends here unless the kernel is to copy it.
  const uint64_t runSize = runEnd_ - runBegin_;
  if (runSize == 0 || runEnd_ != OffsetOf(next) || sourceFd_ < 0) return EndRun();
  if (runInSource_) return;
  if (runSize < kKernelRun || runBegin_ % kBlock != out_.Position() % kBlock) return EndRun();
  // The run's start up to a block boundary goes as it is, so that the kernel copies whole
  // blocks.
  const uint64_t head = std::min((kBlock - runBegin_ % kBlock) % kBlock, runSize);
  out_.Append(in_.data() + (runBegin_ - pieceOffset_), head);
  runBegin_ += head;
  runInSource_ = true;
}

int TextRewrite::Run(const std::vector<std::string>& leading) {
  for (const std::string& line : leading) out_.Line(line);
  sourceFd_ = source_.HostDescriptor();
  int error = 0;
  size_t carried = 0;  // the bytes of a line the piece before left, at the buffer's start
  while (out_.Error() == 0 && !ended_) {
    size_t got = 0;
    if ((error = source_.Read(in_.data() + carried, kRewritePiece, &got)) != 0) break;
    const uint8_t* const end = in_.data() + carried + got;
    const uint8_t* const next = Piece(end, got == 0);
    if (got == 0 || ended_) break;
    AfterPiece(next);
    pieceOffset_ = OffsetOf(next);
    carried = static_cast<size_t>(end - next);
    std::memmove(in_.data(), next, carried);
  }
  // A failed read fails the rewrite: what it would have written does not matter.
  if (error != 0) return error;
  if (!ended_ && !partial_.empty()) {
    // The last line, without a line end.
    if (keep_(partial_)) {
      EndRun();
      out_.Line(partial_);
    }
  }
  EndRun();
  return out_.Finish();
}

}  // namespace

int WriteRewrittenText(FaultSeam& seam, FileReader& source, const std::vector<std::string>& leading,
                       const std::function<bool(std::string_view)>& keep, int fd) {
  TextRewrite rewrite(seam, source, keep, fd);
  return rewrite.Run(leading);
}

}  // namespace bv
