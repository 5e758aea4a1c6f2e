// The DOS machine's drives and files on top of the host file system: drive letters mapped to
// host directories, DOS paths resolved case-insensitively, DOS stamps and attributes, and
// directory search with DOS wildcards. Every operation answers with a DOS error number
// (0 for success); nothing here ends the program.
//
// A DOS path holding a byte below 32 names no file (path not found). Drive Z: is the host's
// own tree unless mapped: readable, never changed (access denied).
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
// Writes that replace a file's contents go to a temporary file in the same directory, which
// is synced and renamed over the target, so a failure or a kill never leaves a half-written
// file behind (see StagedFile).
#pragma once

#include <sys/types.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/disk/ending_signals.h"
#include "host/disk/fat/fat_volume.h"
#include "program/status_numbers.h"
struct stat;

namespace bv {

// A file's DOS date-and-time stamp: local time, seconds in steps of two, years 1980 to 2107.
// It also carries the host's full modification time, so a copy can take the source's time
// exactly. Two stamps are the same stamp when their DOS fields agree.
struct DosStamp {
  int year = 1980, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  bool hasHostTime = false;
  int64_t hostSeconds = 0;
  int64_t hostNanoseconds = 0;

  bool SameDosStamp(const DosStamp& other) const {
    return year == other.year && month == other.month && day == other.day && hour == other.hour &&
           minute == other.minute && second == other.second;
  }
};

// A FAT directory entry's stamp and back (the DOS fields; a FAT stamp has no host time).
DosStamp StampOfFat(const FatStamp& stamp);
FatStamp FatOfStamp(const DosStamp& stamp);

// Builds a stamp from local date and time fields; the seconds are rounded down to even.
DosStamp StampFromLocal(int year, int month, int day, int hour, int minute, int second);

// The stamp of a host modification time (seconds and nanoseconds since the epoch): local
// time, seconds rounded down to even, held within 1980 to 2107; the exact time rides along.
DosStamp StampFromHostTime(int64_t seconds, int64_t nanoseconds);

// DOS attribute bits.
namespace attr {
constexpr uint8_t kReadOnly = 0x01, kHidden = 0x02, kSystem = 0x04, kVolume = 0x08,
                  kDirectory = 0x10, kArchive = 0x20;
}

struct FindEntry {
  std::string name;  // 8.3 name in capitals, "." and ".." for a subdirectory's own entries
  uint8_t attributes = 0;
  uint32_t size = 0;
  DosStamp stamp;
};

// What a directory search has still to deliver: first `matches` (the entries looked at
// already, such as a subdirectory's "." and ".."), then the host names that match, in the
// order of their DOS names, each looked at only when FindNext reaches it. The names are kept
// packed, so a search of a directory of 100 000 files holds about 1.5 MB, not an entry of
// every file. The searched directory stays open for the lookups until the state goes.
struct FindState {
  FindState() = default;
  ~FindState();
  FindState(const FindState&) = delete;
  FindState& operator=(const FindState&) = delete;
  // How many entries are still to come at most (some may be passed over: gone since, or of
  // an attribute the mask leaves out).
  size_t Remaining() const {
    return matches.size() - std::min(next, matches.size()) + (order.size() - nextName);
  }

  std::vector<FindEntry> matches;
  size_t next = 0;

  std::string hostNames;        // the matching host names, each ended by a NUL byte
  std::vector<uint32_t> order;  // their offsets in hostNames, in the order of the DOS names
  size_t nextName = 0;          // the next of `order` to look at
  int directoryFd = -1;         // the searched host directory
  std::string directoryPath;    // its host path
  uint8_t attributeMask = 0;
  bool keepsDosAttributes = false;
};

// True when the 8.3 name matches the DOS wildcard pattern (name and extension matched
// separately; "*" fills the rest of its part; "?" matches one character or none at the end
// of a part; "*.*" matches every name, also those without an extension).
bool MatchesDosPattern(const std::string& pattern, const std::string& name);

// The name a DOS program sees for a host file name: the name in capitals when it is a valid
// 8.3 name (1 to 8 characters, optionally a point and 1 to 3 more, of the characters DOS
// allows in names), else "" (a DOS program could not name that file).
std::string DosNameOfHostName(const std::string& hostName);

class DosDisk;
class TextLineSplitter;

// A replacement made ready beside its target: the new contents written in full to a
// temporary file in the target's directory (with the target's permissions and the stamp
// asked for, synced), not yet renamed over the target. DosDisk::Commit puts staged files in
// place; one that goes out of scope uncommitted is discarded and its temporary file removed.
// While anything is staged the signals that end the program are held back, so a TERM, INT,
// HUP or QUIT arrives only once every temporary file is renamed or removed.
class StagedFile {
 public:
  StagedFile() = default;
  ~StagedFile();
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;
  bool Staged() const { return disk_ != nullptr; }

 private:
  friend class DosDisk;
  DosDisk* disk_ = nullptr;
  int directoryFd_ = -1;   // the target's directory, opened beneath its drive's root
  std::string directory_;  // its host path, for the sync and the messages
  std::string temp_;       // name of the temporary file in that directory
  std::string name_;       // name of the target in it
  bool targetExisted_ = false;
  bool discardOnly_ = false;  // the NUL device: nothing to put anywhere
  // On an image drive: the new contents in clusters no entry references yet, and the entry
  // they are to get (found again by name when committed).
  FatVolume* image_ = nullptr;
  FatChain chain_;
  uint32_t imageDirectory_ = 0;
  std::string imageName_;  // 11 characters
  uint8_t imageAttributes_ = 0;
  FatStamp imageStamp_;
};

// The steps of a change the file layer counts for the fault seam of the tests.
enum class FileStep {
  kAny,            // every step below
  kFirstWrite,     // the first write of each staged file: the nth file staged from now
  kWrite,          // a write, or a chunk of a copy made by the kernel
  kSync,           // the sync of a staged file
  kClose,          // its close
  kRename,         // a rename, of a staged file over its target or of DosDisk::Rename
  kDelete,         // a delete of DosDisk::Delete
  kDirectorySync,  // the sync of a directory after the renames of a commit
};

// Who holds a lock another program took: its process id (0 where the kernel does not say)
// and its command name.
struct LockHolder {
  int pid = 0;
  std::string command;
};

// A file kept open from its opening to its closing (the store's setup and list files), so
// that a record is read with one positioned read instead of a path lookup and an open each
// time. Writes still replace the whole file in one step (WriteRecord); before every use the
// kept descriptor is checked against the file its name names now, and a file replaced since
// (by this disk or by another program) is opened afresh, so a kept file reads exactly what a
// read by name would. The descriptor is close-on-exec and holds no lock.
class KeptFile {
 public:
  KeptFile() = default;
  ~KeptFile();
  KeptFile(const KeptFile&) = delete;
  KeptFile& operator=(const KeptFile&) = delete;
  bool IsOpen() const { return fd_ >= 0 || onImage_; }
  const std::string& Path() const { return path_; }
  // Closes the descriptor and forgets the name.
  void Close();

 private:
  friend class DosDisk;
  int fd_ = -1;
  std::string path_;      // the DOS path as the program named it
  std::string hostPath_;  // the host file it named when it was opened
  uint64_t device_ = 0, inode_ = 0;
  // A file of an image drive has no host descriptor: it is read by its name, through the
  // volume the disk keeps open.
  bool onImage_ = false;
  uint64_t checkedEpoch_ = 0;  // the disk's epoch when the name last named this file
  // The file's bytes as read in epoch bytesEpoch_: the records read until the next wait or
  // change of this disk come from one read of the file.
  std::vector<uint8_t> bytes_;
  uint64_t bytesEpoch_ = 0;
};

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
  char CurrentDrive() const;  // capital letter
  // The current directory of a drive (0: the current drive) as DOS names it: C:\TAV, C:\.
  std::string CurrentDirectory(char drive = 0) const;
  // Changes the current directory; a path that begins with a drive letter and a colon makes
  // that drive current as well.
  int ChangeDirectory(const std::string& path);
  int SetCurrentDrive(char letter);
  int MakeDirectory(const std::string& path);
  bool DirectoryExists(const std::string& path) const;
  bool FileExists(const std::string& path) const;  // a file (not a directory) of that name
  // The same for a file whose name the host spells exactly as the path does (the directories
  // on the way are matched as always): found without listing its directory.
  bool FileExistsAsSpelled(const std::string& path) const;

  // Whole files.
  int ReadFile(const std::string& path, std::vector<uint8_t>* bytes) const;
  // Replaces (or creates) the file with the bytes in one step. A read-only target refuses
  // with 5 as on DOS. With a stamp the new file carries it; ownerOnly gives mode 0600, which
  // TAV.DAT and DAT.TMP (they hold the entries' passwords as text) get whether asked or not.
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
  // Renames the staged files over their targets back to back, in order. When a rename fails,
  // the targets already replaced get their former files back (a target that did not exist
  // goes again), every temporary file is removed and the error is answered: the targets are
  // then all as they were. Files not staged are passed over.
  int Commit(const std::vector<StagedFile*>& files);

  // Text files: lines end with CR LF, a lone LF or a lone CR; character 26 ends the text; a
  // line keeps at most 255 characters. Writing puts CR LF after every line.
  int ReadTextLines(const std::string& path, std::vector<std::string>* lines) const;
  int WriteTextLines(const std::string& path, const std::vector<std::string>& lines);
  // The first line of a text file as ReadTextLines reads it ("" for an empty file); only as
  // much of the file is read as that line takes.
  int ReadFirstTextLine(const std::string& path, std::string* line) const;
  // A text file rewritten as it streams through: stages for `target` the `leading` lines, then
  // every line of `source` (lines as ReadTextLines reads them) that `keep` accepts, each line
  // ended by CR LF. The source is read and the new file written piece by piece, so memory does
  // not grow with the file; source and target may be one file. Refused as StageReplace
  // refuses; a source that cannot be read answers its error (2 when it is missing) with
  // nothing staged.
  int StageTextRewrite(const std::string& source, const std::string& target,
                       const std::vector<std::string>& leading,
                       const std::function<bool(std::string_view line)>& keep, StagedFile* staged);

  // Record files of a fixed record size. A read past the end fails with 100. A write
  // replaces the whole file with the record patched in (the file grows to hold it).
  int ReadRecord(const std::string& path, size_t recordSize, uint32_t index, uint8_t* record) const;
  int WriteRecord(const std::string& path, size_t recordSize, uint32_t index, const uint8_t* record,
                  bool ownerOnly = false);

  // Kept files. OpenKept opens an existing file for the rest of a run: 0, or 2 when there is
  // none, 3 for a path that does not lead to one, 5 for a directory or a device. RefreshKept
  // makes the kept descriptor the file the name names now (0, or 2 when it names none any
  // more) and tells whether the owner may not write it (read-only). ReadKeptRecord refreshes
  // and reads record `index`, failing as ReadRecord does.
  int OpenKept(const std::string& path, KeptFile* file) const;
  int RefreshKept(KeptFile* file, bool* readOnly = nullptr) const;
  int ReadKeptRecord(KeptFile* file, size_t recordSize, uint32_t index, uint8_t* record) const;
  // The host tells the disk that the program waited (a key, a pause, a program it ran): what
  // another program may have done to a kept file meanwhile is looked for at its next use.
  // Between two waits nothing but this disk changes the files (the lock keeps the other
  // programs of this system out), so kept files are looked at again only after a wait or a
  // change this disk made.
  void NoteTimePassed() { ++epoch_; }

  int FileSize(const std::string& path, uint32_t* size) const;
  int GetStamp(const std::string& path, DosStamp* stamp) const;
  int SetStamp(const std::string& path, const DosStamp& stamp);
  int Delete(const std::string& path);
  int Rename(const std::string& from, const std::string& to);  // renamed TAV.DAT or DAT.TMP: 0600

  // Attributes: read-only 01h when the owner may not write, archive 20h on every file,
  // directory 10h; hidden and system only where the file system keeps them (vfat).
  int GetAttributes(const std::string& path, uint8_t* attributes) const;
  // Attributes, size and stamp of a file in one look (entry->name is left empty): 2 when
  // there is none, 5 for a directory, as FileSize answers.
  int GetFileEntry(const std::string& path, FindEntry* entry) const;
  int SetReadOnlyAlone(const std::string& path);  // removes every write permission
  int SetArchiveAlone(const std::string& path);   // gives the owner write permission back

  // Directory search. Ordinary files are always found; hidden, system and directories only
  // when the mask asks for them. Entries come in sorted order. 18 when nothing (more) is found.
  int FindFirst(const std::string& pattern, uint8_t attributeMask, FindState* state,
                FindEntry* entry) const;
  int FindNext(FindState* state, FindEntry* entry) const;

  // Free bytes on a drive (0: current), capped at 32 bits.
  int FreeSpace(char drive, uint32_t* bytes) const;

  // Test seam: the drive (a capital letter) has its files handed to host programs as an
  // image's are, though it is a host directory.
  void TreatAsImageDrive(char letter) { imageLike_.push_back(letter); }

  // Translation between DOS and host paths. A path that is to be created resolves its last
  // component as spelled when nothing of that name exists.
  int ToHostPath(const std::string& dosPath, std::string* hostPath) const;
  std::string ToDosPath(const std::string& hostPath) const;  // "" when no drive holds it

  // True when the path lies on a drive that is a FAT disk image: no host path names its files,
  // so a host program (the editor, the cache program) is given copies of them.
  bool OnImageDrive(const std::string& dosPath) const;
  // An image drive that could not be opened (another program holds it, or it is no longer
  // what the drive-map check found): the exit status (75 in use, 64 unusable) and one line
  // naming the entry, else 0. The programs must not start then.
  int ImageRefusal(std::string* line) const {
    *line = imageRefusalLine_;
    return imageRefusal_;
  }

  // The fault seam of the tests: the file layer counts every step of a change it makes
  // (FileOperationCount: every write, sync, close, rename and delete, and the sync of a
  // directory after the renames of a commit); the nth step of the given kind from now (1 =
  // the next) fails: a write after half its bytes with a full disk, a sync, close, rename or
  // delete with an I/O error. 0 fails none. A failed directory sync comes after the renames, when
  // the new files are in place and nothing can be put back: it leaves them so and is not the
  // change's failure. FailedStep: the kind of the step the seam failed last (kAny: none).
  // On an image drive every write and sync of the image counts as a write, and a failing
  // write writes nothing.
  void FailNthFileOperation(int n, FileStep step = FileStep::kAny) {
    faults_->countdown = n;
    faults_->step = step;
    faults_->atFault = nullptr;
    if (n > 0) faults_->failedStep = FileStep::kAny;
  }
  FileStep FailedStep() const { return faults_->failedStep; }
  // The same step runs `action` instead of failing, and goes on as usual: what the tests do
  // at every moment of a change (a signal that comes then, a second program that starts).
  void AtNthFileOperation(int n, std::function<void()> action, FileStep step = FileStep::kAny) {
    FailNthFileOperation(n, step);
    faults_->atFault = std::move(action);
  }
  uint64_t FileOperationCount() const { return faults_->count; }
  // FailModeChanges: every change of a file's permissions (a replacement taking its target's,
  // TAV.DAT's 0600, the write bits of the read-only attribute) answers this errno instead of
  // being made, as a file system whose modes its mount fixes answers: EPERM (vfat), ENOSYS
  // (a FUSE FAT driver), EOPNOTSUPP. 0 makes them again. ModeChangeCount counts the mode
  // changes asked for, made or not.
  void FailModeChanges(int hostErrno) { modeChangeErrno_ = hostErrno; }
  uint64_t ModeChangeCount() const { return modeChanges_; }

  // One program at a time: locks a directory of the disk (a home directory) or, given a drive
  // root ("C:\\"), the drive, for as long as this disk lives. The lock is the kernel's, bound
  // to a descriptor that is closed on exec and whose lock goes with the process however it
  // ends; nothing is created on the drive. 0 when held (or when the file system keeps no
  // locks); kBusyStatus when another program holds it, with its holder; a DOS error when the
  // directory cannot be opened.
  int LockForRun(const std::string& dosDirectory, LockHolder* holder);

  // Removes the temporary files (.bootvane-PID-N.tmp) that processes now gone left in a
  // directory; those of a running process and every other name are left alone.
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
    std::string hostRoot;  // absolute, no trailing slash ("" for /)
    // The current directory below the root as the host spells it, joined with '\': "" or
    // "tav\SUB". Keeping the host's spelling makes the exact-match rule find it again.
    std::string currentDir;
    // The host's own tree (Z: unless mapped) may be read, never changed: create, replace,
    // rename, delete and attribute or stamp changes there fail with access denied.
    bool readOnly = false;
    // A drive that is a FAT disk image (hostRoot is then the image file, which no host path
    // below it can name).
    std::shared_ptr<FatVolume> image;
    // The root opened when the disk was set up (O_PATH): every change on the drive is made
    // beneath this descriptor.
    int rootFd = -1;
    // hostRoot with its links resolved, once it has been: when the root is opened for changes
    // or when a host path is first located on the drive (see LocateHost).
    mutable std::string realRoot;
    mutable bool realRootKnown = false;
  };
  // A DOS path resolved against the host: the drive, the host path of the named file or
  // directory (the last component as spelled when nothing of that name exists), whether it
  // exists and is a directory, and the host components below the drive's root.
  // A last component that DOS could not create (a wildcard, a colon) is not creatable; NUL
  // names the null device that DOS has in every directory.
  struct Resolved {
    char drive = 0;
    std::string hostPath;
    bool exists = false;
    bool isDirectory = false;
    bool creatable = true;
    bool isNulDevice = false;
    bool readOnlyDrive = false;
    std::vector<std::string> components;
    // On an image drive: the volume, the directory that holds the named entry (or would),
    // the entry when it exists, and the 11-character name of one to create.
    FatVolume* image = nullptr;
    uint32_t imageDirectory = 0;
    FatEntry imageEntry;
    std::string imageName;
  };
  // 0, or 3 when the drive or a directory on the way does not exist, or when the path holds
  // a byte below 32 (the host would read a NUL as the path's end and name another file).
  int Resolve(const std::string& dosPath, Resolved* out) const;
  // Opens a file for reading by its DOS path: 0 with *fd open (-1 for the null device, which
  // reads as empty), or a DOS error. A file of an image drive has no descriptor: with onImage
  // it is resolved there (*fd -1, onImage->image set), without it refused (5).
  int OpenForReading(const std::string& path, int* fd, Resolved* onImage = nullptr) const;
  // Reads a text file through the splitter until its end, the text's end or `enough`.
  int ScanTextFile(const std::string& path, TextLineSplitter& splitter,
                   const std::function<bool()>& enough) const;
  // Resolve for an operation that changes the disk: 5 on a read-only drive.
  int ResolveForChange(const std::string& dosPath, Resolved* out) const;
  // Where a change is made: the directory that holds the entry, opened beneath its drive's
  // root with no link on the way (owned), and the entry's name in it (not a link when the
  // place was opened through the last link). See write_place.cpp.
  struct Place {
    int dirFd = -1;
    std::string directory;  // host path of that directory
    std::string name;
    Place() = default;
    Place(const Place&) = delete;
    Place& operator=(const Place&) = delete;
    ~Place();
    int Release();  // hands the descriptor over
  };
  // 0, 5 when the place lies outside the drive (or a link was swapped in meanwhile), 3 when
  // its directory does not exist. throughLastLink: a last component that is a link is followed
  // (within the drive) to the file it names, which is changed where it lives.
  int OpenPlace(const Resolved& r, bool throughLastLink, Place* place);
  int DriveRootFd(char letter);
  // ChangeMode for the entry of a place, without following a link; 0 or a DOS error.
  int ChangeModeAt(const Place& place, mode_t mode);
  // The existing drive whose host directory holds hostPath (the longest such), and the host
  // components below it; false when none does.
  bool LocateHost(const std::string& hostPath, char* letter, std::vector<std::string>* rest) const;
  static std::string HostRootPath(const Drive& drive);
  static std::string HostJoin(const std::string& directory, const std::string& name);
  static std::string HostDirectoryOf(const std::string& hostPath);  // "/" for a file in /
  // True for TAV.DAT, which holds the entries' passwords: it is kept private (0600).
  static bool HoldsPasswords(const std::vector<std::string>& components);
  // A copy of an existing file beside it (in dirFd), with its permissions and modification
  // time, under a temporary name (kept); 0 or a DOS error.
  int KeepCopyOf(int dirFd, const std::string& name, std::string* kept);
  // True when the host file system under hostPath keeps DOS attributes (vfat, msdos).
  static bool KeepsDosAttributes(const std::string& hostPath);
  // Gives a host file (through fd when it is open, else by its path) the permissions `mode`:
  // 0 or a DOS error. Where the file system's modes are fixed by its mount the change is
  // refused, and that is no failure: the file has what the mount gives (see file_mode.cpp).
  int ChangeMode(int fd, const std::string& hostPath, mode_t mode);
  // The host modification time a stamp stands for: its exact host time when it carries one
  // that still agrees with its DOS fields, else its DOS fields in local time.
  static bool HostTimeOfStamp(const DosStamp& stamp, int64_t* seconds, int64_t* nanoseconds);
  // Name, attributes, size and stamp of an existing host file or directory; 2 when missing.
  static int HostEntryInfo(const std::string& hostPath, bool keepsDosAttributes, FindEntry* entry);
  // The same for `name` in an open directory (its host path `directory`).
  static int HostEntryInfoAt(int directoryFd, const std::string& directory, const char* name,
                             bool keepsDosAttributes, FindEntry* entry);
  int SetAttributesAlone(const std::string& path, bool readOnly);
  // The common part of staging: checks the target, opens a new temporary file beside it with
  // the target's permissions (with `executable`, execute permission wherever it has read
  // permission), then `fill` writes the contents (0 or a DOS error); stamped, synced, closed.
  // Where staged contents come from: bytes in memory, a host file streamed in, a file of an
  // image drive pulled through a buffer, or either streamed through a line filter.
  struct StageSource {
    const std::vector<uint8_t>* bytes = nullptr;
    int fd = -1;         // a source file open for reading (bytes == nullptr)
    FatByteSource pull;  // a file of an image drive (fd < 0)
    // A text rewrite of the file on fd (or pull): these lines first, then the source's lines
    // keep accepts.
    const std::vector<std::string>* leading = nullptr;
    const std::function<bool(std::string_view)>* keep = nullptr;
    const DosStamp* stamp = nullptr;
    bool hasHostTime = false;  // the source file's exact modification time
    struct timespec hostTime = {};
    bool ownerOnly = false;
    bool executable = false;
  };
  int Stage(const std::string& path, const StageSource& source, StagedFile* staged);
  // Writes a text rewrite's lines into the temporary file fd; 0 or a DOS error.
  int WriteRewrittenText(const StageSource& source, int fd);
  void Discard(StagedFile* staged);
  // RemoveStaleTemporaryFiles for a directory opened beneath its drive; once per directory
  // and process, before the first file is staged there.
  void RemoveStaleTemporaryFilesIn(int dirFd, const std::string& directory);
  // Removes them from a directory opened beneath its drive, whenever asked.
  void SweepTemporaryFiles(int dirFd);
  // The counted host calls of the fault seam: 0 or an errno. `first` marks the first write of
  // a staged file.
  int CountedWrite(int fd, const uint8_t* data, size_t size, bool first);
  // Copies the rest of `from` into `to` in the kernel, a write of the seam per chunk; copied
  // false (and 0) when the kernel cannot copy between these files.
  int CountedKernelCopy(int from, int to, bool* copied);
  int CountedSync(int fd);
  int CountedClose(int fd);
  int CountedRename(int fromDir, const std::string& from, int toDir, const std::string& to);
  int CountedUnlink(int dirFd, const std::string& name);
  int CountedDirectorySync(int dirFd);
  bool FailThisOperation(FileStep step, bool first = false);
  std::string NewTemporaryName();
  // The DOS error for a host errno; fallback for the errors DOS has no closer number for.
  static int DosErrorOf(int hostErrno, int fallback);

  // The operations on image drives (dos_disk_image.cpp), called once Resolve has found the
  // path on one, with the checks common to both kinds of drive made.
  int ResolveOnImage(const Drive& drive, const std::vector<std::string>& parts,
                     Resolved* out) const;
  static uint32_t ImageDirectoryOf(const Resolved& r);  // the cluster of a resolved directory
  int ImageRead(const Resolved& r, uint64_t offset, uint8_t* buffer, size_t size,
                size_t* got) const;
  int ImageReadAll(const Resolved& r, std::vector<uint8_t>* bytes) const;
  int ImageDelete(const Resolved& r);
  int ImageRename(const Resolved& source, const Resolved& target);
  int ImageMakeDirectory(const Resolved& r);
  int ImageSetStamp(const Resolved& r, const DosStamp& stamp);
  int ImageSetAttributes(const Resolved& r, bool readOnly);
  int ImageFindFirst(const Resolved& r, const std::string& name, uint8_t attributeMask,
                     FindState* state) const;
  int ImageStage(const Resolved& r, const StageSource& source, StagedFile* staged);
  int ImageCommit(const std::vector<StagedFile*>& files);
  void ImageDiscard(StagedFile* staged);
  void OpenImageDrives(const std::string& drives);

  std::map<char, Drive> drives_;
  int imageRefusal_ = 0;
  std::string imageRefusalLine_;
  char current_ = 'Z';
  // The fault seam, shared with the image volumes, which count their writes and syncs here too.
  struct FaultSeam {
    int countdown = 0;
    FileStep step = FileStep::kAny;
    std::function<void()> atFault;
    FileStep failedStep = FileStep::kAny;
    uint64_t count = 0;
    // Counts a step of the given kind; true when it is the one to fail (an action given runs
    // instead, and the step goes on).
    bool FailThis(FileStep kind, bool first) {
      ++count;
      if (countdown <= 0) return false;
      const bool counted =
          step == FileStep::kAny || step == kind || (step == FileStep::kFirstWrite && first);
      if (!counted || --countdown != 0) return false;
      if (!atFault) {
        failedStep = kind;
        return true;
      }
      std::function<void()> action = std::move(atFault);
      atFault = nullptr;
      action();
      return false;
    }
  };
  std::shared_ptr<FaultSeam> faults_ = std::make_shared<FaultSeam>();
  int modeChangeErrno_ = 0;
  uint64_t modeChanges_ = 0;
  // The directories this disk has locked for the run (their descriptors), by device and inode.
  struct HeldLock {
    uint64_t device = 0, inode = 0;
    int fd = -1;
  };
  std::vector<HeldLock> locks_;
  void Note(Operation operation, const std::string& path, const std::string& target = "") const {
    last_.operation = operation;
    last_.path = path;
    last_.target = target;
    // What this disk writes, renames or deletes may change a directory's names.
    if (operation == Operation::kWrite || operation == Operation::kRename ||
        operation == Operation::kDelete || operation == Operation::kMakeDirectory) {
      listings_.clear();
      ++epoch_;
    }
  }
  // The names of host directories as the case-insensitive lookup of a path component last
  // read them, each kept while the directory's modification time stays the same and this disk
  // changes nothing: resolving the PATH directories at start-up reads the same parents again
  // and again. Large directories are not kept.
  struct DirectoryListing {
    int64_t modified = 0;
    std::vector<std::string> names;
  };
  mutable std::map<std::string, DirectoryListing> listings_;
  // Counts the waits of the program and the changes this disk made (see NoteTimePassed).
  mutable uint64_t epoch_ = 1;
  // The host entry of a directory that a DOS component names (see dos_path.cpp).
  std::string MatchComponent(const std::string& directory, const std::string& component,
                             bool wantDirectory, const struct stat* directoryStat,
                             struct stat* matchStat) const;
  mutable LastOperation last_;
  mutable unsigned tempCounter_ = 0;
  std::vector<std::string> sweptDirectories_;
  std::vector<char> imageLike_;  // TreatAsImageDrive

  friend struct DosDiskAccess;
  friend class StagedFile;
};

}  // namespace bv
