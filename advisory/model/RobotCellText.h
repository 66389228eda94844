// What the robot page's lists and panels show of a value: the filters of the
// caught rises and avoided falls, and the texts of percentages, dates and
// robot names. Plain functions; any thread.
#pragma once

#include <cstdint>
#include <string>

namespace kiv::robots {

// A trade caught a rise: its return (percent x 100) above 30 %.
bool IsCaughtRise(int32_t returnPct2);
// The page's avoided-fall list (trades' fall in percent x 10): between
// -100 % and -30 %, both excluded.
bool IsListedAvoidedFall(int32_t fallPct1);
// The avoided-fall panel: between -99 % and -30 %, both excluded.
bool IsPanelAvoidedFall(int32_t fallPct1);

// "%.2f%%" of a percentage.
std::string PercentText(double percent);
// A trade's avoided fall (percent x 10): "--" below -99 %, else "%.2f%%".
std::string TradeAvoidedFallText(int32_t fallPct1);
// "%.2f" of a price (yuan x 10000), or "--" when missing (below 0, or 0
// where zeroMissing).
std::string PriceText(int32_t price, bool zeroMissing);
// A time (seconds since 1970) as its Beijing date, "%d-%02d-%02d".
std::string LocalDateText(int64_t time);
// A time as its Beijing month, "%d.%02d" (the curve's labels and periods).
std::string LocalMonthText(int64_t time);
// A ranking row's name, "衡弈高手%03d".
std::string RankingRobotName(int32_t number);
// The account panel's title, "衡弈机器人%d" of the id's low 24 bits.
std::string AccountRobotTitle(uint32_t id);

// The account panel's amounts (units of 100 yuan): total assets "0" when
// exactly 0, else "%.2f万" of value / 100; the cash "%.2f亿" of value /
// 1000000 from 100000000 on, else "%.2f万".
std::string AssetsText(double assets);
std::string CashText(double cash);

}  // namespace kiv::robots
