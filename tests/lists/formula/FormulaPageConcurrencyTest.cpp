// The formula-picking page destroyed while its scan is out: the worker's
// post fails and frees the result (LeakSanitizer), and no handler runs on
// the list that is gone (AddressSanitizer).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "tests/lists/formula/FormulaPickingTestSupport.h"

namespace kiv::test {
namespace {

using FormulaPageLifetimeTest = FormulaPageTest;

TEST_F(FormulaPageLifetimeTest, AResultArrivingAfterThePanelWentIsFreed) {
  // The switches outlive the test's frame: the block server's worker, whose
  // end this test sees only through the socket, may read one after it.
  auto release = std::make_shared<std::atomic<bool>>(false);
  auto asked = std::make_shared<std::atomic<bool>>(false);
  server_.Block().SetOverride([this, release, asked](const standin::BlockRequestEntry& request) {
    *asked = true;
    for (int i = 0; i < 60000 && !*release; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return server_.Block().ServedReply(request);
  });
  OpenPanel();
  ASSERT_TRUE(List().StartFormulaPicking(kBullFormulaMask));
  ASSERT_TRUE(PumpUntil([&] { return asked->load(); }));
  ClosePanel();
  // The worker outlives its panel until its request ends: the exit's wait
  // sees it.
  EXPECT_FALSE(FormulaResultList::WaitForScans(1));
  *release = true;
  EXPECT_TRUE(FormulaResultList::WaitForScans(60000));
  ASSERT_TRUE(PumpUntil([] { return FormulaResultList::RunningScans() == 0; }));
  Pump();
  EXPECT_EQ(server_.Block().Requests().size(), 1u);
}

TEST_F(FormulaPageLifetimeTest, AScanFailingAfterThePanelWentPostsToNoOne) {
  services_.timings.firstReadMs = 200;
  server_.Block().SetMode(standin::BlockReplyMode::kSilent);
  OpenPanel();
  ASSERT_TRUE(List().StartFormulaPicking(0x11000));
  ASSERT_TRUE(server_.Block().WaitForRequests(1));
  ClosePanel();
  ASSERT_TRUE(PumpUntil([] { return FormulaResultList::RunningScans() == 0; }));
  Pump();
}

}  // namespace
}  // namespace kiv::test
