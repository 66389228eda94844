// A report dialog that ends while its advice reply is on the way: the reply
// reaches a handler whose window is gone and runs nothing of the dialog's,
// the proposal's posted record is freed by the queue, and the next dialog
// works as the first did. Under ThreadSanitizer and LeakSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "net/FieldIds.h"
#include "tests/advisory/reports/AdviceDialogsTestSupport.h"

namespace kiv::test {
namespace {

TEST_F(AdviceDialogTest, DialogsEndingWhileTheirRepliesAreOnTheWayRunNothingOfThem) {
  // Each reply a little late and at a different moment, so that some come
  // while the dialog ends and some after.
  const KivNetPack indexReply = ServedReply(kAdviceIndex);
  const KivNetPack shareReply = ServedReply(kAdviceShare);
  std::atomic<int> answered{0};
  server_.SetReplyOverride(DT_STOCK_ANALYSIS, [&](const standin::LoggedRequest& request) {
    std::this_thread::sleep_for(std::chrono::milliseconds(answered.load() % 5));
    KivNetPack asked = request.payload;
    const StockId stock = static_cast<StockId>(asked.GetInt32(FIELD_STOCK_ID, 0));
    ++answered;
    return stock == kAdviceIndex ? indexReply : shareReply;
  });
  constexpr int kRounds = 12;
  for (int round = 0; round < kRounds; ++round) {
    // The same request still out refuses this round's (a duplicate): the
    // previous round's replies are in first, however slow the machine.
    ASSERT_TRUE(WaitForEarlierReplies(service_));
    CAnalysisallDlg plan(service_);
    plan.SetStock(kAdviceIndex);
    RunModal(plan, [&](ModalDriver& d) {
      ASSERT_TRUE(d.WaitOnUi([&] { return plan.m_hWnd != nullptr; }));
      d.OnUi([&] { plan.EndDialog(IDOK); });
    });
    CAnalysispersonDlg proposal(service_, table_);
    proposal.SetStock(kAdviceShare);
    RunModal(proposal, [&](ModalDriver& d) {
      ASSERT_TRUE(d.WaitOnUi([&] { return proposal.m_hWnd != nullptr; }));
      d.OnUi([&] { proposal.EndDialog(IDOK); });
    });
  }
  ASSERT_TRUE(PumpUntil([&] { return answered.load() == 2 * kRounds; }, 60000));
  // The stand-in has answered them all, but the last may still be on its way
  // to the handler; the next proposal's request would be its duplicate.
  ASSERT_TRUE(WaitForEarlierReplies(service_));
  // The last replies handled too: one more proposal, left open until filled.
  CAnalysispersonDlg last(service_, table_);
  last.SetStock(kAdviceShare);
  RunModal(last, [&](ModalDriver& d) {
    EXPECT_TRUE(d.WaitOnUi([&] { return last.m_hWnd && !last.Texts().header.empty(); }));
    d.OnUi([&] { last.EndDialog(IDOK); });
  });
  EXPECT_EQ(table_.GetCount(), 1u) << "one stock's record, stored again by each reply";
}

}  // namespace
}  // namespace kiv::test
