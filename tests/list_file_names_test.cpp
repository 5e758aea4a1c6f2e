// Names read from the list file are outside input: a damaged or hand-made TAV.DAT may name
// files outside the home directory. Every way a record becomes a stored file's path refuses
// such a record as a missing stored file: the run ends with run-time error 2, and no file
// anywhere on the machine is written.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "host/terminal/dos_key.h"
#include "tests/fixtures/host_files_fixture.h"
#include "tests/fixtures/tav_machine_fixture.h"

namespace bv {
namespace {

class ListFileNamesTest : public TavMachine {
 protected:
  // Every file of the machine with its bytes, but the setup file and the list file, which a
  // start rewrites (the run count, the stamps of the list).
  std::map<std::string, std::string> Files() const { return MachineFiles({"TAV.CFG", "TAV.DAT"}); }
};

TEST_F(ListFileNamesTest, ARecordNamingAFileOutsideItsPlaceIsAMissingStoredFile) {
  struct Case {
    std::string what;
    std::string fileName;     // of slot 1, "Office"
    std::string autoexecExt;  // of slot 1
    std::string tail;         // the command line; "" for the interactive start
    std::vector<DosKey> keys;
    std::vector<std::string> there;  // where the name leads (DOS paths): files there, so
                                     // that only the check keeps the run from using them
  };
  const DosKey enter = Ordinary(13);
  const std::vector<Case> cases = {
      {"a parent directory, from the command line",
       "..\\EVIL",
       "A01",
       " /..\\EVIL",
       {},
       {"C:\\EVIL.A01", "C:\\EVIL.C01"}},
      {"a parent directory, on Enter",
       "..\\EVIL",
       "A01",
       "",
       {enter},
       {"C:\\EVIL.A01", "C:\\EVIL.C01"}},
      {"another drive, on Enter", "Z:\\E", "A01", "", {enter}, {}},
      {"a parent directory, on Alt-A to edit",
       "..\\EVIL",
       "A01",
       "",
       {Extended(scan::kAltA)},
       {"C:\\EVIL.A01", "C:\\EVIL.C01"}},
      {"the root directory, on Enter",
       "\\DOS\\E",
       "A01",
       "",
       {enter},
       {"C:\\TAV\\DOS\\E.A01", "C:\\TAV\\DOS\\E.C01"}},
      {"a point in the name, on Enter",
       "A.B",
       "A01",
       "",
       {enter},
       {"C:\\TAV\\A.B.A01", "C:\\TAV\\A.B.C01"}},
      {"another slot's extension, on Enter",
       "CONFIG2",
       "A02",
       "",
       {enter},
       {"C:\\TAV\\CONFIG2.C01"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Restart();
    AddEntry(2, "Home", "CONFIG2");
    ConfigEntry& office = slot(1);
    office.SetDescription("Office");
    office.SetFileName(c.fileName);
    office.SetAutoexecExt(c.autoexecExt);
    std::filesystem::create_directories(hostDir() + "/TAV/DOS");
    for (const std::string& path : c.there) WriteStored(path, {"REM elsewhere"}, StoredDay());
    EditRootByHand("AUTOEXEC.BAT");
    const auto before = Files();
    host().SetCommandTail(c.tail);
    for (const DosKey& key : c.keys) host().PushKey(key);
    Run();
    EXPECT_EQ(end(), End::RuntimeError);
    EXPECT_EQ(exitCode(), 2);
    EXPECT_EQ(Files(), before);
    EXPECT_TRUE(host().programStarts.empty());  // no editor was handed the name
  }
}

// Choice 2 of the reconciliation copies the root files into the slot that carries the active
// extension; a free slot whose record was damaged to carry it names no stored file.
TEST_F(ListFileNamesTest, ReconciliationNeverWritesThroughADamagedRecord) {
  AddEntry(2, "Office", "CONFIG2");
  MakeActive(2);
  ConfigEntry& damaged = slot(1);  // free, yet carrying slot 2's extension and a path
  damaged.SetFileName("..\\EVIL");
  damaged.SetAutoexecExt("A02");
  EditRootByHand("AUTOEXEC.BAT");
  const auto before = Files();
  host().PushKey(Ordinary(13));  // Enter: the root check finds the change
  host().PushKeys("2");
  Run();
  EXPECT_EQ(end(), End::RuntimeError);
  EXPECT_EQ(exitCode(), 2);
  EXPECT_EQ(Files(), before);
  EXPECT_FALSE(std::filesystem::exists(hostDir() + "/EVIL.A02"));
}

}  // namespace
}  // namespace bv
