// A host file kept open for the run (see KeptFile): its descriptor, and the file its name named
// when it was opened, to tell whether the name still names it.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/disk/fault_seam.h"
#include "host/disk/kept_file.h"

namespace bv {

class HostKeptFile : public KeptHandle {
 public:
  // Opens an existing regular file at hostPath: 0 with *handle, kFileNotFound when there is
  // none, kAccessDenied for a device or one the owner may not read, kDiskReadError otherwise.
  // The open and every read are steps of the seam (the disk's).
  static int Open(FaultSeam* seam, const std::string& hostPath, uint64_t epoch,
                  std::unique_ptr<KeptHandle>* handle);
  ~HostKeptFile() override;

  bool StillNamed(uint64_t epoch, bool* readOnly) override;
  int ReadOnly(bool* readOnly) override;
  int ReadRecord(uint64_t epoch, size_t recordSize, uint32_t index, uint8_t* record) override;

 private:
  HostKeptFile() = default;
  int fd_ = -1;
  FaultSeam* seam_ = nullptr;
  std::string hostPath_;  // the host file it named when it was opened
  uint64_t device_ = 0, inode_ = 0;
  uint64_t checkedEpoch_ = 0;  // the disk's epoch when the name last named this file
  // The file's bytes as read in epoch bytesEpoch_: the records read until the next wait or
  // change of this disk come from one read of the file.
  std::vector<uint8_t> bytes_;
  uint64_t bytesEpoch_ = 0;
};

}  // namespace bv
