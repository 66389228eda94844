// The fixed texts of the two advice reports as documents (the service plan
// and the investment proposal). GBK at run time, like every literal of the
// program; compared and typed byte for byte. (The box shown when no office
// program opens a saved report is shell/look/NoOpenerText.h's.)
#pragma once

#include <cstddef>

namespace kiv {

// The service plan's heading, also its title and file name.
inline constexpr char kServicePlanTitle[] = "当前服务计划书";
// The end of the proposal's heading, after the date and the stock's name.
inline constexpr char kProposalTitleTail[] = "投资建议书";

// The proposal's two risk points, the same for every stock.
inline constexpr char kShortRiskText[] = "连续二天收盘价跌破6日均价线、且6日均价线走空";
inline constexpr char kMidRiskText[] = "连续二天收盘价跌破18日均价线，且18日均价线走平或走空";

// The market state names that end a state text; the proposal types them in
// bold. Each is three characters, six bytes.
inline constexpr const char* kMarketStateNames[] = {"强牛市", "弱牛市", "强猴市", "弱猴市", "强熊市", "弱熊市"};
inline constexpr size_t kStateNameBytes = 6;

// The proposal's heading holds the stock's name, cut at this many bytes
// (four characters).
inline constexpr size_t kProposalTitleNameBytes = 8;

// Both reports' type and tables: headings bold at 15 points over body text
// of 10.5 ("five"); tables that ask for 500 points and may fit their
// columns to their content, with half-point lines inside.
inline constexpr float kReportTitleSizePt = 15;
inline constexpr float kReportBodySizePt = 10.5f;
inline constexpr float kReportTableWidthPt = 500;
inline constexpr int kReportInsideBorderEighthPt = 4;

}  // namespace kiv
