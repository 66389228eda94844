// The analysis panes' races: replies decoded and kept on the I/O thread
// against the panes' paints and stock switches on the UI thread
// (ThreadSanitizer); panes destroyed with requests, request workers and
// crosshair records on the way, every posted record freed once and no
// handler run on a gone pane (LeakSanitizer and AddressSanitizer).
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "chart/engine/ChartIds.h"
#include "chart/engine/CrosshairBarSummary.h"
#include "panes/analysis/KIVDesk_BigVolume.h"
#include "panes/analysis/KIVDesk_FinaAnly.h"
#include "panes/analysis/KIVDesk_GXD.h"
#include "panes/analysis/KIVDesk_JiePan.h"
#include "panes/analysis/KIVDesk_NetFlow.h"
#include "panes/analysis/KIVDesk_ShortFairy.h"
#include "panes/common/PaneIds.h"
#include "panes/quote/KivDesk_StockInfo_Market.h"
#include "platform/post/Posting.h"
#include "tests/panes/QuotePanesTestSupport.h"

namespace kiv::test {
namespace {

const StockId k600004 = MakeStockId(600004, kMarketShanghai);
const StockId kShenzhenComponent = MakeStockId(399001, kMarketShenzhen);

class AnalysisPanesRaceTest : public QuotePaneTest {
 protected:
  void SetUp() override {
    QuotePaneTest::SetUp();
    // The stand-in's first market-wide reply computes the whole market's
    // history: done here, so that the waits below time only the replies.
    server_.PrepareMarket();
    markets_.Load(MapTablePath(kMarketFile), kMarketMapping);
    netFlows_.Load(MapTablePath(kNetFlowFile), kNetFlowMapping);
    services_.markets = &markets_;
    services_.netFlows = &netFlows_;
  }
  void TearDown() override {
    service_.Shutdown();
    for (auto& pane : panes_) pane->Window().DestroyWindow();
    panes_.clear();
    QuotePaneTest::TearDown();
  }
  template <class P, class... Args>
  P& Add(const char* name, CRect rect, Args... args) {
    auto pane = std::make_unique<P>(services_, args...);
    EXPECT_TRUE(pane->CreatePane(name, WS_CHILD | WS_VISIBLE, rect, host_, 100 + static_cast<UINT>(panes_.size())));
    P& made = *pane;
    panes_.push_back(std::move(pane));
    return made;
  }
  void RepaintAll() {
    for (auto& pane : panes_) pane->Window().Invalidate(TRUE);
    Pump();
  }

  KivMapMarket markets_;
  KivNefFlow netFlows_;
  std::vector<std::unique_ptr<StockViewPane>> panes_;
};

TEST_F(AnalysisPanesRaceTest, RepliesAgainstPaintsAndStockSwitches) {
  OpenHost(1200, 600);
  auto& commentary = Add<CKIVDesk_JiePan>("BlockJiePan", CRect(0, 0, 300, 200), 165u);
  auto& signals = Add<CKIVDesk_ShortFairy>("BlockShort", CRect(300, 0, 600, 200), 165u);
  auto& flow = Add<CKIVDesk_NetFlow>("BlockNetFlow", CRect(600, 0, 900, 200), 229u, 228u, 230u);
  auto& finance = Add<CKIVDesk_FinaAnly>("BlockFinaAnly", CRect(900, 0, 1200, 200), 229u, 228u, 230u);
  auto& lists = Add<CKIVDesk_GXD>("BlockGXD", CRect(0, 200, 600, 400), 165u);
  auto& block = Add<CKivDesk_StockInfo_Market>("BlockMarketInfo", CRect(600, 200, 900, 400));
  block.ShowWindow(SW_SHOW);
  Pump();
  for (int i = 0; i < 20; ++i) {
    const StockId share = i % 2 ? kSh600000 : k600004;
    const StockId index = i % 2 ? kShanghaiIndex : kShenzhenComponent;
    for (StockViewPane* pane : std::vector<StockViewPane*>{&commentary, &signals, &flow, &finance})
      pane->SetStock(share);
    lists.SetStock(index);
    block.SetStock(index);
    Advance(i % 3 ? 200 : kPaneRequestMs);
    RepaintAll();
  }
  ASSERT_TRUE(PumpUntil([&] { return service_.Manager().SentCount() == 0; }, 60000));
  RepaintAll();
  EXPECT_TRUE(finance.KeptView().stock == kSh600000);
  EXPECT_TRUE(flow.HasReply());
}

TEST_F(AnalysisPanesRaceTest, PanesDestroyedWithTheirRequestsAndWorkersOnTheWayRunNothing) {
  server_.SetBatchSize(4);  // replies held until four are due
  OpenHost(900, 400);
  auto& block = Add<CKivDesk_StockInfo_Market>("BlockMarketInfo", CRect(0, 0, 300, 300));
  block.ShowWindow(SW_SHOW);
  Pump();
  block.SetStock(kShanghaiIndex);
  Add<CKIVDesk_GXD>("BlockGXD", CRect(300, 0, 900, 300), 165u).SetStock(kShanghaiIndex);
  Advance(1000);  // a request worker on its way
  for (auto& pane : panes_) pane->Window().DestroyWindow();
  panes_.clear();
  server_.FlushBatches();
  server_.SetBatchSize(1);
  ASSERT_TRUE(PumpUntil([&] { return service_.Manager().SentCount() == 0; }, 60000));
  Pump();
  MarketRecord stored{};
  stored.key = kShanghaiIndex;
  EXPECT_EQ(markets_.Get(stored), 0) << "no handler stored a record";
}

TEST_F(AnalysisPanesRaceTest, CrosshairRecordsAreFreedOnceWhetherAdoptedOrNot) {
  OpenHost(400, 300);
  auto& flow = Add<CKIVDesk_NetFlow>("BlockNetFlow", CRect(0, 0, 400, 300), 229u, 228u, 230u);
  flow.SetStock(kSh600000);
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(PostOwned(flow.GetSafeHwnd(), WM_KIV_CROSSHAIR_INFO, std::make_unique<CrosshairBarSummary>(), 1));
  }
  Pump();
  EXPECT_TRUE(flow.HasCrosshairRecord());
  // Records still queued when the pane goes are freed by the queue.
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(PostOwned(flow.GetSafeHwnd(), WM_KIV_CROSSHAIR_INFO, std::make_unique<CrosshairBarSummary>(), 1));
  }
  panes_.back()->Window().DestroyWindow();
  panes_.clear();
  Pump();
}

TEST_F(AnalysisPanesRaceTest, BigVolumeGoneWithItsWorkerOnTheWayRunsNothing) {
  TestWnd* host = OpenHost(100, 100);
  for (int i = 0; i < 5; ++i) {
    auto pane = std::make_unique<CKIVDesk_BigVolume>(&service_, host->GetSafeHwnd());
    pane->SetStock(i % 2 ? &kSh600000 : &k600004);
    pane.reset();
  }
  ASSERT_TRUE(PumpUntil([&] { return service_.Manager().SentCount() == 0; }, 60000));
  Pump();
}

}  // namespace
}  // namespace kiv::test
