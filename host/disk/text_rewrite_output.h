// Where a text rewrite's bytes go: a host file written in pieces that end on the file's chunk
// boundaries, and runs of the source that the kernel copies into it. The page cache takes a
// write that covers whole aligned blocks at about the cost of a plain copy; writes that start
// or end inside blocks cost half as much again, so the pieces are cut where the file's blocks
// are, whatever the lengths of the lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "host/disk/fault_seam.h"
#include "host/disk/file_reader.h"

namespace bv {

// The writes of the rewrite end at multiples of this in the file.
constexpr size_t kRewriteChunk = 1 << 17;

class RewriteOutput {
 public:
  // Writes into the host file open as fd, at its end, every write counted by the seam (the
  // first of them as the first write of a staged file).
  RewriteOutput(FaultSeam& seam, int fd);

  // 0, or the DOS error of the first write that failed; nothing is written after it.
  int Error() const { return error_; }
  // Where the next byte lands in the file.
  uint64_t Position() const { return written_ + held_; }

  void Append(const uint8_t* data, size_t size);
  // The line cut to 255 characters, then CR LF.
  void Line(std::string_view line);
  // `size` bytes of the source at `offset`, copied by the kernel from the host file open as
  // sourceFd; where the kernel cannot copy between the two files they are read again through a
  // buffer.
  void KernelCopy(FileReader& source, int sourceFd, uint64_t offset, uint64_t size);
  // Writes what is held: 0 or the DOS error. An empty rewrite still makes the one write that a
  // staged file fails at.
  int Finish();

 private:
  void Flush();
  void Write(const uint8_t* data, size_t size);

  FaultSeam& seam_;
  int fd_;
  std::vector<uint8_t> buffer_;
  size_t held_ = 0;       // bytes in the buffer, not yet written
  uint64_t written_ = 0;  // bytes in the file
  bool first_ = true;     // the next write is the staged file's first
  int error_ = 0;
};

}  // namespace bv
