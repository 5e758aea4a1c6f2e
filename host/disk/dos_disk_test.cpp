#include "host/disk/dos_disk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "host/disk/disk_faults_fixture.h"
#include "host/disk/disk_fixture.h"

namespace bv {
namespace {

using DosDiskTest = TwoDriveDiskTest;

TEST_F(DosDiskTest, ReplaceCreatesWithTheSpelledNameAndKeepsAnExistingOne) {
  ASSERT_EQ(disk().ReplaceFile("C:\\TAV\\TAV.CFG", Bytes("new")), 0);
  EXPECT_EQ(ReadHost("c/tav/TAV.CFG"), "new");

  WriteHost("c/autoexec.bat", "old text");
  ASSERT_EQ(disk().ReplaceFile("C:\\AUTOEXEC.BAT", Bytes("@ECHO OFF\r\n")), 0);
  EXPECT_EQ(HostNames("c"), (std::vector<std::string>{"autoexec.bat", "tav"}));
  EXPECT_EQ(ReadHost("c/autoexec.bat"), "@ECHO OFF\r\n");

  std::vector<uint8_t> bytes;
  ASSERT_EQ(disk().ReadFile("c:\\Autoexec.BAT", &bytes), 0);
  EXPECT_EQ(Text(bytes), "@ECHO OFF\r\n");
  ASSERT_EQ(disk().ReplaceFile("C:\\EMPTY", {}), 0);
  ASSERT_EQ(disk().ReadFile("C:\\EMPTY", &bytes), 0);
  EXPECT_TRUE(bytes.empty());
}

TEST_F(DosDiskTest, ReplaceRefusesWhatDosWouldRefuse) {
  WriteHost("c/root.sys", "kept");
  chmod(Host("c/root.sys").c_str(), 0444);
  EXPECT_EQ(disk().ReplaceFile("C:\\ROOT.SYS", Bytes("lost")), 5);
  EXPECT_EQ(ReadHost("c/root.sys"), "kept");
  EXPECT_EQ(disk().ReplaceFile("C:\\TAV", Bytes("x")), 5);          // a directory
  EXPECT_EQ(disk().ReplaceFile("C:\\NOPE\\X.TXT", Bytes("x")), 3);  // no such directory
  EXPECT_EQ(disk().ReplaceFile("C:\\A*.TXT", Bytes("x")), 3);       // no such name on DOS
  EXPECT_EQ(disk().ReplaceFile("Q:\\X.TXT", Bytes("x")), 3);
  EXPECT_EQ(HostNames("c"), (std::vector<std::string>{"root.sys", "tav"}));
}

TEST_F(DosDiskTest, ReplaceKeepsPermissionsAndOwnerOnlyForcesPrivate) {
  mode_t saved = umask(022);
  ASSERT_EQ(disk().ReplaceFile("C:\\NEW.TXT", Bytes("a")), 0);
  EXPECT_EQ(HostMode("c/NEW.TXT"), 0644u);
  ASSERT_EQ(disk().ReplaceFile("C:\\TAV.DAT", Bytes("a"), nullptr, true), 0);
  EXPECT_EQ(HostMode("c/TAV.DAT"), 0600u);

  WriteHost("c/editor", "#!/bin/sh\n");
  chmod(Host("c/editor").c_str(), 0750);
  ASSERT_EQ(disk().ReplaceFile("C:\\EDITOR", Bytes("#!/bin/sh\nexit 0\n")), 0);
  EXPECT_EQ(HostMode("c/editor"), 0750u);  // a copy of a program stays runnable

  chmod(Host("c/TAV.DAT").c_str(), 0664);
  ASSERT_EQ(disk().ReplaceFile("C:\\TAV.DAT", Bytes("b"), nullptr, true), 0);
  EXPECT_EQ(HostMode("c/TAV.DAT"), 0600u);
  umask(saved);
}

// TAV.DAT holds the entries' passwords as text: whichever operation writes it, and however
// the name is spelled, it ends readable and writable by its owner alone.
TEST_F(DosDiskTest, TheListFileIsKeptPrivateWhoeverWritesIt) {
  mode_t saved = umask(022);
  const std::vector<uint8_t> record(128, 'r');
  struct Case {
    std::string what;
    std::string hostName;  // where the list file stands on the host afterwards
    std::function<int(DosDisk&)> write;
  };
  const std::vector<Case> cases = {
      {"a new file", "TAV.DAT", [&](DosDisk& d) { return d.ReplaceFile("C:\\TAV.DAT", record); }},
      {"over a readable one", "tav.dat",
       [&](DosDisk& d) { return d.ReplaceFile("C:\\TAV.DAT", record); }},
      {"a record", "tav.dat",
       [&](DosDisk& d) { return d.WriteRecord("c:\\tav.dat", 128, 3, record.data()); }},
      {"text lines", "TAV.DAT", [&](DosDisk& d) { return d.WriteTextLines("C:\\TAV.DAT", {"x"}); }},
      {"a rename", "TAV.DAT", [&](DosDisk& d) { return d.Rename("C:\\LIST.TMP", "C:\\TAV.DAT"); }},
      {"a copy", "TAV.DAT", [&](DosDisk& d) { return d.CopyFile("C:\\LIST.TMP", "C:\\TAV.DAT"); }},
      // The installer's name for the old list while it converts it.
      {"put aside", "DAT.TMP", [&](DosDisk& d) { return d.Rename("C:\\LIST.TMP", "C:\\DAT.TMP"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* name : {"c/TAV.DAT", "c/tav.dat", "c/DAT.TMP"}) unlink(Host(name).c_str());
    WriteHost("c/LIST.TMP", std::string(128, 'l'));
    chmod(Host("c/LIST.TMP").c_str(), 0644);
    if (c.hostName == "tav.dat") {
      WriteHost("c/tav.dat", "old");
      chmod(Host("c/tav.dat").c_str(), 0644);
    }
    ASSERT_EQ(c.write(disk()), 0);
    EXPECT_EQ(HostMode("c/" + c.hostName), 0600u);
  }
  // Other files keep the usual permissions.
  ASSERT_EQ(disk().ReplaceFile("C:\\TAV.CFG", record), 0);
  EXPECT_EQ(HostMode("c/TAV.CFG"), 0644u);
  umask(saved);
}

// A copy is the source again: its bytes, its exact modification time, and its execute
// permission, so an installed program stays runnable.
TEST_F(DosDiskTest, ACopyCarriesTheBytesTheTimeAndTheExecutePermission) {
  mode_t saved = umask(022);
  WriteHost("d/TAV.EX_", "#!/bin/sh\nexit 0\n");
  chmod(Host("d/TAV.EX_").c_str(), 0755);
  struct timespec times[2] = {{0, UTIME_OMIT}, {760000001, 123456789}};
  ASSERT_EQ(utimensat(AT_FDCWD, Host("d/TAV.EX_").c_str(), times, 0), 0);
  WriteHost("d/README._", "text");
  chmod(Host("d/README._").c_str(), 0644);

  ASSERT_EQ(disk().CopyFile("D:\\TAV.EX_", "C:\\TAV\\TAV.EXE"), 0);
  EXPECT_EQ(ReadHost("c/tav/TAV.EXE"), "#!/bin/sh\nexit 0\n");
  EXPECT_EQ(HostMode("c/tav/TAV.EXE"), 0755u);
  struct stat st;
  ASSERT_EQ(stat(Host("c/tav/TAV.EXE").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec, 760000001);
  EXPECT_EQ(st.st_mtim.tv_nsec, 123456789);

  // Over an older copy that had lost it, the permission comes back.
  chmod(Host("c/tav/TAV.EXE").c_str(), 0640);
  ASSERT_EQ(disk().CopyFile("D:\\TAV.EX_", "C:\\TAV\\TAV.EXE"), 0);
  EXPECT_EQ(HostMode("c/tav/TAV.EXE"), 0750u);

  ASSERT_EQ(disk().CopyFile("D:\\README._", "C:\\TAV\\README"), 0);
  EXPECT_EQ(HostMode("c/tav/README"), 0644u);
  EXPECT_EQ(disk().CopyFile("D:\\NONE._", "C:\\TAV\\NONE"), 2);
  EXPECT_EQ(HostNames("c/tav"), (std::vector<std::string>{"README", "TAV.EXE"}));
  umask(saved);
}

TEST_F(DosDiskTest, AFailedReplaceLeavesTheTargetWhole) {
  WriteHost("c/config.sys", "FILES=30\r\n");
  FailNthFileOperation(disk(), 2, FileStep::kFirstWrite);
  ASSERT_EQ(disk().ReplaceFile("C:\\FIRST.TXT", Bytes("one")), 0);
  EXPECT_EQ(disk().ReplaceFile("C:\\CONFIG.SYS", Bytes("BUFFERS=20\r\nFILES=40\r\n")), 101);
  EXPECT_EQ(ReadHost("c/config.sys"), "FILES=30\r\n");
  EXPECT_EQ(disk().ReplaceFile("C:\\NEWFILE.TXT", Bytes("x")), 0);  // the seam fires once
  EXPECT_EQ(HostNames("c"),
            (std::vector<std::string>{"FIRST.TXT", "NEWFILE.TXT", "config.sys", "tav"}));

  FailNthFileOperation(disk(), 1, FileStep::kFirstWrite);
  EXPECT_EQ(disk().WriteTextLines("C:\\NEVER.TXT", {"a", "b"}), 101);
  EXPECT_FALSE(disk().FileExists("C:\\NEVER.TXT"));
  EXPECT_EQ(HostNames("c").size(), 4u);  // no temporary file left behind
}

TEST_F(DosDiskTest, ReadFileErrors) {
  std::vector<uint8_t> bytes;
  EXPECT_EQ(disk().ReadFile("C:\\MISSING.TXT", &bytes), 2);
  EXPECT_EQ(disk().ReadFile("C:\\NODIR\\MISSING.TXT", &bytes), 3);
  EXPECT_EQ(disk().ReadFile("C:\\TAV", &bytes), 5);
  EXPECT_EQ(disk().ReadFile("R:\\X", &bytes), 3);
  // A pipe or a device is no DOS file: refused at once, never waited on or read forever.
  ASSERT_EQ(mkfifo(Host("c/pipe").c_str(), 0644), 0);
  EXPECT_EQ(disk().ReadFile("C:\\PIPE", &bytes), 5);
  EXPECT_EQ(disk().ReadFile("Z:\\DEV\\ZERO", &bytes), 5);
  std::vector<std::string> lines;
  EXPECT_EQ(disk().ReadTextLines("C:\\PIPE", &lines), 5);
  uint8_t record[4];
  EXPECT_EQ(disk().ReadRecord("C:\\PIPE", 4, 0, record), 5);
  EXPECT_FALSE(disk().FileExists("C:\\PIPE"));
  uint32_t size = 7;
  EXPECT_EQ(disk().FileSize("Z:\\DEV\\ZERO", &size), 5);
  EXPECT_EQ(disk().FileSize("C:\\MISSING.TXT", &size), 2);
  WriteHost("c/tav/five", "12345");
  EXPECT_EQ(disk().FileSize("C:\\TAV\\FIVE", &size), 0);
  EXPECT_EQ(size, 5u);
}

TEST_F(DosDiskTest, ReadsTextLinesAsDosDoes) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  };
  const std::string long300(300, 'x');
  const std::vector<Case> cases = {
      {"A\r\nB\r\n", {"A", "B"}},
      {"A\nB\n", {"A", "B"}},
      {"A\rB\r", {"A", "B"}},
      {"A\r\n\r\nB", {"A", "", "B"}},  // an empty line kept; a last line without line end
      {"A\n\rB", {"A", "", "B"}},      // LF CR is two line ends
      {"A\r\nB\x1a"
       "C\r\nD\r\n",
       {"A", "B"}},  // character 26 ends the text
      {"A\r\n\x1a", {"A"}},
      {"", {}},
      {"\r\n", {""}},
      {long300 + "\r\nNEXT", {std::string(255, 'x'), "NEXT"}},
      {std::string("\xb0\xdb\t\x01", 4), {std::string("\xb0\xdb\t\x01", 4)}},  // bytes are bytes
  };
  for (const Case& c : cases) {
    WriteHost("c/text.txt", c.bytes);
    std::vector<std::string> lines{"stale"};
    ASSERT_EQ(disk().ReadTextLines("C:\\TEXT.TXT", &lines), 0);
    EXPECT_EQ(lines, c.lines) << "bytes: " << c.bytes.substr(0, 40);
  }
  std::vector<std::string> lines;
  EXPECT_EQ(disk().ReadTextLines("C:\\NONE.TXT", &lines), 2);
}

TEST_F(DosDiskTest, WritesTextLinesWithCrLf) {
  ASSERT_EQ(disk().WriteTextLines("C:\\AUTOEXEC.BAT", {"REM X / AUTOEXEC.BAT", "", "PATH C:\\DOS"}),
            0);
  EXPECT_EQ(ReadHost("c/AUTOEXEC.BAT"), "REM X / AUTOEXEC.BAT\r\n\r\nPATH C:\\DOS\r\n");
  ASSERT_EQ(disk().WriteTextLines("C:\\AUTOEXEC.BAT", {}), 0);
  EXPECT_EQ(ReadHost("c/AUTOEXEC.BAT"), "");
}

TEST_F(DosDiskTest, RecordsPastTheEndFailWith100) {
  WriteHost("c/tav/recs.dat", std::string(10, 'a') + std::string(10, 'b') + "ccccc");
  uint8_t record[10];
  ASSERT_EQ(disk().ReadRecord("C:\\TAV\\RECS.DAT", 10, 1, record), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(record), 10), std::string(10, 'b'));
  EXPECT_EQ(disk().ReadRecord("C:\\TAV\\RECS.DAT", 10, 2, record), 100);  // half a record
  EXPECT_EQ(disk().ReadRecord("C:\\TAV\\RECS.DAT", 10, 3, record), 100);
  EXPECT_EQ(disk().ReadRecord("C:\\TAV\\RECS.DAT", 10, 0xFFFFFFFFu, record), 100);
  EXPECT_EQ(disk().ReadRecord("C:\\TAV\\NONE.DAT", 10, 0, record), 2);

  // A short setup file: one 264-byte record wanted, 263 there.
  WriteHost("c/tav/TAV.CFG", std::string(263, '\0'));
  std::vector<uint8_t> setup(264);
  EXPECT_EQ(disk().ReadRecord("C:\\TAV\\TAV.CFG", 264, 0, setup.data()), 100);
}

TEST_F(DosDiskTest, WriteRecordPatchesAndGrows) {
  WriteHost("c/list.dat", "aaaabbbb");
  const uint8_t x[4] = {'x', 'x', 'x', 'x'};
  ASSERT_EQ(disk().WriteRecord("C:\\LIST.DAT", 4, 0, x), 0);
  EXPECT_EQ(ReadHost("c/list.dat"), "xxxxbbbb");
  ASSERT_EQ(disk().WriteRecord("C:\\LIST.DAT", 4, 3, x), 0);
  EXPECT_EQ(ReadHost("c/list.dat"), std::string("xxxxbbbb\0\0\0\0xxxx", 16));
  ASSERT_EQ(disk().WriteRecord("C:\\TAV\\TAV.DAT", 4, 0, x, true), 0);
  EXPECT_EQ(ReadHost("c/tav/TAV.DAT"), "xxxx");
  EXPECT_EQ(HostMode("c/tav/TAV.DAT"), 0600u);
  chmod(Host("c/list.dat").c_str(), 0444);
  EXPECT_EQ(disk().WriteRecord("C:\\LIST.DAT", 4, 1, x), 5);
  EXPECT_EQ(disk().WriteRecord("C:\\NODIR\\LIST.DAT", 4, 1, x), 3);
}

TEST_F(DosDiskTest, DeleteRenameAndMakeDirectory) {
  WriteHost("c/a.txt", "a");
  WriteHost("c/b.txt", "b");
  WriteHost("c/ro.txt", "r");
  chmod(Host("c/ro.txt").c_str(), 0444);

  EXPECT_EQ(disk().Delete("C:\\RO.TXT"), 5);  // DOS keeps read-only files
  EXPECT_EQ(disk().Delete("C:\\NONE.TXT"), 2);
  EXPECT_EQ(disk().Delete("C:\\TAV"), 5);
  EXPECT_EQ(disk().Delete("C:\\A.TXT"), 0);
  EXPECT_FALSE(disk().FileExists("C:\\A.TXT"));

  EXPECT_EQ(disk().Rename("C:\\B.TXT", "C:\\RO.TXT"), 5);  // the target exists
  EXPECT_EQ(disk().Rename("C:\\NONE.TXT", "C:\\X.TXT"), 2);
  EXPECT_EQ(disk().Rename("C:\\B.TXT", "D:\\B.TXT"), 17);
  EXPECT_EQ(disk().Rename("C:\\B.TXT", "C:\\TAV\\B.OLD"), 0);
  EXPECT_EQ(ReadHost("c/tav/B.OLD"), "b");
  EXPECT_EQ(disk().Rename("C:\\TAV\\B.OLD", "C:\\TAV\\b.old"), 0);  // a change of case only
  EXPECT_EQ(HostNames("c/tav"), std::vector<std::string>{"b.old"});

  EXPECT_EQ(disk().MakeDirectory("C:\\NEWDIR"), 0);
  EXPECT_TRUE(disk().DirectoryExists("C:\\newdir"));
  EXPECT_EQ(HostNames("c"), (std::vector<std::string>{"NEWDIR", "ro.txt", "tav"}));
  EXPECT_EQ(disk().MakeDirectory("C:\\NEWDIR"), 5);
  EXPECT_EQ(disk().MakeDirectory("C:\\RO.TXT"), 5);
  EXPECT_EQ(disk().MakeDirectory("C:\\ONE\\TWO"), 3);  // one level at a time
}

TEST_F(DosDiskTest, FreeSpaceOfADrive) {
  uint32_t bytes = 0;
  EXPECT_EQ(disk().FreeSpace(0, &bytes), 0);
  EXPECT_GT(bytes, 0u);
  EXPECT_EQ(disk().FreeSpace('d', &bytes), 0);
  EXPECT_EQ(disk().FreeSpace('Q', &bytes), 3);
}

// A byte below 32 in a DOS path names no file: the host would take a NUL as the end of the
// path and write the file named by what comes before it.
TEST_F(DosDiskTest, APathWithAControlByteNamesNoFile) {
  WriteHost("c/tav/TAV.DAT", "list");
  for (const std::string& path :
       {std::string("C:\\TAV\\TAV.DAT\0", 15), std::string("C:\\TAV\\TAV.DAT\0.A01", 19),
        std::string("C:\\TAV\x01\\TAV.DAT"), std::string("C:\\TAV\\TAV.DAT\x1f"),
        std::string("C:\\TAV\\NEW\tFILE")}) {
    std::vector<uint8_t> bytes;
    EXPECT_EQ(disk().ReplaceFile(path, Bytes("lost")), 3);
    EXPECT_EQ(disk().ReadFile(path, &bytes), 3);
    EXPECT_EQ(disk().CopyFile("C:\\TAV\\TAV.DAT", path), 3);
    EXPECT_EQ(disk().Delete(path), 3);
    EXPECT_EQ(disk().Rename(path, "C:\\TAV\\OTHER"), 3);
    EXPECT_EQ(disk().Rename("C:\\TAV\\TAV.DAT", path), 3);
    EXPECT_EQ(disk().SetReadOnlyAlone(path), 3);
    EXPECT_EQ(disk().MakeDirectory(path), 3);
    EXPECT_FALSE(disk().FileExists(path));
    std::string host;
    EXPECT_EQ(disk().ToHostPath(path, &host), 3);
  }
  EXPECT_EQ(ReadHost("c/tav/TAV.DAT"), "list");
  EXPECT_EQ(HostNames("c/tav"), (std::vector<std::string>{"TAV.DAT"}));
}

// Z: is the host's own tree: the programs may read it (an editor, the distribution set), but
// unless it is mapped on purpose nothing there is created, replaced, renamed, deleted or
// changed.
TEST_F(DosDiskTest, UnmappedZIsReadOnly) {
  WriteHost("c/KEEP.TXT", "kept");
  chmod(Host("c/KEEP.TXT").c_str(), 0644);
  DosDisk onlyD("D=" + Host("d"), Host("d"));
  const std::string dir = onlyD.ToDosPath(Host("c"));
  ASSERT_EQ(dir.rfind("Z:\\", 0), 0u) << dir;
  const std::string keep = dir + "\\KEEP.TXT";
  const uint8_t record[4] = {1, 2, 3, 4};
  EXPECT_EQ(onlyD.ReplaceFile(keep, Bytes("lost")), 5);
  EXPECT_EQ(onlyD.ReplaceFile(dir + "\\AUTOEXEC.BAT", Bytes("new")), 5);
  EXPECT_EQ(onlyD.WriteTextLines(dir + "\\CONFIG.SYS", {"FILES=30"}), 5);
  EXPECT_EQ(onlyD.WriteRecord(keep, 4, 0, record), 5);
  EXPECT_EQ(onlyD.CopyFile(keep, dir + "\\COPY.TXT"), 5);
  EXPECT_EQ(onlyD.Rename(keep, dir + "\\MOVED.TXT"), 5);
  EXPECT_EQ(onlyD.Delete(keep), 5);
  EXPECT_EQ(onlyD.SetReadOnlyAlone(keep), 5);
  EXPECT_EQ(onlyD.SetArchiveAlone(keep), 5);
  EXPECT_EQ(onlyD.SetStamp(keep, StampFromLocal(1992, 1, 3, 9, 5, 4)), 5);
  EXPECT_EQ(onlyD.MakeDirectory(dir + "\\NEWDIR"), 5);
  EXPECT_EQ(HostNames("c"), (std::vector<std::string>{"KEEP.TXT", "tav"}));
  EXPECT_EQ(ReadHost("c/KEEP.TXT"), "kept");
  EXPECT_EQ(HostMode("c/KEEP.TXT"), 0644u);

  // Reading there, and copying from there to a mapped drive, work as ever.
  std::vector<uint8_t> bytes;
  EXPECT_EQ(onlyD.ReadFile(keep, &bytes), 0);
  EXPECT_EQ(onlyD.CopyFile(keep, "D:\\KEEP.TXT"), 0);
  EXPECT_EQ(ReadHost("d/KEEP.TXT"), "kept");
  EXPECT_EQ(onlyD.ReplaceFile("Z:\\NUL", Bytes("gone")), 0);  // the null device takes anything

  // Mapped on purpose, Z: is a drive like any other.
  DosDisk mappedZ("Z=" + Host("c"), Host("c"));
  EXPECT_EQ(mappedZ.ReplaceFile("Z:\\KEEP.TXT", Bytes("new")), 0);
  EXPECT_EQ(mappedZ.Delete("Z:\\KEEP.TXT"), 0);
}

}  // namespace
}  // namespace bv

namespace bv {
namespace {

// A name with a code page 437 letter (a byte above 127) is a DOS name like any other: made
// on the host byte for byte, found again with its ASCII letters in either case, listed by the
// directory search, and never folded by the host's locale.
TEST_F(DosDiskTest, NamesWithCodePageLettersAreKeptByteForByte) {
  const std::string name =
      "\x8E"
      "bc.a01";  // "Äbc.a01" in code page 437
  ASSERT_EQ(disk().ReplaceFile("C:\\TAV\\" + name, Bytes("stored")), 0);
  EXPECT_EQ(HostNames("c/tav"), (std::vector<std::string>{"\x8E"
                                                          "bc.a01"}));
  std::vector<uint8_t> bytes;
  ASSERT_EQ(disk().ReadFile("C:\\TAV\\\x8E"
                            "BC.A01",
                            &bytes),
            0);
  EXPECT_EQ(Text(bytes), "stored");
  // The lower-case letter of code page 437 is another name: DOS folds a to z only.
  EXPECT_EQ(disk().ReadFile("C:\\TAV\\\x84"
                            "BC.A01",
                            &bytes),
            2);
  FindState state;
  FindEntry entry;
  ASSERT_EQ(disk().FindFirst("C:\\TAV\\*.A01", 0, &state, &entry), 0);
  EXPECT_EQ(entry.name,
            "\x8E"
            "BC.A01");
  EXPECT_EQ(disk().FindNext(&state, &entry), 18);
}

}  // namespace
}  // namespace bv
