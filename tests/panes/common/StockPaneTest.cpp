// StockPane's own contract, with a pane that only counts what its base asks
// of it: the request timer it is made with, run in each of its forms on the
// virtual clock (no pane writes an OnTimer for it), the pane's other timers
// left to the pane, and the stock it keeps (TakeStock, Late).
#include "panes/common/StockPane.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "net/KivMessages.h"
#include "panes/common/PaneIds.h"
#include "tests/platform/core/WindowTestSupport.h"

namespace kiv::test {
namespace {

constexpr UINT_PTR kProbeRequestTimer = 4242;
constexpr UINT_PTR kProbeOwnTimer = 4243;
constexpr UINT kProbePeriodMs = 3000;

using Form = StockPane::TimerForm;

// A pane that asks nothing of the network: it counts its requests.
class ProbePane : public StockPane {
 public:
  ProbePane(Form form, bool askOnTimerApart)
      : StockPane(QuotePaneServices(), {kProbeRequestTimer, form, kProbePeriodMs}, TRUE, true),
        askOnTimerApart_(askOnTimerApart) {}
  ~ProbePane() override { DestroyWindow(); }

  void SetStock(StockId stock) override { TakeStock(stock); }

  void Arm(UINT ms) { ArmRequestTimer(ms); }
  void Stop() { StopRequestTimer(); }
  void MarkShown(BOOL shown) { SetShownFlag(shown); }
  void MarkPending(BOOL pending) { SetRequestPending(pending); }
  bool IsLate(StockId asked) const { return Late(asked); }

  int requests = 0;
  int timedApart = 0;
  int ownTimer = 0;

 protected:
  bool OnReply(KivNetPack&, const uint32_t&, const uint32_t&, StockId) override { return true; }
  void Request() override { ++requests; }
  void RequestOnTimer() override {
    if (askOnTimerApart_) {
      ++timedApart;
    } else {
      StockPane::RequestOnTimer();
    }
  }
  bool Draw(CDC&, const CRect&) override { return false; }
  // A timer of the pane's own: the request timer is the base's.
  void OnTimer(UINT_PTR id) override {
    if (id == kProbeOwnTimer) {
      ++ownTimer;
      return;
    }
    StockPane::OnTimer(id);
  }

 private:
  const bool askOnTimerApart_;
};

class StockPaneTest : public WindowTest {
 protected:
  ProbePane& Make(Form form, bool askOnTimerApart = false) {
    TestWnd* host = Top("host", CRect(0, 0, 200, 100));
    pane_ = std::make_unique<ProbePane>(form, askOnTimerApart);
    EXPECT_TRUE(pane_->CreatePane("Probe", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 100), host, 100));
    Pump();
    return *pane_;
  }
  void Advance(UINT ms) {
    clock_.Advance(ms);
    Pump();
  }
  void TearDown() override {
    if (pane_) pane_->DestroyWindow();
    pane_.reset();
    WindowTest::TearDown();
  }

  std::unique_ptr<ProbePane> pane_;
};

// One expiry of the armed timer in each form, shown or hidden, with a
// request out or not: whether it asks, and whether the pending flag is set
// after it.
struct ExpiryCase {
  const char* name;
  Form form;
  bool shown;
  bool pending;
  int asks;
  bool pendingAfter;
};

void PrintTo(const ExpiryCase& c, std::ostream* os) { *os << c.name; }

const ExpiryCase kExpiries[] = {
    {"PlainShown", Form::kPlain, true, false, 1, false},
    {"PlainHidden", Form::kPlain, false, false, 1, false},
    {"PlainWithARequestOut", Form::kPlain, true, true, 1, true},
    {"ShownGatedShown", Form::kShownGated, true, false, 1, false},
    {"ShownGatedHidden", Form::kShownGated, false, false, 0, false},
    {"PendingGatedFree", Form::kPendingGated, true, false, 1, true},
    {"PendingGatedHiddenFree", Form::kPendingGated, false, false, 1, true},
    {"PendingGatedWithARequestOut", Form::kPendingGated, true, true, 0, true},
    {"ShownPendingGatedFree", Form::kShownPendingGated, true, false, 1, true},
    {"ShownPendingGatedHidden", Form::kShownPendingGated, false, false, 0, false},
    {"ShownPendingGatedWithARequestOut", Form::kShownPendingGated, true, true, 0, true},
};

class StockPaneExpiryTest : public StockPaneTest, public ::testing::WithParamInterface<ExpiryCase> {};

TEST_P(StockPaneExpiryTest, AnExpiryAsksAsItsFormSays) {
  const ExpiryCase& c = GetParam();
  ProbePane& pane = Make(c.form);
  pane.MarkShown(c.shown ? TRUE : FALSE);
  pane.MarkPending(c.pending ? TRUE : FALSE);
  pane.Arm(kProbePeriodMs);
  Advance(kProbePeriodMs - 1);
  EXPECT_EQ(pane.requests, 0) << "not before its time";
  Advance(1);
  EXPECT_EQ(pane.requests, c.asks);
  EXPECT_EQ(pane.IsRequestPending() != FALSE, c.pendingAfter);
}

INSTANTIATE_TEST_SUITE_P(Forms, StockPaneExpiryTest, ::testing::ValuesIn(kExpiries),
                         [](const ::testing::TestParamInfo<ExpiryCase>& info) { return std::string(info.param.name); });

TEST_F(StockPaneTest, APaneAsksAgainEveryPeriodWithoutATimerHandlerOfItsOwn) {
  ProbePane& pane = Make(Form::kPlain);
  pane.Arm(500);  // a first request sooner, as the tick pane's
  Advance(500);
  EXPECT_EQ(pane.requests, 1);
  for (int i = 2; i <= 4; ++i) {
    Advance(kProbePeriodMs);
    EXPECT_EQ(pane.requests, i) << "expiry " << i;
  }
}

TEST_F(StockPaneTest, AHiddenShownGatedPaneStaysArmedAndAsksOnceShownAgain) {
  ProbePane& pane = Make(Form::kShownGated);
  pane.MarkShown(FALSE);
  pane.Arm(kProbePeriodMs);
  for (int i = 0; i < 3; ++i) Advance(kProbePeriodMs);
  EXPECT_EQ(pane.requests, 0);
  pane.MarkShown(TRUE);
  Advance(kProbePeriodMs);
  EXPECT_EQ(pane.requests, 1);
}

// The pending-gated form waits for the request's end, kPanePendingMs at a
// time, whichever message ends it.
TEST_F(StockPaneTest, ARequestOutHoldsThePendingGatedTimerUntilItEnds) {
  for (UINT ends : {WM_KIV_REQUEST_ENDED, WM_KIV_REQUEST_FAILED}) {
    SCOPED_TRACE(ends);
    ProbePane& pane = Make(Form::kPendingGated);
    pane.Arm(kProbePeriodMs);
    Advance(kProbePeriodMs);
    ASSERT_EQ(pane.requests, 1);
    ASSERT_TRUE(pane.IsRequestPending());
    Advance(kProbePeriodMs);  // out still: the timer comes back sooner
    for (int i = 0; i < 3; ++i) Advance(kPanePendingMs);
    EXPECT_EQ(pane.requests, 1);
    pane.SendMessage(ends, 0, 0);
    EXPECT_FALSE(pane.IsRequestPending());
    Advance(kPanePendingMs);
    EXPECT_EQ(pane.requests, 2);
    pane_->DestroyWindow();
    pane_.reset();
  }
}

TEST_F(StockPaneTest, TheTimerAsksThroughRequestOnTimerAndOtherTimersReachThePane) {
  ProbePane& pane = Make(Form::kPlain, /*askOnTimerApart=*/true);
  pane.Arm(kProbePeriodMs);
  pane.SetTimer(kProbeOwnTimer, kProbePeriodMs);
  Advance(kProbePeriodMs);
  EXPECT_EQ(pane.timedApart, 1);
  EXPECT_EQ(pane.requests, 0);
  EXPECT_EQ(pane.ownTimer, 1);
}

TEST_F(StockPaneTest, AStoppedRequestTimerAsksNoMore) {
  ProbePane& pane = Make(Form::kPlain);
  pane.Arm(kProbePeriodMs);
  Advance(kProbePeriodMs);
  pane.Stop();
  for (int i = 0; i < 3; ++i) Advance(kProbePeriodMs);
  EXPECT_EQ(pane.requests, 1);
}

// TakeStock keeps a stock whose code names an instrument; a reply asked for
// another stock than the pane's is late.
TEST_F(StockPaneTest, ThePaneKeepsOnlyStocksThatNameAnInstrument) {
  ProbePane& pane = Make(Form::kPlain);
  const StockId shown = MakeStockId(600000, kMarketShanghai);
  pane.SetStock(shown);
  struct Case {
    StockId stock;
    bool kept;
  };
  const Case kCases[] = {
      {MakeStockId(1, kMarketShenzhen), true},
      {MakeStockId(0, kMarketShanghai), false},
      {MakeStockId(1000000, kMarketShanghai), false},
      {MakeStockId(999999, kMarketShanghai), true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.stock);
    pane.SetStock(shown);
    pane.SetStock(c.stock);
    EXPECT_EQ(pane.CurrentStock(), c.kept ? c.stock : shown);
    EXPECT_EQ(pane.IsLate(shown), c.kept);
    EXPECT_FALSE(pane.IsLate(pane.CurrentStock()));
  }
}

}  // namespace
}  // namespace kiv::test
