// A file's DOS date-and-time stamp and its conversions: from local date and time fields, from
// a host modification time and back, from a FAT directory entry's stamp and back.
#pragma once

#include <cstdint>

#include "host/disk/fat/fat_volume.h"

namespace bv {

// A file's DOS date-and-time stamp: local time, seconds in steps of two, years 1980 to 2107.
// It also carries the host's full modification time, so a copy can take the source's time
// exactly. Two stamps are the same stamp when their DOS fields agree.
struct DosStamp {
  int year = 1980, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  bool hasHostTime = false;
  int64_t hostSeconds = 0;
  int64_t hostNanoseconds = 0;

  bool SameDosStamp(const DosStamp& other) const {
    return year == other.year && month == other.month && day == other.day && hour == other.hour &&
           minute == other.minute && second == other.second;
  }
};

// A FAT directory entry's stamp and back (the DOS fields; a FAT stamp has no host time).
DosStamp StampOfFat(const FatStamp& stamp);
FatStamp FatOfStamp(const DosStamp& stamp);

// Builds a stamp from local date and time fields; the seconds are rounded down to even.
DosStamp StampFromLocal(int year, int month, int day, int hour, int minute, int second);

// The stamp of a host modification time (seconds and nanoseconds since the epoch): local
// time, seconds rounded down to even, held within 1980 to 2107; the exact time rides along.
DosStamp StampFromHostTime(int64_t seconds, int64_t nanoseconds);

// The host modification time a stamp stands for: its exact host time when it carries one
// that still agrees with its DOS fields, else its DOS fields in local time; false when local
// time has no such moment.
bool HostTimeOfStamp(const DosStamp& stamp, int64_t* seconds, int64_t* nanoseconds);

}  // namespace bv
