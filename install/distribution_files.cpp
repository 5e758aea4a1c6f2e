#include "install/distribution_files.h"

#include "host/process/program_end.h"
#include "install/data_upgrade.h"

namespace bv {

namespace {

constexpr int kRenamePauseMilliseconds = 1000;

// What earlier releases installed, removed in this order when it is there.
const char* const kRemovalList[] = {"INSTALL.EXE", "TAV.EXE",   "TAV10.DOC",  "TAV12.DOC",
                                    "TAV20.DOC",   "TAV22.DOC", "TAV23.DOC",  "TAV24.DOC",
                                    "TAV25.DOC",   "TAV26.DOC", "ERROR.FRM",  "WHATS.NEW",
                                    "README.1ST",  "README.",   "README.COM", "HISTORY.DOC"};

// The work files of the upgrade; one left by an earlier run stops the installation.
const char* const kWorkFiles[] = {"CFG.TMP", "DAT.TMP"};

void StopForLeftoverWorkFiles(Installer& in) {
  for (const char* name : kWorkFiles) {
    const std::string path = InDestination(in, name);
    if (!FileExists(in, path)) continue;
    ReportNotCompleted(in, {path + " Is Left From An Earlier Installation."});
    in.host.Bell();
    EndProgram(0);
  }
}

// An existing TAV.CFG: put aside as CFG.TMP, the distributed one copied, the old settings
// merged into it.
void InstallSetupFile(Installer& in, const DistributionEntry& entry) {
  DosDisk& disk = in.host.Disk();
  ShowStatus(in, "Renaming TAV.CFG to CFG.TMP");
  Check(disk.Rename(InDestination(in, "TAV.CFG"), InDestination(in, "CFG.TMP")));
  in.host.Pause(kRenamePauseMilliseconds);
  ClearStatus(in);
  const std::string source = InSource(in, entry.source);
  if (FileExists(in, source)) {
    ShowStatus(in, "Copying TAV.CFG to " + in.DestinationPath);
    PlainCopy(in, source, InDestination(in, "TAV.CFG"));
    in.host.Pause(kRenamePauseMilliseconds);
    ClearStatus(in);
  }
  ShowStatus(in, "Updating TAV Setup File");
  MergeSetupFile(in);
  Check(disk.Delete(InDestination(in, "CFG.TMP")));
  ClearStatus(in);
}

// An existing TAV.DAT: converted when an earlier release was found, else left as it is.
void InstallListFile(Installer& in) {
  if (in.PreviousVersion < 1 || in.PreviousVersion > 3) return;
  if (in.PreviousVersion == 1) {
    // The version choice gave the oldest releases' TAV.FIL this name for the while.
    Check(in.host.Disk().Rename(InDestination(in, "TAV.DAT"), InDestination(in, "TAV.FIL")));
  }
  ConvertConfigList(in);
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
  StopForLeftoverWorkFiles(in);
  DosDisk& disk = in.host.Disk();
  for (const char* name : kRemovalList) {
    const std::string path = InDestination(in, name);
    if (FileExists(in, path)) Check(disk.Delete(path));
  }
  for (const DistributionEntry& entry : in.DistributionTable) {
    if (entry.source.empty()) continue;
    const std::string source = InSource(in, entry.source);
    const std::string target = InDestination(in, entry.target);
    if (!FileExists(in, target)) {
      if (!FileExists(in, source)) continue;  // a missing distribution file is passed over
      ShowStatus(in, "Copying " + entry.target + " to " + in.DestinationPath);
      PlainCopy(in, source, target);
      ClearStatus(in);
    } else if (entry.target == "TAV.CFG") {
      InstallSetupFile(in, entry);
    } else if (entry.target == "TAV.DAT") {
      InstallListFile(in);
    } else if (FileExists(in, source)) {
      ShowStatus(in, "Overwriting " + entry.target + " to " + in.DestinationPath);
      PlainCopy(in, source, target);
      ClearStatus(in);
    }
  }
}

}  // namespace bv
