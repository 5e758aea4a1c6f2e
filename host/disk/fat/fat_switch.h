// What a write of files hands the volume: where a file's bytes come from, the new chain they
// were written to, and the directory entries a switch rewrites to reference new chains.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "host/disk/fat/fat_layout.h"

namespace bv {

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
  uint8_t before[kEntryBytes] = {};
  uint8_t after[kEntryBytes] = {};
  std::vector<uint64_t> longName;  // long-name entries of the former file, removed after it
  uint32_t formerFirst = 0;        // the former chain, freed after it
  FatChain chain;                  // the new chain
};

}  // namespace bv
