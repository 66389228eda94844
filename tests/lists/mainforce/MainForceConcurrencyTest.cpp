// The main-force and market-risk pages under threads (also run under
// ThreadSanitizer): the risk page's rows swapped by replies while the UI
// thread paints and clicks, a ranking's fill against period switches, and
// replies after the page's window is gone.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "lists/ListIds.h"
#include "lists/mainforce/KivDesk_List_Zhuli.h"
#include "lists/risk/KivDesk_Wnd_MarkRisk.h"
#include "tests/lists/MainForceTestSupport.h"

namespace kiv::test {
namespace {

// Checks the main-force ranking and market-risk pages when replies reach them from a worker thread
// while the UI thread pumps messages. Each test takes a page's PacketHandler on the UI thread and
// then calls it from a std::thread, so the handler and the page's row state are shared between the
// two threads. The tests also switch periods, clicks and paints on the UI thread, and a destroyed
// window is left to receive a late reply. An atomic done flag ends each PumpUntil loop, and the
// worker is joined before any row or file is checked. RiskRows builds one market-risk reply with
// the given number of rows, so a reply with zero rows is possible.
KivNetPack RiskRows(int rows) {
  KivNetPack group;
  for (int r = 0; r < rows; ++r) {
    group.SetInt32(static_cast<int32_t>(MakeStockId(1 + r, 1)), FIELD_STOCK_ID, r);
    PutScriptedName(group, "I" + std::to_string(r), r);
    group.SetInt64(1000 + r, FIELD_RISK_AMOUNT, r);
    group.SetInt64(100, FIELD_RISK_INFLOW, r);
    group.SetInt64(200, FIELD_RISK_OUTFLOW, r);
  }
  KivNetPack reply;
  reply.SetPack(group, GROUP_MARKET_RISK, 0);
  return reply;
}

class MainForceConcurrencyTest : public MainForceFixture {
 protected:
  void CloseWindows() override {
    if (risk_) risk_->DestroyWindow();
    if (ranking_) ranking_->DestroyWindow();
    risk_.reset();
    ranking_.reset();
  }
  CKivDesk_Wnd_MarkRisk& OpenRisk() {
    risk_ = std::make_unique<CKivDesk_Wnd_MarkRisk>(Services());
    EXPECT_TRUE(risk_->CreatePage("CKivDesk_Wnd_MarkRisk", WS_CHILD | WS_VISIBLE, CRect(0, 0, 880, 560), parent_, 240));
    risk_->PlacePane(2, CRect(0, 0, 880, 560));
    return *risk_;
  }

  std::unique_ptr<CKivDesk_Wnd_MarkRisk> risk_;
  std::unique_ptr<CKivDesk_List_Zhuli> ranking_;
};

TEST_F(MainForceConcurrencyTest, SwapsTheRiskRowsWhileThePagePaintsAndIsClicked) {
  // The page's own request gets an empty reply, so only the packs the worker passes in fill the
  // rows.
  server_.SetReplyOverride(DT_MARKET_RISK, [](const standin::LoggedRequest&) { return KivNetPack(); });
  CKivDesk_Wnd_MarkRisk& page = OpenRisk();
  PacketHandler handler = page.ReplyHandler();
  std::atomic<bool> done{false};
  std::thread replies([&] {
    for (int i = 0; i < 200; ++i) {
      // The row count cycles through 0 to 9, so replies with no rows and replies with another
      // count are both handled while painting goes on.
      KivNetPack reply = RiskRows(i % 10);
      const uint32_t type = DT_MARKET_RISK;
      const uint32_t extra = 0;
      handler(reply, type, extra);
    }
    done = true;
  });
  int clicks = 0;
  EXPECT_TRUE(PumpUntil([&] {
    // The steps of 97 and 53, wrapped at 860 and 540 and offset by 10, keep each click inside the
    // 880 by 560 page but spread the clicks over its cells.
    CPoint point(10 + (clicks * 97) % 860, 10 + (clicks * 53) % 540);
    page.ClientToScreen(&point);
    Screen().Click(point);
    page.Invalidate(FALSE);
    ++clicks;
    return done.load();
  }));
  // The worker is joined before the checks so no reply can still be running.
  replies.join();
  Pump();
  // The last reply was built with i = 199, giving 199 % 10 = 9 rows.
  EXPECT_EQ(page.RowCount(), 199 % 10);
  // Every stock a click opened during the swaps must have a nonzero id.
  for (const OpenedStock& opened : opened_) EXPECT_NE(opened.stock, 0u);
}

TEST_F(MainForceConcurrencyTest, DropsOnlyTheFillsOfAnEarlierPeriod) {
  ranking_ = std::make_unique<CKivDesk_List_Zhuli>(Services(), kZhuliInflow);
  ASSERT_TRUE(
      ranking_->Create(nullptr, "Kiv_List_Zhuli_Down", WS_CHILD | WS_VISIBLE, CRect(0, 0, 800, 400), parent_, 534));
  CKivDesk_List_Zhuli& list = *ranking_;
  // Handlers asked under the first period, run while the UI thread
  // switches periods.
  PacketHandler early = list.ReplyHandler();
  std::atomic<bool> done{false};
  std::thread replies([&] {
    for (int i = 0; i < 100; ++i) {
      KivNetPack reply = RankingReply(0, 0, 3 + i % 5);
      const uint32_t type = DT_ZHULI;
      const uint32_t extra = 0;
      early(reply, type, extra);
    }
    done = true;
  });
  int switches = 0;
  EXPECT_TRUE(PumpUntil([&] {
    // The period cycles 1, 2, 3 while the early replies arrive.
    list.SetPeriod(1 + switches % 3);
    list.ApplyPeriod();
    ++switches;
    return done.load();
  }));
  replies.join();
  // Once the link is quiet, the rows are the last period's, whatever came
  // late meanwhile.
  ASSERT_TRUE(PumpUntil([&] { return service_.Manager().PendingCount() == 0; }));
  ASSERT_TRUE(PumpUntil([&] {
    KivListCell name;
    // The first row is named after the final period, so none of the early fills ended up in the
    // rows.
    return list.GetCellAt(0, CKivDesk_List_Zhuli::kName, &name) &&
           std::string(name.value) == "R" + std::to_string(list.Period()) + "-0";
  }));
  EXPECT_EQ(list.GetRowCount(), 5);
}

TEST_F(MainForceConcurrencyTest, RunsNoReplyAfterThePagesWindowIsGone) {
  server_.SetReplyOverride(DT_MARKET_RISK, [](const standin::LoggedRequest&) { return KivNetPack(); });
  CKivDesk_Wnd_MarkRisk& page = OpenRisk();
  PacketHandler handler = page.ReplyHandler();
  // The window is destroyed before the handler runs, and the handler then runs on another thread.
  page.DestroyWindow();
  std::thread late([&] {
    KivNetPack reply = RiskRows(4);
    const uint32_t type = DT_MARKET_RISK;
    const uint32_t extra = 0;
    handler(reply, type, extra);
  });
  late.join();
  // The late reply added no rows and wrote no cache file.
  EXPECT_EQ(page.RowCount(), 0);
  EXPECT_FALSE(std::filesystem::exists(DataFile(kMarkRiskFile)));
}

}  // namespace
}  // namespace kiv::test
