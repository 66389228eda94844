// Avoidown.data: the robot page's avoided-fall cache, an image of this
// layout, little-endian:
//
//   offset  size          content
//   0       36            head (not read)
//   36      4             int32 record count N
//   40      56            record 0 (present also when N is 0 or 1)
//   96      56 x (N - 1)  records 1 .. N-1, only when N is 2 or more
//
// so an image is 96 + 56 x max(N - 1, 0) bytes. The records' content is
// not read: the panels keep the image only. A file is taken only when
// 0 <= N <= kAvoidownMaxRecords and it holds at least its image; anything
// else counts as missing (and is left as it is).
//
// Plain functions; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kiv::robots {

constexpr size_t kAvoidownCountOffset = 36;
constexpr size_t kAvoidownRecordBytes = 56;
constexpr size_t kAvoidownFirstImageBytes = 96;   // head, count and record 0
constexpr int32_t kAvoidownMaxRecords = 1 << 20;  // far above any robot's trades
constexpr const char* kAvoidownFileName = "Avoidown.data";

// The image size of N records; nothing for a count outside 0..the cap.
std::optional<size_t> AvoidownImageSize(int32_t count);

// The image at the start of a file's bytes; false (image untouched) when
// the bytes are shorter than 96, their count is outside 0..the cap, or
// they hold less than the count's image.
bool ParseAvoidownImage(std::string_view bytes, std::string& image);

// Reads the file (a GBK path) and parses it; false when it cannot be read
// or is refused as above.
bool ReadAvoidownFile(const std::string& gbkPath, std::string& image);

}  // namespace kiv::robots
