// The main-force and market-risk replies, as the lists and the panel
// decode them from the network or a cache file: the input is one pack.
// Whatever it holds, the decoders return, read no more rows than their
// bound, and a pack that loads decodes the same way twice.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "lists/model/MainForceRows.h"
#include "net/KivNetPack.h"
#include "tests/fuzz/FuzzSupport.h"

using kiv::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  KivNetPack pack;
  if (!pack.LoadFromString(std::string(reinterpret_cast<const char*>(data), size))) return 0;
  std::vector<kiv::FlowRow> flows;
  std::vector<kiv::PoolRow> pools;
  std::vector<kiv::RiskRow> risks;
  const bool flowed = kiv::DecodeFlowRows(pack, flows);
  const bool pooled = kiv::DecodePoolRows(pack, pools);
  kiv::DecodeRiskRows(pack, risks);
  Check(flows.size() <= kiv::kMainForceMaxRows && pools.size() <= kiv::kMainForceMaxRows &&
        risks.size() <= kiv::kMainForceMaxRows);
  for (const kiv::RiskRow& row : risks) Check(row.name.size() <= kiv::kMainForceNameBytes);
  std::vector<kiv::FlowRow> again;
  Check(kiv::DecodeFlowRows(pack, again) == flowed && again.size() == flows.size());
  (void)pooled;
  return 0;
}
