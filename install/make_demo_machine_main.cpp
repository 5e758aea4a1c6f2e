// Prepares the demo machine of the README: a drive C: in the directory given as the first
// argument, holding a DOS boot drive's AUTOEXEC.BAT and CONFIG.SYS and TAV installed in C:\TAV
// as a used system has it: the setup file, the list file with three configurations (one with
// a password) and their stored pairs, the root files matching the active one. The second
// argument is the build's dist/ folder, whose program and documents are installed too.
// `--entries N` before them (3 to 20) fills the list to N configurations, the ones after the
// three named "Configuration number 4" and on, for measuring TAV with a full list.
//
// The files are written with the store's own code on a headless DOS machine, so they are what
// TAV itself would have written. The DOS programs the configurations start are real ones
// that return at once, so the drive also boots in a DOS emulator (DOSBox) and each
// AUTOEXEC.BAT runs to its end, saying first which configuration it is.
//
// An existing demo machine is made afresh. Only a directory that holds this program's own
// marker file is cleared: any other directory that is not empty is refused (exit status 64),
// so a wrong argument never deletes someone's files.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/process/program_end.h"
#include "host/virtual_host.h"
#include "store/distribution_data.h"
#include "store/store.h"

namespace fs = std::filesystem;

namespace {

struct DemoConfiguration {
  const char* description;
  const char* fileName;
  const char* password;
  std::vector<std::string> autoexec;
  std::vector<std::string> config;
};

constexpr int kMostEntries = 20;

const std::vector<DemoConfiguration> kNamedConfigurations = {
    {"Default Configuration",
     "DEFAULT",
     "",
     {"@ECHO OFF", "ECHO Default Configuration", "PROMPT $P$G",
      "PATH C:\\DOS;C:\\WINDOWS;C:\\UTILS", "SET TEMP=C:\\TEMP", "LH C:\\DOS\\MOUSE.COM",
      "LH C:\\DOS\\DOSKEY.COM"},
     {"DEVICE=C:\\DOS\\HIMEM.SYS", "DEVICE=C:\\DOS\\EMM386.EXE NOEMS", "DOS=HIGH,UMB", "FILES=40",
      "BUFFERS=20", "STACKS=9,256", "DEVICEHIGH=C:\\DOS\\ANSI.SYS"}},
    {"Work - Network and Windows 3.1",
     "WORK",
     "",
     {"@ECHO OFF", "ECHO Work - Network and Windows 3.1", "PROMPT $P$G",
      "PATH C:\\DOS;C:\\WINDOWS;C:\\NET", "SET TEMP=C:\\TEMP", "C:\\NET\\NET START",
      "LH C:\\DOS\\SMARTDRV.EXE 2048 1024", "WIN"},
     {"DEVICE=C:\\DOS\\HIMEM.SYS", "DEVICE=C:\\DOS\\EMM386.EXE RAM", "DOS=HIGH,UMB", "FILES=60",
      "BUFFERS=30", "LASTDRIVE=Z", "DEVICE=C:\\NET\\PROTMAN.DOS /I:C:\\NET",
      "DEVICE=C:\\NET\\WORKGRP.SYS"}},
    {"Games - Maximum Conventional Memory",
     "GAMES",
     "joystick",
     {"@ECHO OFF", "ECHO Games - Maximum Conventional Memory", "PROMPT $P$G",
      "PATH C:\\DOS;C:\\GAMES", "SET BLASTER=A220 I5 D1 H5 T6", "LH C:\\DOS\\MOUSE.COM",
      "CD \\GAMES"},
     {"DEVICE=C:\\DOS\\HIMEM.SYS", "DEVICE=C:\\DOS\\EMM386.EXE NOEMS NOVCPI", "DOS=HIGH,UMB",
      "FILES=20", "BUFFERS=10", "STACKS=0,0"}},
};

// The three named configurations, then plain ones up to `entries`.
std::vector<DemoConfiguration> ConfigurationsOf(int entries, std::vector<std::string>* texts) {
  std::vector<DemoConfiguration> configurations = kNamedConfigurations;
  texts->reserve(2 * kMostEntries);  // the descriptions and names point into it
  for (int n = static_cast<int>(configurations.size()) + 1; n <= entries; ++n) {
    const std::string number = std::to_string(n);
    texts->push_back("Configuration number " + number);
    const char* description = texts->back().c_str();
    texts->push_back((n < 10 ? "CONF0" : "CONF") + number);
    configurations.push_back({description,
                              texts->back().c_str(),
                              "",
                              {"@ECHO OFF", "ECHO Configuration number " + number, "PROMPT $P$G",
                               "PATH C:\\DOS", "LH C:\\DOS\\MOUSE.COM"},
                              {"DEVICE=C:\\DOS\\HIMEM.SYS", "DOS=HIGH", "FILES=30"}});
  }
  return configurations;
}

// The editor on this host, in DOS form on drive Z:.
std::string HostEditor() {
  for (const char* name : {"vi", "nano", "vim"}) {
    for (const char* dir : {"/usr/bin/", "/bin/"}) {
      if (fs::exists(std::string(dir) + name)) {
        std::string dos = "Z:" + std::string(dir) + name;
        for (char& c : dos) c = (c == '/') ? '\\' : static_cast<char>(std::toupper(c));
        return dos;
      }
    }
  }
  return "Z:\\USR\\BIN\\VI";
}

void CopyDistributionFile(const fs::path& dist, const char* from, const fs::path& to) {
  if (fs::exists(dist / from)) {
    fs::copy_file(dist / from, to, fs::copy_options::overwrite_existing);
  }
}

// The file that marks a directory as a demo machine made here.
constexpr const char* kMarker = ".bootvane-demo-machine";

// "" when `machine` may be made afresh: it does not exist, is empty, or is a demo machine
// made by this program; else why not.
std::string RefusalOf(const fs::path& machine) {
  std::error_code error;
  const fs::file_status status = fs::symlink_status(machine, error);
  if (!fs::exists(status)) return "";
  if (!fs::is_directory(status)) return "it is not a directory";
  if (fs::exists(machine / kMarker)) return "";
  if (!fs::is_empty(machine, error)) {
    return error ? "it cannot be read (" + error.message() + ")"
                 : std::string("it is not empty and is not a demo machine made here (no ") +
                       kMarker + " in it)";
  }
  return "";
}

// What the demo's AUTOEXEC.BAT files start: a DOS program of one byte, RET (C3h), which
// ends at once. DOS runs an .EXE without the MZ header as it runs a .COM.
const std::vector<uint8_t> kReturnAtOnce = {0xC3};

void MakeMachine(const fs::path& machine, const fs::path& dist,
                 const std::vector<DemoConfiguration>& configurations) {
  fs::remove_all(machine);
  fs::create_directories(machine);
  std::ofstream marker(machine / kMarker);
  marker << "A demo machine made by make-demo-machine, which may clear this directory.\n";
  marker.close();
  if (!marker) {
    throw fs::filesystem_error("cannot write the marker file", machine / kMarker,
                               std::make_error_code(std::errc::io_error));
  }
  const fs::path c = machine / "c";
  for (const char* dir : {"TAV", "DOS", "WINDOWS", "UTILS", "GAMES", "NET", "TEMP"}) {
    fs::create_directories(c / dir);
  }
  CopyDistributionFile(dist, "TAV.EX_", c / "TAV" / "TAV.EXE");
  CopyDistributionFile(dist, "TAV262.DO_", c / "TAV" / "TAV262.DOC");
  CopyDistributionFile(dist, "README._", c / "TAV" / "README");

  bv::VirtualHost host("C=" + c.string(), (c / "TAV").string());
  bv::Store store(host);
  bv::DosDisk& disk = host.Disk();

  // The files of a DOS installation that the configurations name.
  for (const char* path :
       {"C:\\DOS\\HIMEM.SYS", "C:\\DOS\\EMM386.EXE", "C:\\DOS\\MOUSE.COM", "C:\\DOS\\DOSKEY.COM",
        "C:\\DOS\\ANSI.SYS", "C:\\DOS\\SMARTDRV.EXE", "C:\\NET\\NET.COM", "C:\\WINDOWS\\WIN.COM"}) {
    bv::Check(disk.ReplaceFile(path, kReturnAtOnce));
  }

  // The files as INSTALL leaves them, then as the first-run set-up and later use made them.
  bv::Check(disk.ReplaceFile("C:\\TAV\\TAV.DAT", bv::DistributedConfigList(), nullptr, true));
  auto setupBytes = bv::DistributedSetupRecord();
  bv::Check(disk.ReplaceFile("C:\\TAV\\TAV.CFG",
                             std::vector<uint8_t>(setupBytes.begin(), setupBytes.end())));
  bv::OpenStore(store);
  bv::ReadSetupRecord(store);
  store.setup.SetBootDrive("C:\\");
  store.setup.SetHomeDirectory("C:\\TAV");
  store.setup.SetEditorPath(HostEditor());
  store.setup.SetRunCount(5);

  const bv::DosStamp stamp = bv::StampFromLocal(1994, 3, 12, 10, 20, 30);
  int slot = 1;
  for (const DemoConfiguration& configuration : configurations) {
    bv::ReadSlot(store, slot);
    store.entry.SetDescription(configuration.description);
    store.entry.SetFileName(configuration.fileName);
    store.entry.SetPassword(configuration.password);
    bv::WriteSlot(store, slot);
    const std::string autoexec = bv::StoredFileName(store.entry, bv::FilePart::Autoexec);
    const std::string config = bv::StoredFileName(store.entry, bv::FilePart::Config);
    std::vector<std::string> lines{
        bv::HeaderLine(configuration.description, bv::FilePart::Autoexec)};
    lines.insert(lines.end(), configuration.autoexec.begin(), configuration.autoexec.end());
    bv::Check(disk.WriteTextLines(autoexec, lines));
    lines = {bv::HeaderLine(configuration.description, bv::FilePart::Config)};
    lines.insert(lines.end(), configuration.config.begin(), configuration.config.end());
    bv::Check(disk.WriteTextLines(config, lines));
    bv::Check(disk.SetStamp(autoexec, stamp));
    bv::Check(disk.SetStamp(config, stamp));
    ++slot;
  }

  // The first configuration is active: the root files are copies of its stored pair.
  store.setup.SetActiveDescription(configurations[0].description);
  store.setup.SetActiveAutoexecExt("A01");
  store.setup.SetActiveConfigExt("C01");
  bv::WriteSetupRecord(store);
  bv::CopyToRoot(store, "C:\\TAV\\DEFAULT.A01", "C:\\AUTOEXEC.BAT");
  bv::CopyToRoot(store, "C:\\TAV\\DEFAULT.C01", "C:\\CONFIG.SYS");
  bv::RefreshStamps(store);
  bv::CloseStore(store);
}

}  // namespace

int main(int argc, char** argv) {
  const char* program = argv[0];
  int entries = static_cast<int>(kNamedConfigurations.size());
  if (argc == 5 && std::string(argv[1]) == "--entries") {
    entries = std::atoi(argv[2]);
    argv += 2;
    argc -= 2;
  }
  if (argc != 3 || entries < static_cast<int>(kNamedConfigurations.size()) ||
      entries > kMostEntries) {
    std::fprintf(stderr, "usage: %s [--entries 3-20] MACHINE-DIRECTORY DIST-DIRECTORY\n", program);
    return 64;
  }
  std::vector<std::string> texts;
  const std::vector<DemoConfiguration> configurations = ConfigurationsOf(entries, &texts);
  const std::string refusal = RefusalOf(fs::absolute(argv[1]));
  if (!refusal.empty()) {
    std::fprintf(stderr, "make-demo-machine: refusing to clear %s: %s; nothing was changed\n",
                 argv[1], refusal.c_str());
    return 64;
  }
  try {
    MakeMachine(fs::absolute(argv[1]), fs::absolute(argv[2]), configurations);
  } catch (const bv::RuntimeFailure& failure) {
    std::fprintf(stderr, "make-demo-machine: %s\n", bv::RuntimeErrorLine(failure).c_str());
    return failure.number;
  } catch (const fs::filesystem_error& error) {
    std::fprintf(stderr, "make-demo-machine: %s\n", error.what());
    return 1;
  }
  std::printf("Demo machine ready: drive C: is %s/c\n", fs::absolute(argv[1]).c_str());
  // A demo's passwords are no secret: whoever tries a protected configuration needs them.
  for (const DemoConfiguration& configuration : configurations) {
    if (configuration.password[0] == '\0') continue;
    std::printf("The configuration %s (%s) has the password %s.\n", configuration.fileName,
                configuration.description, configuration.password);
  }
  return 0;
}
