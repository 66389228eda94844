// The analysis panes' decoders on untrusted bytes. The first byte picks the
// decoder of a serialised reply: index quote, money flow, contribution
// lists (walked as the pane shows them), finance quarters, commentary,
// today's alerts. Whatever comes in, nothing crashes, every name is
// terminated within its field, and every list stays within its bound.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "net/KivNetPack.h"
#include "panes/model/AnalysisDecoders.h"
#include "tests/fuzz/FuzzSupport.h"

using kiv::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  KivNetPack reply;
  if (!reply.LoadFromString(std::string(reinterpret_cast<const char*>(data) + 1, size - 1))) return 0;
  switch (data[0] % 6) {
    case 0: {
      MarketRecord record;
      if (kiv::DecodeMarketInfoReply(reply, record)) {
        Check(std::memchr(record.name, 0, sizeof record.name) != nullptr);
        Check(record.key == record.stock);
      }
      break;
    }
    case 1: {
      KivNetPack group;
      NetFlowRecord record;
      if (kiv::DecodeNetFlowReply(reply, group, record)) Check(record.key == record.stock);
      break;
    }
    case 2: {
      KivNetPack group;
      kiv::ContributionList list;
      if (kiv::DecodeContributionReply(reply, group, list)) {
        const auto rows = kiv::ContributionRows(group);
        Check(rows.size() <= kiv::kMaxContributionRows);
        for (const auto& row : rows) Check(row.name.size() <= 15);
        Check(kiv::RisingRows(rows, 20).size() <= 20);
        for (const auto& row : kiv::FallingRows(rows, 20)) Check(row.thousandths <= 0);
      }
      break;
    }
    case 3: {
      kiv::FinanceView view;
      if (kiv::DecodeFinanceView(reply, view)) {
        Check(view.quarters.size() <= kiv::kMaxFinanceQuarters);
        Check(view.sectorName.size() <= 15);
      }
      break;
    }
    case 4: {
      KivNetPack group;
      std::string text;
      if (reply.GetPack(group, kiv::kGroupCommentary, 0) && kiv::DecodeCommentaryText(group, text)) {
        Check(text.size() <= kiv::kMaxCommentaryBytes);
        Check(text.find('\0') == std::string::npos);
      }
      break;
    }
    default: {
      KivNetPack group;
      kiv::ShortAlerts alerts;
      if (reply.GetPack(group, kiv::kGroupShortAlerts, 0)) kiv::DecodeShortAlerts(group, alerts);
      Check(alerts.rows.size() <= kiv::kMaxShortAlerts);
      break;
    }
  }
  return 0;
}
