/*
 * Generates the bodies of the F10 text's report, industry and extra sections from an F10Source
 * that bundles the universe, the share, the finance and price models, and the clock. F10ExtraBody
 * maps an extra-section index to one generator: eight named ones, then yearly appendices counted
 * back from the newest report year. Dated lines from reports and ex-rights events go through
 * NewestLines, which sorts them newest first and caps the count, after lines dated later than the
 * clock's Beijing day are dropped. Figures come from the finance reports, price bars, ex-rights
 * events and per-share hashes, so repeated calls with the same inputs give the same text.
 */
#include "tools/standin/serve/F10Sections.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "tools/standin/market/Executives.h"
#include "tools/standin/market/Finance.h"
#include "tools/standin/market/Hash.h"
#include "tools/standin/market/MarketTime.h"
#include "tools/standin/market/PriceHistory.h"

namespace kiv::standin {

// Narrow literals here are GBK, as the F10 server's texts are.
namespace {

// Every line ends in CRLF, as the F10 texts do.
constexpr const char* kEnd = "\r\n";
// Caps on the lines the events and news sections keep, and on the peers listed in the
// related-shares section.
constexpr int kEventLines = 8;
constexpr int kNewsLines = 4;
constexpr int kRelatedShares = 8;
// Float value from which a share is a connect target, yuan.
constexpr double kConnectFloatValue = 5e9;

// Three business lines per industry, in the industries' order.
const char* const kBusinessLines[kIndustryCount][3] = {
    {"公司金融业务", "个人金融业务", "资金业务"},
    {"经纪业务", "投资银行业务", "资产管理业务"},
    {"寿险业务", "财产险业务", "资产管理业务"},
    {"住宅开发", "商业地产", "物业服务"},
    {"板材", "长材", "钢材贸易"},
    {"原煤开采", "洗选煤", "煤化工"},
    {"铜产品", "铝产品", "贵金属"},
    {"基础化工原料", "精细化学品", "化工新材料"},
    {"原油开采", "成品油销售", "油田技术服务"},
    {"火电", "水电", "新能源发电"},
    {"整车制造", "汽车零部件", "汽车服务"},
    {"工程机械", "通用设备", "零部件及维修"},
    {"电子元器件", "集成电路", "电子制造服务"},
    {"通信设备", "光纤光缆", "通信技术服务"},
    {"软件开发", "系统集成", "数据服务"},
    {"化学制剂", "中成药", "医药流通"},
    {"饮料及酒类", "乳制品", "休闲食品"},
    {"空调", "冰箱洗衣机", "小家电"},
    {"纺织面料", "品牌服装", "外贸出口"},
    {"房屋建筑", "基础设施", "工程设计"},
    {"水泥", "玻璃", "新型建材"},
    {"港口装卸", "航运", "仓储物流"},
    {"种子", "畜禽养殖", "饲料"},
    {"出版发行", "影视制作", "数字媒体"},
    {"百货零售", "超市连锁", "商品批发"},
    {"航空装备", "电子装备", "船舶配套"},
    {"污水处理", "固废处理", "环境工程"},
    {"供水", "燃气供应", "热力供应"},
};

// Converts a day number to a yyyymmdd integer (year * 10000 + month * 100 + day), taking noon of
// that day so the zone shift stays on the same date.
int32_t YmdOfDay(int64_t day) {
  const BeijingDateTime t = ToBeijing(day * 86400 + 12 * 3600);
  return t.year * 10000 + t.month * 100 + t.day;
}

int32_t YmdOfTime(int64_t utc) {
  const BeijingDateTime t = ToBeijing(utc);
  return t.year * 10000 + t.month * 100 + t.day;
}

// The month digits of a yyyymmdd quarter end choose the period name: month 3, 6 or 9 gives a
// quarterly or half-year name, and any other month gives the annual report.
std::string PeriodName(int32_t quarterEnd) {
  const int year = quarterEnd / 10000;
  switch (quarterEnd / 100 % 100) {
    case 3: return F10Format("%d年一季度报告", year);
    case 6: return F10Format("%d年半年度报告", year);
    case 9: return F10Format("%d年三季度报告", year);
    default: return F10Format("%d年年度报告", year);
  }
}

// Earnings (trailing four quarters) and book value per share of a report,
// the finance source's figures.
double EarningsPerShare(const QuarterReport& r) { return r.earningsPerShare; }
double BookPerShare(const QuarterReport& r) { return r.bookPerShare; }

// Joins the bonus and cash parts with "、" only when both are positive. bonusX1000 = 250 and
// cashX1000 = 120 give 每10股送2.5股、派1.20元(含税); with neither, only 每10股 remains.
std::string DividendText(const ExRightsEvent& e) {
  std::string text = "每10股";
  if (e.bonusX1000 > 0) text += F10Format("送%.1f股", e.bonusX1000 / 100.0);
  if (e.bonusX1000 > 0 && e.cashX1000 > 0) text += "、";
  if (e.cashX1000 > 0) text += F10Format("派%.2f元(含税)", e.cashX1000 / 100.0);
  return text;
}

// A body line keyed by its yyyymmdd date for sorting.
struct Dated {
  int32_t ymd;
  std::string text;
};

// The stable sort puts later dates first and keeps equal dates in insertion order, so a report and
// an event on the same day appear as they were added. At most `most` lines are written.
std::string NewestLines(std::vector<Dated> lines, int most) {
  std::stable_sort(lines.begin(), lines.end(), [](const Dated& a, const Dated& b) { return a.ymd > b.ymd; });
  std::string out;
  for (size_t i = 0; i < lines.size() && i < size_t(most); ++i) {
    out += F10Ymd(lines[i].ymd) + "  " + lines[i].text + kEnd;
  }
  return out;
}

std::string ReportLine(const Security& s, const QuarterReport& r) {
  std::string line = F10Format("披露%s：每股收益%.3f元", PeriodName(r.quarterEnd).c_str(), EarningsPerShare(r));
  const double book = BookPerShare(r);
  if (book > 0) line += F10Format("，每股净资产%.2f元", book);
  (void)s;
  return line + "。";
}

// Collects the listing date, the newest four reports at their disclosure day and the ex-rights
// events, then keeps the eight newest lines dated on or before today.
std::string Events(const F10Source& src) {
  const Security& s = src.share;
  const int32_t today = YmdOfTime(src.nowUtc);
  std::vector<Dated> lines;
  if (s.listDate > 0 && s.listDate <= today) lines.push_back({s.listDate, "公司股票上市交易。"});
  const std::vector<QuarterReport> reports = src.finance.Reports(s.id, src.nowUtc);
  for (size_t i = reports.size() > 4 ? reports.size() - 4 : 0; i < reports.size(); ++i) {
    lines.push_back({YmdOfDay(reports[i].disclosed), ReportLine(s, reports[i])});
  }
  for (const ExRightsEvent& e : src.prices.ExRights(s.id, src.nowUtc)) {
    const int32_t ymd = YmdOfDay(e.day);
    if (ymd <= today) lines.push_back({ymd, "实施权益分派：" + DividendText(e) + "，当日除权除息。"});
  }
  // This filter also drops reports whose disclosure day falls after today, which the loop above
  // adds unchecked.
  std::vector<Dated> kept;
  for (Dated& d : lines) {
    if (d.ymd <= today) kept.push_back(std::move(d));
  }
  const std::string out = NewestLines(std::move(kept), kEventLines);
  return out.empty() ? std::string("暂无公司大事。") + kEnd : out;
}

// Revenue shares of the three lines, percent x 10, adding up to 1000.
std::array<int, 3> LineShares(const Security& s) {
  const uint64_t h = Mix64(s.id * 0x2545F4914F6CDD1Dull + 31);
  const int first = 450 + static_cast<int>(h % 300);
  const int second = (1000 - first) * (55 + static_cast<int>((h >> 16) % 30)) / 100;
  return {first, second, 1000 - first - second};
}

// The revenue split is written only for an industry index inside the table; the figures after it
// come from the newest report alone.
std::string Business(const F10Source& src) {
  const Security& s = src.share;
  std::string t = F10ProfileSupplement(s);
  if (s.industry >= 0 && s.industry < kIndustryCount) {
    const std::array<int, 3> shares = LineShares(s);
    t += "主营构成（按收入）：";
    for (int i = 0; i < 3; ++i) {
      t += F10Format("%s %.1f%%%s", kBusinessLines[s.industry][i], shares[size_t(i)] / 10.0, i < 2 ? "，" : "");
    }
    t += std::string("。") + kEnd;
  }
  const std::vector<QuarterReport> reports = src.finance.Reports(s.id, src.nowUtc);
  if (reports.empty()) return t + "暂无经营数据。" + kEnd;
  const QuarterReport& r = reports.back();
  const double eps = EarningsPerShare(r);
  // Net profit is trailing EPS times share capital, shown in units of 1e8 yuan next to the capital
  // in the same unit.
  t += F10Format("报告期%s：近四季每股收益%.3f元，净利润%.2f亿元（总股本%.2f亿股）。", F10Ymd(r.quarterEnd).c_str(),
                 eps, eps * double(r.shareCapital) / 1e8, double(r.shareCapital) / 1e8) +
       kEnd;
  // A loss-maker has no P/E: "--", as the quote strip shows it.
  const std::string pe = r.peValid ? F10Format("%.2f", r.periodPeX10000 / 10000.0) : std::string("--");
  t += F10Format("期末股价%.2f元，市盈率%s，市净率%.2f。", r.priceX1000 / 1000.0, pe.c_str(),
                 r.periodPbX10000 / 10000.0) +
       kEnd;
  return t;
}

// Asks for 21 daily bars so the 20-day window can end on the newest bar while the first bar still
// serves as the base for the price change. With fewer bars, each window shrinks to what exists;
// under two bars the section reports no data.
std::string MainForce(const F10Source& src) {
  const std::vector<MarketBar> bars = src.prices.Bars(src.share.id, BarPeriod::kDay, src.nowUtc, 21);
  if (bars.size() < 2) return std::string("暂无资金数据。") + kEnd;
  std::string t;
  for (int days : {5, 10, 20}) {
    const size_t from = bars.size() > size_t(days) ? bars.size() - size_t(days) : 0;
    int64_t net = 0, amount = 0;
    for (size_t i = from; i < bars.size(); ++i) {
      net += bars[i].flowIn - bars[i].flowOut;
      amount += bars[i].amount;
    }
    // The net flow's sign picks 流入 or 流出, and its share of turnover is 0 when the window has no
    // amount. Bar closes are scaled by 10000.
    t += F10Format("近%d日主力资金净%s%.0f万元，占成交额%.2f%%。", days, net >= 0 ? "流入" : "流出",
                   std::abs(double(net)) / 1e4, amount > 0 ? 100.0 * double(net) / double(amount) : 0.0) +
         kEnd;
  }
  const MarketBar& first = bars.front();
  const MarketBar& last = bars.back();
  if (first.close > 0) {
    t += F10Format("最新价%.2f元，%s以来涨跌%+.2f%%。", last.close / 10000.0, F10Ymd(YmdOfTime(first.time)).c_str(),
                   100.0 * (double(last.close) / first.close - 1)) +
         kEnd;
  }
  return t;
}

// The first ten holders' part of the shares, percent (the 股东研究 figure).
std::string Dividends(const F10Source& src) {
  const Security& s = src.share;
  std::string t = "历年分配：";
  t += kEnd;
  int n = 0;
  // Every event the price model returns is listed here, with no check against today.
  for (const ExRightsEvent& e : src.prices.ExRights(s.id, src.nowUtc)) {
    t += F10Ymd(YmdOfDay(e.day)) + "  " + DividendText(e) + kEnd;
    ++n;
  }
  if (n == 0) t += std::string("上市以来未实施分配。") + kEnd;
  const std::vector<Executive> people = ExecutivesOf(src.universe.Seed(), s);
  const double top = TopTenHoldersPercentOf(s);
  const double holder = ControllerPercentOf(s);
  // people.front() requires ExecutivesOf to return at least one person for the share.
  t += F10Format("实际控制人：%s（现任%s），直接及间接持股%.2f%%；前十大股东合计持股%.2f%%。",
                 people.front().name.c_str(), people.front().duty.c_str(), holder, top) +
       kEnd;
  return t;
}

std::string Management(const F10Source& src) {
  std::string t;
  for (const Executive& e : ExecutivesOf(src.universe.Seed(), src.share)) {
    // Name and duty are padded by bytes, and a GBK character takes two bytes, so the columns line
    // up only by byte count.
    t += F10Format("%-8s %-10s %d岁", e.name.c_str(), e.duty.c_str(), e.age) + kEnd;
  }
  return t;
}

// The industry sector is the fourth-board security whose code is 880001 plus the industry index. A
// negative index, or a sector the universe lacks, gives null.
const Security* IndustrySector(const Universe& u, const Security& s) {
  if (s.industry < 0) return nullptr;
  return u.Find(MakeStockId(880001 + static_cast<uint32_t>(s.industry), kMarketFourthBoard));
}

std::string IndustryReview(const F10Source& src) {
  const Security& s = src.share;
  const Security* sector = IndustrySector(src.universe, s);
  if (!sector) return std::string("该品种无行业分类。") + kEnd;
  const std::vector<const Security*> members = src.universe.SectorMembers(sector->id);
  // The rank is 1 plus the members with strictly more total shares, so tied shares get the same
  // rank. For example, three larger members give rank 4.
  const size_t rank = 1 + static_cast<size_t>(std::count_if(members.begin(), members.end(), [&](const Security* m) {
                        return m->totalShares > s.totalShares;
                      }));
  std::string t = F10Format("公司属%s行业，行业内共%zu家上市公司，公司总股本%.2f亿股，居行业第%zu位。",
                            sector->name.c_str(), members.size(), s.totalShares / 1e8, rank) +
                  kEnd;
  const std::vector<QuarterReport> reports = src.finance.Reports(s.id, src.nowUtc);
  if (!reports.empty()) {
    const QuarterReport& r = reports.back();
    t += F10Format("最新报告期盈利能力得分%d，行业平均%d；成长能力得分%d，行业平均%d。", r.scores[0] / 10000,
                   r.sectorAverages[0] / 10000, r.scores[2] / 10000, r.sectorAverages[2] / 10000) +
         kEnd;
  }
  return t;
}

std::string Related(const F10Source& src) {
  const Security& s = src.share;
  std::string t;
  const Security* sector = IndustrySector(src.universe, s);
  if (sector) {
    t += F10Format("同属%s行业：", sector->name.c_str()) + kEnd;
    int n = 0;
    for (const Security* m : src.universe.SectorMembers(sector->id)) {
      if (m == &s || !IsAShareGroup(m->group)) continue;
      // Stops after eight peers, skipping the share itself and any member outside the A-share
      // groups.
      if (n++ >= kRelatedShares) break;
      t += F10Format("%06u  %s", StockCode(m->id), m->name.c_str()) + kEnd;
    }
  }
  std::string concepts;
  for (int c : s.concepts) {
    // Each concept index maps to the fourth-board security coded 882001 plus the index; a concept
    // the universe lacks is left out.
    const Security* concept = src.universe.Find(MakeStockId(882001 + static_cast<uint32_t>(c), kMarketFourthBoard));
    if (concept) concepts += (concepts.empty() ? "" : "、") + concept->name;
  }
  t += (concepts.empty() ? std::string("所属概念：无") : "所属概念：" + concepts) + "。" + kEnd;
  return t;
}

std::string Overseas(const F10Source& src) {
  const Security& s = src.share;
  std::string t = std::string("境外上市：公司未发行H股。") + kEnd;
  const std::vector<QuarterReport> reports = src.finance.Reports(s.id, src.nowUtc);
  if (reports.empty() || !IsAShareGroup(s.group)) return t + "沪深股通标的：否。" + kEnd;
  const QuarterReport& r = reports.back();
  // Float value is the newest report's close times the float shares. For example, 10.00 yuan times
  // 6e8 shares gives 6e9, at or above 5e9, so the share is marked as a connect target.
  const double value = r.priceX1000 / 1000.0 * double(s.floatShares);
  const bool shanghai = StockMarket(s.id) == kMarketShanghai;
  t +=
      F10Format("按%s收盘价%.2f元计，流通市值%.2f亿元；%s股通标的：%s。", F10Ymd(r.quarterEnd).c_str(),
                r.priceX1000 / 1000.0, value / 1e8, shanghai ? "沪" : "深", value >= kConnectFloatValue ? "是" : "否") +
      kEnd;
  return t;
}

// Appendix k covers the year k before the newest report's year, listing that year's reports in
// stored order. A year with no reports prints the not-yet-listed line.
std::string Appendix(const F10Source& src, int k) {
  const std::vector<QuarterReport> reports = src.finance.Reports(src.share.id, src.nowUtc);
  if (reports.empty()) return std::string("暂无财务报告。") + kEnd;
  const int year = reports.back().quarterEnd / 10000 - k;
  std::string t = F10Format("%d年度各期财务摘要：", year) + kEnd;
  int n = 0;
  for (const QuarterReport& r : reports) {
    if (r.quarterEnd / 10000 != year) continue;
    t += F10Format("%s  股价%.2f元  每股收益%.3f元  每股净资产%.2f元  市净率%.2f", F10Ymd(r.quarterEnd).c_str(),
                   r.priceX1000 / 1000.0, EarningsPerShare(r), BookPerShare(r), r.periodPbX10000 / 10000.0) +
         kEnd;
    ++n;
  }
  if (n == 0) t += F10Format("%d年度公司尚未上市。", year) + kEnd;
  return t;
}

}  // namespace

// Output longer than 511 bytes is cut to fit the 512-byte buffer, and vsnprintf always ends the
// text with a terminator.
std::string F10Format(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

// Splits a yyyymmdd integer into a dashed date with zero-padded month and day.
std::string F10Ymd(int32_t ymd) { return F10Format("%04d-%02d-%02d", ymd / 10000, ymd / 100 % 100, ymd % 100); }

std::string F10SectorLine(const Security& share) {
  return F10Format("所属行业：%s  所属地区：%s", IndustryName(share.industry).c_str(),
                   RegionName(share.region).c_str());
}

std::string F10ProfileSupplement(const Security& share) {
  // The range check guards the business-line table index; a share outside it gets the no-business
  // line.
  if (share.industry < 0 || share.industry >= kIndustryCount) return std::string("主营业务：无。") + kEnd;
  const auto& lines = kBusinessLines[share.industry];
  return F10Format("主营业务：%s、%s、%s。", lines[0], lines[1], lines[2]) + kEnd;
}

// Indices 0 to 7 follow the extra titles' order in F10Replies; index 8 and up gives appendix i -
// 8, counting years back from the newest report.
std::string F10ExtraBody(const F10Source& source, int i) {
  switch (i) {
    case 0: return Events(source);
    case 1: return Business(source);
    case 2: return MainForce(source);
    case 3: return Dividends(source);
    case 4: return Management(source);
    case 5: return IndustryReview(source);
    case 6: return Related(source);
    case 7: return Overseas(source);
    default: return Appendix(source, i - 8);
  }
}

// Takes the newest three reports and the ex-rights events dated on or before today, each prefixed
// with the share's name, then keeps the four newest lines after the today filter.
std::string F10NewsBody(const F10Source& src) {
  const Security& s = src.share;
  const int32_t today = YmdOfTime(src.nowUtc);
  std::vector<Dated> lines;
  const std::vector<QuarterReport> reports = src.finance.Reports(s.id, src.nowUtc);
  for (size_t i = reports.size() > 3 ? reports.size() - 3 : 0; i < reports.size(); ++i) {
    lines.push_back({YmdOfDay(reports[i].disclosed), s.name + ReportLine(s, reports[i])});
  }
  for (const ExRightsEvent& e : src.prices.ExRights(s.id, src.nowUtc)) {
    const int32_t ymd = YmdOfDay(e.day);
    if (ymd <= today) lines.push_back({ymd, s.name + "实施权益分派：" + DividendText(e) + "。"});
  }
  std::vector<Dated> kept;
  for (Dated& d : lines) {
    if (d.ymd <= today) kept.push_back(std::move(d));
  }
  const std::string out = NewestLines(std::move(kept), kNewsLines);
  return out.empty() ? std::string("暂无公司报道。") + kEnd : out;
}

// Prints the sector's own code and member count, plus the sector averages from the newest report
// when one exists.
std::string F10IndustryBody(const F10Source& src) {
  const Security* sector = IndustrySector(src.universe, src.share);
  if (!sector) return std::string("该品种无行业分类。") + kEnd;
  const size_t members = src.universe.SectorMembers(sector->id).size();
  std::string t =
      F10Format("所属行业板块：%s（%06u），共%zu家上市公司。", sector->name.c_str(), StockCode(sector->id), members) +
      kEnd;
  const std::vector<QuarterReport> reports = src.finance.Reports(src.share.id, src.nowUtc);
  if (!reports.empty()) {
    const QuarterReport& r = reports.back();
    t += F10Format("行业平均得分（%s）：盈利%d  偿债%d  成长%d  估值%d。", F10Ymd(r.quarterEnd).c_str(),
                   r.sectorAverages[0] / 10000, r.sectorAverages[1] / 10000, r.sectorAverages[2] / 10000,
                   r.sectorAverages[3] / 10000) +
         kEnd;
  }
  return t;
}

}  // namespace kiv::standin
