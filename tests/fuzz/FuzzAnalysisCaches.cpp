// The analysis panes' three cache files (the contribution pane's .up and
// .dwn, the money-flow pane's .in) read back from untrusted bytes: a file is
// loaded only when its size and its one pack hold, a refused file leaves the
// caller's pack as it was, and a loaded list saved again loads the same.
// A save goes through the program's file writer, and the next input is
// written to the same file behind its back: each run ends with the writer's
// work on disk.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "panes/model/AnalysisCaches.h"
#include "platform/sys/FileWriter.h"
#include "tests/fuzz/FuzzSupport.h"

using kiv::fuzz::Check;
using kiv::fuzz::ScratchFile;

namespace {

std::string Bytes(const KivNetPack& pack) {
  std::string bytes;
  pack.GetAllPackData(bytes);
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const std::string path = ScratchFile("analysiscaches");
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data) + 1, static_cast<std::streamsize>(size - 1));
  }
  KivNetPack kept;
  kept.SetInt32(7, 300000001, 0);
  const std::string before = Bytes(kept);
  const bool netFlow = data[0] & 1;
  const bool loaded = netFlow ? kiv::LoadNetFlowCache(path, kept) : kiv::LoadContributionCache(path, kept);
  if (!loaded) {
    Check(Bytes(kept) == before);
  } else if (!netFlow) {
    Check(size - 1 >= kiv::kMinContributionCacheBytes);
    if (kept.GetRecordCount() > 0) {
      Check(kiv::SaveContributionCache(path, kept));
      KivNetPack again;
      Check(kiv::LoadContributionCache(path, again));
      Check(Bytes(again) == Bytes(kept));
      Check(kiv::FileWriter::Shared().Flush(std::chrono::minutes(1)));
    }
  }
  std::remove(path.c_str());
  return 0;
}
