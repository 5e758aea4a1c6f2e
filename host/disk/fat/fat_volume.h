// A FAT12, FAT16 or FAT32 volume inside a disk image, read and written by this program itself:
// the boot sector's parameters, the file allocation table (every copy kept equal), cluster
// chains, directories of 8.3 entries, and FAT32's FSInfo sector. Answers are DOS error numbers
// (0 for success); nothing here ends the program.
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
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace bv {

// Date and time as a FAT directory entry holds them (local time, seconds in steps of two).
struct FatStamp {
  uint16_t date = (0 << 9) | (1 << 5) | 1;  // 1980-01-01
  uint16_t time = 0;
};

// One visible directory entry: a file, a directory (".", ".." included) or the volume label.
struct FatEntry {
  uint8_t raw[32] = {};
  uint64_t offset = 0;             // image offset of the entry
  std::vector<uint64_t> longName;  // image offsets of the long-name entries that belong to it
  std::string name;                // the DOS name in capitals ("AUTOEXEC.BAT", ".", "..")

  uint8_t Attributes() const { return raw[11]; }
  std::string Name11() const { return std::string(reinterpret_cast<const char*>(raw), 11); }
  bool IsDirectory() const { return (raw[11] & 0x10) != 0; }
  bool IsLabel() const { return (raw[11] & 0x18) == 0x08; }
  uint32_t FirstCluster() const;
  uint32_t Size() const;
  FatStamp Stamp() const;
};

// Where the bytes of a file come from when it is written: fills `buffer` with up to `size`
// bytes and sets `*got` (0 at the end); answers 0 or a DOS error.
using FatByteSource = std::function<int(uint8_t* buffer, size_t size, size_t* got)>;

// A file's new contents, written to clusters no entry references yet.
struct FatChain {
  uint32_t first = 0;  // 0 for an empty file
  uint32_t size = 0;
  std::vector<uint32_t> clusters;
};

// A directory entry to be (re)written by a switch: `before` is what the slot holds now (a free
// slot for a new file), `after` what it is to hold.
struct FatSwitch {
  uint64_t offset = 0;
  uint8_t before[32] = {};
  uint8_t after[32] = {};
  std::vector<uint64_t> longName;  // long-name entries of the former file, removed after it
  uint32_t formerFirst = 0;        // the former chain, freed after it
  FatChain chain;                  // the new chain
};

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
  // Closes the image (its lock goes with it).
  void Close();

  // Every write and sync of the image asks this first; true makes it fail (the tests' faults).
  void SetFaultSeam(std::function<bool()> failThis) { failThis_ = std::move(failThis); }

  int FatBits() const { return fatBits_; }
  uint64_t Offset() const { return base_; }  // the volume's offset in the image
  bool Writable() const { return writable_; }
  uint64_t FreeBytes() const { return uint64_t{freeClusters_} * clusterBytes_; }

  // Directories are named by their first cluster; 0 is the root of FAT12 and FAT16 (FAT32's
  // root is a chain like any other, see Root()).
  uint32_t Root() const { return fatBits_ == 32 ? rootCluster_ : 0; }
  uint32_t DirectoryOf(const FatEntry& entry) const;  // ".." of a root child names the root

  // The visible entries of a directory in their order on the disk.
  int List(uint32_t directory, std::vector<FatEntry>* entries) const;
  // The entry of an 11-character name (blank-padded, capitals); found false when none.
  int Find(uint32_t directory, const std::string& name11, FatEntry* entry, bool* found) const;

  // Reads up to `size` bytes of a file from `offset`; `*got` short only at the end.
  int Read(const FatEntry& file, uint64_t offset, uint8_t* buffer, size_t size, size_t* got) const;

  // Writes a file's contents to free clusters and syncs them; the clusters are then taken,
  // in memory only, until a switch references them or ReleaseChain gives them back.
  int WriteChain(const FatByteSource& source, FatChain* chain);
  void ReleaseChain(const FatChain& chain);
  // A free slot for a new entry in a directory, none of `taken`; a full subdirectory grows
  // by a zeroed cluster first. 5 when a fixed root has no slot left.
  int FreeSlot(uint32_t directory, const std::set<uint64_t>& taken, uint64_t* offset);
  // The switch: the new chains reach the table, then the entries are written (one write when
  // they share a sector; else one after another with a sync between, a failure putting the
  // earlier ones back), then long names and former chains go. On a failure before the
  // switch the new chains are given back and the volume is as before.
  int Switch(std::vector<FatSwitch>* switches);

  // Rewrites one entry in place (attributes, stamp): one write.
  int RewriteEntry(const FatEntry& entry, const uint8_t after[32]);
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
  int ReadSlot(uint64_t offset, uint8_t raw[32]) const;

  // A new entry's bytes: name, attributes, stamp, first cluster and size.
  static void FillEntry(uint8_t raw[32], const std::string& name11, uint8_t attributes,
                        const FatStamp& stamp, uint32_t first, uint32_t size);
  // The bytes of an entry that replaces `former` under the same name: as FillEntry, keeping
  // the former entry's creation stamp and the case its name is shown in.
  static void FillReplacingEntry(uint8_t raw[32], const FatEntry& former, const std::string& name11,
                                 uint8_t attributes, const FatStamp& stamp, uint32_t first,
                                 uint32_t size);

 private:
  std::string ReadParameters(int fd, uint64_t offset, uint64_t length, bool writable);
  uint32_t Next(uint32_t cluster) const;
  void SetNext(uint32_t cluster, uint32_t value);
  bool IsEnd(uint32_t value) const;
  uint32_t EndMark() const;
  uint64_t ClusterOffset(uint32_t cluster) const;
  // The clusters of a chain from `first`, stopping at the end mark, a free or bad link, or a
  // loop; false when the chain is broken.
  bool ChainOf(uint32_t first, std::vector<uint32_t>* clusters) const;
  int Allocate(uint32_t* cluster);
  void FreeChain(uint32_t first);
  // Writes the table's changed sectors to every copy and syncs.
  int FlushTable();
  // The regions (offset, length) a directory's entries lie in.
  int DirectoryRegions(uint32_t directory,
                       std::vector<std::pair<uint64_t, uint64_t>>* regions) const;
  int ReadAt(uint64_t offset, uint8_t* buffer, size_t size) const;
  int WriteAt(uint64_t offset, const uint8_t* buffer, size_t size);
  int Sync();
  // The check before a change: the volume is writable, and FAT32's FSInfo sector is one.
  int BeforeChange();
  // FlushTable, tried a second time when the first fails.
  void SettleTable();

  int fd_ = -1;
  bool writable_ = false;
  std::function<bool()> failThis_;
  uint64_t base_ = 0;  // the volume's offset in the image
  uint32_t sectorBytes_ = 512;
  uint32_t clusterBytes_ = 0;
  uint32_t reservedSectors_ = 0;
  uint32_t fatCount_ = 0;
  uint32_t fatSectors_ = 0;
  uint32_t rootEntries_ = 0;
  uint64_t rootOffset_ = 0;  // FAT12/16: the fixed root's offset in the volume
  uint64_t dataOffset_ = 0;  // cluster 2's offset in the volume
  uint32_t clusterCount_ = 0;
  uint32_t rootCluster_ = 0;
  uint32_t fsInfoSector_ = 0;  // 0: none
  int fatBits_ = 0;
  std::vector<uint8_t> table_;       // the first copy of the table
  std::set<uint32_t> dirtySectors_;  // sectors of the table changed since the last flush
  uint32_t freeClusters_ = 0;
  uint32_t nextFree_ = 2;
  bool fsInfoChecked_ = false;
};

// What is wrong with a sector read as a FAT boot sector; "" when it is one (a jump, sector and
// cluster sizes that are powers of two, reserved sectors, one to four tables, a volume size).
std::string FatBootSectorProblem(const uint8_t* sector, size_t size);

// The 11-character form of a DOS name ("README.TXT" -> "README  TXT"); "" when it is no
// valid 8.3 name (too long, a character DOS does not allow in names).
std::string FatNameOf(const std::string& dosName);

}  // namespace bv
