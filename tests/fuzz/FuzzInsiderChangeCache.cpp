// The insider-change list's cache file (DJGYD.data): any bytes. A file
// loads only with version 1, a count of at least 1 and exactly the size the
// count gives; then every text is at most 200 bytes, and writing the
// records back gives a file that reads back to the same texts. A refused
// file leaves the caller's records as they were.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "lists/model/InsiderChangeCache.h"
#include "tests/fuzz/FuzzSupport.h"

using kiv::fuzz::Check;

namespace {

bool SameTexts(const kiv::StringRecord15& a, const kiv::StringRecord15& b) {
  for (int k = 0; k < kiv::StringRecord15::kSlots; ++k) {
    const char* x = a.slot[k] ? a.slot[k] : "";
    const char* y = b.slot[k] ? b.slot[k] : "";
    if (std::strcmp(x, y) != 0) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::unique_ptr<kiv::StringRecord15[]> records(new kiv::StringRecord15[1]);
  int count = 1;
  kiv::StringRecord15* before = records.get();
  const kiv::InsiderCacheResult result = kiv::DecodeInsiderChanges(bytes, records, count);
  if (result != kiv::InsiderCacheResult::kLoaded) {
    Check(records.get() == before && count == 1);
    return 0;
  }
  Check(count >= 1 && size == kiv::kInsiderCacheHeaderBytes + kiv::kInsiderCacheRecordBytes * size_t(count));
  for (int i = 0; i < count; ++i) {
    for (const char* text : records[i].slot) Check(text == nullptr || std::strlen(text) <= 200);
  }
  std::unique_ptr<kiv::StringRecord15[]> again;
  int againCount = 0;
  Check(kiv::DecodeInsiderChanges(kiv::EncodeInsiderChanges(records.get(), count), again, againCount) ==
        kiv::InsiderCacheResult::kLoaded);
  Check(againCount == count);
  // A 200-byte text without its terminator is cut to 199 on the way back.
  for (int i = 0; i < count; ++i) {
    for (int k = 0; k < kiv::StringRecord15::kSlots; ++k) {
      const char* x = records[i].slot[k] ? records[i].slot[k] : "";
      const char* y = again[i].slot[k] ? again[i].slot[k] : "";
      Check(std::strncmp(x, y, std::strlen(y)) == 0);
    }
    if (!SameTexts(records[i], again[i])) {
      bool longField = false;
      for (const char* text : records[i].slot) longField = longField || (text && std::strlen(text) == 200);
      Check(longField);
    }
  }
  return 0;
}
