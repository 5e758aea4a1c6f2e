// The files of a machine an end-to-end test makes on the host: whole files read and written
// as bytes, modification times to the nanosecond, and TAV's store files (TAV.CFG and TAV.DAT)
// written from records and read back.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "host/disk/scratch_directory.h"
#include "store/config_entry.h"
#include "store/setup_record.h"

namespace bv::e2e {

// The whole file; "" when it cannot be read.
inline std::string ReadHostFile(const std::string& path) { return ReadHostBytes(path); }

inline void WriteHostFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  ASSERT_TRUE(out.good()) << path;
}

// The modification time to the nanosecond.
inline struct timespec ModificationTime(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  return st.st_mtim;
}

inline void SetModificationTime(const std::string& path, time_t seconds, long nanoseconds = 0) {
  struct timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

inline bool SameTime(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// TAV.CFG and TAV.DAT in the host directory `home`, as the records hold them.
inline void WriteStoreFiles(const std::string& home, const SetupRecord& setup,
                            const std::vector<ConfigEntry>& slots) {
  WriteHostFile(home + "/TAV.CFG", std::string(setup.bytes.begin(), setup.bytes.end()));
  std::string list;
  for (const ConfigEntry& e : slots) list.append(e.bytes.begin(), e.bytes.end());
  WriteHostFile(home + "/TAV.DAT", list);
}

// The setup record as the file at `path` holds it now; a file of another size is a failure.
inline SetupRecord ReadSetupFile(const std::string& path) {
  SetupRecord record;
  const std::string bytes = ReadHostFile(path);
  EXPECT_EQ(bytes.size(), kSetupRecordSize);
  std::copy_n(bytes.begin(), std::min(bytes.size(), kSetupRecordSize), record.bytes.begin());
  return record;
}

}  // namespace bv::e2e
