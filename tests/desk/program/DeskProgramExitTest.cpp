// RYKIVDesk closed while its login waits on an account server that trickles
// its reply a byte a second: the program ends within a few seconds, and a
// new start made at once runs, instead of being refused by the copy that
// is going.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <string>

#include "desk/startup/SecondStart.h"
#include "platform/sys/SingleInstance.h"
#include "tests/desk/program/DeskProgramTestSupport.h"
#include "tests/support/CaseName.h"
#include "tests/support/HostileServer.h"

namespace kiv::test {
namespace {

class DeskProgramExitTest : public DeskProgramTest {};

TEST_F(DeskProgramExitTest, ClosedDuringAStalledLoginItEndsSoonAndANewStartRuns) {
  HostileServer account(HostileServer::TrickledBody(std::chrono::milliseconds(1000)));
  ASSERT_TRUE(account.ok());
  // The account hosts on the trickling server; the rest on the stand-in.
  WriteFileBytes(folder_.File("kivdesk.ini"),
                 "[Servers]\nMarketPort=" + std::to_string(standin_.MarketPort()) +
                     "\nBlockPort=" + std::to_string(standin_.BlockPort()) + "\nListHost=127.0.0.1\nListPort=" +
                     std::to_string(standin_.ListPort()) + "\nHttpPort=" + std::to_string(account.port()) + "\n");
  PrefillLogin(true);  // the login goes by itself
  auto first = StartDesk("first.out");
  ASSERT_TRUE(WaitUntil([&] { return account.Connections() >= 1; })) << Output("first.out");

  // The user gives up on the login: Escape in the login dialog.
  const CPoint centre(kScreenWidth / 2, kScreenHeight / 2);
  ASSERT_TRUE(Xdo("mousemove " + std::to_string(centre.x) + " " + std::to_string(centre.y - 100)));
  ASSERT_TRUE(Xdo("key Escape"));
  const auto closed = std::chrono::steady_clock::now();
  auto second = StartDesk("second.out");

  // It ends, and well before the login's own deadline of 30 s (once, the
  // three transports' 120 s each).
  EXPECT_EQ(first->Wait(), 0) << Output("first.out");
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - closed).count();
  EXPECT_LT(seconds, 20) << "ended " << seconds << " s after the close";

  // The new start holds the instance now (the holder writes its pid into
  // the lock file): it was not refused.
  const std::string holder = std::to_string(second->Pid()) + "\n";
  EXPECT_TRUE(WaitUntil([&] { return !second->Running() || ReadFileBytes(Runtime() + "/KivDesk.lock") == holder; }));
  EXPECT_TRUE(second->Running()) << Output("second.out");
}

// A start beside a copy that holds the instance but takes no request (one
// stuck at its login, or one whose channel cannot be reached): it says so
// on its standard error and fails, instead of ending as if it had raised
// the other.
enum class Holder { kTakesNoRequest, kCannotBeReached };

struct RefusedStartCase {
  std::string name;
  Holder holder;
};

class DeskProgramRefusedStartTest : public DeskProgramTest, public ::testing::WithParamInterface<RefusedStartCase> {};

TEST_P(DeskProgramRefusedStartTest, SaysWhyOnItsStandardErrorAndEndsWithAFailure) {
  SingleInstance holder("KivDesk", Runtime());
  ASSERT_EQ(holder.Acquire(), SingleInstance::Role::kFirst);
  if (GetParam().holder == Holder::kCannotBeReached) {
    // The lock stays held; nobody listens where the socket was.
    ASSERT_EQ(::unlink((Runtime() + "/KivDesk.sock").c_str()), 0);
  }
  auto start = StartDesk("start.out");
  const int status = start->Wait();
  EXPECT_NE(status, 0) << Output("start.out");
  EXPECT_NE(status, -1) << "it did not end";
  EXPECT_NE(Output("start.out").find(kSecondStartRefusedText), std::string::npos) << Output("start.out");
}

INSTANTIATE_TEST_SUITE_P(Holders, DeskProgramRefusedStartTest,
                         ::testing::Values(RefusedStartCase{"takes no request", Holder::kTakesNoRequest},
                                           RefusedStartCase{"cannot be reached", Holder::kCannotBeReached}),
                         CaseName());

}  // namespace
}  // namespace kiv::test
