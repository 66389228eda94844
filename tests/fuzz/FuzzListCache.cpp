// The lists' cache files, over every layout: the first input byte picks
// the layout (lead word none, u16 or u32, deleted or ignored when foreign,
// with or without a minimum size), the rest is the file. A file is loaded
// only when its size, lead word and one whole pack all hold; then writing
// the pack back gives the same file (the pack's reserved word aside). A
// refused file leaves the caller's pack as it was, and the read from disk
// agrees with the read from memory, deleting only a foreign file of a
// layout that says so.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "lists/model/ListCacheFile.h"
#include "net/FieldIds.h"
#include "tests/fuzz/FuzzSupport.h"

using kiv::ListCacheFile;
using kiv::ListCacheForeign;
using kiv::ListCacheLayout;
using kiv::ListCacheResult;
using kiv::fuzz::Check;
using kiv::fuzz::ScratchFile;

namespace {

ListCacheLayout FuzzLayout(uint8_t pick) {
  const ListCacheForeign onForeign = (pick & 4) ? ListCacheForeign::kIgnore : ListCacheForeign::kDelete;
  const size_t minimumSize = (pick & 8) ? 74 : 0;
  switch (pick & 3) {
    case 1: return ListCacheLayout::Kind(static_cast<uint16_t>(pick >> 4), onForeign, minimumSize);
    case 2: return ListCacheLayout::DataType(20000030u + (pick >> 4), onForeign, minimumSize);
    default: return ListCacheLayout::Bare(minimumSize);
  }
}

std::string Bytes(const KivNetPack& pack) {
  std::string bytes;
  Check(pack.GetAllPackData(bytes));
  return bytes;
}

bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const std::string path = ScratchFile("list-cache");
  const ListCacheFile file(path, FuzzLayout(data[0]));
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

  // A pack already shown, which a refused file must leave alone.
  KivNetPack shown;
  Check(shown.SetInt32(600000, FIELD_STOCK_ID, 0));
  const std::string before = Bytes(shown);
  const ListCacheResult result = file.Decode(bytes, shown);
  if (result != ListCacheResult::kLoaded) {
    Check(Bytes(shown) == before);
  } else {
    const size_t lead = file.Layout().LeadBytes();
    Check(bytes.size() >= file.Layout().minimumSize);
    Check(shown.GetPackSize() == bytes.size() - lead);
    std::string again;
    Check(file.Encode(shown, again));
    Check(again.size() == bytes.size());
    // Bytes 12 to 15 of a pack are its reserved word, written as 0.
    std::string expected = bytes;
    expected.replace(lead + 12, 4, 4, '\0');
    Check(again == expected);
  }

  {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return 0;
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
  }
  KivNetPack read;
  Check(file.Read(read) == result);
  if (result == ListCacheResult::kLoaded) Check(Bytes(read) == Bytes(shown));
  const bool deleted = result == ListCacheResult::kForeign && file.Layout().onForeign == ListCacheForeign::kDelete;
  Check(Exists(path) == !deleted);
  ::unlink(path.c_str());
  return 0;
}
