// Whole files, text lines and record files of the DOS machine, and the other file and
// directory operations: the DOS rules of each (what a missing file, a directory, the null
// device or a read-only drive answers), then the drive's backend does the rest. Every answer
// is a DOS error number.
#include "host/disk/dos_disk.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>

#include "host/disk/dos_case.h"
#include "host/disk/drive_backend.h"
#include "host/disk/text_lines.h"

namespace bv {

namespace {

// Text files are read in pieces of this size, whatever their length.
constexpr size_t kTextReadBuffer = 1 << 17;
// A whole file is read in pieces of at least this size.
constexpr size_t kReadPiece = 65536;

}  // namespace

// The configuration list TAV.DAT holds the entries' passwords as text (its format says so):
// whichever operation writes it, it is readable and writable by its owner alone. So is
// DAT.TMP, the name the installer gives the old list while it converts it.
bool DosDisk::HoldsPasswords(const std::vector<std::string>& components) {
  if (components.empty()) return false;
  const std::string name = DosUpper(components.back());
  return name == "TAV.DAT" || name == "DAT.TMP";
}

int DosDisk::OpenForReading(const std::string& path, std::unique_ptr<FileReader>* reader) const {
  Note(Operation::kRead, path);
  reader->reset();
  ResolvedPath r;
  if (int error = Resolve(path, &r)) return error;
  if (r.isNulDevice) return 0;
  if (!r.exists) return kFileNotFound;
  if (r.isDirectory) return kAccessDenied;
  return BackendOf(r.drive)->OpenForReading(r, reader);
}

int DosDisk::ReadFile(const std::string& path, std::vector<uint8_t>* bytes) const {
  bytes->clear();
  std::unique_ptr<FileReader> reader;
  if (int error = OpenForReading(path, &reader)) return error;
  if (reader == nullptr) return 0;  // the null device reads as empty
  // The file's length as it was opened is read in one piece where it can be; it may have grown.
  uint64_t length = 0;
  size_t piece = kReadPiece;
  if (reader->Size(&length) == 0 && length > piece && length < SIZE_MAX / 2) {
    piece = static_cast<size_t>(length);
  }
  for (;;) {
    const size_t held = bytes->size();
    bytes->resize(held + piece);
    size_t got = 0;
    if (int error = reader->Read(bytes->data() + held, piece, &got)) {
      bytes->clear();
      return error;
    }
    bytes->resize(held + got);
    if (got == 0) break;
  }
  return 0;
}

int DosDisk::ReplaceFile(const std::string& path, const std::vector<uint8_t>& bytes,
                         const DosStamp* stamp, bool ownerOnly) {
  StagedFile staged;
  if (int error = StageReplace(path, bytes, stamp, ownerOnly, &staged)) return error;
  return Commit({&staged});
}

int DosDisk::CopyFile(const std::string& source, const std::string& target) {
  StagedFile staged;
  if (int error = StageCopy(source, target, &staged)) return error;
  return Commit({&staged});
}

int DosDisk::ScanTextFile(const std::string& path, TextLineSplitter& splitter,
                          const std::function<bool()>& enough) const {
  std::unique_ptr<FileReader> reader;
  if (int error = OpenForReading(path, &reader)) return error;
  if (reader == nullptr) return 0;  // the null device reads as empty
  std::vector<uint8_t> buffer(kTextReadBuffer);
  int error = 0;
  while (!splitter.Ended() && !(enough && enough())) {
    size_t got = 0;
    if ((error = reader->Read(buffer.data(), buffer.size(), &got)) != 0) break;
    if (got == 0) break;
    splitter.Feed(buffer.data(), got);
  }
  if (error == 0) splitter.Finish();
  return error;
}

int DosDisk::ReadTextLines(const std::string& path, std::vector<std::string>* lines) const {
  lines->clear();
  TextLineSplitter splitter([&](std::string_view line) { lines->emplace_back(line); });
  int error = ScanTextFile(path, splitter, nullptr);
  if (error != 0) lines->clear();
  return error;
}

int DosDisk::ForEachTextLine(const std::string& path,
                             const std::function<void(std::string_view line)>& each) const {
  TextLineSplitter splitter(each);
  const int error = ScanTextFile(path, splitter, nullptr);
  // `each` may have used the disk meanwhile: a failure names the file being read.
  if (error != 0) Note(Operation::kRead, path);
  return error;
}

int DosDisk::ReadFirstTextLine(const std::string& path, std::string* line) const {
  line->clear();
  bool found = false;
  TextLineSplitter splitter([&](std::string_view l) {
    if (!found) *line = std::string(l);
    found = true;
  });
  return ScanTextFile(path, splitter, [&] { return found; });
}

int DosDisk::WriteTextLines(const std::string& path, const std::vector<std::string>& lines) {
  std::vector<uint8_t> bytes;
  for (const std::string& line : lines) {
    bytes.insert(bytes.end(), line.begin(), line.end());
    bytes.push_back('\r');
    bytes.push_back('\n');
  }
  return ReplaceFile(path, bytes);
}

int DosDisk::ReadRecord(const std::string& path, size_t recordSize, uint32_t index,
                        uint8_t* record) const {
  Note(Operation::kRead, path);
  ResolvedPath r;
  if (int error = Resolve(path, &r)) return error;
  if (r.isNulDevice) return kDiskReadError;
  if (!r.exists) return kFileNotFound;
  if (r.isDirectory) return kAccessDenied;
  std::unique_ptr<FileReader> reader;
  if (int error = BackendOf(r.drive)->OpenForReading(r, &reader)) return error;
  uint64_t length = 0;
  if (int error = reader->Size(&length)) return error;
  // A record not wholly in the file is a read past the end.
  const uint64_t offset = static_cast<uint64_t>(index) * recordSize;
  if (offset + recordSize > length) return kDiskReadError;
  size_t done = 0;
  while (done < recordSize) {
    size_t got = 0;
    if (int error = reader->ReadAt(offset + done, record + done, recordSize - done, &got)) {
      return error;
    }
    if (got == 0) return kDiskReadError;
    done += got;
  }
  return 0;
}

int DosDisk::WriteRecord(const std::string& path, size_t recordSize, uint32_t index,
                         const uint8_t* record, bool ownerOnly) {
  std::vector<uint8_t> bytes;
  int error = ReadFile(path, &bytes);
  if (error != 0 && error != kFileNotFound) return error;
  uint64_t offset = static_cast<uint64_t>(index) * recordSize;
  if (offset + recordSize > SIZE_MAX / 2) return kDiskWriteError;
  size_t end = static_cast<size_t>(offset + recordSize);
  if (bytes.size() < end) bytes.resize(end, 0);
  if (recordSize > 0) std::memcpy(bytes.data() + offset, record, recordSize);
  return ReplaceFile(path, bytes, nullptr, ownerOnly);
}

int DosDisk::FileSize(const std::string& path, uint32_t* size) const {
  Note(Operation::kReadSize, path);
  *size = 0;
  ResolvedPath r;
  if (int error = Resolve(path, &r)) return error;
  if (r.isNulDevice) return 0;
  if (!r.exists) return kFileNotFound;
  if (r.isDirectory) return kAccessDenied;
  return BackendOf(r.drive)->FileSize(r, size);
}

int DosDisk::Delete(const std::string& path) {
  Note(Operation::kDelete, path);
  ResolvedPath r;
  if (int error = ResolveForChange(path, &r)) return error;
  if (r.isNulDevice) return kAccessDenied;
  if (!r.exists) return kFileNotFound;
  if (r.isDirectory) return kAccessDenied;
  return Changed(BackendOf(r.drive)->Delete(r));
}

int DosDisk::Rename(const std::string& from, const std::string& to) {
  Note(Operation::kRename, from, to);
  ResolvedPath source, target;
  if (int error = ResolveForChange(from, &source)) return error;
  if (source.isNulDevice) return kAccessDenied;
  if (!source.exists) return kFileNotFound;
  if (int error = ResolveForChange(to, &target)) return error;
  if (target.isNulDevice) return kAccessDenied;
  if (source.drive != target.drive) return kNotSameDevice;  // DOS renames within one drive
  if (!target.exists && !target.creatable) return kPathNotFound;
  // The spelling asked for: what a rename onto the same file under another spelling gives it.
  const size_t cut = to.find_last_of("\\/:");
  std::string spelled = cut == std::string::npos ? to : to.substr(cut + 1);
  if (spelled.size() > 1 && spelled.back() == '.') spelled.pop_back();
  return Changed(
      BackendOf(source.drive)->Rename(source, target, spelled, HoldsPasswords(target.components)));
}

int DosDisk::MakeDirectory(const std::string& path) {
  Note(Operation::kMakeDirectory, path);
  ResolvedPath r;
  if (int error = ResolveForChange(path, &r)) return error;
  if (r.exists) return kAccessDenied;
  if (!r.creatable) return kPathNotFound;
  return Changed(BackendOf(r.drive)->MakeDirectory(r));
}

int DosDisk::FreeLostChains(char drive, const std::vector<uint64_t>& lengths) {
  ResolvedPath r;
  if (int error = Resolve(std::string(1, drive) + ":\\", &r)) return error;
  if (r.readOnlyDrive) return 0;
  return Changed(BackendOf(r.drive)->FreeLostChains(lengths));
}

int DosDisk::FreeSpace(char drive, uint32_t* bytes) const {
  *bytes = 0;
  const char letter = drive == 0 ? current_ : drive;
  if (!DriveExists(letter)) return kPathNotFound;
  uint64_t free = 0;
  if (int error = BackendOf(letter)->FreeSpace(&free)) return error;
  *bytes = static_cast<uint32_t>(std::min<uint64_t>(free, 0xFFFFFFFFu));
  return 0;
}

void DosDisk::NoteTimePassed() {
  ++context_.epoch;
  for (auto& [letter, drive] : drives_) {
    if (drive.backend) drive.backend->ProgramWaits();
  }
}

int DosDisk::LockForRun(const std::string& dosDirectory, LockHolder* holder) {
  *holder = LockHolder{};
  ResolvedPath r;
  if (int error = Resolve(dosDirectory, &r)) return error;
  if (!r.exists || !r.isDirectory) return kPathNotFound;
  if (r.readOnlyDrive) return 0;  // nothing there is ever changed
  return BackendOf(r.drive)->LockForRun(r, holder);
}

void DosDisk::RemoveStaleTemporaryFiles(const std::string& dosDirectory) {
  ResolvedPath r;
  if (ResolveForChange(dosDirectory, &r) != 0 || !r.exists || !r.isDirectory) return;
  if (BackendOf(r.drive)->RemoveStaleTemporaryFiles(r)) Changed(0);
}

}  // namespace bv
