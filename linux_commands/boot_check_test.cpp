#include "linux_commands/boot_check.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace bv {
namespace {

// A machine with drives C: and D: holding these files; any other drive is not mapped.
const std::set<std::string> kFiles = {
    "C:\\COMMAND.COM",     "C:\\DOS\\HIMEM.SYS",   "C:\\DOS\\SHARE.EXE",  "C:\\DOS\\MOUSE.COM",
    "C:\\DOS\\MEM.EXE",    "C:\\NET\\PROTMAN.DOS", "C:\\NET\\NET.EXE",    "C:\\NET\\SETUPNET.BAT",
    "C:\\GAMES\\DOOM.EXE", "C:\\UTILS\\MORE.COM",  "C:\\DOS\\README.TXT", "D:\\DRV\\CD.SYS",
};

std::optional<bool> Lookup(const std::string& path) {
  std::string upper = path;
  for (char& c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  if (upper.size() < 2 || upper[1] != ':' || (upper[0] != 'C' && upper[0] != 'D')) {
    return std::nullopt;
  }
  return kFiles.count(upper) != 0;
}

struct Line {
  std::string text;
  std::string missing;  // "" when the line is right or cannot be judged
};

void ExpectMissing(const std::vector<Line>& table, bool config) {
  std::vector<std::string> lines;
  std::vector<MissingFile> expected;
  for (const Line& l : table) {
    lines.push_back(l.text);
    if (!l.missing.empty()) {
      size_t b = l.text.find_first_not_of(" \t");
      size_t e = l.text.find_last_not_of(" \t");
      expected.push_back({static_cast<int>(lines.size()), l.text.substr(b, e - b + 1), l.missing});
    }
  }
  const std::vector<MissingFile> found =
      config ? CheckConfigSys(lines, "C:\\", Lookup) : CheckAutoexecBat(lines, "C:\\", Lookup);
  ASSERT_EQ(found.size(), expected.size());
  for (size_t i = 0; i < found.size(); ++i) {
    EXPECT_EQ(found[i].line, expected[i].line);
    EXPECT_EQ(found[i].text, expected[i].text);
    EXPECT_EQ(found[i].missing, expected[i].missing) << "line " << found[i].line;
  }
}

TEST(BootCheck, ConfigSysLoadsEachFileByItsExactName) {
  ExpectMissing(
      {
          {"REM Work / CONFIG.SYS", ""},
          {"DEVICE=C:\\DOS\\HIMEM.SYS", ""},
          {"DEVICE=C:\\DOS\\EMM386.EXE NOEMS", "C:\\DOS\\EMM386.EXE not found"},
          {"DOS=HIGH,UMB", ""},
          {"[MENU]", ""},
          {"MENUITEM=NET", ""},
          {"[NET]", ""},
          // DEVICEHIGH's switches before the file, in the DOS 5 form without "=" too.
          {"DEVICEHIGH /L:1,12048 SIZE=1A0 C:\\NET\\PROTMAN.DOS /I:C:\\NET", ""},
          {"  devicehigh=/L:2 /S c:\\net\\workgrp.sys  ", "C:\\NET\\WORKGRP.SYS not found"},
          {"INSTALL=C:\\DOS\\SHARE.EXE /L:20", ""},
          // No drive: the boot drive, whose root DOS stands in as it reads the file.
          {"INSTALLHIGH=\\DOS\\NLSFUNC.EXE", "C:\\DOS\\NLSFUNC.EXE not found"},
          {"SHELL=COMMAND.COM C:\\ /E:1024 /P", ""},
          {"SHELL=C:\\DOS\\COMMAND.COM/P", "C:\\DOS\\COMMAND.COM not found"},
          // Passed over: a variable, a drive the machine has not mapped, no file at all.
          {"DEVICE=%CONFIG%\\X.SYS", ""},
          {"DEVICE=A:\\FLOPPY.SYS", ""},
          {"DEVICE=", ""},
          {"DEVICE?=C:\\DOS\\ANSI.SYS", "C:\\DOS\\ANSI.SYS not found"},
          {"; DEVICE=C:\\GONE.SYS", ""},
          {"rem DEVICE=C:\\GONE.SYS", ""},
          {"FILES=30", ""},
          {"DEVICES=C:\\GONE.SYS", ""},
          {"DEVICE=D:\\DRV\\CD.SYS /D:MSCD001", ""},
          {"DEVICE=C:\\DOS\\..\\DOS\\HIMEM.SYS", ""},
      },
      true);
}

TEST(BootCheck, AutoexecBatFindsProgramsByPathOrAlongThePathItSets) {
  ExpectMissing(
      {
          {"REM Work / AUTOEXEC.BAT", ""},
          {"@ECHO OFF", ""},
          {"PROMPT $P$G", ""},
          {"PATH C:\\DOS;C:\\NET", ""},
          {"SET TEMP=C:\\TEMP", ""},
          // LH and CALL are looked through; .COM, .EXE, .BAT in each directory.
          {"LH /L:1,4096 MOUSE", ""},
          {"LOADHIGH SMARTDRV 2048", "SMARTDRV not found in C:\\ or along PATH C:\\DOS;C:\\NET"},
          {"C:\\NET\\NET START", ""},
          {"CALL C:\\BAT\\LOGIN.BAT", "C:\\BAT\\LOGIN.BAT not found"},
          {"CALL SETUPNET", ""},
          {"C:\\DOS\\SMARTDRV /X", "C:\\DOS\\SMARTDRV not found"},
          // Variables: passed over while the file has not set them, followed once it has.
          {"%1", ""},
          {"%TOOLS%\\X.EXE", ""},
          {"SET TOOLS=C:\\TOOLS", ""},
          {"%TOOLS%\\X.EXE", "C:\\TOOLS\\X.EXE not found"},
          {"IF EXIST C:\\Y.COM C:\\Y.COM", ""},
          {"FOR %%F IN (A B) DO C:\\Z.EXE %%F", ""},
          // The current directory moves with CD, and DOS runs only .COM, .EXE and .BAT.
          {"CD \\GAMES", ""},
          {"DOOM -nosound", ""},
          {"C:\\DOS\\README.TXT", ""},
          {"MEM /C | MORE", "MORE not found in C:\\GAMES or along PATH C:\\DOS;C:\\NET"},
          {"SET PATH=%PATH%;C:\\UTILS", ""},
          {"MEM /C | MORE", ""},
          {"A:\\INSTALL", ""},
          {"D:", ""},
          {"CDPLAYER", "CDPLAYER not found in D:\\ or along PATH C:\\DOS;C:\\NET;C:\\UTILS"},
          {":END", ""},
          {"ECHO.", ""},
          {"CD\\", ""},  // D:'s directory; C:'s stays C:\GAMES
          {"C:", ""},
          {"cls", ""},
          // A PATH entry the file does not give: a name not found cannot be judged.
          {"PATH %WINDIR%;C:\\DOS", ""},
          {"NOTHERE", ""},
          {"PATH ;", ""},
          {"nothere", "NOTHERE not found in C:\\GAMES (no PATH set)"},
      },
      false);
}

// Every form of the directives that load a file which DOS 5 to 7 accept: "=" or blanks after
// the keyword, DEVICEHIGH's switches before the "=" (as the memory optimiser writes them) or
// after it, ended by a blank or by the "=", and LOADHIGH's switches before its program.
TEST(BootCheck, EveryFormOfTheLoadingDirectivesNamesItsFile) {
  ExpectMissing(
      {
          {"DEVICE=C:\\DOS\\HIMEM.SYS", ""},
          {"DEVICE = C:\\DOS\\HIMEM.SYS /TESTMEM:OFF", ""},
          {"DEVICE=C:\\DOS\\HIMEM.SYS/TESTMEM:OFF", ""},
          {"DEVICE C:\\DOS\\SETVER.EXE", "C:\\DOS\\SETVER.EXE not found"},
          {"DEVICE?=C:\\DOS\\EMM386.EXE NOEMS", "C:\\DOS\\EMM386.EXE not found"},
          {"DEVICEHIGH /L:1,12048 =C:\\DOS\\SETVER.EXE", "C:\\DOS\\SETVER.EXE not found"},
          {"DEVICEHIGH /L:1,12048 =C:\\NET\\PROTMAN.DOS", ""},
          {"DEVICEHIGH /L:1,12048;2,8000 /S = C:\\NET\\PROTMAN.DOS /I:C:\\NET", ""},
          {"DEVICEHIGH /L:1,12048=C:\\DOS\\ANSI.SYS", "C:\\DOS\\ANSI.SYS not found"},
          {"DEVICEHIGH /S/L:1=C:\\DOS\\ANSI.SYS", "C:\\DOS\\ANSI.SYS not found"},
          {"DEVICEHIGH=/L:2 /S C:\\DOS\\ANSI.SYS", "C:\\DOS\\ANSI.SYS not found"},
          {"DEVICEHIGH = /L:1 = D:\\DRV\\CD.SYS /D:MSCD001", ""},
          {"DEVICEHIGH SIZE=1A0 C:\\NET\\PROTMAN.DOS", ""},
          {"devicehigh=size=1a0 d:\\drv\\atapi.sys", "D:\\DRV\\ATAPI.SYS not found"},
          {"DEVICEHIGH C:\\DOS\\HIMEM.SYS", ""},
          {"INSTALL=C:\\DOS\\SHARE.EXE /L:20", ""},
          {"INSTALL C:\\DOS\\FASTOPEN.EXE C:=(50,25)", "C:\\DOS\\FASTOPEN.EXE not found"},
          {"INSTALLHIGH=C:\\DOS\\SHARE.EXE", ""},
          {"installhigh = c:\\dos\\doskey.com", "C:\\DOS\\DOSKEY.COM not found"},
          {"INSTALL?=C:\\DOS\\SHARE.EXE", ""},
          {"SHELL=C:\\COMMAND.COM C:\\ /E:1024 /P", ""},
          {"SHELL C:\\DOS\\COMMAND.COM /P", "C:\\DOS\\COMMAND.COM not found"},
      },
      true);
  ExpectMissing(
      {
          {"LH C:\\DOS\\MOUSE.COM", ""},
          {"LH /L:0;1,42384 /S C:\\DOS\\MOUSE.COM", ""},
          {"lh /s /l:1 c:\\dos\\mouse", ""},
          {"LOADHIGH /L:1,4096 C:\\DOS\\DOSKEY", "C:\\DOS\\DOSKEY not found"},
          {"LOADHIGH C:\\DOS\\DOSKEY.COM /INSERT", "C:\\DOS\\DOSKEY.COM not found"},
          {"LH /L:2 C:\\NET\\NET START", ""},
      },
      false);
}

// A line is passed over at its first command only where that command ends the line's reading
// whatever follows: a name that merely starts like REM, IF or FOR is a program, and a variable
// or a pipe right after the name is read first.
TEST(BootCheck, OnlyARemarkLabelIfOrForEndsTheReadingOfALine) {
  ExpectMissing(
      {
          {"REM C:\\GONE.EXE", ""},
          {"rem.C:\\GONE.EXE", ""},
          {"REM[C:\\GONE.EXE]", ""},
          {"REM\tC:\\GONE.EXE", ""},
          {"REM|C:\\GONE.EXE", ""},
          {"  @ @REM C:\\GONE.EXE", ""},
          {"@ :END C:\\GONE.EXE", ""},
          {"IF EXIST C:\\A.TXT C:\\GONE.EXE", ""},
          {"FOR %%F IN (A) DO C:\\GONE.EXE", ""},
          {"REMOVE", "REMOVE not found in C:\\ (no PATH set)"},
          {"IFCONFIG /ALL", "IFCONFIG not found in C:\\ (no PATH set)"},
          {"format c:", "FORMAT not found in C:\\ (no PATH set)"},
          {"ECHO.|C:\\GONE.EXE", "C:\\GONE.EXE not found"},
          {"SET R=RE", ""},
          {"%R%M C:\\GONE.EXE", ""},
          {"REM%R%", "REMRE not found in C:\\ (no PATH set)"},
          {"SET R=MOVE", ""},
          {"RE%R%", "REMOVE not found in C:\\ (no PATH set)"},
      },
      false);
}

// A long file that names the same programs line after line asks the disk once for each path
// it looks at, and judges every line as the disk itself would; a file of ever new names is
// judged alike with no more answers kept than the limit.
TEST(BootCheck, TheLookupsOfALongFileAreAskedOnceAPathInBoundedMemory) {
  std::vector<std::string> asked;
  const FileLookup counted = [&asked](const std::string& path) {
    asked.push_back(path);
    return Lookup(path);
  };
  auto same = [](const std::vector<MissingFile>& a, const std::vector<MissingFile>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
      if (a[i].line != b[i].line || a[i].text != b[i].text || a[i].missing != b[i].missing) {
        return false;
      }
    }
    return true;
  };

  std::vector<std::string> repeated = {"PATH C:\\DOS;C:\\NET"};
  for (int n = 0; n < 500; ++n) {
    for (const char* line :
         {"MOUSE", "NET START", "GONE", "D:\\DRV\\X.EXE", "CD \\GAMES", "DOOM", "CD \\"}) {
      repeated.push_back(line);
    }
  }
  KeptLookups kept(counted);
  const std::vector<MissingFile> found = CheckAutoexecBat(repeated, "C:\\", std::ref(kept));
  EXPECT_EQ(found.size(), 1000u);  // GONE and D:\DRV\X.EXE on each round
  EXPECT_TRUE(same(found, CheckAutoexecBat(repeated, "C:\\", Lookup)));
  EXPECT_EQ(std::set<std::string>(asked.begin(), asked.end()).size(), asked.size());
  EXPECT_GT(asked.size(), 10u);

  std::vector<std::string> fresh;
  for (size_t n = 0; n < 3 * KeptLookups::kLimit; ++n)
    fresh.push_back("C:\\NEW" + std::to_string(n));
  fresh.push_back("C:\\DOS\\MOUSE");
  fresh.push_back("C:\\NEW0");
  KeptLookups bounded(Lookup);
  const std::vector<MissingFile> judged = CheckAutoexecBat(fresh, "C:\\", std::ref(bounded));
  EXPECT_LE(bounded.Kept(), KeptLookups::kLimit);
  EXPECT_EQ(judged.size(), fresh.size() - 1);
  EXPECT_TRUE(same(judged, CheckAutoexecBat(fresh, "C:\\", Lookup)));
}

}  // namespace
}  // namespace bv
