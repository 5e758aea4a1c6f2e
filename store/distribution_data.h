// The data files of the distribution set, made by the build with the store's own record code:
// TAV.CF_ (the setup file of a fresh installation) and TAV.DA_ (an empty configuration list).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "store/config_entry.h"
#include "store/setup_record.h"

namespace bv {

// The description the first-run set-up gives the DEFAULT configuration.
inline constexpr char kDefaultConfigurationDescription[] = "Default Configuration";

// The setup record of a fresh installation: RunCount 0 so that the first start runs the
// first-run set-up; warm restart, root files not read-only, no disk cache, vi as the editor.
std::array<uint8_t, kSetupRecordSize> DistributedSetupRecord();

// The configuration list of a fresh installation: 20 records, every Description and FileName
// empty, slot n carrying the extensions of slot n (2560 bytes).
std::vector<uint8_t> DistributedConfigList();

}  // namespace bv
