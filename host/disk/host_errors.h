// The DOS error number a host error (errno) stands for, where the host layer turns a failed
// system call into an answer of the DOS machine.
#pragma once

namespace bv {

// The DOS error for a host errno; `fallback` for the errors DOS has no closer number for.
int DosErrorOf(int hostErrno, int fallback);

}  // namespace bv
