#include "startup/first_run.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "host/disk/disk_faults_fixture.h"
#include "manager/setup_screen.h"
#include "tests/fixtures/tav_machine_fixture.h"

namespace bv {
namespace {

const std::vector<std::string> kRootAutoexec = {"echo Booting", "", "REM a remark",
                                                "rem a small one", "PATH C:\\DOS"};
const std::vector<std::string> kRootConfig = {"FILES=30", "", "REMARK off", "BUFFERS=20"};
// What the DEFAULT pair holds: the header, then the root lines less empty and remark lines.
const std::vector<std::string> kDefaultAutoexec = {
    "REM Default Configuration / AUTOEXEC.BAT", "echo Booting", "rem a small one", "PATH C:\\DOS"};
const std::vector<std::string> kDefaultConfig = {"REM Default Configuration / CONFIG.SYS",
                                                 "FILES=30", "BUFFERS=20"};

constexpr char kDefaultA01[] = "C:\\TAV\\DEFAULT.A01";
constexpr char kDefaultC01[] = "C:\\TAV\\DEFAULT.C01";

// The column WriteCentred gives a text between two columns.
int Centred(int left, int right, const std::string& text) {
  return (left + right + 1 - static_cast<int>(text.size())) / 2;
}

class FirstRunTest : public TavMachine {
 public:
  enum class Outcome { Returned, KeysRanOut, Ended, Failed };

  void SetUp() override {
    TavMachine::SetUp();
    Arrange();
  }

  // A fresh machine for the next case of a table, a drive D: with it when asked.
  void Fresh(bool driveD = false) {
    TearDown();
    TavMachine::SetUp();
    if (driveD) AddDriveD();
    Arrange();
  }

  // A fresh installation as distributed, the command processor on C:, root files on C:.
  void Arrange() {
    setup().bytes = DistributedSetupRecord();
    setup().SetEditorPath("C:\\TAV\\TAV.CFG");  // the setup screen is left only with an editor
    host().SetEnvironment({"PATH=C:\\DOS", "COMSPEC=C:\\COMMAND.COM"});
    WriteRoot("C:\\");
  }

  void WriteRoot(const std::string& drive) {
    WriteStored(drive + "AUTOEXEC.BAT", kRootAutoexec, StampFromLocal(1993, 2, 1, 8, 0, 0));
    WriteStored(drive + "CONFIG.SYS", kRootConfig, StampFromLocal(1993, 2, 1, 8, 0, 2));
  }
  void RemoveRoot(const std::string& drive) {
    disk().Delete(drive + "AUTOEXEC.BAT");
    disk().Delete(drive + "CONFIG.SYS");
  }

  void Enter() { host().PushKey(Ordinary(13)); }
  void Keys(const std::string& text) { host().PushKeys(text); }
  void ClearField(int width) {
    for (int i = 0; i < width; ++i) host().PushKey(Extended(scan::kDel));
  }
  // The boot drive field emptied, `text` typed and Enter.
  void Retype(const std::string& text) {
    ClearField(4);
    Keys(text);
    Enter();
  }

  // The store opened as start-up opens it, then the first-run set-up alone.
  Outcome First() {
    Open();
    try {
      drive_ = FirstRunSetup(tav());
      return Outcome::Returned;
    } catch (const KeyScriptExhausted&) {
      return Outcome::KeysRanOut;
    } catch (const ProgramEnd& e) {
      code_ = e.code;
      endLine_ = e.line;
      return Outcome::Ended;
    } catch (const RuntimeFailure& f) {
      code_ = f.number;
      return Outcome::Failed;
    }
  }

  bool ReadOnly(const std::string& path) {
    uint8_t a = 0;
    EXPECT_EQ(disk().GetAttributes(path, &a), 0) << path;
    return (a & attr::kReadOnly) != 0;
  }

  // The root file and its stored copy are the same bytes with the same stamp.
  void ExpectSameFile(const std::string& root, const std::string& stored) {
    EXPECT_EQ(Bytes(root), Bytes(stored)) << root;
    EXPECT_TRUE(Stamp(root).SameDosStamp(Stamp(stored))) << root;
  }

  std::string drive_;
  int code_ = -1;
  std::string endLine_;
};

// The boot drive proposed from COMSPEC, and the question naming it.
TEST_F(FirstRunTest, QuestionNamesTheBootDriveFromComspec) {
  struct Case {
    std::vector<std::string> environment;
    std::string proposed;
  };
  const std::vector<Case> cases = {
      {{"COMSPEC=C:\\DOS\\COMMAND.COM"}, "C:\\"},
      {{"COMSPEC=C:\\COMMAND.COM"}, "C:\\"},
      {{"PATH=C:\\DOS", "COMSPEC=D:\\4DOS\\4DOS.COM", "PROMPT=$P$G"}, "D:\\"},
      {{"COMSPEC=a:\\COMMAND.COM"}, "a:\\"},  // only the two capitals are refused
      {{"COMSPEC=b:\\COMMAND.COM"}, "b:\\"},
      {{"COMSPEC=\\COMMAND.COM"}, "\\"},
      // No COMSPEC, or one without a backslash: C:\ is proposed for the user to confirm.
      {{"PATH=C:\\DOS"}, "C:\\"},
      {{}, "C:\\"},
      {{"XCOMSPEC=D:\\X.COM"}, "C:\\"},
      {{"COMSPEC=E:COMMAND.COM"}, "C:\\"},
      {{"COMSPEC="}, "C:\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.environment.empty() ? "no environment" : c.environment.back());
    Fresh();
    host().SetEnvironment(c.environment);
    ASSERT_EQ(First(), Outcome::KeysRanOut);
    const std::string question = "Is Your Designated Boot Drive Is Drive " + c.proposed + " ?";
    EXPECT_EQ(Text(12, Centred(10, 70, question), static_cast<int>(question.size())), question);
    EXPECT_EQ(AttrAt(12, Centred(10, 70, question)), PairAttr(8));
    EXPECT_EQ(Text(10, 30, 20), "Boot Drive Detection");
    EXPECT_EQ(AttrAt(10, 30), PairAttr(9));
    EXPECT_EQ(AttrAt(10, 10), PairAttr(9));
    EXPECT_EQ(AttrAt(10, 69), PairAttr(9));
    EXPECT_EQ(AttrAt(14, 69), PairAttr(8));  // no shadow
    EXPECT_EQ(Text(13, 33, 15), "Confirm [Y/N]: ");
    EXPECT_EQ(grid().cursorRow, 13);
    EXPECT_EQ(grid().cursorColumn, 48);
    EXPECT_FALSE(grid().cursor.Hidden());
    EXPECT_EQ(host().bells, 0);
  }
  EXPECT_EQ(ProposedBootDrive("C:\\DOS\\COMMAND.COM"), "C:\\");
  EXPECT_EQ(ProposedBootDrive("COMMAND.COM"), "C:\\");
}

// Other keys than Y and N are ignored; a small y answers like a capital.
TEST_F(FirstRunTest, ConfirmationTakesYOrNInEitherCase) {
  Keys("x1 ");
  host().PushKey(Ordinary(27));
  host().PushKey(Extended(scan::kF1));
  Keys("y");
  ASSERT_EQ(First(), Outcome::Returned);
  EXPECT_EQ(drive_, "C:\\");
  EXPECT_EQ(host().bells, 0);
}

// A command processor on drive A or B: the refusal window with the bell for two seconds,
// then the end with exit code 0 before any question; RunCount stays 0, nothing is stored.
TEST_F(FirstRunTest, FloppyCommandProcessorIsRefused) {
  for (const char* comspec : {"COMSPEC=A:\\COMMAND.COM", "COMSPEC=B:\\DOS\\COMMAND.COM"}) {
    SCOPED_TRACE(comspec);
    Fresh();
    host().SetEnvironment({"PATH=C:\\DOS", comspec});
    Run();
    ASSERT_EQ(end(), End::Program);
    EXPECT_EQ(exitCode(), 0);
    EXPECT_EQ(SetupOnDisk().RunCount(), 0u);
    EXPECT_EQ(SlotOnDisk(1).bytes, slot(1).bytes);
    EXPECT_FALSE(disk().FileExists(kDefaultA01));
    EXPECT_EQ(Lines("C:\\AUTOEXEC.BAT"), kRootAutoexec);

    EXPECT_EQ(Text(10, 27, 26), "TAVPRO Installation Halted");
    EXPECT_EQ(AttrAt(10, 27), PairAttr(9));
    EXPECT_EQ(Text(12, 18, 45), "TAVPRO Cannot Be Installed On A Floppy Drive.");
    EXPECT_EQ(Text(13, 18, 45), "Installation Is For Non-Removeable Disk ONLY.");
    EXPECT_EQ(Text(14, 33, 14), "System Halted.");
    EXPECT_EQ(AttrAt(14, 33), PairAttr(8));
    EXPECT_EQ(AttrAt(15, 64), PairAttr(8));
    EXPECT_EQ(host().bells, 1);
    EXPECT_EQ(host().pauses, std::vector<int>{2000});
    EXPECT_FALSE(grid().cursor.Hidden());
  }
}

// N opens the boot drive entry; an entry beginning with A or B, or an empty one, is refused
// with the bell and the field runs again holding it; another drive is asked about again.
TEST_F(FirstRunTest, EnteredBootDriveIsConfirmedAgain) {
  Keys("n");
  ASSERT_EQ(First(), Outcome::KeysRanOut);
  EXPECT_EQ(Text(10, 29, 22), "Boot Drive Designation");
  EXPECT_EQ(AttrAt(10, 20), PairAttr(9));
  EXPECT_EQ(Text(12, 29, 17), "Enter Boot Drive:");
  EXPECT_EQ(Text(12, 47, 4), "C:\\ ");
  EXPECT_EQ(AttrAt(12, 47), 0x5E);  // being edited
  EXPECT_FALSE(grid().cursor.Hidden());
  EXPECT_EQ(AttrAt(13, 10), PairAttr(21));  // the question's window is closed

  struct Case {
    const char* name;
    std::function<void(FirstRunTest&)> entry;
    std::string heldAfterRefusal;
  };
  const std::vector<Case> cases = {
      {"b: typed", [](FirstRunTest& t) { t.Retype("b:"); }, "B:  "},
      {"A:\\ typed", [](FirstRunTest& t) { t.Retype("A:\\"); }, "A:\\ "},
      {"emptied", [](FirstRunTest& t) { t.Retype(""); }, "    "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    Keys("n");
    c.entry(*this);
    ASSERT_EQ(First(), Outcome::KeysRanOut);
    EXPECT_EQ(host().bells, 1);
    EXPECT_EQ(Text(12, 29, 17), "Enter Boot Drive:");
    EXPECT_EQ(Text(12, 47, 4), c.heldAfterRefusal);
  }

  Fresh(true);
  WriteRoot("D:\\");
  Keys("n");
  ClearField(4);
  Keys("b:");
  Enter();
  Keys("d:\\");  // over the refused B:
  Enter();
  ASSERT_EQ(First(), Outcome::KeysRanOut);
  const std::string question = "Is Your Designated Boot Drive Is Drive D:\\ ?";
  EXPECT_EQ(Text(12, Centred(10, 70, question), static_cast<int>(question.size())), question);
  EXPECT_EQ(host().bells, 1);

  // Confirmed, D: is the boot drive and its root files are stored.
  Fresh(true);
  WriteRoot("D:\\");
  Keys("n");
  ClearField(4);
  Keys("d:\\boot");  // cut to its first 3 characters
  Enter();
  Keys("y");
  ASSERT_EQ(First(), Outcome::Returned);
  EXPECT_EQ(drive_, "D:\\");
  EXPECT_EQ(Lines(kDefaultA01), kDefaultAutoexec);
  ExpectSameFile("D:\\AUTOEXEC.BAT", kDefaultA01);
  ExpectSameFile("D:\\CONFIG.SYS", kDefaultC01);
  EXPECT_EQ(Lines("C:\\AUTOEXEC.BAT"), kRootAutoexec);  // the other drive's is not touched
}

// Esc in the AUTOEXEC.BAT or the CONFIG.SYS path window ends the program with status 0 and one
// line saying what the drive lacks, writing nothing; typed text before Esc does not matter, nor
// does an earlier visit of the window.
TEST_F(FirstRunTest, EscAtARootFilesPathWindowEndsWritingNothing) {
  struct Case {
    const char* what;
    std::string missing;                   // the root file C: lacks
    std::vector<std::string> typedBefore;  // paths entered (with Enter) before the Esc
    std::string typedAtEsc;                // typed into the field just before Esc
    char driveNamed;
  };
  const std::vector<Case> cases = {
      {"Esc at once", "an AUTOEXEC.BAT", {}, "", 'C'},
      {"a path typed, then Esc", "an AUTOEXEC.BAT", {}, "d:\\", 'C'},
      {"a drive without the file, then Esc", "an AUTOEXEC.BAT", {"e:\\"}, "", 'E'},
      {"CONFIG.SYS missing, Esc at once", "a CONFIG.SYS", {}, "", 'C'},
      {"CONFIG.SYS missing, a drive without it, then Esc", "a CONFIG.SYS", {"e:\\"}, "", 'E'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh(true);
    if (c.missing == "a CONFIG.SYS") {
      disk().Delete("C:\\CONFIG.SYS");
    } else {
      RemoveRoot("C:\\");
    }
    WriteRoot("D:\\");
    // The fixture writes the setup and the list when it opens the store; the rest is compared.
    const std::set<std::string> storeFiles = {"TAV.CFG", "TAV.DAT"};
    const auto before = MachineFiles(storeFiles);
    Keys("y");
    for (const std::string& path : c.typedBefore) {
      ClearField(15);
      Keys(path);
      Enter();
    }
    Keys(c.typedAtEsc);
    host().PushKey(Ordinary(27));
    ASSERT_EQ(First(), Outcome::Ended);
    EXPECT_EQ(code_, 0);
    EXPECT_EQ(endLine_, "TAV needs " + c.missing + " on drive " + c.driveNamed +
                            ": to manage it (an empty one will do).");
    EXPECT_EQ(MachineFiles(storeFiles), before);
  }
}

// AUTOEXEC.BAT missing on the boot drive: its path window, of whose entry only the first 3
// characters survive; the search repeats until the file is found.
TEST_F(FirstRunTest, AutoexecPathEntryGivesTheBootDrive) {
  Fresh(true);
  RemoveRoot("C:\\");
  WriteRoot("D:\\");
  Keys("y");
  ASSERT_EQ(First(), Outcome::KeysRanOut);
  EXPECT_EQ(Text(10, 28, 25), "File Not Found On Drive C");
  EXPECT_EQ(AttrAt(10, 10), PairAttr(9));
  EXPECT_EQ(Text(12, 18, 29), "Enter Path For AUTOEXEC.BAT: ");
  EXPECT_EQ(Text(12, 47, 15), "C:\\" + std::string(12, ' '));
  EXPECT_FALSE(grid().cursor.Hidden());

  struct Case {
    std::vector<std::string> typed;  // one path per visit of the window
    std::string bootDrive;
  };
  const std::vector<Case> cases = {
      {{"d:\\boot\\files"}, "D:\\"},
      {{"d:"}, "D:"},  // D:AUTOEXEC.BAT, in D:'s current directory
      {{"e:\\", "c:\\dos", "d:\\"}, "D:\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.front());
    Fresh(true);
    RemoveRoot("C:\\");
    WriteRoot("D:\\");
    Keys("y");
    for (const std::string& path : c.typed) {
      ClearField(15);
      Keys(path);
      Enter();
    }
    ASSERT_EQ(First(), Outcome::Returned);
    EXPECT_EQ(drive_, c.bootDrive);
    EXPECT_EQ(host().KeysLeft(), 0u);
    EXPECT_EQ(Lines(kDefaultA01), kDefaultAutoexec);
    EXPECT_EQ(Lines(kDefaultC01), kDefaultConfig);
    ExpectSameFile("D:\\AUTOEXEC.BAT", kDefaultA01);
  }
}

// CONFIG.SYS missing: its own window with the cursor hidden until the field shapes it. A drive
// entered there is not searched for AUTOEXEC.BAT again: the copy takes it from that drive,
// and where it is missing the copy ends with the run-time error report, RunCount still 0.
TEST_F(FirstRunTest, ConfigPathEntryDoesNotLookForAutoexecAgain) {
  Fresh(true);
  disk().Delete("C:\\CONFIG.SYS");
  Keys("y");
  ASSERT_EQ(First(), Outcome::KeysRanOut);
  EXPECT_EQ(Text(10, 27, 26), " File Not Found On Drive C");
  EXPECT_EQ(Text(12, 19, 27), "Enter Path For CONFIG.SYS: ");
  EXPECT_EQ(Text(12, 46, 15), "C:\\" + std::string(12, ' '));
  EXPECT_TRUE(grid().cursor.Hidden());

  // D: holds both: AUTOEXEC.BAT comes from D: as well.
  Fresh(true);
  disk().Delete("C:\\CONFIG.SYS");
  ASSERT_EQ(disk().WriteTextLines("D:\\AUTOEXEC.BAT", {"echo from D"}), 0);
  ASSERT_EQ(disk().WriteTextLines("D:\\CONFIG.SYS", {"FILES=40"}), 0);
  Keys("y");
  ClearField(15);
  Keys("d:\\");
  Enter();
  ASSERT_EQ(First(), Outcome::Returned);
  EXPECT_EQ(drive_, "D:\\");
  EXPECT_EQ(Lines(kDefaultA01),
            (std::vector<std::string>{"REM Default Configuration / AUTOEXEC.BAT", "echo from D"}));
  EXPECT_EQ(Lines("C:\\AUTOEXEC.BAT"), kRootAutoexec);

  // D: holds only CONFIG.SYS.
  Fresh(true);
  disk().Delete("C:\\CONFIG.SYS");
  ASSERT_EQ(disk().WriteTextLines("D:\\CONFIG.SYS", {"FILES=40"}), 0);
  Keys("y");
  ClearField(15);
  Keys("d:\\");
  Enter();
  Run();
  ASSERT_EQ(end(), End::RuntimeError);
  EXPECT_EQ(exitCode(), 2);
  EXPECT_EQ(SetupOnDisk().RunCount(), 0u);
}

// The whole first start: the question, the DEFAULT pair stored and written back, slot 1, the
// setup screen once, then the main screen with the DEFAULT entry; the next start goes
// straight to the main screen.
TEST_F(FirstRunTest, FirstStartStoresTheDefaultPairAndShowsTheSetupScreenOnce) {
  slot(1).SetDescription("Old");
  slot(1).SetFileName("OLD");
  slot(1).SetPassword("pw");
  const ConfigEntry slot2 = slot(2);
  Keys("y");
  host().PushKey(Ordinary(27));  // the setup screen, left as it is
  Run();
  ASSERT_EQ(end(), End::KeysRanOut);
  EXPECT_EQ(host().KeysLeft(), 0u);

  EXPECT_EQ(Lines(kDefaultA01), kDefaultAutoexec);
  EXPECT_EQ(Lines(kDefaultC01), kDefaultConfig);
  ExpectSameFile("C:\\AUTOEXEC.BAT", kDefaultA01);
  ExpectSameFile("C:\\CONFIG.SYS", kDefaultC01);

  const ConfigEntry first = SlotOnDisk(1);
  EXPECT_EQ(first.Description(), "Default Configuration");
  EXPECT_EQ(first.FileName(), "DEFAULT");
  EXPECT_EQ(first.AutoexecExt(), "A01");
  EXPECT_EQ(first.ConfigExt(), "C01");
  EXPECT_EQ(first.Password(), "pw");  // taken over as it was
  // The main screen's stamp refresh after the setup screen.
  EXPECT_EQ(first.AutoexecSize(), Bytes(kDefaultA01).size());
  EXPECT_EQ(first.AutoexecTime(), StampTimeText(Stamp(kDefaultA01)));
  EXPECT_EQ(SlotOnDisk(2).bytes, slot2.bytes);

  const SetupRecord after = SetupOnDisk();
  EXPECT_EQ(after.BootDrive(), "C:\\");
  EXPECT_EQ(after.RunCount(), 1u);
  EXPECT_EQ(Text(7, 29, 23), "Configuration Selection");
  EXPECT_EQ(Text(9, 8, 21), "Default Configuration");
  EXPECT_EQ(Text(3, 32, 21), "Default Configuration");

  // The next start: no question, no setup screen.
  std::array<ConfigEntry, kSlotCount> slots;
  for (int n = 1; n <= kSlotCount; ++n) slots[n - 1] = SlotOnDisk(n);
  Reset();
  setup() = after;
  for (int n = 1; n <= kSlotCount; ++n) slot(n) = slots[n - 1];
  host().SetEnvironment({"PATH=C:\\DOS", "COMSPEC=C:\\COMMAND.COM"});
  Run();
  ASSERT_EQ(end(), End::KeysRanOut);
  EXPECT_EQ(Text(7, 29, 23), "Configuration Selection");
  EXPECT_EQ(Text(9, 8, 21), "Default Configuration");
  EXPECT_EQ(SetupOnDisk().RunCount(), 2u);
  EXPECT_EQ(host().bells, 0);
}

// The setup file's editor is not on this machine and EDITOR names one on PATH: the setup
// screen after the first run offers it in its field, and Esc keeps it; an editor that is
// there stays.
TEST_F(FirstRunTest, TheSetupScreenOffersTheEditorOfTheEnvironment) {
  struct Case {
    std::string editorPath, offered;
  };
  const std::vector<Case> cases = {
      {"Z:\\USR\\BIN\\NOSUCHVI", "C:\\BIN\\NANO"},
      {"C:\\TAV\\TAV.CFG", "C:\\TAV\\TAV.CFG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.editorPath);
    Fresh();
    std::filesystem::create_directory(hostDir() + "/BIN");
    WriteStored("C:\\BIN\\NANO", {"#!/bin/sh"}, StampFromLocal(1993, 2, 1, 8, 0, 0));
    setup().SetEditorPath(c.editorPath);
    host().SetEnvironment({"PATH=C:\\DOS;C:\\BIN", "COMSPEC=C:\\COMMAND.COM", "EDITOR=nano -w"});
    Keys("y");
    host().PushKey(Ordinary(27));  // the setup screen, left as it is
    Run();
    ASSERT_EQ(end(), End::KeysRanOut);
    EXPECT_EQ(host().KeysLeft(), 0u);
    EXPECT_EQ(SetupOnDisk().EditorPath(), c.offered);
    EXPECT_EQ(Text(7, 29, 23), "Configuration Selection");  // the setup screen was left
  }
}

// Before the root files are rewritten without their remarks and empty lines, the originals
// are kept in the home directory as AUTOEXEC.BAK and CONFIG.BAK, byte for byte with their
// stamps, a read-only root file included; a file of that name already there is left alone.
TEST_F(FirstRunTest, TheOriginalRootFilesAreKeptAsBakFilesInTheHomeDirectory) {
  struct Case {
    std::string name;
    bool autoexecBakThere, configBakThere, rootReadOnly;
  };
  const std::vector<Case> cases = {{"no copies yet", false, false, false},
                                   {"read-only root files", false, false, true},
                                   {"AUTOEXEC.BAK there", true, false, false},
                                   {"both there", true, true, false}};
  const DosStamp theirs = StampFromLocal(1991, 7, 7, 7, 7, 8);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    const std::vector<uint8_t> autoexec = Bytes("C:\\AUTOEXEC.BAT");
    const std::vector<uint8_t> config = Bytes("C:\\CONFIG.SYS");
    const DosStamp autoexecStamp = Stamp("C:\\AUTOEXEC.BAT");
    const DosStamp configStamp = Stamp("C:\\CONFIG.SYS");
    if (c.rootReadOnly) {
      ASSERT_EQ(disk().SetReadOnlyAlone("C:\\AUTOEXEC.BAT"), 0);
      ASSERT_EQ(disk().SetReadOnlyAlone("C:\\CONFIG.SYS"), 0);
    }
    if (c.autoexecBakThere) WriteStored("C:\\TAV\\AUTOEXEC.BAK", {"the user's own"}, theirs);
    if (c.configBakThere) WriteStored("C:\\TAV\\CONFIG.BAK", {"older copy"}, theirs);
    Keys("y");
    ASSERT_EQ(First(), Outcome::Returned);

    // The root files were rewritten; the copies hold what they held before.
    EXPECT_EQ(Lines("C:\\AUTOEXEC.BAT"), kDefaultAutoexec);
    struct Kept {
      const char* backup;
      bool wasThere;
      std::string theirLine;
      const std::vector<uint8_t>& original;
      const DosStamp& originalStamp;
    };
    for (const Kept& k :
         {Kept{"C:\\TAV\\AUTOEXEC.BAK", c.autoexecBakThere, "the user's own", autoexec,
               autoexecStamp},
          Kept{"C:\\TAV\\CONFIG.BAK", c.configBakThere, "older copy", config, configStamp}}) {
      SCOPED_TRACE(k.backup);
      if (k.wasThere) {
        EXPECT_EQ(Lines(k.backup), std::vector<std::string>{k.theirLine});
        EXPECT_TRUE(Stamp(k.backup).SameDosStamp(theirs));
      } else {
        EXPECT_EQ(Bytes(k.backup), k.original);
        EXPECT_TRUE(Stamp(k.backup).SameDosStamp(k.originalStamp));
        EXPECT_EQ(Stamp(k.backup).hostSeconds, k.originalStamp.hostSeconds);
      }
    }
  }
  // A first run that ends early runs again at the next start, over root files it may already
  // have cleaned: the copies of the first attempt, the user's originals, stay.
  Fresh();
  const std::vector<uint8_t> original = Bytes("C:\\AUTOEXEC.BAT");
  Keys("y");
  ASSERT_EQ(First(), Outcome::Returned);
  Keys("y");
  ASSERT_EQ(First(), Outcome::Returned);
  EXPECT_EQ(Bytes("C:\\TAV\\AUTOEXEC.BAK"), original);
}

// RootReadOnly "Y": both root files are read-only afterwards; any other value leaves them
// writable, also when they were read-only before.
TEST_F(FirstRunTest, RootFilesReadOnlyAsSet) {
  struct Case {
    std::string rootReadOnly;
    bool readOnlyBefore, readOnlyAfter;
  };
  const std::vector<Case> cases = {
      {"Y", false, true}, {"Y", true, true}, {"N", true, false}, {"y", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rootReadOnly + (c.readOnlyBefore ? " read-only before" : ""));
    Fresh();
    setup().SetRootReadOnly(c.rootReadOnly);
    if (c.readOnlyBefore) {
      ASSERT_EQ(disk().SetReadOnlyAlone("C:\\AUTOEXEC.BAT"), 0);
      ASSERT_EQ(disk().SetReadOnlyAlone("C:\\CONFIG.SYS"), 0);
    }
    Keys("y");
    ASSERT_EQ(First(), Outcome::Returned);
    EXPECT_EQ(ReadOnly("C:\\AUTOEXEC.BAT"), c.readOnlyAfter);
    EXPECT_EQ(ReadOnly("C:\\CONFIG.SYS"), c.readOnlyAfter);
    EXPECT_FALSE(ReadOnly(kDefaultA01));
    ExpectSameFile("C:\\AUTOEXEC.BAT", kDefaultA01);
  }
}

// Slot 1 is taken over whatever it held: its description, file name and extensions are set,
// its sizes, times, dates and password stay as read.
TEST_F(FirstRunTest, SlotOneIsTakenOverKeepingItsOtherFields) {
  ConfigEntry& e = slot(1);
  e.SetDescription("Work");
  e.SetFileName("WORK");
  e.SetAutoexecExt("A07");
  e.SetPassword("secret");
  e.SetAutoexecSize(77);
  e.SetConfigTime("01:02:03");
  e.SetAutoexecDate("04/05/93");
  Keys("y");
  ASSERT_EQ(First(), Outcome::Returned);
  ConfigEntry expected = e;
  expected.SetDescription("Default Configuration");
  expected.SetFileName("DEFAULT");
  expected.SetAutoexecExt("A01");
  expected.SetConfigExt("C01");
  EXPECT_EQ(SlotOnDisk(1).bytes, expected.bytes);
  for (int n = 2; n <= kSlotCount; ++n) EXPECT_EQ(SlotOnDisk(n).bytes, slot(n).bytes) << n;
}

// A failed write at any point of the first start ends with the run-time error report; each
// root file is then either as it was or the whole stored copy, never half-written, and until
// the set-up has returned RunCount stays 0, so the next start runs it again.
TEST_F(FirstRunTest, FailedWriteNeverLeavesAHalfWrittenRootFileOrAHalfSwitchedPair) {
  constexpr int kStoreWrites = 2;  // the fixture writes TAV.CFG and TAV.DAT before the run
  const std::vector<uint8_t> autoexecBefore = Bytes("C:\\AUTOEXEC.BAT");
  const std::vector<uint8_t> configBefore = Bytes("C:\\CONFIG.SYS");
  bool failedBetweenReheadAndCopyBack = false;
  for (int n = 1;; ++n) {
    SCOPED_TRACE(n);
    ASSERT_LT(n, 40) << "the first start never succeeded";
    Fresh();
    Keys("y");
    host().PushKey(Ordinary(27));
    FailNthFileOperation(disk(), kStoreWrites + n, FileStep::kFirstWrite);
    Run();
    if (end() == End::KeysRanOut) break;  // past every write: the main screen
    ASSERT_EQ(end(), End::RuntimeError);
    EXPECT_EQ(exitCode(), 101);
    const std::vector<uint8_t> autoexec = Bytes("C:\\AUTOEXEC.BAT");
    const std::vector<uint8_t> config = Bytes("C:\\CONFIG.SYS");
    EXPECT_TRUE(autoexec == autoexecBefore || autoexec == Bytes(kDefaultA01));
    EXPECT_TRUE(config == configBefore || config == Bytes(kDefaultC01));
    // The root pair is switched as one: both files as they were, or both cleaned.
    EXPECT_EQ(autoexec == autoexecBefore, config == configBefore);
    if (disk().FileExists(kDefaultA01) && Lines(kDefaultA01) == kDefaultAutoexec &&
        autoexec == autoexecBefore) {
      failedBetweenReheadAndCopyBack = true;
      EXPECT_EQ(SetupOnDisk().RunCount(), 0u);
    }
  }
  EXPECT_TRUE(failedBetweenReheadAndCopyBack);
}

}  // namespace
}  // namespace bv
