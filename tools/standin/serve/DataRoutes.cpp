#include "tools/standin/serve/DataRoutes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/sys/CodePage.h"
#include "tools/standin/market/Executives.h"
#include "tools/standin/market/Hash.h"
#include "tools/standin/market/MarketTime.h"
#include "tools/standin/market/PriceHistory.h"
#include "tools/standin/market/Universe.h"
#include "tools/standin/serve/HttpServer.h"

namespace kiv::standin {

// Texts go out as UTF-8, whatever the program's narrow character set: the
// literals below carry the u8 prefix.
namespace {

std::vector<const Security*> Shares(const Universe& universe, size_t limit) {
  std::vector<const Security*> out;
  for (const Security& s : universe.Securities()) {
    if (out.size() >= limit) break;
    if (IsAShareGroup(s.group)) out.push_back(&s);
  }
  return out;
}

std::string Code6(unsigned code) {
  char text[16];
  std::snprintf(text, sizeof(text), "%06u", code);
  return text;
}

std::string Date(int back) {
  // Fixed dates for the texts made without a clock: the stand-in's texts
  // do not depend on the wall clock.
  char text[32];
  std::snprintf(text, sizeof(text), "2026-%02d-%02d", 3 - back / 28, 28 - back % 28);
  return text;
}

std::string DayText(int64_t stampUtc) {
  const BeijingDateTime t = ToBeijing(stampUtc);
  char text[16];
  std::snprintf(text, sizeof(text), "%04d-%02d-%02d", t.year, t.month, t.day);
  return text;
}

std::string YuanText(int32_t priceX10000) {
  char text[32];
  std::snprintf(text, sizeof(text), "%.2f", priceX10000 / 10000.0);
  return text;
}

// A share's whole days closed by the clock (today's forming bar left out),
// oldest first.
std::vector<MarketBar> ClosedDays(PriceHistory& prices, const Security& security, int64_t nowUtc, int count) {
  std::vector<MarketBar> bars = prices.Bars(security.id, BarPeriod::kDay, nowUtc, count + 1);
  if (!bars.empty() && bars.back().time > nowUtc) bars.pop_back();
  if (bars.size() > size_t(count)) bars.erase(bars.begin(), bars.end() - count);
  return bars;
}

// Who made insider change i of a share (UTF-8): one of the company's
// executives (ExecutivesOf, the people its F10 text names), and the person
// who traded, the executive or a spouse or child (the child with the
// executive's surname).
struct InsiderPerson {
  std::string trader, insider, duty, relation;
  bool controller = false;  // the chairman, the company's controller, trading himself
};
InsiderPerson InsiderPersonOf(uint64_t seed, const Security* security, unsigned code, int i) {
  const uint64_t h = Mix64((uint64_t(code) << 8) + uint64_t(i) + 0x1D5u);
  InsiderPerson p;
  std::string insider = PersonName(h), duty = u8"董事";
  if (security) {
    const std::vector<Executive> executives = ExecutivesOf(seed, *security);
    const size_t who = h % executives.size();
    const Executive& e = executives[who];
    insider = e.name;
    duty = GbkToUtf8(e.duty);
    p.controller = who == 0;
  }
  const uint64_t kin = (h >> 20) % 10;
  p.controller = p.controller && kin < 6;
  std::string trader = insider;
  if (kin >= 8) trader = PersonName(Mix64(h), SurnameOf(insider));
  else if (kin >= 6) trader = PersonName(Mix64(h));
  p.trader = GbkToUtf8(trader);
  p.insider = GbkToUtf8(insider);
  p.duty = duty;
  p.relation = kin >= 8 ? u8"子女" : kin >= 6 ? u8"配偶" : u8"本人";
  return p;
}

// The shares the chairman, the company's controller, holds in his own name:
// three to seven tenths of the stake F10 says he holds directly and
// indirectly (ControllerPercentOf), whole hundreds, at most 2 000 000 000
// (the list reads the count as a 32-bit number).
int64_t ControllerOwnShares(const Security& s) {
  const double part = 0.3 + double(Mix64(s.id + 79) % 41) / 100.0;
  const double shares = double(s.totalShares) * ControllerPercentOf(s) / 100.0 * part;
  return std::min<int64_t>(kMaxControllerOwnShares, static_cast<int64_t>(std::llround(shares / 100.0)) * 100);
}

// One insider change: record i of a share, dated `date` at `price` (yuan
// text). Its size is a small hashed share of the company's total shares, and
// 变动比例 is that size over the total shares in percent, always with four
// decimals, so that every record shows at one scale. 变动人姓名 names the
// person who traded, 董监高姓名 the executive, 变动原因 how. 变动后持股 is
// a small holding, a few times the trade, but the controller's own shares
// (ControllerOwnShares) when he traded himself.
std::string InsiderRecord(uint64_t seed, const Security* security, unsigned code, const std::string& nameUtf8,
                          unsigned market, int i, const std::string& date = std::string(),
                          const std::string& price = std::string()) {
  const int64_t total = security && security->totalShares > 0 ? security->totalShares : 100000000;
  // 0.001 % to 0.05 % of the company, whole hundreds of shares.
  const uint64_t h = (uint64_t(code) * 2654435761u + uint64_t(i) * 40503u) % 1000;
  const int64_t size = std::max<int64_t>(100, total * (1 + 49 * int64_t(h) / 1000) / 100000 / 100 * 100);
  const int64_t shares = (i % 2 ? -1 : 1) * size;
  char ratio[32];
  std::snprintf(ratio, sizeof(ratio), "%.4f", 100.0 * double(size) / double(total));
  const InsiderPerson person = InsiderPersonOf(seed, security, code, i);
  const int64_t heldAfter =
      person.controller && security ? ControllerOwnShares(*security) : size * (3 + int64_t(h % 17)) + shares;
  std::string r = "{";
  auto add = [&r](const char* key, const std::string& value, bool last = false) {
    r += std::string("\"") + key + "\":\"" + value + "\"" + (last ? "" : ",");
  };
  add("stockid", Code6(code));
  add("stockname", nameUtf8);
  add("changename", person.trader);
  add("changedate", date.empty() ? Date(i) : date);
  add("changecount", std::to_string(shares));
  add("avgprice", price.empty() ? std::to_string(10 + i) + ".50" : price);
  add("changereason", h % 3 == 0 ? u8"竞价交易" : u8"二级市场买卖");
  add("changeper", ratio);
  add("savecount", std::to_string(heldAfter));
  add("djgname", person.insider);
  add("djgduty", person.duty);
  add("djgrelation", person.relation);
  add("markettype", std::to_string(market), true);
  return r + "}";
}

std::string InsiderText(const std::vector<std::string>& records) {
  std::string text = "{\"NSize\":" + std::to_string(records.size()) + ",\"Data\":[";
  for (size_t i = 0; i < records.size(); ++i) text += (i ? "," : "") + records[i];
  return text + "]}";
}

HttpResponse Text(std::string body) {
  HttpResponse response;
  response.body = std::move(body);
  return response;
}

}  // namespace

int InsiderChangeCountOf(unsigned code) { return static_cast<int>((code * 2654435761u) >> 30); }

std::string InsiderChangesText(const Universe& universe, unsigned code) {
  const Security* security = universe.Find(code);
  const std::string name = security ? GbkToUtf8(security->name) : "";
  const unsigned market = security ? (security->id >> 24) : (code >= 600000 ? 1 : 2);
  std::vector<std::string> records;
  for (int i = 0; i < InsiderChangeCountOf(code); ++i) {
    records.push_back(InsiderRecord(universe.Seed(), security, code, name, market, i));
  }
  return InsiderText(records);
}

std::string InsiderChangesText(const Universe& universe, PriceHistory& prices, unsigned code, int64_t nowUtc) {
  const Security* security = universe.Find(code);
  if (!security) return InsiderChangesText(universe, code);
  const std::string name = GbkToUtf8(security->name);
  // Newest first, one every twenty trading days back from the last close,
  // at that day's close.
  const int count = InsiderChangeCountOf(code);
  const std::vector<MarketBar> bars = prices.Bars(security->id, BarPeriod::kDay, nowUtc, 20 * count + 2);
  std::vector<std::string> records;
  for (int i = 0; i < count; ++i) {
    const int at = static_cast<int>(bars.size()) - 2 - 20 * i;
    if (at < 0) break;
    const BeijingDateTime t = ToBeijing(bars[at].time);
    char date[16], price[32];
    std::snprintf(date, sizeof(date), "%04d-%02d-%02d", t.year, t.month, t.day);
    std::snprintf(price, sizeof(price), "%.2f", bars[at].close / 10000.0);
    records.push_back(InsiderRecord(universe.Seed(), security, code, name, security->id >> 24, i, date, price));
  }
  return InsiderText(records);
}

std::string RecentInsiderChangesText(const Universe& universe) {
  std::vector<std::string> records;
  int i = 0;
  for (const Security* s : Shares(universe, kRecentInsiderChanges)) {
    records.push_back(InsiderRecord(universe.Seed(), s, s->id & 0xFFFFFF, GbkToUtf8(s->name), s->id >> 24, i++));
  }
  return InsiderText(records);
}

std::string RecentInsiderChangesText(const Universe& universe, PriceHistory& prices, int64_t nowUtc) {
  // Newest first: two records a day over the last six whole trading days
  // closed by the clock (the Shanghai index's days), each day's two shares
  // drawn from the whole market's A shares that closed that day, each at
  // its close then and a trade of its own (its record number from the day).
  std::vector<const Security*> shares;
  for (const Security& s : universe.Securities()) {
    if (IsAShareGroup(s.group)) shares.push_back(&s);
  }
  const Security* index = universe.Find(MakeStockId(1, kMarketShanghai));
  if (shares.empty() || index == nullptr) return RecentInsiderChangesText(universe);
  const int perDay = 2;
  const std::vector<MarketBar> days = ClosedDays(prices, *index, nowUtc, kRecentInsiderChanges / perDay);
  std::vector<std::string> records;
  for (auto d = days.rbegin(); d != days.rend(); ++d) {
    const int64_t day = (d->time + kBeijingOffsetSeconds) / 86400;
    std::vector<const Security*> taken;
    for (int k = 0; k < perDay; ++k) {
      const uint64_t h = Mix64(universe.Seed() ^ (uint64_t(day) * 2 + uint64_t(k) + 0x5A17u));
      for (size_t tries = 0; tries < shares.size(); ++tries) {
        const Security* s = shares[(h + tries * 7919) % shares.size()];
        if (std::find(taken.begin(), taken.end(), s) != taken.end()) continue;
        const std::vector<MarketBar> bar = prices.Bars(s->id, BarPeriod::kDay, d->time, 1);
        if (bar.empty() || bar.back().time != d->time) continue;  // not listed yet, or suspended that day
        taken.push_back(s);
        const int i = static_cast<int>(day % 5000) * perDay + k;
        records.push_back(InsiderRecord(universe.Seed(), s, s->id & 0xFFFFFF, GbkToUtf8(s->name), s->id >> 24, i,
                                        DayText(d->time), YuanText(bar.back().close)));
        break;
      }
    }
  }
  return InsiderText(records);
}

std::string NewsText() {
  std::string text = "\"";
  for (int i = 0; i < kNewsRecords; ++i) {
    if (i) text += "^^";
    text += std::to_string(9000 + i) + u8"^市场要闻第" + std::to_string(i + 1) + u8"条^2026-03-16 0" +
            std::to_string(9 - i % 10) + ":30";
  }
  return text + "\"";
}

std::string NewsText(int64_t nowUtc) {
  // Newest first, every 47 minutes back from the clock's hour.
  const int64_t hour = nowUtc - ((nowUtc % 3600) + 3600) % 3600;
  std::string text = "\"";
  for (int i = 0; i < kNewsRecords; ++i) {
    if (i) text += "^^";
    const int64_t stamp = hour - int64_t(i) * 47 * 60;
    const BeijingDateTime t = ToBeijing(stamp);
    char when[32];
    std::snprintf(when, sizeof(when), "%04d-%02d-%02d %02d:%02d", t.year, t.month, t.day, t.hour, t.minute);
    text += std::to_string(9000 + i) + u8"^市场要闻第" + std::to_string(i + 1) + u8"条^" + when;
  }
  return text + "\"";
}

std::string HoldChangesText(const Universe& universe) {
  std::string text = u8"机构持股变动^^^";
  int i = 0;
  for (const Security* s : Shares(universe, kHoldChangeRecords)) {
    if (i) text += "^^";
    text += Code6(s->id & 0xFFFFFF) + "^" + GbkToUtf8(s->name) + u8"^基金" + std::to_string(i + 1) + u8"^增持^2009-4^" +
            std::to_string(100000 * (i + 1)) + "^" + std::to_string(5000 * (i + 1)) + "^1.2^0.3^12.50^" +
            std::to_string(1250000 * (i + 1)) + "^2009-12-31";
    ++i;
  }
  return text + "\"";
}

std::string DealInfoText(const Universe& universe) {
  std::string text = u8"大宗交易^^^";
  int i = 0;
  for (const Security* s : Shares(universe, kDealRecords)) {
    if (i) text += "^^";
    text += "2026-03-1" + std::to_string(i) + "^" + Code6(s->id & 0xFFFFFF) + "^" + GbkToUtf8(s->name) +
            "^10.00^10.20^-1.96^" + std::to_string(20000 * (i + 1)) + "^" + std::to_string(200000 * (i + 1)) +
            u8"^机构专用^营业部" + std::to_string(i + 1) + u8"^A股^ ";
    ++i;
  }
  return text;
}

std::string DealInfoText(const Universe& universe, PriceHistory& prices, int64_t nowUtc) {
  // One deal a day over the last whole days closed by the clock, newest
  // first, at a small discount to that day's close.
  std::string text = u8"大宗交易^^^";
  int i = 0;
  for (const Security* s : Shares(universe, kDealRecords)) {
    const std::vector<MarketBar> days = ClosedDays(prices, *s, nowUtc, i + 1);
    if (i) text += "^^";
    const int32_t close = days.empty() ? 102000 : days.front().close;
    const int32_t tick = s->priceDecimals == 3 ? 10 : 100;
    const int32_t price = std::max(tick, (close - close * (1 + i) / 100) / tick * tick);
    char premium[32];
    std::snprintf(premium, sizeof(premium), "%.2f", 100.0 * (double(price) - close) / close);
    const int64_t lots = 20000 * (i + 1);
    text += (days.empty() ? Date(i) : DayText(days.front().time)) + "^" + Code6(s->id & 0xFFFFFF) + "^" +
            GbkToUtf8(s->name) + "^" + YuanText(price) + "^" + YuanText(close) + "^" + premium + "^" +
            std::to_string(lots) + "^" + std::to_string(int64_t(std::llround(lots * (price / 10000.0)))) +
            u8"^机构专用^营业部" + std::to_string(i + 1) + u8"^A股^ ";
    ++i;
  }
  return text;
}

void RegisterDataRoutes(HttpServer& server, const Universe& universe, PriceHistory* prices,
                        std::function<int64_t()> now) {
  const Universe* u = &universe;
  server.Route(kInsiderChangesPrefix, [u, prices, now](const HttpRequest& request) {
    // "/getdata&36865&&1&&0&&2000&&600000&" or "...&&4&&0&&200&&from&to&"
    const std::string& path = request.rawPath;
    if (path.rfind("/getdata&36865&&4&&", 0) == 0) {
      return Text(prices && now ? RecentInsiderChangesText(*u, *prices, now()) : RecentInsiderChangesText(*u));
    }
    const size_t end = path.size() >= 2 ? path.rfind('&', path.size() - 2) : std::string::npos;
    const unsigned code = end == std::string::npos ? 0 : unsigned(std::strtoul(path.c_str() + end + 1, nullptr, 10));
    if (prices && now) return Text(InsiderChangesText(*u, *prices, code, now()));
    return Text(InsiderChangesText(*u, code));
  });
  const std::string base = kWebServicePrefix;
  server.Route(base + "GetStockNewsListToString",
               [now](const HttpRequest&) { return Text(now ? NewsText(now()) : NewsText()); });
  server.Route(base + "GetJgHoldChangeToString", [u](const HttpRequest&) { return Text(HoldChangesText(*u)); });
  server.Route(base + "GetDealPublicInfoToString", [u, prices, now](const HttpRequest&) {
    return Text(prices && now ? DealInfoText(*u, *prices, now()) : DealInfoText(*u));
  });
}

}  // namespace kiv::standin
