// The single-instance channel's message from any bytes another local
// process may send: a raise only as the three header bytes, a copy-data
// text no longer than the channel takes and holding no zero byte, nothing
// otherwise; and the same bytes always decode the same way.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "platform/sys/SingleInstance.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using kiv::fuzz::Check;
  // In a block of exactly its size, so that a read past the end is caught.
  std::unique_ptr<char[]> block(new char[size == 0 ? 1 : size]);
  if (size > 0) std::memcpy(block.get(), data, size);
  const kiv::InstanceMessage message = kiv::DecodeInstanceMessage(block.get(), size);
  switch (message.kind) {
    case kiv::InstanceMessage::kRaise: Check(size == 3 && data[0] == 1 && message.text.empty()); break;
    case kiv::InstanceMessage::kCopyData:
      Check(size >= 3 && data[0] == 2);
      Check(message.text.size() <= kiv::SingleInstance::kMaxCopyDataBytes);
      Check(message.text.find('\0') == std::string::npos);
      Check(message.text.size() <= size - 3 && std::memcmp(message.text.data(), data + 3, message.text.size()) == 0);
      break;
    case kiv::InstanceMessage::kNone: Check(message.text.empty()); break;
  }
  const kiv::InstanceMessage again = kiv::DecodeInstanceMessage(block.get(), size);
  Check(again.kind == message.kind && again.text == message.text);
  return 0;
}
