// A text file rewritten as it streams through: leading lines, then the lines of a source that
// a filter keeps, each ended by CR LF, written into a host file piece by piece, so memory does
// not grow with the file.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/disk/fault_seam.h"
#include "host/disk/file_reader.h"

namespace bv {

// Writes the rewrite of `source` into the host file open as fd (its writes counted by the
// seam, the first of them as the first write of a staged file); 0 or a DOS error.
int WriteRewrittenText(FaultSeam& seam, FileReader& source, const std::vector<std::string>& leading,
                       const std::function<bool(std::string_view)>& keep, int fd);

}  // namespace bv
