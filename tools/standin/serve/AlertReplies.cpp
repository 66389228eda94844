#include "tools/standin/serve/AlertReplies.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "net/FieldIds.h"
#include "tools/standin/market/Alerts.h"
#include "tools/standin/serve/ReplyBuilder.h"
#include "tools/standin/serve/ReplyIds.h"

namespace kiv::standin {

namespace {

constexpr int32_t kAlertGroup = 100010041;
constexpr int32_t kAlertNameField = 700000005;
constexpr int32_t kAlertChangeField = 300000074;  // fraction x 10000
constexpr int32_t kAlertTimeField = 300000025;
constexpr int32_t kAlertKindField = 300000109;
constexpr int32_t kAlertTextField = 700000018;
constexpr int32_t kAlertTextFieldSize = 32;

struct MarketAlert {
  const Security* security;
  const IntradaySession* session;
  IntradayAlert alert;
};

}  // namespace

KivNetPack BuildAlertReply(const Universe& universe, AllShares& shares, PriceHistory& history, IndexLevels& indices,
                           int64_t nowUtc) {
  const std::vector<IntradaySession> shareSessions = shares.SessionsAt(nowUtc);
  std::vector<IntradaySession> indexSessions;
  std::vector<const Security*> indexList;
  for (const Security& s : universe.Securities()) {
    if (!IsIndexGroup(s.group) || !indices.Computes(s.id)) continue;
    IntradaySession session;
    if (!history.SessionAt(s.id, nowUtc, &session)) continue;
    indices.ShapeSession(s.id, nowUtc, session);
    indexSessions.push_back(std::move(session));
    indexList.push_back(&s);
  }
  std::vector<MarketAlert> all;
  const std::vector<const Security*>& shareList = shares.Shares();
  for (size_t i = 0; i < shareList.size() && i < shareSessions.size(); ++i) {
    for (IntradayAlert& a : AlertsOfSession(universe.Seed(), *shareList[i], shareSessions[i])) {
      all.push_back({shareList[i], &shareSessions[i], std::move(a)});
    }
  }
  for (size_t i = 0; i < indexList.size(); ++i) {
    for (IntradayAlert& a : AlertsOfSession(universe.Seed(), *indexList[i], indexSessions[i])) {
      all.push_back({indexList[i], &indexSessions[i], std::move(a)});
    }
  }
  const size_t kept = std::min(all.size(), static_cast<size_t>(kAlertReplyRows));
  std::partial_sort(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(kept), all.end(),
                    [](const MarketAlert& a, const MarketAlert& b) {
                      if (a.alert.minute != b.alert.minute) return a.alert.minute > b.alert.minute;
                      const uint32_t ca = StockCode(a.security->id), cb = StockCode(b.security->id);
                      if (ca != cb) return ca < cb;
                      if (a.security->id != b.security->id) return a.security->id < b.security->id;
                      return a.alert.kind < b.alert.kind;
                    });
  KivNetPack rows;
  for (size_t i = 0; i < kept; ++i) {
    const MarketAlert& m = all[i];
    const IntradaySession& session = *m.session;
    const int32_t row = static_cast<int32_t>(i);
    // The price and change every window shows at the clock.
    const int32_t last = session.path[static_cast<size_t>(std::clamp(session.minutes, 0, PriceHistory::kPathPoints - 1))];
    const double change = session.previousClose > 0 ? double(last - session.previousClose) / session.previousClose : 0;
    rows.SetInt32(static_cast<int32_t>(m.security->id), FIELD_STOCK_ID, row);
    SetFixedText(rows, m.security->name, kStockNameFieldSize, kAlertNameField, row);
    rows.SetInt32(last, FIELD_LAST_PRICE, row);
    rows.SetInt32(static_cast<int32_t>(std::lround(change * 10000)), kAlertChangeField, row);
    rows.SetInt32(m.alert.hhmm, kAlertTimeField, row);
    rows.SetInt32(m.alert.kind, kAlertKindField, row);
    SetFixedText(rows, m.alert.text, kAlertTextFieldSize, kAlertTextField, row);
  }
  KivNetPack reply;
  reply.SetPack(rows, kAlertGroup, 0);
  return reply;
}

}  // namespace kiv::standin
