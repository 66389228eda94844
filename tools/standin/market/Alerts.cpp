/*
 * Builds one security's intraday alerts by walking its minute path from the first point through
 * the session's current minute. Each minute is tested for sharp moves, limit crossings, heavy net
 * flow and hashed large orders and trades. Every test reads only the path, the lots and hashes of
 * minutes up to that one, so the list at any clock is a prefix of the day's list. The add lambda
 * drops a kind that fired within kAlertCooldown minutes. Indices and sectors get only the two
 * index kinds.
 */
#include "tools/standin/market/Alerts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "tools/standin/market/Hash.h"

namespace kiv::standin {

namespace {

constexpr char kLotsSuffix[] = "\xCA\xD6";  // 手, GBK, whatever the compiler's charset

// Chances per minute of the hashed events, and the index of each in the hash.
constexpr double kBookOrderChance = 1.0 / 70;
constexpr double kInstitutionChance = 1.0 / 90;
constexpr double kBigTradeChance = 1.0 / 50;

// The size of the order or trade in yuan at `price` (x 10000).
double YuanOf(int64_t lots, int32_t price) { return double(lots) * 100.0 * price / 10000.0; }

std::string PercentText(double percent) {
  char text[32];
  // Signed, with two decimals: 1.5 gives "+1.50%".
  std::snprintf(text, sizeof text, "%+.2f%%", percent);
  return text;
}

std::string LotsText(int64_t lots) {
  char text[32];
  // Clamped to at least 1, so a size that rounds down never shows as 0 lots.
  std::snprintf(text, sizeof text, "%lld", static_cast<long long>(std::max<int64_t>(1, lots)));
  return std::string(text) + kLotsSuffix;
}

}  // namespace

double MinuteFlowShare(uint64_t seed, StockId stock, int64_t day, int minute, int32_t open, int32_t close) {
  // The hashed part is a quarter of the draw's distance from 0.5.
  const double share =
      0.25 *
      (UnitInterval(Hash(seed, HashKind::kFlow, stock, static_cast<uint64_t>(day), static_cast<uint64_t>(minute), 1)) -
       0.5);
  // The minute's move tilts the share by 5 times its relative change, capped at ±0.1: a rise from
  // 10.00 to 10.10 adds 0.05. The sum is then doubled.
  const double tilt = std::clamp((double(close) - open) / std::max(open, 1) * 5, -0.1, 0.1);
  return 2 * (share + tilt);
}

int32_t HhmmOfPathPoint(int minute) {
  const int m = std::clamp(minute, 0, PriceHistory::kPathPoints - 1);
  // Points 0 to 120 count on from 09:30, and later points restart at 13:00, so 120 is 1130, 121 is
  // 1301 and 240 is 1500.
  const int sinceMidnight = m <= 120 ? 9 * 60 + 30 + m : 13 * 60 + (m - 120);
  return (sinceMidnight / 60) * 100 + sinceMidnight % 60;
}

std::vector<IntradayAlert> AlertsOfSession(uint64_t seed, const Security& security, const IntradaySession& session) {
  std::vector<IntradayAlert> out;
  const size_t points = static_cast<size_t>(PriceHistory::kPathPoints);
  // Returns no alerts unless the session has opened with a full path and full volumes and a
  // positive previous close, which every percentage divides by.
  if (!session.opened || session.path.size() != points || session.volumes.size() != points ||
      session.previousClose <= 0) {
    return out;
  }
  const bool aggregate = IsIndexGroup(security.group) || IsSectorGroup(security.group);
  const int last = std::clamp(session.minutes, 0, PriceHistory::kPathPoints - 1);
  const double reference = session.previousClose;
  // Mean lots per traded minute, at least 1; it is the yardstick for heavy minutes and for the
  // sizes of book orders.
  const double meanLots = std::max(1.0, double(session.dayVolume) / (PriceHistory::kPathPoints - 1));
  std::array<int, kAlertKindCount> lastAt;
  // Every kind starts far enough back that the cooldown never holds its first alert: at minute 1
  // the gap is 7.
  lastAt.fill(-kAlertCooldown - 1);
  auto add = [&](int minute, int32_t kind, std::string text, int64_t lots = 0) {
    // A kind raised at minute 10 is dropped through minute 15 and may fire again at 16; a dropped
    // alert does not restart the cooldown.
    if (minute - lastAt[static_cast<size_t>(kind)] <= kAlertCooldown) return;
    lastAt[static_cast<size_t>(kind)] = minute;
    out.push_back(IntradayAlert{minute, HhmmOfPathPoint(minute), kind, std::move(text), lots});
  };
  const std::vector<int32_t>& path = session.path;
  // Point 0 is the open and has no minute before it, so the tests start at 1.
  for (int m = 1; m <= last; ++m) {
    const int32_t price = path[static_cast<size_t>(m)];
    const int32_t before = path[static_cast<size_t>(m - 1)];
    // The move is measured from kAlertWindow points back, or from the open in the first minutes,
    // as a percentage of the previous close.
    const int32_t start = path[static_cast<size_t>(std::max(0, m - kAlertWindow))];
    const double move = (price - start) * 100.0 / reference;
    if (aggregate) {
      if (move >= kIndexMovePercent) add(m, kAlertIndexUp, PercentText(move));
      if (move <= -kIndexMovePercent) add(m, kAlertIndexDown, PercentText(move));
      continue;
    }
    const double change = (price - reference) * 100.0 / reference;
    // A limit alert fires only on the minute the path crosses the limit, in either direction; a
    // limit of 0 turns its checks off.
    if (session.limitUp > 0) {
      if (price >= session.limitUp && before < session.limitUp) add(m, kAlertLimitUp, PercentText(change));
      if (price < session.limitUp && before >= session.limitUp) add(m, kAlertLimitUpOpened, PercentText(change));
    }
    if (session.limitDown > 0) {
      if (price <= session.limitDown && before > session.limitDown) add(m, kAlertLimitDown, PercentText(change));
      if (price > session.limitDown && before <= session.limitDown) add(m, kAlertLimitDownOpened, PercentText(change));
    }
    // The start against the previous close picks the caption: a rise from at or above it is a
    // rocket and from below it a rebound, while a fall splits at strictly above.
    if (move >= kSharpMovePercent) add(m, start >= reference ? kAlertRocket : kAlertRebound, PercentText(move));
    if (move <= -kSharpMovePercent) add(m, start > reference ? kAlertDive : kAlertDrop, PercentText(move));
    const StockId id = security.id;
    const int64_t lots = session.volumes[static_cast<size_t>(m)];
    // Example: with a mean of 1000 lots, a minute of 1200 lots or more is heavy.
    if (lots >= kHeavyMinuteFactor * meanLots) {
      const double net = MinuteFlowShare(seed, id, session.day, m, before, price);
      // The figure that raised it: the main-force net of the minute, in lots.
      const int64_t netLots = std::llround(std::fabs(net) * double(lots));
      if (net >= kHeavyFlowShare) add(m, kAlertHeavyBuying, LotsText(netLots), netLots);
      if (net <= -kHeavyFlowShare) add(m, kAlertHeavySelling, LotsText(netLots), netLots);
    }
    // Hash slots 0, 1 and 2 of each minute give separate draws for book orders, institution orders
    // and big trades; Mix64 of the same hash draws the size.
    const uint64_t book = Hash(seed, HashKind::kAlerts, id, session.day, static_cast<uint64_t>(m), 0);
    if (UnitInterval(book) < kBookOrderChance) {
      // The lowest bit of the hash picks the ask or the bid side.
      const bool ask = (book & 1) != 0;
      // The size is the mean minute's lots times 2 plus six times a second draw; the alert is kept
      // only if that size is worth at least kAlertBigOrderYuan.
      const int64_t size = static_cast<int64_t>(meanLots * (2 + UnitInterval(Mix64(book)) * 6));
      if (YuanOf(size, price) >= kAlertBigOrderYuan) add(m, ask ? kAlertBigAsk : kAlertBigBid, LotsText(size), size);
    }
    const uint64_t institution = Hash(seed, HashKind::kAlerts, id, session.day, static_cast<uint64_t>(m), 1);
    if (UnitInterval(institution) < kInstitutionChance) {
      const int64_t size = static_cast<int64_t>(lots * (0.2 + UnitInterval(Mix64(institution)) * 0.3));
      if (YuanOf(size, price) >= kAlertInstitutionYuan) {
        // The direction follows the minute's price move; an unchanged price counts as a buy.
        add(m, price >= before ? kAlertInstitutionBuy : kAlertInstitutionSell, LotsText(size), size);
      }
    }
    const uint64_t trade = Hash(seed, HashKind::kAlerts, id, session.day, static_cast<uint64_t>(m), 2);
    if (UnitInterval(trade) < kBigTradeChance) {
      const int64_t size = static_cast<int64_t>(lots * (0.1 + UnitInterval(Mix64(trade)) * 0.3));
      if (size >= kAlertBigTradeLots && YuanOf(size, price) >= kAlertBigTradeYuan) {
        add(m, price >= before ? kAlertBigBuy : kAlertBigSell, LotsText(size), size);
      }
    }
  }
  return out;
}

}  // namespace kiv::standin
