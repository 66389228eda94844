#include "tools/standin/serve/AlertReplies.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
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

// An alert of an order or a trade (kinds 8 to 15, sized in lots), else of
// the price.
bool OrderAlert(const MarketAlert& m) { return m.alert.lots > 0; }

// How much an alert says about the market: of the price, a limit first,
// then a move by its size; of an order or trade, what traded before what
// rests in the book (10, 11), each by its yuan.
double Notability(const MarketAlert& m) {
  const IntradayAlert& a = m.alert;
  if (OrderAlert(m)) {
    const size_t at = static_cast<size_t>(std::clamp(a.minute, 0, PriceHistory::kPathPoints - 1));
    const double yuan = double(a.lots) * 100.0 * m.session->path[at] / 10000.0;
    const bool resting = a.kind == kAlertBigAsk || a.kind == kAlertBigBid;
    return resting ? yuan : 1e15 + yuan;
  }
  if (a.kind >= kAlertLimitUp && a.kind <= kAlertLimitDownOpened) return 1e6;
  return std::fabs(std::atof(a.text.c_str()));
}

// The newest kAlertReplyRows alerts, at most kAlertsPerMinute of a minute:
// its most notable of the price and its largest order or trade, then the
// next most notable; newest minute first, a minute's by ascending code, then
// kind.
std::vector<MarketAlert> MostNotablePerMinute(std::vector<MarketAlert> all) {
  std::sort(all.begin(), all.end(), [](const MarketAlert& a, const MarketAlert& b) {
    if (a.alert.minute != b.alert.minute) return a.alert.minute > b.alert.minute;
    if (OrderAlert(a) != OrderAlert(b)) return !OrderAlert(a);
    const double na = Notability(a), nb = Notability(b);
    if (na != nb) return na > nb;
    if (a.security->id != b.security->id) return a.security->id < b.security->id;
    return a.alert.kind < b.alert.kind;
  });
  std::vector<MarketAlert> kept;
  for (size_t i = 0; i < all.size() && kept.size() < static_cast<size_t>(kAlertReplyRows);) {
    size_t end = i;
    while (end < all.size() && all[end].alert.minute == all[i].alert.minute) ++end;
    // The minute's alerts of the price come first, each kind of alert by
    // notability: the first of each, then the rest.
    std::vector<size_t> order;
    size_t firstOrder = i;
    while (firstOrder < end && !OrderAlert(all[firstOrder])) ++firstOrder;
    if (firstOrder > i) order.push_back(i);
    if (firstOrder < end) order.push_back(firstOrder);
    for (size_t k = i; k < end; ++k) {
      if (k != i && k != firstOrder) order.push_back(k);
    }
    const size_t from = kept.size();
    for (size_t k = 0; k < order.size() && k < static_cast<size_t>(kAlertsPerMinute) &&
                       kept.size() < static_cast<size_t>(kAlertReplyRows);
         ++k) {
      kept.push_back(std::move(all[order[k]]));
    }
    std::sort(kept.begin() + static_cast<std::ptrdiff_t>(from), kept.end(),
              [](const MarketAlert& a, const MarketAlert& b) {
                const uint32_t ca = StockCode(a.security->id), cb = StockCode(b.security->id);
                if (ca != cb) return ca < cb;
                if (a.security->id != b.security->id) return a.security->id < b.security->id;
                return a.alert.kind < b.alert.kind;
              });
    i = end;
  }
  return kept;
}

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
  const std::vector<MarketAlert> kept = MostNotablePerMinute(std::move(all));
  KivNetPack rows;
  for (size_t i = 0; i < kept.size(); ++i) {
    const MarketAlert& m = kept[i];
    const IntradaySession& session = *m.session;
    const int32_t row = static_cast<int32_t>(i);
    // The price and change every window shows at the clock.
    const int32_t last =
        session.path[static_cast<size_t>(std::clamp(session.minutes, 0, PriceHistory::kPathPoints - 1))];
    const double change = session.previousClose > 0 ? double(last - session.previousClose) / session.previousClose : 0;
    rows.SetInt32(static_cast<int32_t>(m.security->id), FIELD_STOCK_ID, row);
    SetFixedText(rows, m.security->name, kStockNameFieldSize, kAlertNameField, row);
    rows.SetInt32(last, FIELD_LAST_PRICE, row);
    rows.SetInt32(static_cast<int32_t>(std::lround(change * 10000)), kAlertChangeField, row);
    rows.SetInt32(m.alert.hhmm, kAlertTimeField, row);
    rows.SetInt32(m.alert.kind, kAlertKindField, row);
    SetFixedText(rows, m.alert.text, kAlertTextFieldSize, kAlertTextField, row);
  }
  return GroupReply(rows, kAlertGroup);
}

}  // namespace kiv::standin
