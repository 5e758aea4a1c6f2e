// A file kept open from its opening to its closing (the store's setup and list files), so that
// a record is read with one positioned read instead of a path lookup and an open each time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace bv {

// What a drive keeps open of a kept file (a host descriptor), checked against the file its
// name names now before every use. Only the drive that opened it reads it.
class KeptHandle {
 public:
  virtual ~KeptHandle() = default;
  // True when the name still names the kept file, looked at once in each epoch of the disk
  // unless `readOnly` is asked for; *readOnly then tells whether the owner may not write it.
  virtual bool StillNamed(uint64_t epoch, bool* readOnly) = 0;
  // Whether the owner may not write the kept file; 0 or a DOS error.
  virtual int ReadOnly(bool* readOnly) = 0;
  // Record `index` of the kept file, from one read of the whole file in each epoch; a read
  // past the end fails with kDiskReadError.
  virtual int ReadRecord(uint64_t epoch, size_t recordSize, uint32_t index, uint8_t* record) = 0;
};

// A kept file. Writes still replace the whole file in one step (WriteRecord); before every use
// the kept descriptor is checked against the file its name names now, and a file replaced
// since (by this disk or by another program) is opened afresh, so a kept file reads exactly
// what a read by name would. The descriptor is close-on-exec and holds no lock. An image's
// kept file keeps its directory entry instead, read through the volume the disk keeps open; a
// drive that keeps nothing of its files has its kept files read by name.
class KeptFile {
 public:
  KeptFile() = default;
  ~KeptFile();
  KeptFile(const KeptFile&) = delete;
  KeptFile& operator=(const KeptFile&) = delete;
  bool IsOpen() const { return handle_ != nullptr || byName_; }
  const std::string& Path() const { return path_; }
  // Closes the descriptor and forgets the name.
  void Close();

 private:
  friend class DosDisk;
  std::string path_;  // the DOS path as the program named it
  std::unique_ptr<KeptHandle> handle_;
  bool byName_ = false;  // open on a drive that keeps no handle: read by name
};

}  // namespace bv
