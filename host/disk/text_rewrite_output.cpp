#include "host/disk/text_rewrite_output.h"

#include <algorithm>
#include <cstring>

#include "host/disk/counted_calls.h"
#include "host/disk/host_errors.h"
#include "host/disk/text_lines.h"
#include "program/status_numbers.h"

namespace bv {

RewriteOutput::RewriteOutput(FaultSeam& seam, int fd)
    : seam_(seam), fd_(fd), buffer_(kRewriteChunk) {}

void RewriteOutput::Write(const uint8_t* data, size_t size) {
  if (error_ != 0) return;
  if (int e = CountedWrite(seam_, fd_, data, size, first_)) error_ = DosErrorOf(e, kDiskWriteError);
  first_ = false;
}

void RewriteOutput::Flush() {
  if (held_ == 0) return;
  Write(buffer_.data(), held_);
  written_ += held_;
  held_ = 0;
}

void RewriteOutput::Append(const uint8_t* data, size_t size) {
  while (size > 0 && error_ == 0) {
    // The buffer is written out when it reaches the file's next chunk boundary (the written
    // part only moves while nothing is held, so what is held never passes it).
    const size_t limit = kRewriteChunk - static_cast<size_t>(written_ % kRewriteChunk);
    if (held_ == 0 && size >= limit) {
      // A whole chunk in the caller's bytes goes as it is.
      Write(data, limit);
      written_ += limit;
      data += limit;
      size -= limit;
      continue;
    }
    const size_t n = std::min(size, limit - held_);
    std::memcpy(buffer_.data() + held_, data, n);
    held_ += n;
    data += n;
    size -= n;
    if (held_ == limit) Flush();
  }
}

void RewriteOutput::Line(std::string_view line) {
  line = line.substr(0, kTextLineLimit);
  Append(reinterpret_cast<const uint8_t*>(line.data()), line.size());
  static const uint8_t kLineEnd[] = {'\r', '\n'};
  Append(kLineEnd, sizeof kLineEnd);
}

void RewriteOutput::KernelCopy(FileReader& source, int sourceFd, uint64_t offset, uint64_t size) {
  Flush();
  while (size > 0 && error_ == 0) {
    // The first copy ends on a chunk boundary of the file; the kernel's later pieces keep to
    // the boundaries from there.
    const uint64_t toBoundary = kRewriteChunk - written_ % kRewriteChunk;
    const uint64_t n = written_ % kRewriteChunk != 0 ? std::min(size, toBoundary) : size;
    bool copied = false;
    if (int e = CountedKernelCopyRange(seam_, sourceFd, static_cast<int64_t>(offset), fd_,
                                       static_cast<size_t>(n), first_, &copied)) {
      error_ = DosErrorOf(e, kDiskWriteError);
      return;
    }
    first_ = false;
    if (!copied) break;
    written_ += n;
    offset += n;
    size -= n;
  }
  // The kernel cannot copy between these files: the rest is read again, through a buffer.
  std::vector<uint8_t> again(size > 0 && error_ == 0 ? kRewriteChunk : 0);
  while (size > 0 && error_ == 0) {
    size_t got = 0;
    const size_t want = static_cast<size_t>(std::min<uint64_t>(again.size(), size));
    if (int e = source.ReadAt(offset, again.data(), want, &got)) {
      error_ = e;
      return;
    }
    if (got == 0) {
      error_ = kDiskReadError;
      return;
    }
    Append(again.data(), got);
    offset += got;
    size -= got;
  }
}

int RewriteOutput::Finish() {
  Flush();
  if (first_) Write(buffer_.data(), 0);
  return error_;
}

}  // namespace bv
