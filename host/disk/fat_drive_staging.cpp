// Replacements on a FAT volume: the new contents are written to clusters no entry references
// and synced (FatVolume::WriteChain); the commit then switches the directory entries of all
// files that belong together (FatVolume::Switch), so an interruption leaves the former files
// or the new ones whole, at worst with lost clusters.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>

#include "host/disk/dos_attributes.h"
#include "host/disk/fat_drive.h"
#include "host/disk/host_errors.h"
#include "host/disk/host_file_reader.h"
#include "host/disk/text_rewrite.h"

namespace bv {

namespace {

// A private host file without a name, in TMPDIR (else /tmp): gone with its descriptor.
int UnnamedTemporaryFile() {
  const char* tmp = getenv("TMPDIR");
  const std::string directory = tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp";
  int fd = open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0 || errno != EOPNOTSUPP) return fd;
  std::string name = directory + "/.bootvane-XXXXXX";
  fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd >= 0) unlink(name.c_str());
  return fd;
}

}  // namespace

int FatDrive::Stage(const ResolvedPath& r, const StageSource& source,
                    std::unique_ptr<StagedContents>* staged) {
  if (int error = BeforeWrite()) return error;
  const FatLocation& at = LocationOf(r);
  FatStamp stamp = NowStamp();
  uint8_t attributes = attr::kArchive;
  if (r.exists) {
    // DOS refuses to write a read-only file; hidden and system stay with the file.
    if (at.entry.Attributes() & attr::kReadOnly) return kAccessDenied;
    attributes |= at.entry.Attributes() & (attr::kHidden | attr::kSystem);
  }
  if (source.stamp != nullptr) stamp = FatOfStamp(*source.stamp);

  // A text rewrite is made in an unnamed temporary host file first (its filter writes to a
  // descriptor), which is then streamed into the clusters like a copy.
  if (source.keep != nullptr) {
    const int temporary = UnnamedTemporaryFile();
    if (temporary < 0) return DosErrorOf(errno, kDiskWriteError);
    struct stat st = {};
    fstat(temporary, &st);
    HostFileReader rewrite(temporary, st);  // closes the file when it goes
    int error = WriteRewrittenText(*context_.faults, *source.file, *source.leading, *source.keep,
                                   temporary);
    if (error == 0 && lseek(temporary, 0, SEEK_SET) != 0) error = kDiskWriteError;
    if (error == 0) {
      StageSource rewritten = source;
      rewritten.keep = nullptr;
      rewritten.leading = nullptr;
      rewritten.file = &rewrite;
      error = Stage(r, rewritten, staged);
    }
    return error;
  }

  // The contents: bytes in memory or a file of any drive, through the seam of the tests, which
  // counts this as the staged file's first write and may fail it after part of the contents.
  const bool failNow = context_.faults->FailThis(FileStep::kWrite, true);
  size_t taken = 0;
  uint64_t total = 0;
  const uint64_t limit = failNow ? (source.bytes ? source.bytes->size() / 2 : 0) : UINT64_MAX;
  FatByteSource pull = [&](uint8_t* buffer, size_t size, size_t* got) -> int {
    *got = 0;
    if (total >= limit && failNow) return kDiskWriteError;
    if (limit - total < size) size = static_cast<size_t>(limit - total);
    if (source.bytes != nullptr) {
      const size_t rest = source.bytes->size() - taken;
      *got = rest < size ? rest : size;
      if (*got > 0) std::memcpy(buffer, source.bytes->data() + taken, *got);
      taken += *got;
    } else if (int error = source.file->Read(buffer, size, got)) {
      return error;
    }
    total += *got;
    if (*got == 0 && failNow) return kDiskWriteError;
    return 0;
  };

  FatChain chain;
  if (int error = volume_->WriteChain(pull, &chain)) return error;
  auto file = std::make_unique<FatStaged>();
  file->chain = chain;
  file->directory = at.directory;
  file->name11 = r.exists ? at.entry.Name11() : at.name11;
  file->attributes = attributes;
  file->stamp = stamp;
  *staged = std::move(file);
  return 0;
}

void FatDrive::Discard(StagedContents* staged) {
  auto* file = static_cast<FatStaged*>(staged);
  volume_->ReleaseChain(file->chain);
  file->chain = FatChain{};
}

int FatDrive::Commit(const std::vector<StagedContents*>& files, std::string*) {
  auto discardAll = [&](int error) {
    for (StagedContents* f : files) Discard(f);
    return error;
  };
  if (int error = BeforeWrite()) return discardAll(error);
  // Each target found again by name: what stands there now is what the switch replaces.
  std::vector<FatSwitch> switches;
  std::set<uint64_t> taken;
  for (StagedContents* staged : files) {
    const FatStaged& f = *static_cast<FatStaged*>(staged);
    FatSwitch s;
    FatEntry former;
    bool found = false;
    if (int error = volume_->Find(f.directory, f.name11, &former, &found)) {
      return discardAll(error);
    }
    if (found) {
      if (former.IsDirectory() || (former.Attributes() & attr::kReadOnly)) {
        return discardAll(kAccessDenied);
      }
      s.offset = former.offset;
      std::memcpy(s.before, former.raw, 32);
      s.longName = former.longName;
      s.formerFirst = former.FirstCluster();
      // The entry keeps its creation stamp and the case its name is shown in.
      FatVolume::FillReplacingEntry(s.after, former, f.name11, f.attributes, f.stamp, f.chain.first,
                                    f.chain.size);
    } else {
      if (int error = volume_->FreeSlot(f.directory, taken, &s.offset)) return discardAll(error);
      if (int error = volume_->ReadSlot(s.offset, s.before)) return discardAll(error);
      FatVolume::FillEntry(s.after, f.name11, f.attributes, f.stamp, f.chain.first, f.chain.size);
    }
    taken.insert(s.offset);
    s.chain = f.chain;
    switches.push_back(s);
  }
  const int error = volume_->Switch(&switches);
  // Committed or given back by the switch: nothing is left to discard.
  for (StagedContents* f : files) static_cast<FatStaged*>(f)->chain = FatChain{};
  return error;
}

}  // namespace bv
