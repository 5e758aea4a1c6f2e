/*
 * Reads CLOCK_MONOTONIC in whole milliseconds, rounding down: 2 s and 1999999 ns give 2001.
 */
#include "host/process/monotonic_clock.h"

#include <time.h>

namespace bv {

int64_t MonotonicMilliseconds() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace bv
