// The DOS machine's drives and files on top of the host: drive letters mapped to host
// directories and to FAT disk images, DOS paths resolved case-insensitively, DOS stamps and
// attributes, and directory search with DOS wildcards.
//
// What the disk answers: every operation answers with a DOS error number (0 for success,
// program/status_numbers.h names them); nothing here ends the program. Reading the drive map
// answers apart: a drive whose image cannot be used makes ImageRefusal give the exit status
// (kBusyStatus, kUnusableSettingStatus) and the one line a program must end with; LockForRun
// answers kBusyStatus when another program holds what it locks.
//
// A DOS path holding a byte below 32 names no file (path not found). Drive Z: is the host's
// own tree unless mapped: readable, never changed (access denied). NUL names the null device
// in every directory.
//
// The DOS rules are kept here; each drive's files are reached through the backend of its kind
// (drive_backend.h), chosen once when the drive map is read: a host directory
// (host_directory_drive.h) or a FAT volume (fat_drive.h).
//
// Writes never leave their drive: every create, replace, rename, delete, attribute or stamp
// change and every directory made lands inside the drive's host directory as it was opened
// when the disk was set up. The directory an operation changes is opened beneath the drive's
// root by the kernel (openat2 with RESOLVE_BENEATH, no link on the way), and the change is
// made by name inside that directory, so a link that leads out of the drive is refused
// (access denied) and no link can be swapped in between the check and the change. A link
// whose target lies on the same drive still works: the file is replaced where it lives.
// Reads follow links anywhere.
//
// Writes that replace a file's contents are staged (a temporary file in the same directory,
// synced and renamed over the target; on an image, clusters no entry references, switched by
// the directory entry), so a failure or a kill never leaves a half-written file behind (see
// StagedFile).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/disk/directory_search.h"
#include "host/disk/dos_attributes.h"
#include "host/disk/dos_stamp.h"
#include "host/disk/dos_wildcard.h"
#include "host/disk/drive_context.h"
#include "host/disk/ending_signals.h"
#include "host/disk/host_path.h"
#include "host/disk/kept_file.h"
#include "host/disk/lock_holder.h"
#include "host/disk/staged_file.h"
#include "program/status_numbers.h"

namespace bv {

class DriveBackend;
class FileReader;
class TextLineSplitter;
struct ResolvedPath;

class DosDisk {
 public:
  // drives: the BOOTVANE_DRIVES setting ("C=/home/ann/dos/c;D=/mnt/fat"); Z: is the host's
  // own tree, hostTree (/), unless mapped. hostWorkingDirectory decides the current drive and
  // directory at start. The machines of the tests give a scratch directory as the host's
  // tree, so that no fault of the read-only Z: can ever reach the real one.
  DosDisk(const std::string& drives, const std::string& hostWorkingDirectory,
          const std::string& hostTree = "/");
  ~DosDisk();
  DosDisk(const DosDisk&) = delete;
  DosDisk& operator=(const DosDisk&) = delete;

  // Drives and directories.
  bool DriveExists(char letter) const;
  // Whether the program may change the drive's files at all: not the host's own tree, not an
  // image its file lets no one write (permissions, an immutable file, a read-only mount). A
  // command that writes asks before its first write.
  bool DriveWritable(char letter) const;
  char CurrentDrive() const;  // capital letter
  // The current directory of a drive (0: the current drive) as DOS names it: C:\TAV, C:\.
  std::string CurrentDirectory(char drive = 0) const;
  // Changes the current directory; a path that begins with a drive letter and a colon makes
  // that drive current as well.
  int ChangeDirectory(const std::string& path);
  int SetCurrentDrive(char letter);
  int MakeDirectory(const std::string& path);
  // Whether a file (not a directory) of that name exists, or a directory: 0 with *found (a
  // path that leads nowhere, a drive or a directory on the way that does not exist, is cleanly
  // not found), or the DOS error that kept the disk from telling (a directory that cannot be
  // listed, a disk that cannot be read). Everything that decides from an absence asks these.
  int LookUpFile(const std::string& path, bool* found) const;
  int LookUpDirectory(const std::string& path, bool* found) const;
  // The same as one answer, an error counted as not there: only where nothing is decided from
  // the absence (a second look after the clean one, a check the write after it repeats).
  bool DirectoryExists(const std::string& path) const;
  bool FileExists(const std::string& path) const;  // a file (not a directory) of that name
  // The same for a file whose name the host spells exactly as the path does (the directories
  // on the way are matched as always): found without listing its directory.
  bool FileExistsAsSpelled(const std::string& path) const;

  // Whole files.
  int ReadFile(const std::string& path, std::vector<uint8_t>* bytes) const;
  // Whether two files hold the same bytes (the null device holds none): their lengths first,
  // then their bytes piece by piece, so memory does not grow with the files. Either file
  // missing answers kFileNotFound as a read would.
  int SameBytes(const std::string& first, const std::string& second, bool* same) const;
  // Replaces (or creates) the file with the bytes in one step. A read-only target refuses
  // with kAccessDenied as on DOS. With a stamp the new file carries it; ownerOnly gives mode 0600,
  // which TAV.DAT and DAT.TMP (they hold the entries' passwords as text) get whether asked or not.
  int ReplaceFile(const std::string& path, const std::vector<uint8_t>& bytes,
                  const DosStamp* stamp = nullptr, bool ownerOnly = false);

  // Copies a file: the target gets the source's bytes and its exact modification time, and
  // the source's execute permission (a copied program stays runnable); it keeps its other
  // permissions when it exists already. Refused as ReplaceFile refuses. The bytes stream
  // through a small buffer, so memory does not grow with the file.
  int CopyFile(const std::string& source, const std::string& target);

  // Files that belong together (the root pair, a stored pair) are staged first and put in
  // place by one Commit. StageReplace stages what ReplaceFile writes, StageCopy what CopyFile
  // writes; both refuse as those refuse and leave nothing behind when they fail.
  int StageReplace(const std::string& path, const std::vector<uint8_t>& bytes,
                   const DosStamp* stamp, bool ownerOnly, StagedFile* staged);
  int StageCopy(const std::string& source, const std::string& target, StagedFile* staged);
  // Puts the staged files in place, in order: on a host directory each is renamed over its
  // target, back to back; when a rename fails, the targets already replaced get their former
  // files back (a target that did not exist goes again), every temporary file is removed and
  // the error is answered: the targets are then all as they were. On a FAT volume the entries
  // of all of them switch together. Files that belong together lie on one drive; files of
  // several drives are put in place drive by drive in the order they come (the host
  // directories as one), and a failure leaves the drives before it switched. Files not staged
  // are passed over.
  int Commit(const std::vector<StagedFile*>& files);

  // Text files: lines end with CR LF, a lone LF or a lone CR; character 26 ends the text; a
  // line keeps at most 255 characters. Writing puts CR LF after every line.
  int ReadTextLines(const std::string& path, std::vector<std::string>* lines) const;
  int WriteTextLines(const std::string& path, const std::vector<std::string>& lines);
  // Every line of a text file as ReadTextLines reads it, handed to `each` in order while the file
  // is read piece by piece, so memory does not grow with the file. A read that fails part way
  // answers its error after the lines before it were handed on.
  int ForEachTextLine(const std::string& path,
                      const std::function<void(std::string_view line)>& each) const;
  // The first line of a text file as ReadTextLines reads it ("" for an empty file); only as
  // much of the file is read as that line takes.
  int ReadFirstTextLine(const std::string& path, std::string* line) const;
  // A text file rewritten as it streams through: stages for `target` the `leading` lines, then
  // every line of `source` (lines as ReadTextLines reads them) that `keep` accepts, each line
  // ended by CR LF. The source is read and the new file written piece by piece, so memory does
  // not grow with the file; source and target may be one file. Refused as StageReplace
  // refuses; a source that cannot be read answers its error (kFileNotFound when it is
  // missing) with nothing staged.
  int StageTextRewrite(const std::string& source, const std::string& target,
                       const std::vector<std::string>& leading,
                       const std::function<bool(std::string_view line)>& keep, StagedFile* staged);

  // Record files of a fixed record size. A read past the end fails with kDiskReadError. A write
  // replaces the whole file with the record patched in (the file grows to hold it).
  int ReadRecord(const std::string& path, size_t recordSize, uint32_t index, uint8_t* record) const;
  int WriteRecord(const std::string& path, size_t recordSize, uint32_t index, const uint8_t* record,
                  bool ownerOnly = false);

  // Kept files. OpenKept opens an existing file for the rest of a run: 0, or kFileNotFound
  // when there is none, kPathNotFound for a path that does not lead to one, kAccessDenied for
  // a directory or a device. RefreshKept makes the kept descriptor the file the name names now
  // (0, or kFileNotFound when it names none any more) and tells whether the owner may not write
  // it (read-only). ReadKeptRecord refreshes and reads record `index`, failing as ReadRecord
  // does.
  int OpenKept(const std::string& path, KeptFile* file) const;
  int RefreshKept(KeptFile* file, bool* readOnly = nullptr) const;
  int ReadKeptRecord(KeptFile* file, size_t recordSize, uint32_t index, uint8_t* record) const;
  // The host tells the disk that the program waited (a key, a pause, a program it ran): what
  // another program may have done to the files meanwhile is looked for at their next use.
  // Between two waits nothing but this disk changes the files (the lock keeps the other
  // programs of this system out), so kept files, and what the drives learnt of paths and
  // directories, are looked at again only after a wait or a change this disk made.
  // The drives that lock writes more strictly than reads (a disk image) let readers in again.
  void NoteTimePassed();
  // Said by a host that tells the disk of every wait of the program: what the drives learn of
  // paths and directories by looking is then kept until the next wait or change, so that an
  // operation looks at what the one before it looked at already only once. Without it every
  // look asks the host again.
  void KeepLooksBetweenWaits() { context_.keepLooks = true; }

  int FileSize(const std::string& path, uint32_t* size) const;
  int GetStamp(const std::string& path, DosStamp* stamp) const;
  int SetStamp(const std::string& path, const DosStamp& stamp);
  int Delete(const std::string& path);
  int Rename(const std::string& from, const std::string& to);  // renamed TAV.DAT or DAT.TMP: 0600

  // Attributes: read-only 01h when the owner may not write, archive 20h on every file,
  // directory 10h; hidden and system only where the drive keeps them (a FAT volume, vfat).
  int GetAttributes(const std::string& path, uint8_t* attributes) const;
  // Attributes, size and stamp of a file in one look (entry->name is left empty):
  // kFileNotFound when there is none, kAccessDenied for a directory, as FileSize answers.
  int GetFileEntry(const std::string& path, FindEntry* entry) const;
  int SetReadOnlyAlone(const std::string& path);  // removes every write permission
  int SetArchiveAlone(const std::string& path);   // gives the owner write permission back

  // Directory search. Ordinary files are always found; hidden, system and directories only
  // when the mask asks for them. A host directory's entries come in the order of their names,
  // a FAT volume's in their order on the disk. kNoMoreFiles when nothing (more) is found.
  int FindFirst(const std::string& pattern, uint8_t attributeMask, FindState* state,
                FindEntry* entry) const;
  int FindNext(FindState* state, FindEntry* entry) const;

  // Free bytes on a drive (0: current), capped at 32 bits.
  int FreeSpace(char drive, uint32_t* bytes) const;
  // Frees what a switch of files that was interrupted on the drive can have left taken and
  // unused: on a disk image, the lost chains of exactly the clusters one of `lengths` (bytes)
  // needs (FatVolume::FreeLostChains); nothing on a drive of host files or a read-only one.
  int FreeLostChains(char drive, const std::vector<uint64_t>& lengths);

  // Translation between DOS and host paths. A path that is to be created resolves its last
  // component as spelled when nothing of that name exists.
  int ToHostPath(const std::string& dosPath, std::string* hostPath) const;
  std::string ToDosPath(const std::string& hostPath) const;  // "" when no drive holds it

  // True when the path lies on a drive that is a FAT disk image: no host path names its files,
  // so a host program (the editor, the cache program) is given copies of them.
  bool OnImageDrive(const std::string& dosPath) const;
  // An image drive that could not be opened (another program holds it, or it is no longer
  // what the drive-map check found): the exit status (kBusyStatus in use,
  // kUnusableSettingStatus unusable) and one line naming the entry, else 0. The programs must
  // not start then.
  int ImageRefusal(std::string* line) const {
    *line = refusalLine_;
    return refusal_;
  }

  // One program at a time: locks a directory of the disk (a home directory) or, given a drive
  // root ("C:\\"), the drive, for as long as this disk lives. The lock is the kernel's, bound
  // to a descriptor that is closed on exec and whose lock goes with the process however it
  // ends; nothing is created on the drive. 0 when held (or when the file system keeps no
  // locks); kBusyStatus when another program holds it, with its holder; a DOS error when the
  // directory cannot be opened.
  int LockForRun(const std::string& dosDirectory, LockHolder* holder);

  // Removes the temporary files (.bootvane-PID-N.tmp) that processes now gone left in a
  // directory; those of a running process and every other name are left alone. A directory is
  // swept once in a run, before this run stages anything there.
  void RemoveStaleTemporaryFiles(const std::string& dosDirectory);

  // The operation the disk began last and the DOS path it named, as the program gave it: what
  // the run-time error report names when a DOS result ends the program.
  enum class Operation {
    kNone,
    kRead,
    kWrite,
    kRename,
    kDelete,
    kReadStamp,
    kSetStamp,
    kReadAttributes,
    kSetAttributes,
    kReadSize,
    kChangeDirectory,
    kMakeDirectory,
    kSearch
  };
  struct LastOperation {
    Operation operation = Operation::kNone;
    std::string path;    // for a rename the old name
    std::string target;  // for a rename the new name
  };
  const LastOperation& Last() const { return last_; }

 private:
  struct Drive {
    // The current directory below the root as the drive spells it, joined with '\': "" or
    // "tav\SUB". Keeping the host's spelling makes the exact-match rule find it again.
    std::string currentDir;
    // The host's own tree (Z: unless mapped) may be read, never changed: create, replace,
    // rename, delete and attribute or stamp changes there fail with access denied. So is an
    // image its file's permissions let no one write.
    bool readOnly = false;
    // The drive's kind; none for a mapped image that could not be used (see ImageRefusal),
    // which is a drive that does not exist.
    std::unique_ptr<DriveBackend> backend;
  };
  // The backend of an existing drive (any letter case); nullptr for a letter with none.
  DriveBackend* BackendOf(char letter) const;
  // A DOS path resolved on its drive: 0, or 3 when the drive or a directory on the way does
  // not exist, or when the path holds a byte below 32 (the host would read a NUL as the path's
  // end and name another file).
  int Resolve(const std::string& dosPath, ResolvedPath* out) const;
  // Resolve for an operation that changes the disk: 5 on a read-only drive.
  int ResolveForChange(const std::string& dosPath, ResolvedPath* out) const;
  // Resolve for the clean questions of LookUpFile and LookUpDirectory: *found false (and 0)
  // when nothing of that path is there, a path that leads nowhere included.
  int LookUp(const std::string& path, ResolvedPath* r, bool* found) const;
  // Opens a file for reading by its DOS path: 0 with *reader (none for the null device, which
  // reads as empty), or a DOS error.
  int OpenForReading(const std::string& path, std::unique_ptr<FileReader>* reader) const;
  // Reads a text file through the splitter until its end, the text's end or `enough`.
  int ScanTextFile(const std::string& path, TextLineSplitter& splitter,
                   const std::function<bool()>& enough) const;
  // The common part of staging: resolves and checks the target, then its drive writes the
  // contents where they wait for the commit.
  int Stage(const std::string& path, const StageSource& source, StagedFile* staged);
  void Discard(StagedFile* staged);
  int SetAttributesAlone(const std::string& path, bool readOnly);
  // The existing drive whose host directory holds hostPath (the longest such), and the host
  // components below it; false when none does.
  bool LocateHost(const std::string& hostPath, char* letter, std::vector<std::string>* rest) const;
  // True for TAV.DAT, which holds the entries' passwords: it is kept private (0600).
  static bool HoldsPasswords(const std::vector<std::string>& components);

  void Note(Operation operation, const std::string& path, const std::string& target = "") const {
    last_.operation = operation;
    last_.path = path;
    last_.target = target;
  }
  // A change has been made (or has failed part way): what the drives learnt of the files before
  // is out of date. Every change a drive makes for the disk ends here. Answers `result`.
  int Changed(int result) const {
    ++context_.epoch;
    return result;
  }

  // The seams and the epoch (see NoteTimePassed), lent to every drive (and so made before them).
  mutable DriveContext context_;
  std::map<char, Drive> drives_;
  int refusal_ = 0;  // the first image drive that could not be used: its status and line
  std::string refusalLine_;
  char current_ = 'Z';
  mutable LastOperation last_;
  // The links met locating host paths on the drives (see LocateHost).
  mutable RealPathMemo realPaths_;
  // The drives whose files are handed to host programs as copies, as an image's are, though
  // they are host directories (a seam of the tests).
  std::vector<char> copiesForPrograms_;

  friend struct DosDiskAccess;  // the seams of the tests (disk_faults_fixture.h)
  friend class StagedFile;
};

}  // namespace bv
