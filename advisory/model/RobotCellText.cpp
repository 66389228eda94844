/*
 * Turns the robot page's scaled integers and reals into display texts and threshold tests: each
 * integer is divided by its scale before it is compared or printed, and the date texts go through
 * the Beijing clock.
 */
#include "advisory/model/RobotCellText.h"

#include <cstdio>
#include <ctime>

#include "platform/sys/BeijingTime.h"

namespace kiv::robots {

namespace {

// A text longer than 63 bytes is cut by snprintf, and the buffer always ends in a NUL.
std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// Dates on the market's clock (Beijing), whatever the machine's zone.
bool LocalTime(int64_t time, std::tm& out) { return BeijingTimeOf(time, &out); }

}  // namespace

// The test is strict: 3001 (30.01 %) is caught, but 3000 is not.
bool IsCaughtRise(int32_t returnPct2) { return returnPct2 / 100.0 > 30.0; }

bool IsListedAvoidedFall(int32_t fallPct1) {
  const double v = fallPct1 / 10.0;
  return v < -30.0 && v > -100.0;
}

// -995 (-99.5 %) passes the listed filter but not this one, and TradeAvoidedFallText shows it as
// "--".
bool IsPanelAvoidedFall(int32_t fallPct1) {
  const double v = fallPct1 / 10.0;
  return v < -30.0 && v > -99.0;
}

std::string PercentText(double percent) { return Format("%.2f%%", percent); }

std::string TradeAvoidedFallText(int32_t fallPct1) {
  const double v = fallPct1 / 10.0;
  return v < -99.0 ? std::string("--") : PercentText(v);
}

std::string PriceText(int32_t price, bool zeroMissing) {
  if (price < 0 || (zeroMissing && price == 0)) return "--";
  return Format("%.2f", price / 10000.0);
}

std::string LocalDateText(int64_t time) {
  std::tm tm{};
  // A time that the Beijing conversion cannot place gives an empty text.
  if (!LocalTime(time, tm)) return std::string();
  char text[32];
  // tm_year counts from 1900 and tm_mon from 0, so both are offset before printing.
  std::snprintf(text, sizeof text, "%d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  return text;
}

std::string LocalMonthText(int64_t time) {
  std::tm tm{};
  if (!LocalTime(time, tm)) return std::string();
  char text[32];
  std::snprintf(text, sizeof text, "%d.%02d", tm.tm_year + 1900, tm.tm_mon + 1);
  return text;
}

std::string RankingRobotName(int32_t number) {
  char text[48];
  std::snprintf(text, sizeof text, "衡弈高手%03d", number);
  return text;
}

std::string AccountRobotTitle(uint32_t id) {
  char text[48];
  // Only the low 24 bits are printed: 0x01000005 gives 5.
  std::snprintf(text, sizeof text, "衡弈机器人%u", id & 0x00FFFFFFu);
  return text;
}

std::string AssetsText(double assets) {
  if (assets == 0.0) return "0";
  // The zero test is an exact compare; 12345 gives "123.45万".
  return Format("%.2f万", assets / 100.0);
}

std::string CashText(double cash) {
  if (cash >= 100000000.0) return Format("%.2f亿", cash / 1000000.0);
  return Format("%.2f万", cash / 100.0);
}

}  // namespace kiv::robots
