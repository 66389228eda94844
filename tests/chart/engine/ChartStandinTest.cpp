// The chart engine's model against the stand-in on loopback, at a fixed
// clock: the cached series at once and the served one after, every period
// and loader, the counts asked for, 复权 across ex-dates, computed 5-minute
// states, late replies and a chart destroyed while its loader runs.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "chart/engine/ChartModel.h"
#include "data/IpConfigTable.h"
#include "net/DataTypes.h"
#include "net/FieldIds.h"
#include "net/NetService.h"
#include "platform/sys/Clock.h"
#include "platform/sys/Files.h"
#include "tests/chart/ChartTestSupport.h"
#include "tests/support/StandinLink.h"
#include "tools/standin/serve/HttpServer.h"
#include "tools/standin/serve/StandinServer.h"

namespace kiv {
namespace {

using test::kOther;
using test::kShare;

using namespace std::chrono_literals;

// Monday 2026-03-16, 10:32 Beijing: every period has a forming bar.
const int64_t kNow = standin::BeijingTime(2026, 3, 16, 10, 32, 0);

class ChartStandinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The clock is installed before the model or server reads the time. TearDown removes it last,
    // because clock_ is a member and is destroyed with the fixture.
    SetClockForTesting(&clock_);
    ResetWindowSystemForTesting();
    // Resets a process-wide flag so each test starts from the same value, whatever an earlier test
    // left in it.
    g_bFirstKLineLoad = false;
    // A fatal failure while connecting ends SetUp, so the test body does not run without a server.
    ASSERT_NO_FATAL_FAILURE(test::ConnectToStandin(server_, service_));
    const std::string http = "127.0.0.1:" + std::to_string(server_.HttpPort()) + "&x";
    hosts_.LoadText("HourBSIp," + http + "\nMinute1BSIp," + http + "\nOptionIp," + http + "\nDJGIp," + http + "\n");
    host_ = std::make_unique<test::RecordingHost>();
    // The host reports the same instant as the virtual clock and the server's prices.
    host_->now = kNow;
    model_ = std::make_unique<ChartModel>(*host_, ChartServices{&service_, nullptr, &hosts_});
    // The back-pointer can only be set after construction, because the model takes the host by
    // reference.
    host_->model = model_.get();
    model_->OnShowWindow(TRUE);
  }
  void TearDown() override {
    // The guard is needed because the destroyed-chart test resets host_ itself.
    if (host_) host_->DestroyWindow();
    // The model goes before the host it holds a reference to, and both go before the service they
    // use is disconnected.
    model_.reset();
    host_.reset();
    test::DisconnectFromStandin(server_, service_);
    ResetWindowSystemForTesting();
    SetClockForTesting(nullptr);
  }
  // Opens the stock, until its cache read (on a worker) is handled and the
  // bars are asked for.
  void Show(StockId stock, DataType period) {
    StockId id = stock;
    // The counter is read before SetStock, so the wait is for this call's cache read and not for
    // an earlier one.
    const uint64_t reads = model_->CacheReadsDone();
    // SetStock takes a pointer, hence the local copy.
    model_->SetStock(&id, period);
    ASSERT_TRUE(PumpUntil([&] { return model_->CacheReadsDone() > reads; }, 60000));
  }
  // Pumps until the model has taken a served series.
  bool WaitForArrival() {
    // Replace mode stays set while the model has not yet taken a served series. The broken-reply
    // test relies on it staying set when nothing usable arrives.
    return PumpUntil([&] { return !model_->IsReplaceMode(); }, 60000);
  }
  std::vector<standin::MarketBar> Served(standin::BarPeriod period, int count, int64_t at = kNow) {
    return server_.Prices().Bars(kShare, period, at, count);
  }

  // Declared first, so it is built before and destroyed after every member that reads or writes
  // cache files.
  test::ChartDataFolder data_;
  // Starts at kNow scaled by 1000, matching the instant the host and server use.
  VirtualClock clock_{1000000, kNow * 1000};
  standin::StandinServer server_{test::StandinAt(kNow)};
  CNetService service_{NetTimings::Fast()};
  CIpConfigTable hosts_;
  std::unique_ptr<test::RecordingHost> host_;
  std::unique_ptr<ChartModel> model_;
};

// A saved day cache must show at once. The served reply then replaces it, and the ex-rights
// adjusted series must run without a jump at the newest ex-date.
TEST_F(ChartStandinTest, CachedDaySeriesAtOnceThenTheServedOneContinuousWithExRights) {
  // A cache that ends ten days ago.
  const std::vector<standin::MarketBar> old = Served(standin::BarPeriod::kDay, 20480, kNow - 10 * 86400);
  CKLineSeries cache;
  cache.SetStock(kShare);
  cache.SetDataType(kDataTypeDay);
  for (const standin::MarketBar& b : old) {
    cache.AddBar(test::MakeBar(b.time, b.close / 10000.0f, b.open / 10000.0f, b.high / 10000.0f, b.low / 10000.0f),
                 b.signal, 0, 0, 1);
  }
  // SaveToFile reports success as 1.
  ASSERT_EQ(cache.SaveToFile(), 1);

  Show(kShare, kDataTypeDay);
  ASSERT_NE(model_->Series(), nullptr);
  // This is checked right after Show, before any reply can have been taken.
  EXPECT_EQ(model_->Series()->GetCount(), int(old.size())) << "the cache is shown at once";
  // Two requests are awaited, but only one of them is for day bars.
  ASSERT_TRUE(server_.WaitForRequests(2));
  const auto asked = server_.RequestsOfType(DT_KLINE_DAY);
  ASSERT_EQ(asked.size(), 1u);
  KivNetPack payload = asked[0].payload;
  // For example, a last cached bar 10.5 days back gives 10 after integer division, plus 5, so 15
  // rows are asked for.
  EXPECT_EQ(payload.GetInt32(FIELD_ROW_COUNT, 0), int((kNow - old.back().time) / 86400 + 5))
      << "a warm cache asks for the days since its last bar";

  ASSERT_TRUE(WaitForArrival());
  const std::vector<standin::MarketBar> now = Served(standin::BarPeriod::kDay, 20480);
  ASSERT_EQ(model_->Series()->GetCount(), int(now.size()));
  EXPECT_FLOAT_EQ(model_->Series()->Bar(model_->Series()->GetCount() - 1).close, now.back().close / 10000.0f);

  // Ex-rights rows come separately from the bars, so the test waits for them before toggling.
  ASSERT_TRUE(PumpUntil([&] { return !model_->ExRightsRows().empty(); }, 60000));
  model_->ToggleExRights();
  const CKLineSeries* adjusted = model_->AdjustedSeries();
  ASSERT_NE(adjusted, nullptr);
  ASSERT_EQ(model_->DrawnSeries(), adjusted);
  // The newest ex-date: the adjusted day before leads into it within the
  // daily limit although the raw price drops by the dividend.
  const ExRightsRecord last = model_->ExRightsRows().back();
  int exBar = -1;
  for (int i = 0; i < adjusted->GetCount(); ++i) {
    // The ex-date is compared with bar times directly, and the loop keeps the last matching index.
    if (adjusted->Bar(i).time == last.date) exBar = i;
  }
  // Greater than 0 so that a previous bar exists to compare with.
  ASSERT_GT(exBar, 0);
  const double change = adjusted->Bar(exBar).close / adjusted->Bar(exBar - 1).close - 1.0;
  // A move of at most 10.05% either way.
  EXPECT_LT(std::fabs(change), 0.1005);
  // Adjustment is anchored at the newest prices, so from the last ex-date on the adjusted and raw
  // closes agree.
  EXPECT_FLOAT_EQ(adjusted->Bar(exBar).close, model_->Series()->Bar(exBar).close)
      << "from the last ex-date on, as traded";
  EXPECT_LT(adjusted->Bar(0).close, model_->Series()->Bar(0).close) << "old bars are adjusted";
}

// Without a cache file the model asks for the full 20480 rows. Every served 5-minute bar then
// carries a state of 1 to 4 in the low nibble of its flags.
TEST_F(ChartStandinTest, AColdFiveMinuteSeriesAsksForAllAndCarriesEmaSlopeStates) {
  Show(kShare, kDataTypeMin5);
  ASSERT_TRUE(server_.WaitForRequests(2));
  KivNetPack payload = server_.RequestsOfType(DT_KLINE_MIN5).at(0).payload;
  EXPECT_EQ(payload.GetInt32(FIELD_ROW_COUNT, 0), 20480);
  ASSERT_TRUE(WaitForArrival());
  const CKLineSeries* series = model_->Series();
  ASSERT_EQ(series->GetCount(), 20480);
  int crossings = 0;
  for (int i = 0; i < series->GetCount(); ++i) {
    const uint32_t state = series->Flags(i) & 0xF;
    ASSERT_GE(state, 1u) << "bar " << i;
    ASSERT_LE(state, 4u) << "bar " << i;
    // States 1 and 3 are counted as crossings, and the long series must contain more than ten.
    if (state == 1 || state == 3) ++crossings;
  }
  EXPECT_GT(crossings, 10);
  // For a 5-minute series the adjusted series is drawn without any toggle.
  EXPECT_EQ(model_->DrawnSeries(), model_->AdjustedSeries());
}

TEST_F(ChartStandinTest, EveryPeriodAndLoaderAgreesOnTheLastClose) {
  // At kNow every period's forming bar shares the latest day close.
  const float close = Served(standin::BarPeriod::kDay, 1).back().close / 10000.0f;
  for (DataType period : {kDataTypeDay, kDataTypeMin5, kDataTypeMin15, kDataTypeMin30, kDataTypeHour, kDataTypeMin1,
                          kDataTypeWeek, kDataTypeMonth}) {
    // One model is reused, and each Show replaces the previous series.
    Show(kShare, period);
    ASSERT_TRUE(WaitForArrival()) << period;
    const CKLineSeries* series = model_->Series();
    ASSERT_GT(series->GetCount(), 0) << period;
    EXPECT_FLOAT_EQ(series->Bar(series->GetCount() - 1).close, close) << period;
  }
  // At least one HTTP request each for the hour and 1-minute loaders.
  EXPECT_GE(server_.Http().RequestCount(), 2u) << "hour and 1-minute bars come over HTTP";

  // An option of market 50 comes from its loader, named from the reply.
  const StockId option = MakeStockId(3, kHttpMarket);
  Show(option, kDataTypeDay);
  ASSERT_TRUE(WaitForArrival());
  EXPECT_GT(model_->Series()->GetCount(), 100);
  // The name is stored in Reserved as a NUL-terminated string that is non-empty and at most 15
  // characters long.
  EXPECT_NE(model_->Series()->Reserved()[0], 0);
  EXPECT_LE(std::strlen(reinterpret_cast<const char*>(model_->Series()->Reserved())), 15u);
}

// The first stock's reply is held back 800 ms, so it lands after the second stock has been opened
// and served.
TEST_F(ChartStandinTest, ALateReplyForThePreviousStockChangesNothing) {
  server_.SetReplyDelay(800ms);
  Show(kShare, kDataTypeDay);
  ASSERT_TRUE(server_.WaitForRequests(2));
  // Only the first stock's reply is delayed.
  server_.SetReplyDelay(0ms);
  Show(kOther, kDataTypeDay);
  ASSERT_TRUE(WaitForArrival());
  const int count = model_->Series()->GetCount();
  const uint64_t saves = model_->SaveCount();
  // The first stock's reply, overtaken, arrives now: handled and dropped.
  ASSERT_TRUE(PumpUntil([&] { return host_->seriesPosts.load() >= 2; }, 60000));
  EXPECT_EQ(model_->GetStockId(), kOther);
  EXPECT_EQ(model_->Series()->GetStock(), kOther);
  EXPECT_EQ(model_->Series()->GetCount(), count);
  EXPECT_EQ(model_->SaveCount(), saves);
}

TEST_F(ChartStandinTest, BrokenRepliesAreNotBars) {
  // The count must equal the clean served series, with a positive last close, so the faulty row is
  // not taken as a bar.
  server_.SetBarFault(standin::BarFault::kZeroCloseRow);
  Show(kShare, kDataTypeDay);
  ASSERT_TRUE(WaitForArrival());
  EXPECT_EQ(model_->Series()->GetCount(), int(Served(standin::BarPeriod::kDay, 20480).size()));
  EXPECT_GT(model_->Series()->Bar(model_->Series()->GetCount() - 1).close, 0.01f);

  // A reply without its container and an "error" text bring no series.
  server_.SetBarFault(standin::BarFault::kNoContainer);
  server_.SetHttpBarErrorText(true);
  // Cleared so that the wait below counts only the requests for the next stock.
  server_.ClearRequests();
  Show(kOther, kDataTypeDay);
  ASSERT_TRUE(server_.WaitForRequests(2));
  // Snapshot taken so the wait below is for the hour request that this Show causes.
  const size_t httpBefore = server_.Http().RequestCount();
  Show(kShare, kDataTypeHour);
  // This is a real-time wait and not a pump, because the HTTP request goes out from a worker.
  ASSERT_TRUE(test::WaitUntil([&] { return server_.Http().RequestCount() >= httpBefore + 1; }, 20s));
  // One pump lets any result posted by the broken replies be handled before the counts are
  // checked.
  PumpPendingMessages();
  // The single post is from the first Show. Neither broken reply produced a series, and replace
  // mode stays set.
  EXPECT_EQ(host_->seriesPosts.load(), 1);
  EXPECT_TRUE(model_->IsReplaceMode());
}

TEST_F(ChartStandinTest, AChartDestroyedWhileItsLoaderRunsGetsItsSeriesSaved) {
  std::mutex mutex;
  std::condition_variable changed;
  bool asked = false, release = false;
  // The hour route records that it was asked, then blocks the server thread until the test
  // releases it, and then answers with 20 hour bars.
  server_.Http().Route("/data&4354&", [&](const standin::HttpRequest&) {
    std::unique_lock<std::mutex> lock(mutex);
    asked = true;
    changed.notify_all();
    // The predicate covers spurious wake-ups and a release that happens before the wait begins.
    changed.wait(lock, [&] { return release; });
    standin::HttpResponse response;
    response.body = standin::HourBarsJson(server_.Prices(), kShare, 20, kNow);
    return response;
  });
  Show(kShare, kDataTypeHour);
  bool gotAsked;
  {
    std::unique_lock<std::mutex> lock(mutex);
    // The result is kept and asserted only after release. An early return would leave the handler
    // blocked for good.
    gotAsked = changed.wait_for(lock, 20s, [&] { return asked; });
  }
  // The chart goes while its loader waits for the reply.
  host_->DestroyWindow();
  model_.reset();
  host_.reset();
  {
    std::lock_guard<std::mutex> lock(mutex);
    release = true;
  }
  changed.notify_all();
  ASSERT_TRUE(gotAsked);
  StockId id = kShare;
  // The cache file for kShare's hour series, where the loader must still save after the chart is
  // gone.
  const std::string path = NativePath(CachePathOf(&id, kDataTypeHour));
  EXPECT_TRUE(test::WaitUntil([&] { return std::filesystem::exists(path); }, 20s));
  CKLineSeries saved;
  saved.SetStock(kShare);
  saved.SetDataType(kDataTypeHour);
  // Loading is retried until it succeeds, rather than stopping once the file merely exists.
  ASSERT_TRUE(test::WaitUntil([&] { return saved.LoadFromFile() == 1; }, 20s));
  // All 20 bars the handler served.
  EXPECT_EQ(saved.GetCount(), 20);
}

}  // namespace
}  // namespace kiv
