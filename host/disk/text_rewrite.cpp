// The streaming text rewrite: kept lines that follow one another in the piece read are copied
// as one run of bytes, so the rewrite costs about what a copy of the file costs.
#include "host/disk/text_rewrite.h"

#include <cstring>

#include "host/disk/counted_calls.h"
#include "host/disk/host_errors.h"
#include "host/disk/text_lines.h"
#include "program/status_numbers.h"

namespace bv {

namespace {

// A text rewrite reads and writes in pieces of this size.
constexpr size_t kRewriteBuffer = 1 << 17;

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
  const char* run = nullptr;
  size_t runSize = 0;
  auto endRun = [&] {
    if (runSize > 0) append(run, runSize);
    runSize = 0;
  };
  // The sink asks the splitter itself where the line lies (it is called only once the splitter
  // is made).
  TextLineSplitter splitter([&](std::string_view line) {
    if (!keep(line)) return;
    if (splitter.CrLfFollows()) {
      if (runSize > 0 && line.data() == run + runSize) {
        runSize += line.size() + 2;
      } else {
        endRun();
        run = line.data();
        runSize = line.size() + 2;
      }
      return;
    }
    endRun();
    put(line);
  });
  std::vector<uint8_t> in(kRewriteBuffer);
  while (error == 0 && !splitter.Ended()) {
    size_t got = 0;
    if ((error = source.Read(in.data(), in.size(), &got)) != 0) break;
    if (got == 0) break;
    splitter.Feed(in.data(), got);
    endRun();  // the piece's buffer is read into again
  }
  if (error == 0) splitter.Finish();
  endRun();
  flush();
  // An empty rewrite writes nothing, and is still the staged file that fails at its write.
  if (first) write(out.data(), 0);
  return error;
}

}  // namespace bv
