// The host's monotonic clock, for the deadlines of key waits and pauses.
#pragma once

#include <cstdint>

namespace bv {

// Milliseconds of the monotonic clock (from an unspecified start; never set back).
int64_t MonotonicMilliseconds();

}  // namespace bv
