// The robot page's reply decoders and its Avoidown.data reader on untrusted
// bytes. The input is loaded as a reply payload and handed to every decoder,
// and read as a file's bytes by the image reader. Whatever comes in, nothing
// crashes, no group of more rows than the bound is taken, every name keeps
// within its bytes, and an image is never longer than the bytes it came from.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "advisory/model/AvoidownFile.h"
#include "advisory/model/RobotCurveScale.h"
#include "advisory/model/RobotReplyDecode.h"
#include "net/KivNetPack.h"

namespace {

using namespace kiv::robots;

void CheckName(const std::string& name) {
  if (name.size() > kRobotNameBytes || name.find('\0') != std::string::npos) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::string image;
  if (ParseAvoidownImage(bytes, image) && (image.size() > size || image.size() < kAvoidownFirstImageBytes)) {
    __builtin_trap();
  }

  KivNetPack reply;
  if (!reply.LoadFromString(bytes)) return 0;
  RobotRanking ranking;
  if (DecodeRobotRanking(reply, ranking) && ranking.rows.size() > kMaxRobotReplyRows) __builtin_trap();
  std::vector<RobotTradeRow> trades;
  if (DecodeRobotShowcase(reply, trades)) {
    for (const RobotTradeRow& t : trades) CheckName(t.name);
  }
  if (DecodeRobotTrades(reply, trades)) {
    if (trades.size() > kMaxRobotReplyRows) __builtin_trap();
    for (const RobotTradeRow& t : trades) CheckName(t.name);
  }
  RobotAccountRow account;
  std::vector<RobotHoldingRow> holdings;
  if (DecodeRobotHoldings(reply, account, holdings)) {
    for (const RobotHoldingRow& h : holdings) CheckName(h.name);
  }
  std::vector<RobotCurvePoint> curve;
  if (DecodeRobotCurve(reply, curve)) {
    // The chart's arithmetic stays finite on whatever levels came.
    const RobotCurveScale scale = ScaleOf(curve, 0);
    for (size_t i = 0; i < curve.size() && i < 64; ++i) {
      const RobotCurveChanges c = ChangesAt(curve, 0, i);
      const int y = CurveY(scale, c.robot, 0, 1000);
      if (y > 1000 + 1000000 || y < -1000000) __builtin_trap();
    }
  }
  int32_t count = 0;
  DecodeRobotPosition(reply, count);
  return 0;
}
