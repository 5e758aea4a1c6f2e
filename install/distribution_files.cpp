#include "install/distribution_files.h"

#include <algorithm>
#include <vector>

#include "host/process/program_end.h"
#include "install/data_upgrade.h"

namespace bv {

namespace {

constexpr int kMessagePauseMilliseconds = 1000;

// What earlier releases installed, removed in this order when it is there.
const char* const kRemovalList[] = {"INSTALL.EXE", "TAV.EXE",   "TAV10.DOC",  "TAV12.DOC",
                                    "TAV20.DOC",   "TAV22.DOC", "TAV23.DOC",  "TAV24.DOC",
                                    "TAV25.DOC",   "TAV26.DOC", "ERROR.FRM",  "WHATS.NEW",
                                    "README.1ST",  "README.",   "README.COM", "HISTORY.DOC"};

// A file of the removal list that the installation loop copies afresh is replaced by that copy
// in one step instead of being deleted first: so the destination is never without TAV.EXE,
// which tells the next run that an earlier release is installed there.
bool ReplacedByTheLoop(Installer& in, const std::string& name) {
  for (const DistributionEntry& entry : in.DistributionTable) {
    if (entry.target == name && !entry.source.empty()) {
      return FileExists(in, InSource(in, entry.source));
    }
  }
  return false;
}

}  // namespace

void FillDistributionTable(Installer& in) {
  in.DistributionTable = {
      {"TAV.EX_", "TAV.EXE"},       {"TAV.CF_", "TAV.CFG"},         {"TAV.DA_", "TAV.DAT"},
      {"TAV262.DO_", "TAV262.DOC"}, {"ERROR.FR_", "ERROR.FRM"},     {"README._", "README."},
      {"README.CO_", "README.COM"}, {"UPGRADE.EX_", "UPGRADE.EXE"}, {"HISTORY.DO_", "HISTORY.DOC"},
  };
}

void PlainCopy(Installer& in, const std::string& source, const std::string& target) {
  DosDisk& disk = in.host.Disk();
  Check(disk.CopyFile(source, target));
  const DosDateTime now = in.host.Now();
  Check(disk.SetStamp(
      target, StampFromLocal(now.year, now.month, now.day, now.hour, now.minute, now.second)));
}

void InstallDistributionFiles(Installer& in) {
  DosDisk& disk = in.host.Disk();
  const bool upgrading = in.PreviousVersion >= 1 && in.PreviousVersion <= 3;
  NoteWorkFilesLeft(in);
  // Work files bring the previous-version selection (installer_flow.h), so an upgrade is
  // being made whenever they are there.
  if (upgrading && WorkFilesLeft(in)) {
    ShowStatus(in, "Completing An Interrupted Installation");
    in.host.Pause(kMessagePauseMilliseconds);
    ClearStatus(in);
  }
  std::vector<std::string> replaced;
  for (const char* name : kRemovalList) {
    const std::string path = InDestination(in, name);
    if (!FileExists(in, path)) continue;
    if (ReplacedByTheLoop(in, name)) {
      replaced.push_back(name);
    } else {
      Check(disk.Delete(path));
    }
  }
  for (const DistributionEntry& entry : in.DistributionTable) {
    if (entry.source.empty()) continue;
    const std::string source = InSource(in, entry.source);
    const std::string target = InDestination(in, entry.target);
    // A file of the removal list counts as removed: it is copied afresh, with "Copying".
    const bool removed =
        std::find(replaced.begin(), replaced.end(), entry.target) != replaced.end();
    const bool exists = !removed && FileExists(in, target);
    if (entry.target == "TAV.CFG" && (exists || (upgrading && in.upgrade.setupLeft))) {
      InstallSetupFile(in);
    } else if (entry.target == "TAV.DAT" &&
               (exists || (upgrading && FileExists(in, InDestination(in, "DAT.TMP"))))) {
      // Converted when an earlier release was found, else left as it is.
      if (upgrading) ConvertConfigList(in);
    } else if (!exists) {
      if (!FileExists(in, source)) continue;  // a missing distribution file is passed over
      ShowStatus(in, "Copying " + entry.target + " to " + in.DestinationPath);
      PlainCopy(in, source, target);
      ClearStatus(in);
    } else if (FileExists(in, source)) {
      ShowStatus(in, "Overwriting " + entry.target + " to " + in.DestinationPath);
      PlainCopy(in, source, target);
      ClearStatus(in);
    }
  }
  RemoveWorkFiles(in);
}

}  // namespace bv
