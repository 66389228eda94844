/*
 * Builds the GBK F10 company text for one security and serves it on the "/sh/" and "/sz/" routes,
 * answering 404 for a path or code that does not resolve. F10Text writes a header, then sections
 * in a fixed order: the profile for every security, and for report-bearing shares finance,
 * holders, capital, risks, reports, industry and a hash-chosen number of extra sections.
 * F10SectionTitles derives the same title list through the same HasReports and ExtraSections
 * tests, so the two must change together. Section bodies beyond the simple ones come from the
 * F10Sections generators, which share one F10Source. The local page text and its sixteen titles
 * are a fixed, separate output.
 */
#include "tools/standin/serve/F10Replies.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "tools/standin/market/Finance.h"
#include "tools/standin/market/Hash.h"
#include "tools/standin/market/MarketTime.h"
#include "tools/standin/market/PriceHistory.h"
#include "tools/standin/market/Universe.h"
#include "tools/standin/serve/F10Sections.h"
#include "tools/standin/serve/HttpServer.h"

namespace kiv::standin {

// Narrow literals here are GBK, as the F10 server's texts are.
namespace {

// The seven base titles, in the order F10Text writes its base sections; the extra titles are
// indexed by ExtraTitle and must keep the order F10ExtraBody dispatches on.
const char* const kBaseTitles[] = {"公司概况", "财务分析", "股东研究", "股本股改", "风险因素", "公司报道", "行业分析"};
const char* const kExtraTitles[] = {"公司大事", "经营分析", "主力追踪", "分红控股",
                                    "高层管理", "业内点评", "关联个股", "港澳分析"};
constexpr int kBaseCount = 7;
constexpr int kExtraCount = 8;
// Total sections for the long-text share, so it gets 23 - 7 = 16 extras: the eight named ones,
// then appendices 01 to 08.
constexpr int kLongTextSections = 23;
constexpr const char* kLineEnd = "\r\n";

// Takes the day's noon UTC rather than midnight, so a zone offset of a few hours cannot push the
// instant onto a neighbouring Beijing date.
std::string DateOfDay(int64_t day) {
  const BeijingDateTime t = ToBeijing(day * 86400 + 12 * 3600);
  return F10Format("%04d-%02d-%02d", t.year, t.month, t.day);
}

// A-share and both B-share groups carry reports; any other security gets only the header and a
// short profile.
bool HasReports(const Security& s) {
  return IsAShareGroup(s.group) || s.group == SecurityGroup::kShBShare || s.group == SecurityGroup::kSzBShare;
}

// Extra sections after the seven: 0 to 4 by the share's hash, at least 2
// for 600000 (the demo's share, whose strip wraps), every extra and
// numbered appendices for the long-text share.
int ExtraSections(const Security& s, bool longText) {
  if (longText) return kLongTextSections - kBaseCount;
  if (!HasReports(s)) return 0;
  // Hash modulo 5 gives 0 to 4 extra sections, the same on every call for a given id.
  int extra = static_cast<int>(Mix64(s.id * 0x9E3779B97F4A7C15ull + 10) % 5);
  if (StockCode(s.id) == 600000) extra = std::max(extra, 2);
  return extra;
}

// Indices past the eight named extras become numbered appendices: i = 8 gives 附录01 and i = 15
// gives 附录08.
std::string ExtraTitle(int i) {
  if (i < kExtraCount) return kExtraTitles[i];
  return F10Format("附录%02d", i - kExtraCount + 1);
}

std::string Header(const Security& s) {
  return F10Format("☆☆☆ %s(%06u) 公司资料 ☆☆☆", s.name.c_str(), StockCode(s.id)) + kLineEnd +
         "本资料由翠溪证券投顾资讯提供，仅供参考。" + kLineEnd + kLineEnd;
}

std::string Mark(const std::string& title) { return "☆" + title + "☆" + kLineEnd; }

// Listing date, sector line and share counts are written only for report-bearing shares; every
// profile ends with a blank line.
std::string Profile(const Security& s) {
  std::string t = Mark("公司概况");
  t += F10Format("公司名称：%s  证券代码：%06u", s.name.c_str(), StockCode(s.id)) + kLineEnd;
  if (HasReports(s)) {
    t += F10Format("上市日期：%s  ", F10Ymd(s.listDate).c_str()) + F10SectorLine(s) + kLineEnd;
    t += F10Format("总股本：%lld 股  流通股：%lld 股", static_cast<long long>(s.totalShares),
                   static_cast<long long>(s.floatShares)) +
         kLineEnd;
  }
  return t + kLineEnd;
}

std::string FinanceSection(const Security& s, FinanceModel& finance, int64_t now) {
  std::string t = Mark("财务分析");
  const std::vector<QuarterReport> reports = finance.Reports(s.id, now);
  // Keeps at most the four newest reports. For example, six reports give from = 2, and the loop
  // below prints indices 5, 4, 3 and 2, newest first.
  const size_t from = reports.size() > 4 ? reports.size() - 4 : 0;
  for (size_t i = reports.size(); i-- > from;) {
    const QuarterReport& r = reports[i];
    // The scores are divided as integers, so any fraction below 10000 is dropped; price and P/B
    // are scaled to two decimals.
    t += F10Format("%s  股价 %.2f  盈利 %d  偿债 %d  成长 %d  估值 %d  市净率 %.2f", F10Ymd(r.quarterEnd).c_str(),
                   r.priceX1000 / 1000.0, r.scores[0] / 10000, r.scores[1] / 10000, r.scores[2] / 10000,
                   r.scores[3] / 10000, r.periodPbX10000 / 10000.0) +
         kLineEnd;
  }
  if (reports.empty()) t += std::string("暂无财务报告。") + kLineEnd;
  return t + kLineEnd;
}

// The shareholder accounts of its newest report (ShareFinance), as the
// advice reply and the proposal show them.
std::string Holders(const Security& s, FinanceModel& finance, int64_t now) {
  std::string t = Mark("股东研究");
  // The hash is salted with +77 so this figure does not track the other per-share hashes.
  const uint64_t h = Mix64(s.id + 77);
  const std::vector<QuarterReport> reports = finance.Reports(s.id, now);
  // With no reports the account count shows as 0.
  const long long accounts = reports.empty() ? 0 : static_cast<long long>(reports.back().shareholders);
  t += F10Format("股东户数：%lld 户", accounts) + kLineEnd;
  // Bits above 20 of the hash, modulo 4000, give 30.00% to 69.99%.
  t += F10Format("前十大股东合计持股比例：%.2f%%", 30.0 + (h >> 20) % 4000 / 100.0) + kLineEnd;
  return t + kLineEnd;
}

std::string Capital(const Security& s, PriceHistory& prices, int64_t now) {
  std::string t = Mark("股本股改");
  t += F10Format("总股本：%lld 股", static_cast<long long>(s.totalShares)) + kLineEnd;
  const std::vector<ExRightsEvent> events = HasReports(s) ? prices.ExRights(s.id, now) : std::vector<ExRightsEvent>();
  t += Mark("分红");
  int bonus = 0;
  for (const ExRightsEvent& e : events) {
    if (e.bonusX1000 <= 0) continue;
    // The bonus is shown per ten shares: bonusX1000 = 300 prints 每10股送3.0股.
    t += F10Format("%s  每10股送%.1f股", DateOfDay(e.day).c_str(), e.bonusX1000 / 100.0) + kLineEnd;
    ++bonus;
  }
  if (bonus == 0) t += std::string("无送股记录。") + kLineEnd;
  t += Mark("派现");
  int cash = 0;
  for (const ExRightsEvent& e : events) {
    if (e.cashX1000 <= 0) continue;
    t += F10Format("%s  每10股派%.2f元", DateOfDay(e.day).c_str(), e.cashX1000 / 100.0) + kLineEnd;
    ++cash;
  }
  if (cash == 0) t += std::string("无派现记录。") + kLineEnd;
  return t + kLineEnd;
}

std::string Risks(const Security& s) {
  std::string t = Mark("风险因素");
  t +=
      F10Format("贝塔系数：%.2f  日波动率：%.2f%%  涨跌幅限制：%d%%", s.beta, s.volatility * 100, s.dailyLimitPercent) +
      kLineEnd;
  return t + kLineEnd;
}

std::string Reports(const F10Source& source) {
  std::string t = Mark("公司报道");
  t += F10NewsBody(source);
  // The title again, inside this section: it starts no second tab.
  t += Mark("公司概况");
  t += F10ProfileSupplement(source.share);
  return t + kLineEnd;
}

std::string Industry(const F10Source& source) { return Mark("行业分析") + F10IndustryBody(source) + kLineEnd; }

std::string Extra(const F10Source& source, int i) { return Mark(ExtraTitle(i)) + F10ExtraBody(source, i) + kLineEnd; }

// For prefix "/sh/" the path must be exactly 14 bytes: the prefix, six digits at offsets 4 to 9,
// then ".txt". Any other length, a non-digit, or a query string fails, and *code is written only
// on success.
bool ParseF10Path(const std::string& rawPath, const char* prefix, unsigned* code) {
  // "/sh/600000.txt": the prefix, six digits, ".txt", nothing more.
  const std::string p = prefix;
  if (rawPath.size() != p.size() + 10 || rawPath.compare(0, p.size(), p) != 0) return false;
  if (rawPath.compare(p.size() + 6, 4, ".txt") != 0) return false;
  unsigned value = 0;
  for (size_t i = p.size(); i < p.size() + 6; ++i) {
    const char c = rawPath[i];
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  *code = value;
  return true;
}

}  // namespace

// Returns the second kShShare in the universe's order, or 0 when fewer than two exist.
StockId F10LongTextStock(const Universe& universe) {
  // The second Shanghai share: 600000 keeps its own two-row strip.
  int seen = 0;
  for (const Security& s : universe.Securities()) {
    if (s.group == SecurityGroup::kShShare && ++seen == 2) return s.id;
  }
  return 0;
}

std::vector<std::string> F10SectionTitles(const Universe& universe, const Security& security) {
  std::vector<std::string> titles;
  // A share without reports lists only its profile title, matching F10Text's early return.
  if (!HasReports(security)) {
    titles.push_back("公司概况");
    return titles;
  }
  for (const char* title : kBaseTitles) titles.push_back(title);
  // The title list is built from ExtraSections with the same long-text test F10Text uses, so
  // titles and written sections stay the same count.
  const int extra = ExtraSections(security, security.id == F10LongTextStock(universe));
  for (int i = 0; i < extra; ++i) titles.push_back(ExtraTitle(i));
  return titles;
}

std::string F10Text(const Universe& universe, const Security& s, FinanceModel& finance, PriceHistory& prices,
                    int64_t nowUtc) {
  std::string text = Header(s) + Profile(s);
  if (!HasReports(s)) return text;
  text += FinanceSection(s, finance, nowUtc);
  text += Holders(s, finance, nowUtc);
  text += Capital(s, prices, nowUtc);
  text += Risks(s);
  // F10Source is built only after the early return, so the section generators never see a share
  // without reports.
  const F10Source source{universe, s, finance, prices, nowUtc};
  text += Reports(source);
  text += Industry(source);
  const int extra = ExtraSections(s, s.id == F10LongTextStock(universe));
  for (int i = 0; i < extra; ++i) text += Extra(source, i);
  return text;
}

const std::vector<std::string>& F10LocalPageTitles() {
  static const std::vector<std::string> titles = {
      "最新提示", "公司概况", "财务分析", "股东研究", "股本股改", "风险因素", "公司报道", "行业分析",
      "公司大事", "港澳分析", "经营分析", "主力追踪", "分红控股", "高层管理", "业内点评", "关联个股"};
  return titles;
}

// Fixed text for the main dialog's local page; it depends on no model or clock.
std::string F10LocalPageText() {
  std::string text = std::string("600202 公司资料（本地）") + kLineEnd + kLineEnd;
  int n = 0;
  for (const std::string& title : F10LocalPageTitles()) {
    text += "☆" + title + "☆" + kLineEnd;
    // Sections are numbered from 1 in the titles' order.
    text += F10Format("%s：第%d节，本节资料为示例文本。", title.c_str(), ++n) + kLineEnd;
    text += std::string("内容仅供参考，不构成投资建议。") + kLineEnd + kLineEnd;
  }
  // A closing line end and the end-of-file byte.
  return text + kLineEnd + "\x1A";
}

// The route lambdas hold raw pointers to the universe, finance and price models, so those objects
// must outlive the server's use of the routes.
void RegisterF10Routes(HttpServer& server, const Universe& universe, FinanceModel& finance, PriceHistory& prices,
                       std::function<int64_t()> now) {
  const Universe* u = &universe;
  FinanceModel* f = &finance;
  PriceHistory* p = &prices;
  const auto route = [u, f, p, now](const char* prefix, uint32_t market) {
    return [u, f, p, now, prefix, market](const HttpRequest& request) {
      HttpResponse response;
      unsigned code = 0;
      const Security* s = nullptr;
      // The lookup id puts the market in the top byte above the six-digit code. A security is
      // served only if its id's market matches the route's.
      if (ParseF10Path(request.rawPath, prefix, &code)) s = u->Find((market << 24) | code);
      if (!s || StockMarket(s->id) != market) {
        response.status = 404;
        response.body = "not found";
        return response;
      }
      response.contentType = "text/plain; charset=gbk";
      // Without a clock the text is built for time 0.
      response.body = F10Text(*u, *s, *f, *p, now ? now() : 0);
      return response;
    };
  };
  server.Route("/sh/", route("/sh/", kMarketShanghai));
  server.Route("/sz/", route("/sz/", kMarketShenzhen));
}

}  // namespace kiv::standin
