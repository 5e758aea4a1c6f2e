// Staged replacements: every write that replaces a file's contents is made ready where its
// drive keeps it until the switch (a temporary file beside the target, unreferenced clusters
// of a FAT volume), and put in place by a commit, so a failure or a kill never leaves a
// half-written file. Files that belong together are staged first and put in place together.
// While anything is staged the ending signals are held back; nothing staged outlives its
// StagedFile.
#include "host/disk/staged_file.h"

#include <algorithm>

#include "host/disk/dos_disk.h"
#include "host/disk/drive_backend.h"
#include "host/disk/ending_signals.h"

namespace bv {

StagedFile::~StagedFile() {
  if (disk_ != nullptr) disk_->Discard(this);
}

void DosDisk::Discard(StagedFile* staged) {
  if (staged->disk_ == nullptr) return;
  if (staged->drive_ != nullptr && staged->contents_ != nullptr) {
    staged->drive_->Discard(staged->contents_.get());
    Changed(0);
  }
  staged->contents_.reset();
  staged->drive_ = nullptr;
  staged->disk_ = nullptr;
  ReleaseEndingSignals();
}

int DosDisk::Stage(const std::string& path, const StageSource& source, StagedFile* staged) {
  if (staged->disk_ != nullptr) Discard(staged);
  ResolvedPath r;
  if (int error = ResolveForChange(path, &r)) return error;
  if (r.isNulDevice) {
    // Written to the null device: accepted, and nothing is put anywhere.
    staged->disk_ = this;
    HoldEndingSignals();
    return 0;
  }
  if (!r.exists && !r.creatable) return kPathNotFound;
  if (r.isDirectory) return kAccessDenied;
  StageSource own = source;
  own.ownerOnly = source.ownerOnly || HoldsPasswords(r.components);
  DriveBackend* drive = BackendOf(r.drive);
  HoldEndingSignals();
  std::unique_ptr<StagedContents> contents;
  if (int error = Changed(drive->Stage(r, own, &contents))) {
    ReleaseEndingSignals();
    return error;
  }
  staged->disk_ = this;
  staged->drive_ = drive;
  staged->contents_ = std::move(contents);
  return 0;
}

int DosDisk::StageReplace(const std::string& path, const std::vector<uint8_t>& bytes,
                          const DosStamp* stamp, bool ownerOnly, StagedFile* staged) {
  Note(Operation::kWrite, path);
  StageSource source;
  source.bytes = &bytes;
  source.stamp = stamp;
  source.ownerOnly = ownerOnly;
  return Stage(path, source, staged);
}

int DosDisk::StageCopy(const std::string& sourcePath, const std::string& target,
                       StagedFile* staged) {
  std::unique_ptr<FileReader> reader;
  if (int error = OpenForReading(sourcePath, &reader)) return error;
  StageSource source;
  if (reader == nullptr) {
    // The null device: an empty file.
    static const std::vector<uint8_t> kNothing;
    source.bytes = &kNothing;
    return Stage(target, source, staged);
  }
  // The target gets the source's stamp (a host file's exact modification time) and, for a
  // program, its execute permission.
  const DosStamp stamp = reader->Stamp();
  source.file = reader.get();
  source.stamp = &stamp;
  source.executable = reader->Executable();
  Note(Operation::kWrite, target);
  return Stage(target, source, staged);
}

int DosDisk::StageTextRewrite(const std::string& sourcePath, const std::string& target,
                              const std::vector<std::string>& leading,
                              const std::function<bool(std::string_view)>& keep,
                              StagedFile* staged) {
  std::unique_ptr<FileReader> reader;
  if (int error = OpenForReading(sourcePath, &reader)) return error;
  if (reader == nullptr) {
    // The null device: the leading lines alone.
    std::vector<uint8_t> bytes;
    for (const std::string& line : leading) {
      bytes.insert(bytes.end(), line.begin(), line.end());
      bytes.push_back('\r');
      bytes.push_back('\n');
    }
    Note(Operation::kWrite, target);
    return StageReplace(target, bytes, nullptr, false, staged);
  }
  StageSource source;
  source.file = reader.get();
  source.leading = &leading;
  source.keep = &keep;
  Note(Operation::kWrite, target);
  return Stage(target, source, staged);
}

int DosDisk::Commit(const std::vector<StagedFile*>& files) {
  std::vector<StagedFile*> mine;
  for (StagedFile* f : files) {
    if (f != nullptr && f->disk_ == this) mine.push_back(f);
  }
  // The files of each commit scope (the host directories; each FAT volume) go together, the
  // scopes in the order their first files come.
  std::vector<const void*> scopes;
  for (StagedFile* f : mine) {
    if (f->drive_ == nullptr) continue;  // the null device: nothing to put anywhere
    const void* scope = f->drive_->CommitScope();
    if (std::find(scopes.begin(), scopes.end(), scope) == scopes.end()) scopes.push_back(scope);
  }
  int result = 0;
  for (const void* scope : scopes) {
    std::vector<StagedFile*> group;
    std::vector<StagedContents*> contents;
    for (StagedFile* f : mine) {
      if (f->drive_ == nullptr || f->drive_->CommitScope() != scope) continue;
      group.push_back(f);
      contents.push_back(f->contents_.get());
    }
    std::string failedHostPath;
    result = Changed(group.front()->drive_->Commit(contents, &failedHostPath));
    // In place or given back: nothing of these is left to discard.
    for (StagedFile* f : group) {
      f->contents_.reset();
      f->drive_ = nullptr;
      f->disk_ = nullptr;
      ReleaseEndingSignals();
    }
    if (result != 0) {
      if (!failedHostPath.empty()) Note(Operation::kWrite, ToDosPath(failedHostPath));
      break;
    }
  }
  // What is left (written to the null device, or after a failure) goes.
  for (StagedFile* f : mine) Discard(f);
  return result;
}

}  // namespace bv
