// The stand-in's bars: every period cut from one minute path agrees on the
// last close, stable stamps make repeated replies merge to the same bars,
// ex-rights events leave a forward-adjusted series continuous, and the
// switches break replies the ways tests need.
#include "tools/standin/serve/BarReplies.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>

#include "data/Base64.h"
#include "data/ExRights.h"
#include "data/KLineSeries.h"
#include "data/TaggedRecordTable.h"
#include "net/FieldIds.h"
#include "tests/tools/standin/ReplyTestSupport.h"
#include "tools/standin/market/PriceHistory.h"
#include "tools/standin/serve/DataRoutes.h"
#include "tools/standin/serve/StandinServer.h"

namespace kiv::standin {
namespace {

// The share's code in market 1, used by every bar test below.
const StockId kShare = MakeStockId(600000, 1);
// 2026-03-16 (a Monday) at 10:32 Beijing: a bar of every period is forming.
const int64_t kNow = BeijingTime(2026, 3, 16, 10, 32, 0);

KivNetPack Request(StockId stock, int count) { return testing::StockRowsRequest(stock, count); }

std::vector<int32_t> Closes(const KivNetPack& reply) { return testing::BarCloses(reply); }

TEST(StandinBars, EveryPeriodAgreesOnTheLastClose) {
  Universe universe(kDefaultSeed);
  PriceHistory history(universe);
  // The last close of a 20-day reply is the value every other period must end on.
  const int32_t day = Closes(BuildBarReply(history, 20000017, Request(kShare, 20), kNow)).back();
  // Each other bar type is cut from the same minute path, so its forming bar closes where the day
  // does.
  for (uint32_t type : {20000018u, 20000019u, 20000020u, 20000021u, 20000111u}) {
    const std::vector<int32_t> closes = Closes(BuildBarReply(history, type, Request(kShare, 300), kNow));
    ASSERT_FALSE(closes.empty()) << type;
    EXPECT_EQ(closes.back(), day) << type;
  }
  // The HTTP texts after their readers' scaling: yuan, and x 1000.
  const nlohmann::json hour = nlohmann::json::parse(HourBarsJson(history, kShare, 10, kNow));
  // The hour text gives yuan, so it is multiplied back by 10000 to the reply's units and rounded.
  EXPECT_EQ(std::lround(hour["values"].back()["close"].get<double>() * 10000), day);
  const nlohmann::json minute = nlohmann::json::parse(MinuteBarsJson(history, kShare, 50, kNow));
  CTaggedRecordTable table;
  ASSERT_TRUE(table.LoadBase64(minute["values"].get<std::string>()));
  ASSERT_EQ(table.GetRecordCount(), 50);
  // The minute table's close is scaled by ten to compare with the day close.
  EXPECT_EQ(table.SelectRecord(49).GetInt32(300000004) * 10, day);
  // The newest minute bar is stamped at the request moment itself.
  EXPECT_EQ(table.SelectRecord(49).GetInt64(400000001), BeijingTime(2026, 3, 16, 10, 32, 0));
}

TEST(StandinBars, DayRepliesAMinuteApartMergeToTheSameBars) {
  Universe universe(kDefaultSeed);
  PriceHistory history(universe);
  for (uint32_t type : {20000017u, 20000022u, 20000018u}) {
    CKLineSeries merged;
    merged.SetDataType(type);
    // Two replies one minute apart: the second's forming bar carries the same stamp as the
    // first's.
    for (int64_t at : {kNow, kNow + 60}) {
      KivNetPack reply = BuildBarReply(history, type, Request(kShare, 400), at);
      KivNetPack group, rows;
      ASSERT_TRUE(reply.GetPack(group, 100010054, 0) && group.GetPack(rows, 100010028, 0));
      for (uint32_t i = 0; i < rows.GetRecordCount(); ++i) {
        KLineBar bar{};
        bar.time = rows.GetTime64(400000001, int32_t(i));
        bar.close = rows.GetInt32(300000004, int32_t(i)) / 10000.0f;
        merged.AddBar(bar, 0, 0, 0, type == 20000018 ? 0 : 1);
      }
      if (at == kNow) {
        // The first reply alone fills the series with the 400 requested bars.
        EXPECT_EQ(merged.GetCount(), 400) << type;
      }
    }
    EXPECT_EQ(merged.GetCount(), 400) << type << ": the forming bar is replaced, not added";
  }
}

TEST(StandinBars, ForwardAdjustmentLeavesNoJumpAtExDates) {
  Universe universe(kDefaultSeed);
  PriceHistory history(universe);
  // Up to 20480 day bars, so the history reaches back over many yearly events.
  const std::vector<MarketBar> bars = history.Bars(kShare, BarPeriod::kDay, kNow, 20480);
  const std::vector<ExRightsEvent> events = history.ExRights(kShare, kNow);
  ASSERT_GT(bars.size(), 4000u);
  ASSERT_GE(events.size(), 15u) << "a dividend every year";
  // Each event on its own (later cash dividends subtract, so stacked
  // adjustments stretch old relative moves): the day of the ex-date moves
  // within the daily limit once adjusted, though its raw price jumps.
  int bonusJumps = 0;
  // Each event is applied alone to a fresh series, so earlier adjustments cannot stretch the move
  // measured for this one.
  for (const ExRightsEvent& e : events) {
    CKLineSeries series;
    series.SetDataType(20000017);
    int exBar = -1;
    for (const MarketBar& b : bars) {
      KLineBar bar{};
      bar.time = b.time;
      bar.open = b.open / 10000.0f;
      bar.high = b.high / 10000.0f;
      bar.low = b.low / 10000.0f;
      bar.close = b.close / 10000.0f;
      series.AddBar(bar, 0, 0, 0, 1);
      // The ex bar is the one stamped at the close of the event's day.
      if (b.time == CloseStampOf(e.day)) exBar = series.GetCount() - 1;
    }
    ASSERT_GT(exBar, 0);
    const double raw = series.Bar(exBar).close / series.Bar(exBar - 1).close - 1.0;
    // The event's bonus and cash are given per share from their thousandths, with the two middle
    // fields left at zero.
    const ExRightsRecord record{CloseStampOf(e.day), e.bonusX1000 / 1000.0f, 0, 0, e.cashX1000 / 1000.0f};
    const int count = 1, start = 0;
    ApplyExRights(&series, &record, &count, &start);
    const double adjusted = series.Bar(exBar).close / series.Bar(exBar - 1).close - 1.0;
    // Within a 10% daily limit with a little slack: 10.00 to 11.00 is 0.100 and passes, while
    // 10.00 to 11.01 is 0.101 and fails.
    EXPECT_LT(std::fabs(adjusted), 0.1005) << "ex-date " << e.day;
    // Counts bonus events whose unadjusted day moved beyond the limit, showing that the adjustment
    // is what removes the jump.
    if (e.bonusX1000 > 0 && std::fabs(raw) > 0.1005) ++bonusJumps;
  }
  EXPECT_GT(bonusJumps, 0) << "no bonus issue made the raw series jump";
}

TEST(StandinBars, ExRightsReplyAndSwitches) {
  Universe universe(kDefaultSeed);
  PriceHistory history(universe);
  KivNetPack reply = BuildExRightsReply(history, Request(kShare, 0), kNow);
  KivNetPack group, rows;
  ASSERT_TRUE(reply.GetPack(group, 100010057, 0));
  EXPECT_EQ(StockId(group.GetInt32(FIELD_STOCK_ID, 0)), kShare);
  ASSERT_TRUE(group.GetPack(rows, 100010032, 0));
  // Ex-rights rows are in strictly increasing order of this field.
  for (uint32_t i = 1; i < rows.GetRecordCount(); ++i) {
    EXPECT_LT(rows.GetInt32(300000025, int32_t(i - 1)), rows.GetInt32(300000025, int32_t(i)));
  }
  // The no-container fault drops the bar group from the reply entirely.
  KivNetPack none = BuildBarReply(history, 20000017, Request(kShare, 5), kNow, BarFault::kNoContainer);
  KivNetPack missing;
  EXPECT_FALSE(none.GetPack(missing, 100010054, 0));
  const std::vector<int32_t> closes =
      Closes(BuildBarReply(history, 20000017, Request(kShare, 5), kNow, BarFault::kZeroCloseRow));
  ASSERT_EQ(closes.size(), 6u);
  EXPECT_EQ(closes.back(), 0);
  // Texts of the hour and minute loaders never hold "error".
  for (int count : {1, 100, 5000}) {
    EXPECT_EQ(MinuteBarsJson(history, kShare, count, kNow).find("error"), std::string::npos);
    EXPECT_EQ(HourBarsJson(history, kShare, count, kNow).find("error"), std::string::npos);
  }
  // Options reply built with arguments 3 and 30; it names a positive stock id and carries exactly
  // 30 values.
  const nlohmann::json options = nlohmann::json::parse(OptionBarsJson(history, 3, 30, kNow));
  EXPECT_GE(options["stockId"].get<int64_t>(), 1);
  EXPECT_EQ(options["values"].size(), 30u);
}

}  // namespace
}  // namespace kiv::standin

namespace kiv::standin {
namespace {

TEST(StandinBars, InsiderChangesFallOnTradingDaysAtTheirClose) {
  Universe universe(kDefaultSeed);
  PriceHistory history(universe);
  int checked = 0;
  for (const Security& s : universe.Securities()) {
    if (!IsAShareGroup(s.group) || checked >= 5) continue;
    // The low 24 bits of the id are the share's code, as the insider text is keyed.
    const unsigned code = s.id & 0xFFFFFF;
    const nlohmann::json json = nlohmann::json::parse(InsiderChangesText(universe, history, code, kNow));
    ASSERT_EQ(json["NSize"].get<int>(), InsiderChangeCountOf(code));
    // A date string that sorts after any real date, so the first record passes the newest-first
    // check.
    std::string newer = "9999-99-99";
    for (const auto& record : json["Data"]) {
      const std::string date = record["changedate"].get<std::string>();
      EXPECT_LT(date, newer) << "newest first";
      newer = date;
      // Turns the YYYY-MM-DD text into a day number for the close lookup.
      const int64_t day =
          DaysFromCivil(std::stoi(date.substr(0, 4)), std::stoi(date.substr(5, 2)), std::stoi(date.substr(8, 2)));
      // A positive close means the share traded on that day.
      const int32_t close = history.CloseOf(s.id, day);
      ASSERT_GT(close, 0) << date << " is no trading day of " << code;
      // The average price is the day's close rounded to whole cents: close 123456 gives 1234.56,
      // rounded to 1235, so 12.35.
      EXPECT_DOUBLE_EQ(std::stod(record["avgprice"].get<std::string>()), std::round(close / 100.0) / 100.0);
      ++checked;
    }
  }
  EXPECT_GT(checked, 0);
}

}  // namespace
}  // namespace kiv::standin
