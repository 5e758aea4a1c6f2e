// A FAT12, FAT16 or FAT32 volume inside a disk image, read and written by this program itself:
// the boot sector's parameters, the file allocation table (every copy kept equal, FatTable),
// cluster chains, directories of 8.3 entries, and FAT32's FSInfo sector. Nothing here ends the
// program. The answers come in two kinds:
// - Open and the boot-sector check (FatBootSectorProblem) decide whether an image can be a
//   drive at all, before the DOS machine starts: a problem line, "" when the volume is usable.
// - Every operation on an open volume (List, Find, Read, WriteChain, FreeSlot, Switch, the
//   entry changes) answers a DOS error number (kDosOk, 0, for success; status_numbers.h).
//
// Writes keep the volume consistent at every instant. New contents go to free clusters that
// no entry references, and are synced; then the table's changed sectors are written to every
// copy and synced; then the directory entry (first cluster, size, stamp, attributes) is
// written with one write inside one sector, the switch; only then is the former chain freed.
// An interruption leaves the former file or the new one whole, at worst with clusters
// allocated that no file uses (what CHKDSK and fsck.fat call lost clusters).
//
// Long-name entries of other systems are kept on reading and skipped as DOS skips them; a
// file this program deletes or replaces loses its long-name entries with it; no long name is
// ever written.
//
// The members are kept by subject: opening and reading files in fat_volume.cpp, the directory
// in fat_directory.cpp, writing chains and the switch in fat_switch.cpp, the check of every
// chain before the first write in fat_soundness.cpp; the table in
// fat_table.cpp, the image's reads and writes in fat_image_io.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "host/disk/fat/fat_boot_sector.h"
#include "host/disk/fat/fat_chain_map.h"
#include "host/disk/fat/fat_directory_cursor.h"
#include "host/disk/fat/fat_entry.h"
#include "host/disk/fat/fat_image_io.h"
#include "host/disk/fat/fat_layout.h"
#include "host/disk/fat/fat_switch.h"
#include "host/disk/fat/fat_table.h"

namespace bv {

class FatVolume {
 public:
  FatVolume() = default;
  ~FatVolume();
  FatVolume(const FatVolume&) = delete;
  FatVolume& operator=(const FatVolume&) = delete;

  // Reads the boot sector and the table of the volume that lies `length` bytes from `offset`
  // in the image open as `fd` (kept open, closed by the volume). "" when it is a FAT volume
  // this program can use, else what is wrong with it.
  std::string Open(int fd, uint64_t offset, uint64_t length, bool writable);
  // The check of the drive map before the run: the same answer as Open for a volume whose
  // table the device reads, from the boot sector and the table's first sector alone; the image
  // is closed after it (the volume is not open).
  std::string Probe(int fd, uint64_t offset, uint64_t length);
  // Closes the image (its lock goes with it).
  void Close();

  // Every write and sync of the image asks this first; true makes it fail (the tests' faults).
  void SetFaultSeam(std::function<bool()> failThis) { io_.SetFaultSeam(std::move(failThis)); }
  // Every read of the image asks this first.
  void SetReadFaultSeam(std::function<bool()> failRead) {
    io_.SetReadFaultSeam(std::move(failRead));
  }

  int FatBits() const { return params_.fatBits; }
  uint64_t Offset() const { return io_.Base(); }  // the volume's offset in the image
  bool Writable() const { return io_.Writable(); }
  // The free space as FreeBytes gives it: 0, or kDiskReadError when it is to be counted and
  // the image cannot give the whole table.
  int FreeSpace(uint64_t* bytes) const;
  // The free space as the volume says it (FAT32's FSInfo) until this program counts it.
  uint64_t FreeBytes() const { return uint64_t{table_.FreeClustersShown()} * params_.clusterBytes; }

  // Directories are named by their first cluster; 0 is the root of FAT12 and FAT16 (FAT32's
  // root is a chain like any other, see Root()).
  uint32_t Root() const { return params_.fatBits == 32 ? params_.rootCluster : 0; }
  uint32_t DirectoryOf(const FatEntry& entry) const;  // ".." of a root child names the root

  // The visible entries of a directory in their order on the disk (for the checks of tests; the
  // program reads a directory through a FatDirectoryCursor or Walk, which keep none of them).
  int List(uint32_t directory, std::vector<FatEntry>* entries) const;
  // The same entries handed one by one to `visit`, none kept.
  int Walk(uint32_t directory, const std::function<void(FatEntry&&)>& visit) const;
  // The entry of an 11-character name (blank-padded, capitals); found false when none.
  int Find(uint32_t directory, const std::string& name11, FatEntry* entry, bool* found) const;

  // The bytes of a file its chain can hold: its size, or less where the chain is shorter than
  // the size says (a damaged file, whose reads fail). What a reader's buffer may be sized by.
  uint64_t HeldBytes(const FatEntry& file) const;
  uint64_t HeldBytes(const FatEntry& file, const FatChainMap& chain) const;
  // The chain of a file, walked once for all the reads of it that follow.
  // 0, or kDiskReadError when the image cannot give the table where the chain lies.
  int MapChain(const FatEntry& file, FatChainMap* chain) const {
    chain->Map(table_, file.FirstCluster());
    return table_.TakeReadError();
  }
  // Reads up to `size` bytes of a file from `offset`; `*got` short only at the end. The first
  // form walks the file's chain for this one read; a reader that reads a file in pieces maps
  // its chain once and gives it to each read.
  int Read(const FatEntry& file, uint64_t offset, uint8_t* buffer, size_t size, size_t* got) const;
  int Read(const FatEntry& file, const FatChainMap& chain, uint64_t offset, uint8_t* buffer,
           size_t size, size_t* got) const;

  // Writes a file's contents to free clusters and syncs them; the clusters are then taken,
  // in memory only, until a switch references them or ReleaseChain gives them back.
  int WriteChain(const FatByteSource& source, FatChain* chain);
  void ReleaseChain(const FatChain& chain);
  // A free slot for a new entry in a directory, none of `taken`; a full subdirectory grows
  // by a zeroed cluster first. kAccessDenied when a fixed root has no slot left.
  int FreeSlot(uint32_t directory, const std::set<uint64_t>& taken, uint64_t* offset);
  // The switch: the new chains reach the table, then the entries are written (one write when
  // they share a sector; else one after another with a sync between, a failure putting the
  // earlier ones back), then long names and former chains go. On a failure before the
  // switch the new chains are given back and the volume is as before.
  int Switch(std::vector<FatSwitch>* switches);

  // The check the drive makes before its first write: kDosOk when every chain is whole, owned
  // once and as long as its file's size says; kDamagedDisk when not (fat_soundness.cpp); a
  // read error when the directories cannot be read. Its answer is kept for the run: this
  // program's own writes keep the chains whole.
  int CheckChains() const;
  // Frees lost chains an interrupted switch of this program can have left (the new copies
  // whose entries were never written, or the former files once their entries were): a whole
  // chain that no entry references and no other cluster links to, of exactly as many
  // clusters as one of `lengths` (bytes) needs, each length freeing at most one. Nothing else
  // is touched: a volume whose chains are not whole answers kDamagedDisk and is left alone.
  int FreeLostChains(const std::vector<uint64_t>& lengths);

  // Rewrites one entry in place (attributes, stamp): one write.
  int RewriteEntry(const FatEntry& entry, const uint8_t after[kEntryBytes]);
  // An entry's last-written stamp, and its attribute byte, rewritten in place (one write each).
  int SetStamp(const FatEntry& entry, const FatStamp& stamp);
  int SetAttributes(const FatEntry& entry, uint8_t attributes);
  // Removes a file's entry (its long names first) and frees its chain.
  int Remove(const FatEntry& entry);
  // Moves an entry to another slot under another name (the same directory or another):
  // its long names and its old slot go first, so an interruption leaves lost clusters at worst.
  int Move(const FatEntry& entry, uint64_t slot, const std::string& name11);
  // Makes a subdirectory of `parent` in the free slot `slot`.
  int MakeDirectory(uint32_t parent, uint64_t slot, const std::string& name11,
                    const FatStamp& stamp);

  // The raw bytes of the slot at an image offset.
  int ReadSlot(uint64_t offset, uint8_t raw[kEntryBytes]) const;

  // A new entry's bytes: name, attributes, stamp, first cluster and size.
  static void FillEntry(uint8_t raw[kEntryBytes], const std::string& name11, uint8_t attributes,
                        const FatStamp& stamp, uint32_t first, uint32_t size);
  // The bytes of an entry that replaces `former` under the same name: as FillEntry, keeping
  // the former entry's creation stamp and the case its name is shown in.
  static void FillReplacingEntry(uint8_t raw[kEntryBytes], const FatEntry& former,
                                 const std::string& name11, uint8_t attributes,
                                 const FatStamp& stamp, uint32_t first, uint32_t size);

  // The volume's layout as its boot sector gives it, and its table (for the checks of tests
  // and tools that look at chains without changing them).
  const FatParameters& Parameters() const { return params_; }
  const FatTable& Table() const { return table_; }

 private:
  // Reads a directory's regions as its entries are asked for.
  friend class FatDirectoryCursor;

  uint64_t ClusterOffset(uint32_t cluster) const {
    return params_.dataOffset + uint64_t{cluster - kFirstCluster} * params_.clusterBytes;
  }
  // Reads the boot sector of the attached image and its parameters: "" or the problem.
  std::string ReadBootSector(uint64_t length);
  // The first sectors of the volume as ReadBootSector read them.
  uint8_t boot_[kLargestSector] = {};
  size_t bootBytes_ = 0;
  // The regions (offset, length) a directory's entries lie in.
  int DirectoryRegions(uint32_t directory,
                       std::vector<std::pair<uint64_t, uint64_t>>* regions) const;
  // Marks the long-name entries of a file free, then syncs: the long names go before their
  // short entry, which without them is still a whole file.
  int RemoveLongName(const FatEntry& entry);
  // The check before a change: the volume is writable, and FAT32's FSInfo sector is one.
  int BeforeChange() { return table_.BeforeChange(io_); }
  // Marks every cluster an entry of the volume owns, from the root down; *damaged when a
  // chain is broken, owned twice or not as long as its file (the walk then stops).
  int MarkOwnedClusters(std::vector<bool>* owned, bool* damaged) const;
  // Writes the table's changed sectors to every copy and syncs.
  int FlushTable() { return table_.Flush(io_); }
  // FlushTable, tried a second time when the first fails.
  void SettleTable();

  FatImageIo io_;
  FatParameters params_;
  FatTable table_;
  mutable bool chainsChecked_ = false;
  mutable bool chainsDamaged_ = false;
};

}  // namespace bv
