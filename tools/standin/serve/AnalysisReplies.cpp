/*
 * Builds the replies of a security's analysis panes: an aggregate's market summary, an index's
 * point contributions, net money flow over four windows, a generated commentary, the session's
 * alerts, and its big trades. Each builder reads the asked security from the request and takes its
 * session, bars or quote from PriceHistory. IndexLevels reshapes these for the securities it
 * computes from members, and AllShares supplies member quotes and books. Each builder writes one
 * group wrapped by GroupReply, and an unknown security or missing session gives an empty pack.
 * Prices arrive as x10000 and the market pane sends thousandths.
 */
#include "tools/standin/serve/AnalysisReplies.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "net/FieldIds.h"
#include "platform/sys/CodePage.h"
#include "tools/standin/market/Alerts.h"
#include "tools/standin/market/Hash.h"
#include "tools/standin/market/Intraday.h"
#include "tools/standin/market/MarketTime.h"
#include "tools/standin/serve/BarReplies.h"
#include "tools/standin/serve/ReplyBuilder.h"
#include "tools/standin/serve/ReplyIds.h"

namespace kiv::standin {

namespace {

constexpr int32_t kPaneGroupIndexMarket = 100010064;
constexpr int32_t kPaneFieldOpen = 300000006, kPaneFieldHigh = 300000007, kPaneFieldLow = 300000008;
constexpr int32_t kPaneFieldVolume = 500000010, kPaneFieldAmount = 500000011;
constexpr int32_t kPaneFieldSuspended = 200000020, kPaneFieldRising = 200000021, kPaneFieldFalling = 200000022,
                  kPaneFieldUnchanged = 200000023;
constexpr int32_t kPaneFieldBidTotal = 300000107, kPaneFieldAskTotal = 300000108;
constexpr int32_t kPaneFieldBidRatio = 300000111, kPaneFieldTurnover = 300000113;

constexpr int32_t kPaneGroupContribution = 100010058, kPaneGroupContributionRows = 100010044;
constexpr int32_t kPaneFieldListFlag = 200000013, kPaneFieldContribution = 300000123;

constexpr int32_t kPaneGroupNetFlow = 100010062;
constexpr int32_t kPaneFieldFlows[4][2] = {
    {500000017, 500000018}, {500000019, 500000020}, {500000021, 500000022}, {500000023, 500000024}};
constexpr int32_t kPaneFieldFlowRatios[4] = {300000135, 300000136, 300000137, 300000138};
constexpr int kPaneFlowWindows[4] = {1, 5, 10, 20};

constexpr int32_t kPaneGroupCommentary = 100010069, kPaneFieldCommentary = 700000021;

constexpr int32_t kPaneGroupAlerts = 100010055, kPaneGroupAlertRows = 100010039;
constexpr int32_t kPaneFieldAlertCount = 200000014, kPaneFieldAlertTime = 300000025, kPaneFieldAlertKind = 300000109,
                  kPaneFieldAlertText = 700000018;

constexpr int32_t kPaneGroupBigTrades = 100010061;
constexpr int32_t kPaneFieldTradeMinute = 200000019, kPaneFieldTradeLots = 300000128, kPaneFieldTradeSide = 200000009;

// Saturates instead of wrapping, so 3,000,000,000 becomes INT32_MAX.
int32_t NarrowToInt32(int64_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }
// Rounds half away from zero: 123456 gives 12346 and -123455 gives -12346.
int32_t ToThousandths(int32_t priceX10000) {
  return priceX10000 >= 0 ? (priceX10000 + 5) / 10 : (priceX10000 - 5) / 10;
}
int32_t TruncatedRatio(double value) {
  if (!std::isfinite(value)) return 0;
  return NarrowToInt32(static_cast<int64_t>(std::trunc(std::clamp(value, -2.0e9, 2.0e9))));
}

// The field parameter lets the big-trade pane read its id from FIELD_FIRST_ROW instead.
const Security* AskedSecurity(const Universe& universe, const KivNetPack& request, int32_t field = FIELD_STOCK_ID) {
  KivNetPack query(request);
  return universe.Find(static_cast<StockId>(query.GetInt32(field, 0)));
}

// The security's session at the clock, the nine indices' on their own levels.
bool PaneSessionOf(PriceHistory& history, IndexLevels& indices, const Security& security, int64_t nowUtc,
                   IntradaySession* out) {
  // Securities that IndexLevels computes get their session reshaped to their own levels. Other
  // securities keep the session from the history.
  if (!history.SessionAt(security.id, nowUtc, out)) return false;
  if (indices.Computes(security.id)) indices.ShapeSession(security.id, nowUtc, *out);
  return true;
}

bool TradesAsAggregate(const Security& security) {
  return IsIndexGroup(security.group) || IsSectorGroup(security.group);
}

// The lots resting on each side of every quoted share's five levels at the
// clock: the books its own quote reply shows (none before the open).
struct BookLots {
  int64_t bid = 0;
  int64_t ask = 0;
};
// Pairs the i-th ShareDays with the i-th session, so At and SessionsAt must list the same shares
// in the same order. The loop stops at the shorter list. Sessions that have not opened are
// skipped, so the map is empty before the open.
std::unordered_map<const Security*, BookLots> MemberBooks(uint64_t seed, AllShares& shares, int64_t nowUtc) {
  std::unordered_map<const Security*, BookLots> out;
  const std::shared_ptr<const std::vector<ShareDays>> days = shares.At(nowUtc);
  const std::vector<IntradaySession> sessions = shares.SessionsAt(nowUtc);
  for (size_t i = 0; i < days->size() && i < sessions.size(); ++i) {
    const IntradaySession& session = sessions[i];
    if (!session.opened) continue;
    const StockId id = (*days)[i].security->id;
    // The member is a share, so its trades and quote are made as non-aggregate.
    const SessionQuote quote = QuoteOfSession(seed, id, session, SessionTrades(seed, id, session, false), false);
    BookLots lots;
    for (const SessionBookLevel& level : quote.levels) {
      lots.bid += level.bidVolume;
      lots.ask += level.askVolume;
    }
    out.emplace((*days)[i].security, lots);
  }
  return out;
}

// Every quoted A share's quote at the clock, as its own quote reply gives it.
std::unordered_map<const Security*, MarketQuote> MemberQuotes(AllShares& shares, int64_t nowUtc) {
  // Unquoted shares are left out, so a lookup for them finds nothing.
  std::unordered_map<const Security*, MarketQuote> out;
  const std::shared_ptr<const std::vector<ShareDays>> days = shares.At(nowUtc);
  for (const ShareDays& share : *days) {
    if (share.quoted) out.emplace(share.security, share.quote);
  }
  return out;
}

// Each byte becomes one code unit, which fits the ASCII digits and signs that TwoDecimals and
// to_string produce.
std::u16string Ascii16(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// Formats a value with two decimals, for example 3.1 as "3.10".
std::string TwoDecimals(double value) {
  char text[48];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

}  // namespace

// Only indices and sectors get a reply. Their quote comes from the reshaped session with aggregate
// trades, and the breadth, book totals and turnover come from the members.
KivNetPack BuildIndexMarketReply(const Universe& universe, PriceHistory& history, IndexLevels& indices,
                                 AllShares& shares, const KivNetPack& request, int64_t nowUtc) {
  const Security* security = AskedSecurity(universe, request);
  if (security == nullptr || !TradesAsAggregate(*security)) return KivNetPack();
  IntradaySession session;
  if (!PaneSessionOf(history, indices, *security, nowUtc, &session)) return KivNetPack();
  const uint64_t seed = universe.Seed();
  const SessionQuote quote =
      QuoteOfSession(seed, security->id, session, SessionTrades(seed, security->id, session, true), true);
  KivNetPack group;
  group.SetInt32(static_cast<int32_t>(security->id), FIELD_STOCK_ID, 0);
  SetFixedText(group, security->name, kStockNameFieldSize, FIELD_STOCK_NAME, 0);
  group.SetInt32(ToThousandths(quote.previousClose), FIELD_PREV_CLOSE, 0);
  group.SetInt32(ToThousandths(quote.open), kPaneFieldOpen, 0);
  group.SetInt32(ToThousandths(quote.high), kPaneFieldHigh, 0);
  group.SetInt32(ToThousandths(quote.low), kPaneFieldLow, 0);
  group.SetInt32(ToThousandths(quote.last), FIELD_LAST_PRICE, 0);
  group.SetInt64(quote.volume, kPaneFieldVolume, 0);
  group.SetInt64(quote.amount, kPaneFieldAmount, 0);
  int rising = 0, falling = 0, unchanged = 0, suspended = 0;
  int64_t bid = 0, ask = 0;
  double floatShares = 0;
  IndexMoves moves;
  // If no member moves are available, every count and total stays zero but the group is still
  // sent.
  if (indices.MovesAt(security->id, nowUtc, &moves)) {
    const std::unordered_map<const Security*, MarketQuote> quotes = MemberQuotes(shares, nowUtc);
    // Books are built only after the open, and before that the bid and ask totals stay 0.
    const std::unordered_map<const Security*, BookLots> books =
        moves.opened ? MemberBooks(seed, shares, nowUtc) : std::unordered_map<const Security*, BookLots>();
    for (const MemberMove& m : moves.members) {
      // Untraded members count only as suspended and add nothing to float shares or book totals.
      if (!m.traded) {
        ++suspended;
        continue;
      }
      floatShares += double(m.security->floatShares);
      const auto found = quotes.find(m.security);
      // A traded member without a quote is counted against a default MarketQuote.
      const MarketQuote quote = found != quotes.end() ? found->second : MarketQuote();
      if (quote.last > quote.previousClose) {
        ++rising;
      } else if (quote.last < quote.previousClose) {
        ++falling;
      } else {
        ++unchanged;
      }
      const auto book = books.find(m.security);
      if (book != books.end()) {
        bid += book->second.bid;
        ask += book->second.ask;
      }
    }
  }
  group.SetInt16(static_cast<int16_t>(suspended), kPaneFieldSuspended, 0);
  group.SetInt16(static_cast<int16_t>(rising), kPaneFieldRising, 0);
  group.SetInt16(static_cast<int16_t>(falling), kPaneFieldFalling, 0);
  group.SetInt16(static_cast<int16_t>(unchanged), kPaneFieldUnchanged, 0);
  group.SetInt32(NarrowToInt32(bid), kPaneFieldBidTotal, 0);
  group.SetInt32(NarrowToInt32(ask), kPaneFieldAskTotal, 0);
  // For example, bid 600 and ask 400 give (200 / 1000) x 100000 = 20000.
  group.SetInt32(bid + ask > 0 ? TruncatedRatio(double(bid - ask) / double(bid + ask) * 100000.0) : 0,
                 kPaneFieldBidRatio, 0);
  // For example, volume 1,000,000 and float 1e9 give 1e8 / 1e9 x 100000 = 10000.
  group.SetInt32(floatShares > 0 ? TruncatedRatio(double(quote.volume) * 100.0 / floatShares * 100000.0) : 0,
                 kPaneFieldTurnover, 0);
  return GroupReply(group, kPaneGroupIndexMarket);
}

// Scores each traded, quoted member by the points it adds to the index: the level before, times
// its weight, times its change, over the total weight. It then lists the largest positive and the
// most negative scores, up to kContributionRows of each.
KivNetPack BuildContributionReply(IndexLevels& indices, AllShares& shares, const KivNetPack& request, int64_t nowUtc) {
  KivNetPack query(request);
  const StockId index = static_cast<StockId>(query.GetInt32(FIELD_STOCK_ID, 0));
  const int32_t selector = query.GetInt32(FIELD_SELECTOR, 0);
  IndexMoves moves;
  // A total weight of zero or less would divide by zero below, so it gives an empty pack.
  if (!indices.MovesAt(index, nowUtc, &moves) || moves.totalWeight <= 0) return KivNetPack();
  struct Row {
    const Security* security;
    int32_t thousandths;
  };
  const std::unordered_map<const Security*, MarketQuote> quotes = MemberQuotes(shares, nowUtc);
  std::vector<Row> rows;
  for (const MemberMove& m : moves.members) {
    const auto quote = quotes.find(m.security);
    if (!m.traded || quote == quotes.end() || quote->second.previousClose <= 0) continue;
    // For example, level 3000, weight 2, total weight 100 and a change of 0.01 give 0.6 points,
    // which is 600 thousandths.
    const double change = double(quote->second.last) / quote->second.previousClose - 1.0;
    const double points = moves.before * m.weight * change / moves.totalWeight;
    const int32_t thousandths = NarrowToInt32(std::llround(points * 1000.0));
    // Members that round to 0 are dropped, so they are in neither list.
    if (thousandths != 0) rows.push_back(Row{m.security, thousandths});
  }
  // Descending, ties by code, so that the order is total.
  std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
    return a.thousandths != b.thousandths ? a.thousandths > b.thousandths : a.security->id < b.security->id;
  });
  const size_t positives =
      static_cast<size_t>(std::count_if(rows.begin(), rows.end(), [](const Row& r) { return r.thousandths > 0; }));
  // After the descending sort the positives come first, so the front rows are the largest.
  std::vector<Row> listed(rows.begin(), rows.begin() + std::min<size_t>(positives, kContributionRows));
  const size_t negatives = rows.size() - positives;
  // The negatives come last, so their tail is the most negative and stays in descending order.
  // With 3 positives, 15 negatives and a limit of 10, rows 0 to 2 and 8 to 17 are listed.
  listed.insert(listed.end(), rows.end() - std::min<size_t>(negatives, kContributionRows), rows.end());
  KivNetPack list;
  for (size_t i = 0; i < listed.size(); ++i) {
    const int32_t row = static_cast<int32_t>(i);
    SetFixedText(list, listed[i].security->name, kStockNameFieldSize, FIELD_STOCK_NAME, row);
    list.SetInt32(listed[i].thousandths, kPaneFieldContribution, row);
  }
  KivNetPack group;
  group.SetInt16(static_cast<int16_t>(selector < 0 ? -1 : 0), kPaneFieldListFlag, 0);  // 65535 as 16 bits
  group.SetPack(list, kPaneGroupContributionRows, 0);
  return GroupReply(group, kPaneGroupContribution);
}

// For windows of 1, 5, 10 and 20 sessions, sums the inflow, outflow and amount of the day bars
// since the oldest session in the window, and sends the net flow's share of the amount.
KivNetPack BuildNetFlowReply(const Universe& universe, PriceHistory& history, IndexLevels& indices,
                             const KivNetPack& request, int64_t nowUtc) {
  const Security* security = AskedSecurity(universe, request);
  if (security == nullptr) return KivNetPack();
  // The day bars the chart shows (a sector's turnover its members').
  const std::vector<MarketBar> bars =
      ServedBars(history, &indices, security->id, BarPeriod::kDay, nowUtc, kPaneFlowWindows[3]);
  // The windows are the market's sessions up to the clock (today's from its
  // 09:30): a share suspended today has no flow of the day.
  const std::vector<int64_t>& days = history.TradingDays();
  const MarketInstant now = MarketInstantOf(nowUtc);
  // Counts the trading days up to and including today.
  size_t sessions = static_cast<size_t>(std::upper_bound(days.begin(), days.end(), now.day) - days.begin());
  const BeijingDateTime local = ToBeijing(nowUtc);
  // Before 09:30 today's session has not begun, so at 09:00 on a trading day the one-session
  // window is yesterday's.
  if (sessions > 0 && days[sessions - 1] == now.day && local.hour * 60 + local.minute < 9 * 60 + 30) --sessions;
  KivNetPack group;
  group.SetInt32(static_cast<int32_t>(security->id), FIELD_STOCK_ID, 0);
  for (int w = 0; w < 4; ++w) {
    double in = 0, out = 0, amount = 0;
    const size_t window = std::min(sessions, static_cast<size_t>(kPaneFlowWindows[w]));
    // An empty window uses INT64_MAX, so no bar qualifies and every value is 0.
    const int64_t oldest = window > 0 ? CloseStampOf(days[sessions - window]) : INT64_MAX;
    size_t take = 0;
    while (take < bars.size() && bars[bars.size() - 1 - take].time >= oldest) ++take;
    for (size_t i = bars.size() - take; i < bars.size(); ++i) {
      in += double(bars[i].flowIn);
      out += double(bars[i].flowOut);
      amount += double(bars[i].amount);
    }
    group.SetInt64(static_cast<int64_t>(in), kPaneFieldFlows[w][0], 0);
    group.SetInt64(static_cast<int64_t>(out), kPaneFieldFlows[w][1], 0);
    // For example, in 300, out 100 and amount 1000 give 200 / 1000 x 10000 = 2000.
    group.SetInt32(amount > 0 ? TruncatedRatio((in - out) / amount * 10000.0) : 0, kPaneFieldFlowRatios[w], 0);
  }
  return GroupReply(group, kPaneGroupNetFlow);
}

// Writes a commentary of sentences: name, price and change, short-term signal, position against
// the 20-day average, optional five-day flow, and an optional closing line. The text is encoded as
// little-endian UTF-16 into one fixed-size field. The optional parts depend on a hash of the
// security and the day of today's bar, so the text stays the same through a day.
KivNetPack BuildCommentaryReply(const Universe& universe, PriceHistory& history, IndexLevels& indices,
                                const KivNetPack& request, int64_t nowUtc) {
  const Security* security = AskedSecurity(universe, request);
  if (security == nullptr) return KivNetPack();
  // An index's and a sector's bars and quote at their levels, made from
  // their members, as their chart and their quote show them; a share's its
  // own.
  const bool computed = indices.Computes(security->id);
  // 130 day bars are requested, and aggregates get bars shaped from their members.
  const std::vector<MarketBar> bars = history.Bars(
      security->id, BarPeriod::kDay, nowUtc, 130,
      computed ? indices.DayBarShaperOf(security->id, nowUtc, IndexLevels::OldestDayShown(BarPeriod::kDay, nowUtc, 130))
               : PriceHistory::DayBarShaper());
  MarketQuote quote;
  const bool quoted =
      computed ? indices.QuoteAt(security->id, nowUtc, &quote) : history.QuoteAt(security->id, nowUtc, &quote);
  // The text needs a bar, a quote and a positive previous close, and without them the pack is
  // empty.
  if (bars.empty() || !quoted || quote.previousClose <= 0) return KivNetPack();
  const MarketBar& today = bars.back();
  // The day number is the newest bar's time divided by 86400.
  const uint64_t h =
      Hash(universe.Seed(), HashKind::kCommentary, security->id, static_cast<uint64_t>(today.time / 86400));
  // The name is decoded from code page 936.
  std::u16string text = DecodeToUtf16(936, security->name);
  // The change is in percent, so 10.50 against 10.00 gives 5.
  const double change = (quote.last - quote.previousClose) * 100.0 / quote.previousClose;
  // A level is in points, a price in yuan. A share without a bar on a
  // trading day is suspended: it says so, and its last close is the price.
  if (!computed && history.SuspendedAt(security->id, nowUtc)) {
    text += u"今日停牌，停牌前收于" + Ascii16(TwoDecimals(quote.last / 10000.0)) + u"元。";
  } else {
    // A change that shows as 0.00 % is flat: it has no direction to name.
    const std::string shown = TwoDecimals(std::fabs(change));
    text += u"现报" + Ascii16(TwoDecimals(quote.last / 10000.0)) + (TradesAsAggregate(*security) ? u"点，" : u"元，") +
            (shown == "0.00" ? std::u16string(u"与昨收持平。")
                             : (change >= 0 ? u"上涨" : u"下跌") + Ascii16(shown) + u"%。");
  }
  // The low four bits of the signal pick the sentence, and anything but 1 to 4 gives the undecided
  // one.
  switch (today.signal & 0xF) {
    case 1: text += u"短线出现买入信号，可适当关注。"; break;
    case 4: text += u"短线维持多头格局。"; break;
    case 3: text += u"短线出现卖出信号，注意回避风险。"; break;
    case 2: text += u"短线维持空头格局。"; break;
    default: text += u"短线方向尚不明朗。"; break;
  }
  // Averages up to 20 closes, fewer when there are fewer bars. Comparing close x n with the sum
  // avoids a division.
  const size_t n = std::min<size_t>(bars.size(), 20);
  double sum = 0;
  for (size_t i = bars.size() - n; i < bars.size(); ++i) sum += bars[i].close;
  const bool above = today.close * double(n) >= sum;
  // A share has a 股价; a bond or a fund only a price.
  const bool share = IsAShareGroup(security->group) || security->group == SecurityGroup::kShBShare ||
                     security->group == SecurityGroup::kSzBShare;
  const std::u16string what = TradesAsAggregate(*security) ? u"指数" : share ? u"股价" : u"价格";
  text += what + (above ? u"运行于20日均线之上，中期趋势偏强。" : u"运行于20日均线之下，中期趋势偏弱。");
  // Bit 0 of h adds the five-day net flow, truncated to units of 10,000 by integer division.
  if (h & 1) {
    int64_t net = 0;
    for (size_t i = bars.size() - std::min<size_t>(bars.size(), 5); i < bars.size(); ++i) {
      net += bars[i].flowIn - bars[i].flowOut;
    }
    text += u"近5日主力资金" + std::u16string(net >= 0 ? u"净流入" : u"净流出") +
            Ascii16(std::to_string(std::llabs(net) / 10000)) + u"万元。";
  }
  // About a third end on an indicator, named inside its sentence and then
  // as a tag after a blank: the terminal drops such a trailing ASCII word
  // when it shows the text, which leaves whole sentences.
  if ((h >> 8) % 3 == 0) {
    text += (h >> 16) & 1 ? u"技术上可参考MACD指标。 MACD" : u"短线可结合KDJ指标研判。 KDJ";
  } else if ((h >> 16) & 1) {
    text += above ? u"操作上可逢低关注。" : u"操作上注意控制仓位。";
  }
  // Caps the text one unit short of the field, so at least one zero unit is left after it.
  const size_t units = std::min<size_t>(text.size(), kCommentaryFieldBytes / 2 - 1);
  std::vector<char> field(static_cast<size_t>(kCommentaryFieldBytes), '\0');
  for (size_t i = 0; i < units; ++i) {
    // The low byte goes first, so the field is UTF-16 little-endian.
    field[2 * i] = static_cast<char>(text[i] & 0xFF);
    field[2 * i + 1] = static_cast<char>(text[i] >> 8);
  }
  KivNetPack group;
  group.SetText(field.data(), kCommentaryFieldBytes, kPaneFieldCommentary, 0);
  return GroupReply(group, kPaneGroupCommentary);
}

// Lists every alert of the asked security's session. The count is capped at 32767 so it fits its
// 16-bit field.
KivNetPack BuildShortAlertsReply(const Universe& universe, PriceHistory& history, IndexLevels& indices,
                                 const KivNetPack& request, int64_t nowUtc) {
  const Security* security = AskedSecurity(universe, request);
  if (security == nullptr) return KivNetPack();
  IntradaySession session;
  if (!PaneSessionOf(history, indices, *security, nowUtc, &session)) return KivNetPack();
  const std::vector<IntradayAlert> alerts = AlertsOfSession(universe.Seed(), *security, session);
  KivNetPack rows;
  for (size_t i = 0; i < alerts.size(); ++i) {
    const int32_t row = static_cast<int32_t>(i);
    rows.SetInt32(alerts[i].hhmm, kPaneFieldAlertTime, row);
    rows.SetInt32(alerts[i].kind, kPaneFieldAlertKind, row);
    SetFixedText(rows, alerts[i].text, kAlertTextFieldBytes, kPaneFieldAlertText, row);
  }
  KivNetPack group;
  group.SetInt16(static_cast<int16_t>(std::min<size_t>(alerts.size(), 32767)), kPaneFieldAlertCount, 0);
  group.SetPack(rows, kPaneGroupAlertRows, 0);
  return GroupReply(group, kPaneGroupAlerts);
}

// Keeps the trades of at least kBigTradeLots and sends the last kMaxBigTrades of them, in the
// order SessionTrades gives.
KivNetPack BuildBigVolumeReply(const Universe& universe, PriceHistory& history, IndexLevels& indices,
                               const KivNetPack& request, int64_t nowUtc) {
  const Security* security = AskedSecurity(universe, request, FIELD_FIRST_ROW);
  if (security == nullptr) return KivNetPack();
  IntradaySession session;
  if (!PaneSessionOf(history, indices, *security, nowUtc, &session)) return KivNetPack();
  std::vector<SessionTrade> big;
  for (const SessionTrade& trade :
       SessionTrades(universe.Seed(), security->id, session, TradesAsAggregate(*security))) {
    if (trade.volume >= kBigTradeLots) big.push_back(trade);
  }
  // For example, 130 big trades with a limit of 100 start at index 30.
  const size_t from = big.size() > static_cast<size_t>(kMaxBigTrades) ? big.size() - kMaxBigTrades : 0;
  KivNetPack rows;
  for (size_t i = from; i < big.size(); ++i) {
    const int32_t row = static_cast<int32_t>(i - from);
    rows.SetInt16(static_cast<int16_t>(big[i].minute), kPaneFieldTradeMinute, row);
    rows.SetInt32(big[i].price, FIELD_LAST_PRICE, row);
    rows.SetInt32(big[i].volume, kPaneFieldTradeLots, row);
    // 1 marks a buy and 2 any other trade.
    rows.SetInt16(static_cast<int16_t>(big[i].buy ? 1 : 2), kPaneFieldTradeSide, row);
  }
  return GroupReply(rows, kPaneGroupBigTrades);
}

}  // namespace kiv::standin
