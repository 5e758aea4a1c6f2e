// The drives that are FAT disk images: paths resolved against the volume's directories, and
// every operation of the DOS machine on their files, with the disk's own attributes and
// stamps. Replacements are staged in clusters no entry references and switched by rewriting
// the directory entries (see FatVolume).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <set>

#include "host/disk/dos_disk.h"
#include "host/disk/drive_map_check.h"
#include "host/disk/ending_signals.h"
#include "host/disk/fat/image_drive.h"
#include "host/disk/fat/image_location.h"

namespace bv {

namespace {

std::string WithoutFinalPoint(const std::string& name) {
  if (name.size() > 1 && name.back() == '.' && name != "..") return name.substr(0, name.size() - 1);
  return name;
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

bool IsNulName(const std::string& name) {
  const std::string upper = Upper(WithoutFinalPoint(name));
  return upper == "NUL" || upper.rfind("NUL.", 0) == 0;
}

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

// The stamp of a file written now: the local date and time.
FatStamp NowStamp() { return FatOfStamp(StampFromHostTime(time(nullptr), 0)); }

}  // namespace

void DosDisk::OpenImageDrives(const std::string& drives) {
  // The images opened so far (device and inode) and the volumes in them (and their offsets):
  // partitions of one image share its lock; one volume mapped twice would be two caches of
  // one allocation table.
  std::vector<std::pair<dev_t, ino_t>> images;
  std::vector<std::string> volumes;
  size_t start = 0;
  while (start <= drives.size()) {
    size_t end = drives.find(';', start);
    if (end == std::string::npos) end = drives.size();
    const std::string entry = drives.substr(start, end - start);
    start = end + 1;
    if (entry.empty() || !DriveEntryFormProblem(entry, {}).empty()) continue;
    const std::string value = entry.substr(2);
    std::string file;
    int partition = 0;
    if (!ImageOfDriveValue(value, &file, &partition)) continue;
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(entry[0])));
    auto volume = std::make_shared<FatVolume>();
    bool readOnly = false;
    std::string problem;
    Drive& drive = drives_[letter];
    drive.hostRoot = file;  // a file: no host path below it names anything
    drive.image.reset();
    struct stat st = {};
    const bool known = stat(file.c_str(), &st) == 0;
    bool locked = false;
    for (const auto& [device, inode] : images) {
      locked = locked || (device == st.st_dev && inode == st.st_ino);
    }
    int status = OpenImageDrive(value, locked, volume.get(), &readOnly, &problem);
    const std::string volumeKey = std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) +
                                  "@" + std::to_string(volume->Offset());
    if (status == 0 && std::find(volumes.begin(), volumes.end(), volumeKey) != volumes.end()) {
      status = kUnusableSettingStatus;
      problem = "this volume is mapped to another drive letter already";
    }
    if (status == 0 && known) {
      images.push_back({st.st_dev, st.st_ino});
      volumes.push_back(volumeKey);
    }
    if (status != 0) {
      if (imageRefusal_ == 0) {
        imageRefusal_ = status;
        imageRefusalLine_ = "BOOTVANE_DRIVES entry \"" + entry + "\": " + problem;
      }
      continue;
    }
    std::shared_ptr<FaultSeam> faults = faults_;
    volume->SetFaultSeam([faults] { return faults->FailThis(FileStep::kWrite, false); });
    drive.readOnly = readOnly;
    drive.image = std::move(volume);
  }
}

bool DosDisk::OnImageDrive(const std::string& dosPath) const {
  char letter = current_;
  if (dosPath.size() >= 2 && dosPath[1] == ':') {
    letter = static_cast<char>(std::toupper(static_cast<unsigned char>(dosPath[0])));
  }
  if (std::find(imageLike_.begin(), imageLike_.end(), letter) != imageLike_.end()) return true;
  auto it = drives_.find(letter);
  return it != drives_.end() && it->second.image != nullptr;
}

int DosDisk::ResolveOnImage(const Drive& drive, const std::vector<std::string>& parts,
                            Resolved* out) const {
  FatVolume& volume = *drive.image;
  out->image = &volume;
  uint32_t directory = volume.Root();
  for (size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    const std::string spelled = WithoutFinalPoint(parts[i]);
    const std::string name11 = FatNameOf(spelled);
    FatEntry entry;
    bool found = false;
    if (!name11.empty()) {
      if (int error = volume.Find(directory, name11, &entry, &found)) return error == 3 ? 3 : error;
    }
    if (!found) {
      if (!last) return 3;
      out->imageDirectory = directory;
      if (IsNulName(parts[i])) {
        out->isNulDevice = true;
        out->exists = true;
        out->hostPath = "/dev/null";
        return 0;
      }
      // Only an 8.3 name can be made here.
      out->creatable = !name11.empty();
      out->imageName = name11;
      out->components.push_back(Upper(spelled));
      return 0;
    }
    out->components.push_back(entry.name);
    if (!last) {
      if (!entry.IsDirectory()) return 3;
      directory = volume.DirectoryOf(entry);
      continue;
    }
    out->imageDirectory = directory;
    out->imageEntry = entry;
    out->exists = true;
    out->isDirectory = entry.IsDirectory();
    return 0;
  }
  // The root itself.
  out->imageDirectory = directory;
  out->exists = true;
  out->isDirectory = true;
  return 0;
}

uint32_t DosDisk::ImageDirectoryOf(const Resolved& r) {
  return r.components.empty() ? r.image->Root() : r.image->DirectoryOf(r.imageEntry);
}

int DosDisk::ImageRead(const Resolved& r, uint64_t offset, uint8_t* buffer, size_t size,
                       size_t* got) const {
  return r.image->Read(r.imageEntry, offset, buffer, size, got);
}

int DosDisk::ImageReadAll(const Resolved& r, std::vector<uint8_t>* bytes) const {
  bytes->resize(r.imageEntry.Size());
  size_t got = 0;
  int error = ImageRead(r, 0, bytes->data(), bytes->size(), &got);
  if (error == 0 && got != bytes->size()) error = 100;
  if (error != 0) bytes->clear();
  return error;
}

int DosDisk::ImageDelete(const Resolved& r) {
  // DOS does not delete a read-only file.
  if (r.imageEntry.Attributes() & attr::kReadOnly) return 5;
  return r.image->Remove(r.imageEntry);
}

int DosDisk::ImageRename(const Resolved& source, const Resolved& target) {
  FatVolume& volume = *source.image;
  if (target.exists) {
    // Only the same entry may stand there: a change of case, which a FAT name does not keep.
    return !target.isNulDevice && target.imageEntry.offset == source.imageEntry.offset ? 0 : 5;
  }
  if (!target.creatable) return 3;
  uint64_t slot = source.imageEntry.offset;
  if (target.imageDirectory != source.imageDirectory) {
    // A directory moved elsewhere would need its ".." changed as well; DOS moves none.
    if (source.isDirectory) return 5;
    if (int error = volume.FreeSlot(target.imageDirectory, {}, &slot)) return error;
  }
  return volume.Move(source.imageEntry, slot, target.imageName);
}

int DosDisk::ImageMakeDirectory(const Resolved& r) {
  uint64_t slot = 0;
  if (int error = r.image->FreeSlot(r.imageDirectory, {}, &slot)) return error;
  return r.image->MakeDirectory(r.imageDirectory, slot, r.imageName, NowStamp());
}

int DosDisk::ImageSetStamp(const Resolved& r, const DosStamp& stamp) {
  return r.image->SetStamp(r.imageEntry, FatOfStamp(stamp));
}

// Read-only alone or archive alone: the attribute byte becomes exactly that, so hidden and
// system go as on DOS; a directory keeps its directory bit.
int DosDisk::ImageSetAttributes(const Resolved& r, bool readOnly) {
  if (r.components.empty()) return 5;  // the root has no entry
  return r.image->SetAttributes(
      r.imageEntry, static_cast<uint8_t>((r.imageEntry.Attributes() & attr::kDirectory) |
                                         (readOnly ? attr::kReadOnly : attr::kArchive)));
}

int DosDisk::ImageFindFirst(const Resolved& r, const std::string& name, uint8_t attributeMask,
                            FindState* state) const {
  std::vector<FatEntry> entries;
  if (int error = r.image->List(ImageDirectoryOf(r), &entries)) return error;
  const uint8_t restricted = attr::kHidden | attr::kSystem | attr::kDirectory;
  for (const FatEntry& e : entries) {
    const uint8_t attributes = static_cast<uint8_t>(e.Attributes() & 0x3F);
    // A search for the label alone finds the label; other searches pass it over.
    if ((attributeMask == attr::kVolume) != e.IsLabel()) continue;
    if (!e.IsLabel() && (attributes & restricted & ~attributeMask) != 0) continue;
    std::string shown = e.name;
    if (e.IsLabel()) shown.erase(std::remove(shown.begin(), shown.end(), '.'), shown.end());
    if (!e.IsLabel() && !MatchesDosPattern(name, e.name)) continue;
    FindEntry found;
    found.name = shown;
    found.attributes = attributes;
    found.size = e.IsDirectory() ? 0 : e.Size();
    found.stamp = StampOfFat(e.Stamp());
    state->matches.push_back(found);
  }
  return 0;
}

int DosDisk::ImageStage(const Resolved& r, const StageSource& source, StagedFile* staged) {
  FatVolume& volume = *r.image;
  FatStamp stamp = NowStamp();
  uint8_t attributes = attr::kArchive;
  if (r.exists) {
    // DOS refuses to write a read-only file; hidden and system stay with the file.
    if (r.imageEntry.Attributes() & attr::kReadOnly) return 5;
    attributes |= r.imageEntry.Attributes() & (attr::kHidden | attr::kSystem);
  }
  if (source.stamp != nullptr) {
    stamp = FatOfStamp(*source.stamp);
  } else if (source.hasHostTime) {
    stamp = FatOfStamp(StampFromHostTime(source.hostTime.tv_sec, source.hostTime.tv_nsec));
  }

  // A text rewrite is made in an unnamed temporary host file first (its filter writes to a
  // descriptor), which is then streamed into the clusters like a copy.
  if (source.keep != nullptr) {
    int temporary = UnnamedTemporaryFile();
    if (temporary < 0) return DosErrorOf(errno, 101);
    int error = WriteRewrittenText(source, temporary);
    if (error == 0 && lseek(temporary, 0, SEEK_SET) != 0) error = 101;
    if (error == 0) {
      StageSource rewritten = source;
      rewritten.keep = nullptr;
      rewritten.leading = nullptr;
      rewritten.pull = nullptr;
      rewritten.fd = temporary;
      error = ImageStage(r, rewritten, staged);
    }
    close(temporary);
    return error;
  }

  // The contents: bytes in memory, a host file or a file of an image drive, through the seam
  // of the tests, which counts this as the staged file's first write and may fail it after
  // part of the contents.
  const bool failNow = FailThisOperation(FileStep::kWrite, true);
  size_t taken = 0;
  uint64_t total = 0;
  const uint64_t limit = failNow ? (source.bytes ? source.bytes->size() / 2 : 0) : UINT64_MAX;
  FatByteSource pull = [&](uint8_t* buffer, size_t size, size_t* got) -> int {
    *got = 0;
    if (total >= limit && failNow) return 101;
    if (limit - total < size) size = static_cast<size_t>(limit - total);
    if (source.bytes != nullptr) {
      const size_t rest = source.bytes->size() - taken;
      *got = rest < size ? rest : size;
      if (*got > 0) std::memcpy(buffer, source.bytes->data() + taken, *got);
      taken += *got;
    } else if (source.fd >= 0) {
      for (;;) {
        ssize_t n = read(source.fd, buffer, size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return DosErrorOf(errno, 100);
        *got = static_cast<size_t>(n);
        break;
      }
    } else if (source.pull) {
      if (int error = source.pull(buffer, size, got)) return error;
    }
    total += *got;
    if (*got == 0 && failNow) return 101;
    return 0;
  };

  HoldEndingSignals();
  FatChain chain;
  if (int error = volume.WriteChain(pull, &chain)) {
    ReleaseEndingSignals();
    return error;
  }
  staged->disk_ = this;
  staged->image_ = &volume;
  staged->chain_ = chain;
  staged->imageDirectory_ = r.imageDirectory;
  staged->imageName_ = r.exists ? r.imageEntry.Name11() : r.imageName;
  staged->imageAttributes_ = attributes;
  staged->imageStamp_ = stamp;
  staged->discardOnly_ = false;
  staged->targetExisted_ = r.exists;
  return 0;
}

void DosDisk::ImageDiscard(StagedFile* staged) {
  staged->image_->ReleaseChain(staged->chain_);
  staged->image_ = nullptr;
  staged->chain_ = FatChain{};
  staged->disk_ = nullptr;
  ReleaseEndingSignals();
}

int DosDisk::ImageCommit(const std::vector<StagedFile*>& files) {
  FatVolume& volume = *files.front()->image_;
  auto discardAll = [&](int error) {
    for (StagedFile* f : files) Discard(f);
    return error;
  };
  for (StagedFile* f : files) {
    if (f->image_ != &volume) return discardAll(5);  // files that belong together share a drive
  }
  // Each target found again by name: what stands there now is what the switch replaces.
  std::vector<FatSwitch> switches;
  std::set<uint64_t> taken;
  for (StagedFile* f : files) {
    FatSwitch s;
    FatEntry former;
    bool found = false;
    if (int error = volume.Find(f->imageDirectory_, f->imageName_, &former, &found)) {
      return discardAll(error);
    }
    if (found) {
      if (former.IsDirectory() || (former.Attributes() & attr::kReadOnly)) return discardAll(5);
      s.offset = former.offset;
      std::memcpy(s.before, former.raw, 32);
      s.longName = former.longName;
      s.formerFirst = former.FirstCluster();
      // The entry keeps its creation stamp and the case its name is shown in.
      FatVolume::FillReplacingEntry(s.after, former, f->imageName_, f->imageAttributes_,
                                    f->imageStamp_, f->chain_.first, f->chain_.size);
    } else {
      if (int error = volume.FreeSlot(f->imageDirectory_, taken, &s.offset)) {
        return discardAll(error);
      }
      if (int error = volume.ReadSlot(s.offset, s.before)) return discardAll(error);
      FatVolume::FillEntry(s.after, f->imageName_, f->imageAttributes_, f->imageStamp_,
                           f->chain_.first, f->chain_.size);
    }
    taken.insert(s.offset);
    s.chain = f->chain_;
    switches.push_back(s);
  }
  const int error = volume.Switch(&switches);
  // Committed or given back by the switch: nothing is left to discard.
  for (StagedFile* f : files) {
    f->chain_ = FatChain{};
    f->image_ = nullptr;
    f->disk_ = nullptr;
    ReleaseEndingSignals();
  }
  return error;
}

}  // namespace bv
