// The advice reply's decoders on untrusted bytes: the input is loaded as a
// reply payload and handed to both. Whatever comes in, nothing crashes,
// a record that decodes has every text terminated within its field, and a
// reply that does not decode leaves the record zero.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "advisory/model/AdviceReply.h"
#include "net/KivNetPack.h"

namespace {

void CheckText(const char* text, size_t size, size_t maxBytes) {
  const void* end = std::memchr(text, 0, size);
  if (end == nullptr || static_cast<size_t>(static_cast<const char*>(end) - text) > maxBytes) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  KivNetPack reply;
  if (!reply.LoadFromString(std::string(reinterpret_cast<const char*>(data), size))) return 0;
  TGRecord record;
  if (kiv::DecodeAdviceRecord(reply, &record)) {
    CheckText(record.name, sizeof record.name, kiv::kAdviceNameBytes);
    CheckText(record.industry.industryName, sizeof record.industry.industryName, kiv::kAdviceIndustryNameBytes);
    CheckText(record.changeText, sizeof record.changeText, kiv::kAdviceChangeTextBytes);
    CheckText(record.concentrationText, sizeof record.concentrationText, kiv::kAdviceConcentrationTextBytes);
  } else {
    static const TGRecord kZero{};
    if (std::memcmp(&record, &kZero, sizeof record) != 0) __builtin_trap();
  }
  int64_t code = 0;
  StockId index = 0;
  if (!kiv::DecodeMarketAdvice(reply, &code, &index) && (code != 0 || index != 0)) __builtin_trap();
  return 0;
}
