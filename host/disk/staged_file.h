// A replacement made ready beside its target and put in place later (DosDisk::StageReplace,
// StageCopy, StageTextRewrite, Commit), and what its contents are made from.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/disk/dos_stamp.h"
#include "host/disk/file_reader.h"

namespace bv {

class DosDisk;
class DriveBackend;

// What a drive keeps of a replacement it has staged: the temporary file of a host directory,
// the unreferenced clusters of a FAT volume. Only the drive that made it reads it.
class StagedContents {
 public:
  virtual ~StagedContents() = default;
};

// A replacement made ready beside its target: the new contents written in full where the
// target's drive keeps them until the switch (a temporary file in the target's directory,
// with the target's permissions and the stamp asked for, synced; clusters no entry references
// yet), not yet in place. DosDisk::Commit puts staged files in place; one that goes out of
// scope uncommitted is discarded and what it took given back. While anything is staged the
// signals that end the program are held back, so a TERM, INT, HUP or QUIT arrives only once
// every staged file is in place or gone.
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
  // The drive that staged it and what it keeps; none for the null device, which takes
  // anything and puts it nowhere.
  DriveBackend* drive_ = nullptr;
  std::unique_ptr<StagedContents> contents_;
};

// Where staged contents come from: bytes in memory or a file opened by its drive, either as
// they are or streamed through a line filter (a text rewrite).
struct StageSource {
  const std::vector<uint8_t>* bytes = nullptr;
  FileReader* file = nullptr;  // when bytes == nullptr
  // A text rewrite of `file`: these lines first, then the file's lines that keep accepts.
  const std::vector<std::string>* leading = nullptr;
  const std::function<bool(std::string_view)>* keep = nullptr;
  const DosStamp* stamp = nullptr;  // the new file's stamp; none: the time of the write
  bool ownerOnly = false;           // readable and writable by its owner alone (0600)
  bool executable = false;          // execute permission wherever it has read permission
};

}  // namespace bv
