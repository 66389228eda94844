// The analysis panes' cache files, so that a stock change shows the last
// known figures at once:
//
//   <Data>/%06d.up, <Data>/%06d.dwn   the index contribution pane's rising and
//                                     falling lists: one serialised pack
//                                     (group 100010058), named by the code
//                                     alone, so two markets' indices of one
//                                     code share them
//   <Data>/<market>/INCOM/<code>.in   the money-flow pane's last reply:
//                                     u32 data type 20000034 (little-endian),
//                                     then the serialised pack (group 100010062)
//
// Saved through the program's file writer (platform/sys/FileWriter.h),
// which replaces the file whole on its own thread: the reply handler that
// saves never waits for the disk, and a crash never leaves a torn cache.
// Read from the bytes the writer still holds for the file, else only from
// regular files, between the minimum size and kMaxAnalysisCacheBytes; a file whose pack does not load
// whole (its size against its header) is refused and the caller keeps what
// it shows. Paths are GBK. Any thread.
#pragma once

#include <cstdint>
#include <string>

#include "net/KivNetPack.h"
#include "net/StockId.h"

namespace kiv {

// A contribution cache shorter than this is no list.
constexpr size_t kMinContributionCacheBytes = 84;
constexpr size_t kMinNetFlowCacheBytes = 4 + KivNetPack::kHeaderSize;
constexpr size_t kMaxAnalysisCacheBytes = 1u << 20;

std::string ContributionCachePath(uint32_t code, bool rising);
// Hands the pack's bytes to the file writer when it has at least one row;
// false when it has none or cannot be serialised.
bool SaveContributionCache(const std::string& path, const KivNetPack& group);
// False (out untouched) for a missing, short, oversized or corrupt file.
bool LoadContributionCache(const std::string& path, KivNetPack& out);

// The .in file of the stock (created folders included); empty when the
// stock has none.
std::string NetFlowCachePath(StockId stock);
bool SaveNetFlowCache(const std::string& path, const KivNetPack& group);
bool LoadNetFlowCache(const std::string& path, KivNetPack& out);

}  // namespace kiv
