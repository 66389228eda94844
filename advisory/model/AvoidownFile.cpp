/*
 * Validates and copies the Avoidown cache image: ParseAvoidownImage reads the count at offset 36,
 * sizes it with AvoidownImageSize and keeps exactly that many leading bytes; ReadAvoidownFile
 * reads at most the largest image before parsing.
 */
#include "advisory/model/AvoidownFile.h"

#include "platform/sys/AtomicFile.h"
#include "platform/sys/ByteOrder.h"
#include "platform/sys/Files.h"
#include "platform/sys/Trace.h"

namespace kiv::robots {

std::optional<size_t> AvoidownImageSize(int32_t count) {
  if (count < 0 || count > kAvoidownMaxRecords) return std::nullopt;
  // Record 0 lies within the first 96 bytes, so counts 0 and 1 both give 96, and a count of 3
  // gives 96 + 2 x 56 = 208.
  return kAvoidownFirstImageBytes + kAvoidownRecordBytes * static_cast<size_t>(count > 1 ? count - 1 : 0);
}

bool ParseAvoidownImage(std::string_view bytes, std::string& image) {
  if (bytes.size() < kAvoidownFirstImageBytes) return false;
  const int32_t count = static_cast<int32_t>(LoadLe32(bytes.data() + kAvoidownCountOffset));
  const std::optional<size_t> size = AvoidownImageSize(count);
  if (!size || *size > bytes.size()) {
    KivTrace("robots: Avoidown.data with count %d in %zu bytes, refused\r\n", count, bytes.size());
    return false;
  }
  image.assign(bytes.data(), *size);
  return true;
}

bool ReadAvoidownFile(const std::string& gbkPath, std::string& image) {
  const size_t largest = *AvoidownImageSize(kAvoidownMaxRecords);
  std::string bytes;
  if (!ReadWholeFile(NativePath(gbkPath), &bytes, largest)) return false;
  return ParseAvoidownImage(bytes, image);
}

}  // namespace kiv::robots
