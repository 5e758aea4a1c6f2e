// The streaming text rewrite: kept lines that follow one another in the piece read are copied
// as one run of bytes, so the rewrite costs about what a copy of the file costs. A long run of
// a host file (a body without remark lines) is copied by the kernel from the source file
// itself, so its bytes are read here but never written through this process.
#include "host/disk/text_rewrite.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "host/disk/counted_calls.h"
#include "host/disk/host_errors.h"
#include "host/disk/text_lines.h"
#include "program/status_numbers.h"

namespace bv {

namespace {

// A text rewrite reads and writes in pieces of this size.
constexpr size_t kRewriteBuffer = 1 << 17;
// A run of kept lines at least this long that reaches the end of the piece read is left in the
// source for the kernel to copy, and may go on in the next piece.
constexpr size_t kKernelRun = 1 << 16;

}  // namespace

int WriteRewrittenText(FaultSeam& seam, FileReader& source, const std::vector<std::string>& leading,
                       const std::function<bool(std::string_view)>& keep, int fd) {
  // Lines gather in one buffer that is written out whenever it is full; a line (at most 255
  // characters and CR LF) always fits behind what is held.
  std::vector<uint8_t> out(kRewriteBuffer + kTextLineLimit + 2);
  size_t held = 0;
  int error = 0;
  bool first = true;  // the first write of the staged file, for the fault seam
  auto write = [&](const uint8_t* data, size_t size) {
    if (error != 0) return;
    if (int e = CountedWrite(seam, fd, data, size, first)) error = DosErrorOf(e, kDiskWriteError);
    first = false;
  };
  auto flush = [&] {
    if (error != 0 || held == 0) return;
    write(out.data(), held);
    held = 0;
  };
  auto append = [&](const char* data, size_t size) {
    if (held + size > out.size()) flush();
    if (size > out.size()) {
      write(reinterpret_cast<const uint8_t*>(data), size);
      return;
    }
    std::memcpy(out.data() + held, data, size);
    held += size;
  };
  auto put = [&](std::string_view line) {
    line = line.substr(0, kTextLineLimit);
    append(line.data(), line.size());
    append("\r\n", 2);
    if (held >= kRewriteBuffer) flush();
  };
  for (const std::string& line : leading) put(line);
  // The run of kept lines not yet written: at `run` in the piece read, or, once it is left for
  // the kernel, only in the source, from runOffset on.
  const int sourceFd = source.HostDescriptor();
  const char* run = nullptr;
  size_t runSize = 0;
  uint64_t runOffset = 0;
  bool inSource = false;
  std::vector<uint8_t> in(kRewriteBuffer);
  uint64_t pieceOffset = 0;  // where the piece read lies in the source
  auto copyFromSource = [&] {
    flush();
    if (error != 0) return;
    bool copied = false;
    if (int e = CountedKernelCopyRange(seam, sourceFd, static_cast<int64_t>(runOffset), fd, runSize,
                                       first, &copied)) {
      error = DosErrorOf(e, kDiskWriteError);
      return;
    }
    first = false;
    // The kernel cannot copy between these files: the run is read again, through a buffer.
    std::vector<uint8_t> again(copied ? 0 : kRewriteBuffer);
    for (uint64_t done = 0; !copied && done < runSize && error == 0;) {
      size_t got = 0;
      const size_t want = static_cast<size_t>(std::min<uint64_t>(again.size(), runSize - done));
      if ((error = source.ReadAt(runOffset + done, again.data(), want, &got)) != 0) break;
      if (got == 0) error = kDiskReadError;
      write(again.data(), got);
      done += got;
    }
  };
  auto endRun = [&] {
    if (runSize > 0) {
      if (inSource) {
        copyFromSource();
      } else {
        append(run, runSize);
      }
    }
    runSize = 0;
    inSource = false;
  };
  // The sink asks the splitter itself where the line lies (it is called only once the splitter
  // is made).
  TextLineSplitter splitter([&](std::string_view line) {
    if (!keep(line)) return;
    if (splitter.CrLfFollows()) {
      const uint64_t at =
          pieceOffset +
          static_cast<uint64_t>(reinterpret_cast<const uint8_t*>(line.data()) - in.data());
      if (runSize > 0 && at == runOffset + runSize) {
        runSize += line.size() + 2;
      } else {
        endRun();
        run = line.data();
        runOffset = at;
        runSize = line.size() + 2;
      }
      return;
    }
    endRun();
    put(line);
  });
  while (error == 0 && !splitter.Ended()) {
    size_t got = 0;
    if ((error = source.Read(in.data(), in.size(), &got)) != 0) break;
    if (got == 0) break;
    splitter.Feed(in.data(), got);
    pieceOffset += got;
    // The piece's buffer is read into again: a run ends here unless the kernel is to copy it.
    const bool reachesEnd = runSize > 0 && runOffset + runSize == pieceOffset;
    if (sourceFd >= 0 && reachesEnd && (inSource || runSize >= kKernelRun)) {
      inSource = true;
    } else {
      endRun();
    }
  }
  if (error == 0) splitter.Finish();
  endRun();
  flush();
  // An empty rewrite writes nothing, and is still the staged file that fails at its write.
  if (first) write(out.data(), 0);
  return error;
}

}  // namespace bv
