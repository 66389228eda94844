// RYKIVDesk flooded through its single-instance channel: thousands of
// copy-data opens sent as fast as the channel takes them. Only the newest
// open waits for the main window, so the terminal's memory stays where it
// was, and a raise after the flood is still taken. Among them, a code its
// stock table does not list is turned down every time.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "net/StockId.h"
#include "platform/sys/SingleInstance.h"
#include "tests/desk/program/DeskProgramTestSupport.h"
#include "tests/support/PeakMemory.h"
#include "tools/standin/market/Universe.h"
#include "tools/standin/serve/MarketService.h"

namespace kiv::test {
namespace {

class DeskProgramChannelTest : public DeskProgramTest {};

TEST_F(DeskProgramChannelTest, AFloodOfOpensCostsOneOpenAndARaiseStillGetsThrough) {
  PrefillLogin(true);
  // Under AddressSanitizer freed memory waits in its quarantine (256 MiB by
  // default) before it is reused, and the resident peak would count that as
  // the terminal's: a small quarantine keeps the measure the program's own.
  const char* asanOptions = std::getenv("ASAN_OPTIONS");
  const std::string quarantine = std::string("ASAN_OPTIONS=") +
                                 (asanOptions && *asanOptions ? std::string(asanOptions) + ":" : std::string()) +
                                 "quarantine_size_mb=16";
  auto desk = StartDesk("desk.out", {quarantine});
  const CPoint centre(kScreenWidth / 2, kScreenHeight / 2);
  Screenshot shot;
  ASSERT_TRUE(screen_.ShootUntil(
      [&](const Screenshot& s) { return Black(s.Pixel(centre.x, centre.y)) && !Black(s.Pixel(150, 14)); }, &shot,
      "channel-main"))
      << Output("desk.out");
  // Maximised, where every open switches to the stock view and sets it.
  ASSERT_TRUE(Xdo("mousemove 215 14 click 1"));
  ASSERT_TRUE(screen_.ShootUntil(
      [&](const Screenshot& s) { return !Black(s.Pixel(kScreenWidth - 100, 14)) && !Black(s.Pixel(55, 258)); }, &shot,
      "channel-maximised"));
  const size_t before = ProcessStatusBytes(desk->Pid(), "VmHWM");
  ASSERT_GT(before, 0u);

  // The stand-in's Shanghai shares, which the terminal's stock table lists
  // once it has arrived, and a code it does not list.
  std::vector<std::string> listed;
  for (const standin::Security* share : standin_.Service().GetUniverse().OfGroup(standin::SecurityGroup::kShShare)) {
    listed.push_back(std::to_string(share->id));
  }
  ASSERT_GE(listed.size(), 100u);
  const StockId unlisted = MakeStockId(600036, kMarketShanghai);
  ASSERT_EQ(standin_.Service().GetUniverse().Find(unlisted), nullptr);
  ASSERT_EQ(SendOpen(listed[0]), InstanceSendResult::kDelivered) << Output("desk.out");

  // From eight senders at once, bounded in count and time; every tenth
  // open names the unlisted code.
  constexpr uint32_t kSenders = 8;
  constexpr uint32_t kOpensEach = 2500;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  std::atomic<uint32_t> sent{0}, unknownSent{0}, turnedDown{0}, otherwise{0};
  std::vector<std::thread> senders;
  for (uint32_t t = 0; t < kSenders; ++t) {
    senders.emplace_back([&, t] {
      for (uint32_t i = 0; i < kOpensEach && std::chrono::steady_clock::now() < deadline; ++i) {
        const bool unknown = i % 10 == 9;
        const std::string text = unknown ? std::to_string(unlisted) : listed[(t * kOpensEach + i) % listed.size()];
        const InstanceSendResult result = SendCopyDataToInstance("KivDesk", text, Runtime(), 60000);
        if (unknown) ++unknownSent;
        if (result == InstanceSendResult::kDelivered && !unknown) {
          ++sent;
        } else if (result == InstanceSendResult::kRejected && unknown) {
          ++turnedDown;
        } else if (result != InstanceSendResult::kRefused) {
          ++otherwise;  // a listed code turned down, or an unlisted one taken
        }
      }
    });
  }
  for (std::thread& sender : senders) sender.join();
  EXPECT_GT(sent.load(), kSenders * kOpensEach / 2) << Output("desk.out");
  EXPECT_GT(turnedDown.load(), unknownSent.load() / 2);
  EXPECT_EQ(otherwise.load(), 0u);
  EXPECT_EQ(SendRaiseToInstance("KivDesk", Runtime(), 60000), InstanceSendResult::kDelivered);

  // The close comes after whatever the flood left waiting: the peak is
  // read until the program is gone.
  size_t peak = before;
  ASSERT_EQ(::kill(desk->Pid(), SIGTERM), 0);
  ASSERT_TRUE(WaitUntil([&] {
    peak = std::max(peak, ProcessStatusBytes(desk->Pid(), "VmHWM"));
    return !desk->Running();
  }));
  EXPECT_EQ(desk->Wait(), 0) << Output("desk.out");
  const size_t growth = peak > before ? peak - before : 0;
  std::printf("%u opens: the terminal's resident peak grew by %zu MiB\n", sent.load(), growth >> 20);
  EXPECT_LT(growth, size_t(128) << 20);
}

}  // namespace
}  // namespace kiv::test
