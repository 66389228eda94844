// The written sections of a share's F10 text (GBK): each made from the
// share's own figures, as a company's page reads. What they draw on:
//
//   公司大事   the listing, the reports the finance reply (20000055) serves
//             (earnings and book value per share of the finance source)
//             and the ex-rights events, newest first, none after the clock
//   经营分析   the industry's business lines with hashed revenue shares, the
//             newest report's earnings, net profit and ratios
//   主力追踪   the main-force net inflow of the last 5, 10 and 20 day bars
//             (what the money-flow replies sum) and the 20-day change
//   分红控股   every ex-rights event (the same rows as 股本股改's table) and
//             the controlling holder (the chairman of ExecutivesOf)
//   高层管理   the executives, with duty and age
//   业内点评   the industry sector's member count, the share's rank by total
//             shares and its industry's average scores
//   关联个股   the industry sector's other members and the share's concepts
//   港澳分析   overseas listing and the connect eligibility by float value
//   附录NN     a year of reports, the newest year first
//   公司报道   the newest reports and ex-rights as dated news
//   行业分析   the industry's name, code, members and average scores
//
// Pure functions of the universe, the models and the clock; any thread.
#pragma once

#include <cstdint>
#include <string>

#include "tools/standin/market/Universe.h"

namespace kiv::standin {

class FinanceModel;
class PriceHistory;

struct F10Source {
  const Universe& universe;
  const Security& share;
  FinanceModel& finance;
  PriceHistory& prices;
  int64_t nowUtc;
};

// printf into a string (at most 511 bytes), and yyyymmdd as "yyyy-mm-dd":
// what every F10 line is written with.
std::string F10Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string F10Ymd(int32_t ymd);

// "所属行业：银行  所属地区：北京" for the profile.
std::string F10SectorLine(const Security& share);
// The body of extra section i (0 公司大事 ... 7 港澳分析, 8 on the appendices),
// lines ended by "\r\n".
std::string F10ExtraBody(const F10Source& source, int i);
// The bodies of 公司报道 (before its repeated title) and of the repeated
// 公司概况 inside it, and of 行业分析.
std::string F10NewsBody(const F10Source& source);
std::string F10ProfileSupplement(const Security& share);
std::string F10IndustryBody(const F10Source& source);

}  // namespace kiv::standin
