// RYKIVDesk stays up while its windows come and go and other threads wake
// its UI thread: the main window maximised and restored (the compact
// window's side panel goes and comes) and the stock search opened and
// closed, round after round, while another process keeps sending copy-data
// requests through the single-instance channel. A wake-up that travelled as
// an X event to a window destroyed meanwhile drew an X error, which ended
// the program without its exit steps; it must end only when closed, with
// status 0 and its placement written.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "platform/sys/SingleInstance.h"
#include "tests/desk/program/DeskProgramTestSupport.h"
#include "tests/support/PeakMemory.h"

namespace kiv::test {
namespace {

// 60 changes of the window state and 30 searches, about a minute, in the
// plain build; the sanitizer trees look for races and lifetimes, which a
// few rounds show as well.
constexpr int kWakeUpRounds = kSanitized ? 8 : 30;

class DeskWakeUpConcurrencyTest : public DeskProgramTest {
 protected:
  static bool Maximised(const Screenshot& s) { return !Black(s.Pixel(kScreenWidth - 100, 14)); }
  static bool Compact(const Screenshot& s) {
    return Black(s.Pixel(kScreenWidth - 100, 14)) && !Black(s.Pixel(150, 14));
  }
};

TEST_F(DeskWakeUpConcurrencyTest, OutlivesWindowsComingAndGoingWhileCopyDataRequestsWakeIt) {
  ASSERT_NO_FATAL_FAILURE(PrefillLogin(true));  // logs in by itself
  auto desk = StartDesk("desk.out");
  ASSERT_TRUE(desk->Started());
  Screenshot shot;
  ASSERT_TRUE(screen_.ShootUntil([&](const Screenshot& s) { return Compact(s); }, &shot, "wake-compact"))
      << Output("desk.out");

  // The channel takes codes once the stock table has arrived, which under a
  // sanitizer may be long after the window shows: the rounds start then.
  ASSERT_EQ(SendOpen(std::to_string(MakeStockId(600000, kMarketShanghai))), InstanceSendResult::kDelivered)
      << Output("desk.out");

  // Another process's requests, twenty a second: each wakes the UI thread
  // from the single-instance thread, and opens a stock (in the side panel,
  // or in the maximised window's stock view). Unpaced, the posted openings
  // would outrun the UI thread and starve its painting and input.
  std::atomic<bool> sending{true};
  std::atomic<int> delivered{0};
  std::thread sender([&] {
    const std::string stocks[] = {std::to_string(MakeStockId(600000, kMarketShanghai)),
                                  std::to_string(MakeStockId(1, kMarketShanghai)),
                                  std::to_string(MakeStockId(399001, kMarketShenzhen))};
    for (int i = 0; sending.load(); ++i) {
      if (SendCopyDataToInstance("KivDesk", stocks[i % 3], Runtime(), 15000) == InstanceSendResult::kDelivered) {
        delivered.fetch_add(1);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  });

  int rounds = 0;
  ::testing::AssertionResult step = ::testing::AssertionSuccess();  // the step a round stopped at
  std::string round;
  auto reached = [&](const std::function<bool(const Screenshot&)>& shows, const char* what) {
    step = screen_.ShootUntil(shows, &shot, round + what);
    return static_cast<bool>(step);
  };
  for (; rounds < kWakeUpRounds && desk->Running(); ++rounds) {
    round = "wake-" + std::to_string(rounds);
    if (!Xdo("mousemove 215 14 click 1")) break;
    if (!reached([&](const Screenshot& s) { return Maximised(s); }, "-maximised")) break;
    if (!Xdo("key 6")) break;
    if (!reached([&](const Screenshot& s) { return SearchShown(s); }, "-search")) break;
    if (!Xdo("key Escape")) break;
    if (!reached([&](const Screenshot& s) { return !SearchShown(s); }, "-closed")) break;
    if (!Xdo("mousemove 1281 14 click 1")) break;  // the maximised title bar's restore button
    if (!reached([&](const Screenshot& s) { return Compact(s); }, "-restored")) break;
  }
  sending.store(false);
  sender.join();
  EXPECT_EQ(rounds, kWakeUpRounds) << "the program stopped answering in round " << rounds << ": " << step.message()
                                   << "\n"
                                   << Output("desk.out");
  ASSERT_TRUE(desk->Running()) << Output("desk.out");
  EXPECT_GT(delivered.load(), kWakeUpRounds);

  // Closed from the compact title bar: status 0, the placement written.
  ASSERT_TRUE(Xdo("mousemove 281 14 click 1"));
  EXPECT_EQ(desk->Wait(), 0) << Output("desk.out");
  EXPECT_NE(ReadFileBytes(folder_.File("system.ini")).find("Placement="), std::string::npos);
  EXPECT_EQ(Output("desk.out").find("X Error"), std::string::npos) << Output("desk.out");
}

}  // namespace
}  // namespace kiv::test
