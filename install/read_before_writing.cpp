#include "install/read_before_writing.h"

#include <vector>

#include "host/process/failure_detail.h"
#include "host/process/program_end.h"
#include "install/data_upgrade.h"
#include "program/status_numbers.h"
#include "store/config_entry.h"
#include "store/setup_record.h"

namespace bv {

namespace {

// Reads a file to its end; what was read goes at once (the largest, the program, is a few
// megabytes).
void ReadThrough(Installer& in, const std::string& path) {
  std::vector<uint8_t> bytes;
  Check(in.host.Disk().ReadFile(path, &bytes));
}

// A data file of the set must hold `records` records of `size` bytes: one shorter would end the
// installation with a read past its end once the installation has begun.
void RequireRecords(Installer& in, const std::string& path, size_t size, uint32_t records) {
  uint32_t bytes = 0;
  Check(in.host.Disk().FileSize(path, &bytes));
  if (bytes / size >= records) return;
  RunError(kDiskReadError,
           FailureDetailFor(in.host.Disk(), DosDisk::Operation::kRead, path, kDiskReadError));
}

}  // namespace

void ReadBeforeWriting(Installer& in) {
  for (const DistributionEntry& entry : in.DistributionTable) {
    if (entry.source.empty()) continue;
    const std::string source = InSource(in, entry.source);
    // A missing distribution file is passed over by the installation, as it is here.
    if (FileExists(in, source)) ReadThrough(in, source);
  }
  const std::string setup = InSource(in, "TAV.CF_");
  if (FileExists(in, setup)) RequireRecords(in, setup, kSetupRecordSize, 1);
  const std::string list = InSource(in, "TAV.DA_");
  const bool upgrading = in.PreviousVersion >= 1 && in.PreviousVersion <= 3;
  if (upgrading || FileExists(in, list)) RequireRecords(in, list, kConfigEntrySize, kSlotCount);
  CheckOldRelease(in);
}

}  // namespace bv
