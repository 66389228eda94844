// A report dialog that ends while its advice reply is on the way: the reply
// reaches a handler whose window is gone and runs nothing of the dialog's,
// the proposal's posted record is freed by the queue, and the next dialog,
// opened at once, asks anew and works as the first did. Under ThreadSanitizer and LeakSanitizer.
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
    // The previous round's requests may still be out: their dialogs are
    // gone, so this round's equal requests go out beside them.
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
  ASSERT_TRUE(PumpUntil([&] { return answered.load() == 2 * kRounds; }, 60000)) << "every opening asks";
  // One more proposal, left open until filled, whatever is still on its way.
  CAnalysispersonDlg last(service_, table_);
  last.SetStock(kAdviceShare);
  RunModal(last, [&](ModalDriver& d) {
    EXPECT_TRUE(d.WaitOnUi([&] { return last.m_hWnd && !last.Texts().header.empty(); }));
    d.OnUi([&] { last.EndDialog(IDOK); });
  });
  ASSERT_TRUE(WaitForEarlierReplies(service_));
  EXPECT_EQ(answered.load(), 2 * kRounds + 1);
  EXPECT_EQ(table_.GetCount(), 1u) << "one stock's record, stored again by each reply";
}

}  // namespace
}  // namespace kiv::test
