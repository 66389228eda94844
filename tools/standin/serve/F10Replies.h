// The stand-in's F10 company-information texts, served on the HTTP port as
// the F10 server (F10Ip) answers them:
//
//   /sh/{%06d code}.txt    a Shanghai security's text
//   /sz/{%06d code}.txt    a Shenzhen security's text
//
// Bodies are GBK. A text opens with a header ended by the second "☆☆☆" and
// then has its sections, each opened by "☆" + title + "☆": the seven the
// view's strip starts with (公司概况, 财务分析, 股东研究, 股本股改, 风险因素,
// 公司报道, 行业分析), then for some shares further ones, so that their
// strip wraps onto a second row, and for one share (F10LongTextStock) more
// than the view keeps. 财务分析 lists the quarters the finance reply
// (20000055) serves, 股本股改 the ex-rights events under the sub-headings
// ☆分红☆ (bonus shares) and ☆派现☆ (cash), and 公司报道 repeats the title
// ☆公司概况☆. Codes the universe does not list, in that market, get 404.
//
// The same generator makes the local text of the main dialog's F10 page
// (Data/600202.txt, which no server serves): its sixteen marked sections.
//
// Everything is a pure function of the universe, the price model and the
// clock; any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "net/StockId.h"

namespace kiv::standin {

class FinanceModel;
class HttpServer;
class PriceHistory;
class Universe;
struct Security;

// The section titles of a security's text, in order (the header's marks
// and the sub-headings not counted; a repeated title counted once).
std::vector<std::string> F10SectionTitles(const Universe& universe, const Security& security);
// The share whose text has more sections than the view keeps (23).
StockId F10LongTextStock(const Universe& universe);
// The whole text (GBK).
std::string F10Text(const Universe& universe, const Security& security, FinanceModel& finance, PriceHistory& prices,
                    int64_t nowUtc);

// Data/600202.txt: a header line, then the sixteen marked sections
// (☆最新提示☆ ... ☆关联个股☆), each a few lines, and a closing line end and
// end-of-file byte (3 bytes) that the page leaves out of the last section.
std::string F10LocalPageText();
// The sixteen titles in the page's order (strip 910's eight, then 911's).
const std::vector<std::string>& F10LocalPageTitles();

void RegisterF10Routes(HttpServer& server, const Universe& universe, FinanceModel& finance, PriceHistory& prices,
                       std::function<int64_t()> now);

}  // namespace kiv::standin
