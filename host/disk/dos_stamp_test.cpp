/*
 * Checks the stamp conversions on their own and then through a DosDisk over a real host directory.
 * The fixture fixes the time zone, makes two files and maps their directory as C:. Tests set or
 * read modification times directly on the host, so what the disk reports or writes is compared
 * with the file system itself. Expected moments are built in UTC, and expected DOS fields lie one
 * hour later. The zone is process-wide state, so each test puts it back when it ends.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <cstdlib>

#include "host/disk/disk_fixture.h"

namespace bv {
namespace {

// Stamps are local time; the tests run one hour east of UTC without summer time, so that a
// stamp taken in UTC by mistake shows.
class DosStampTest : public DiskTest {
 protected:
  void SetUp() override {
    DiskTest::SetUp();
    // The old value is copied into a string because setenv may invalidate the pointer getenv
    // returned. hadTz_ keeps an unset TZ apart from an empty one.
    const char* tz = getenv("TZ");
    hadTz_ = tz != nullptr;
    if (hadTz_) oldTz_ = tz;
    // POSIX gives the offset as what is added to local time to reach UTC, so -1 means one hour
    // east.
    setenv("TZ", "CET-1", 1);
    // localtime_r need not reread TZ by itself, so the change is made known here.
    tzset();
    MakeHostDir("c");
    WriteHost("c/src.txt", "source");
    WriteHost("c/dst.txt", "target");
    disk_ = std::make_unique<DosDisk>("C=" + Host("c"), Host("c"));
  }
  void TearDown() override {
    if (hadTz_) {
      setenv("TZ", oldTz_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
    DiskTest::TearDown();
  }
  static int64_t Utc(int year, int month, int day, int hour, int minute, int second) {
    struct tm t = {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    // timegm ignores TZ, which keeps the expected values independent of the mktime call under
    // test.
    return timegm(&t);
  }
  void SetHostTime(const std::string& relative, int64_t seconds, long nanoseconds) {
    // The first entry is the access time, left alone; the second is the modification time.
    struct timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(seconds), nanoseconds}};
    ASSERT_EQ(utimensat(AT_FDCWD, Host(relative).c_str(), times, 0), 0);
  }
  struct timespec HostTime(const std::string& relative) {
    struct stat st = {};
    stat(Host(relative).c_str(), &st);
    return st.st_mtim;
  }
  DosDisk& disk() { return *disk_; }

  std::unique_ptr<DosDisk> disk_;
  bool hadTz_ = false;
  std::string oldTz_;
};

TEST_F(DosStampTest, HostTimesBecomeLocalStampsInTwoSecondSteps) {
  struct Case {
    int64_t hostSeconds;
    int year, month, day, hour, minute, second;
  };
  // In the 1979 row, 22:00 UTC is 23:00 local, still in 1979, so the clamp applies; an hour later
  // would already be 1980 locally.
  const std::vector<Case> cases = {
      {Utc(1992, 1, 3, 8, 5, 4), 1992, 1, 3, 9, 5, 4},
      {Utc(1992, 1, 3, 8, 5, 5), 1992, 1, 3, 9, 5, 4},         // odd seconds round down
      {Utc(1999, 12, 31, 23, 59, 59), 2000, 1, 1, 0, 59, 58},  // local time, not UTC
      {Utc(1979, 12, 31, 22, 0, 0), 1980, 1, 1, 0, 0, 0},      // before 1980: the first DOS date
      {0, 1980, 1, 1, 0, 0, 0},
      {Utc(2150, 6, 1, 0, 0, 0), 2107, 12, 31, 23, 59, 58},
  };
  for (const Case& c : cases) {
    DosStamp s = StampFromHostTime(c.hostSeconds, 5);
    EXPECT_EQ(s.year, c.year) << c.hostSeconds;
    EXPECT_EQ(s.month, c.month) << c.hostSeconds;
    EXPECT_EQ(s.day, c.day) << c.hostSeconds;
    EXPECT_EQ(s.hour, c.hour) << c.hostSeconds;
    EXPECT_EQ(s.minute, c.minute) << c.hostSeconds;
    EXPECT_EQ(s.second, c.second) << c.hostSeconds;
    EXPECT_TRUE(s.hasHostTime);
    EXPECT_EQ(s.hostSeconds, c.hostSeconds);
  }
  DosStamp local = StampFromLocal(1992, 1, 3, 9, 5, 5);
  EXPECT_EQ(local.second, 4);
  EXPECT_FALSE(local.hasHostTime);
}

TEST_F(DosStampTest, GetStampReadsTheModificationTime) {
  SetHostTime("c/src.txt", Utc(1992, 1, 3, 8, 5, 5), 123456789);
  DosStamp s;
  ASSERT_EQ(disk().GetStamp("C:\\SRC.TXT", &s), 0);
  EXPECT_TRUE(s.SameDosStamp(StampFromLocal(1992, 1, 3, 9, 5, 4)));
  EXPECT_EQ(s.hostSeconds, Utc(1992, 1, 3, 8, 5, 5));
  EXPECT_EQ(s.hostNanoseconds, 123456789);
  EXPECT_EQ(disk().GetStamp("C:\\NONE.TXT", &s), 2);
}

TEST_F(DosStampTest, ACopiedStampCarriesTheExactHostTime) {
  // The odd second and the nanoseconds cannot survive in DOS fields, which would give 12 and 0, so
  // matching values prove the host time was used.
  SetHostTime("c/src.txt", Utc(2001, 7, 9, 10, 11, 13), 987654321);
  DosStamp s;
  ASSERT_EQ(disk().GetStamp("C:\\SRC.TXT", &s), 0);
  ASSERT_EQ(disk().SetStamp("C:\\DST.TXT", s), 0);
  EXPECT_EQ(HostTime("c/dst.txt").tv_sec, Utc(2001, 7, 9, 10, 11, 13));
  EXPECT_EQ(HostTime("c/dst.txt").tv_nsec, 987654321);

  // A replace with a stamp: the new file has it the moment it appears.
  ASSERT_EQ(disk().ReplaceFile("C:\\COPY.TXT", Bytes("source"), &s), 0);
  EXPECT_EQ(HostTime("c/COPY.TXT").tv_sec, Utc(2001, 7, 9, 10, 11, 13));
  EXPECT_EQ(HostTime("c/COPY.TXT").tv_nsec, 987654321);
}

TEST_F(DosStampTest, AStampFromDosFieldsIsLocalTime) {
  // This stamp has no host time, so 09:05:04 goes through mktime and lands at 08:05:04 UTC with no
  // nanoseconds.
  ASSERT_EQ(disk().SetStamp("C:\\DST.TXT", StampFromLocal(1992, 1, 3, 9, 5, 4)), 0);
  EXPECT_EQ(HostTime("c/dst.txt").tv_sec, Utc(1992, 1, 3, 8, 5, 4));
  EXPECT_EQ(HostTime("c/dst.txt").tv_nsec, 0);

  // Fields changed after the stamp was read win over the host time it still carries.
  DosStamp s;
  ASSERT_EQ(disk().GetStamp("C:\\DST.TXT", &s), 0);
  // The carried host time still converts to 09:05:04, which no longer agrees with 09:30:04, so the
  // fields are used.
  s.minute = 30;
  ASSERT_EQ(disk().SetStamp("C:\\DST.TXT", s), 0);
  DosStamp back;
  ASSERT_EQ(disk().GetStamp("C:\\DST.TXT", &back), 0);
  EXPECT_TRUE(back.SameDosStamp(StampFromLocal(1992, 1, 3, 9, 30, 4)));

  EXPECT_EQ(disk().SetStamp("C:\\NONE.TXT", s), 2);
}

}  // namespace
}  // namespace bv
