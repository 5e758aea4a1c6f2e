// DOS date-and-time stamps: a file's modification time in local time, seconds in steps of
// two, years 1980 to 2107, with the exact host time carried along for copies.
#include "host/disk/dos_stamp.h"

#include <cerrno>
#include <ctime>

#include "host/disk/dos_disk.h"
#include "host/disk/drive_backend.h"

namespace bv {

// The fields are stored unchecked apart from the seconds: 5 becomes 4 and 59 becomes 58. No host
// time is set, so HostTimeOfStamp works such a stamp out from its fields.
DosStamp StampFromLocal(int year, int month, int day, int hour, int minute, int second) {
  DosStamp stamp;
  stamp.year = year;
  stamp.month = month;
  stamp.day = day;
  stamp.hour = hour;
  stamp.minute = minute;
  stamp.second = second - second % 2;
  return stamp;
}

// The date packs seven bits of years since 1980, four of month and five of day; the time packs
// five bits of hour, six of minute and five of two-second steps. Date 0x1823 with time 0x48A2
// gives 1992-01-03 09:05:04.
DosStamp StampOfFat(const FatStamp& stamp) {
  return StampFromLocal(1980 + (stamp.date >> 9), (stamp.date >> 5) & 15, stamp.date & 31,
                        stamp.time >> 11, (stamp.time >> 5) & 63, (stamp.time & 31) * 2);
}

FatStamp FatOfStamp(const DosStamp& stamp) {
  FatStamp fat;
  // Seven bits hold 0 to 127. Unclamped, 2108 would give 128, whose bit falls off in the 16-bit
  // cast and reads back as 1980.
  const int year = stamp.year < 1980 ? 0 : stamp.year > 2107 ? 127 : stamp.year - 1980;
  fat.date = static_cast<uint16_t>((year << 9) | ((stamp.month & 15) << 5) | (stamp.day & 31));
  fat.time = static_cast<uint16_t>(((stamp.hour & 31) << 11) | ((stamp.minute & 63) << 5) |
                                   ((stamp.second / 2) & 31));
  return fat;
}

DosStamp StampFromHostTime(int64_t seconds, int64_t nanoseconds) {
  DosStamp stamp;
  time_t t = static_cast<time_t>(seconds);
  struct tm local;
  if (localtime_r(&t, &local) != nullptr) {
    int year = local.tm_year + 1900;
    if (year < 1980) {
      stamp = StampFromLocal(1980, 1, 1, 0, 0, 0);  // the earliest date DOS can record
    } else if (year > 2107) {
      stamp = StampFromLocal(2107, 12, 31, 23, 59, 58);  // the latest
    } else {
      // Left at 60, the second is already even and would pass through the rounding unchanged.
      int second = local.tm_sec > 59 ? 59 : local.tm_sec;  // a leap second
      stamp = StampFromLocal(year, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                             second);
    }
  }
  // Set for clamped times too, so a file from 1979 shows 1980-01-01 but a copy still gets its real
  // time.
  stamp.hasHostTime = true;
  stamp.hostSeconds = seconds;
  stamp.hostNanoseconds = nanoseconds;
  return stamp;
}

bool HostTimeOfStamp(const DosStamp& stamp, int64_t* seconds, int64_t* nanoseconds) {
  // A stamp whose DOS fields were changed after it was read no longer stands for its host
  // time; the fields win then.
  if (stamp.hasHostTime &&
      StampFromHostTime(stamp.hostSeconds, stamp.hostNanoseconds).SameDosStamp(stamp)) {
    *seconds = stamp.hostSeconds;
    *nanoseconds = stamp.hostNanoseconds;
    return true;
  }
  struct tm local = {};
  local.tm_year = stamp.year - 1900;
  local.tm_mon = stamp.month - 1;
  local.tm_mday = stamp.day;
  local.tm_hour = stamp.hour;
  local.tm_min = stamp.minute;
  local.tm_sec = stamp.second;
  // Lets mktime decide whether summer time held on that date; 0 would put summer stamps an hour
  // off.
  local.tm_isdst = -1;
  // mktime's -1 is also a real moment, one second before the epoch, so errno must start at zero to
  // tell failure apart.
  errno = 0;
  time_t t = mktime(&local);
  if (t == static_cast<time_t>(-1) && errno != 0) return false;
  *seconds = static_cast<int64_t>(t);
  *nanoseconds = 0;
  return true;
}

int DosDisk::GetStamp(const std::string& path, DosStamp* stamp) const {
  Note(Operation::kReadStamp, path);
  ResolvedPath r;
  if (int error = Resolve(path, &r)) return error;
  if (!r.exists) return kFileNotFound;
  return BackendOf(r.drive)->GetStamp(r, stamp);
}

int DosDisk::SetStamp(const std::string& path, const DosStamp& stamp) {
  Note(Operation::kSetStamp, path);
  ResolvedPath r;
  // A read-only drive answers kAccessDenied here, even for a missing file.
  if (int error = ResolveForChange(path, &r)) return error;
  // The null device takes any stamp and drops it, on a read-only drive as well.
  if (r.isNulDevice) return 0;
  if (!r.exists) return kFileNotFound;
  if (r.isDirectory) return kAccessDenied;
  return Changed(BackendOf(r.drive)->SetStamp(r, stamp));
}

}  // namespace bv
