// The names of a host directory, read from the kernel in large pieces (getdents64): no stream
// of opendir(3) around them, which looks at the open directory once more and reads a large
// one in small pieces, and a read that fails part way is answered, never taken for the
// directory's end.
#pragma once

#include <cstddef>
#include <functional>

namespace bv {

// Hands every name of the directory `path` (relative to dirFd, or AT_FDCWD) to `each`, "." and
// ".." passed over: 0, or the errno of the open or of the read that failed.
int ForEachHostName(int dirFd, const char* path,
                    const std::function<void(const char* name, size_t length)>& each);

}  // namespace bv
