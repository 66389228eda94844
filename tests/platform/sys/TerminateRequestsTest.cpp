// TerminateRequests: TERM and INT reach the program's function on the
// watcher thread instead of ending the process, and the default actions
// are back once the object goes.
#include "platform/sys/TerminateRequests.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/CaseName.h"
#include "tests/support/TestSupport.h"

namespace kiv::test {
namespace {

bool DefaultAction(int signal) {
  struct sigaction action {};
  ::sigaction(signal, nullptr, &action);
  return action.sa_handler == SIG_DFL;
}

struct RequestCase {
  std::string name;
  int signal;
};

class TerminateRequestsTest : public ::testing::TestWithParam<RequestCase> {};

TEST_P(TerminateRequestsTest, HandsTheSignalToTheProgramOnTheWatcherThread) {
  const int signal = GetParam().signal;
  std::atomic<int> heard{0};
  std::atomic<int> count{0};
  std::atomic<bool> onOtherThread{false};
  const std::thread::id mainThread = std::this_thread::get_id();
  {
    TerminateRequests requests;
    ASSERT_TRUE(requests.Start([&](int s) {
      onOtherThread = std::this_thread::get_id() != mainThread;
      heard = s;
      ++count;
    }));
    EXPECT_FALSE(requests.Requested());
    ASSERT_EQ(::raise(signal), 0);
    ASSERT_TRUE(WaitUntil([&] { return count.load() == 1; }));
    EXPECT_EQ(heard.load(), signal);
    EXPECT_TRUE(onOtherThread.load());
    EXPECT_TRUE(requests.Requested());
    // Each request is heard, a second one too.
    ASSERT_EQ(::raise(signal), 0);
    ASSERT_TRUE(WaitUntil([&] { return count.load() == 2; }));
    EXPECT_FALSE(DefaultAction(SIGTERM));
    EXPECT_FALSE(DefaultAction(SIGINT));
  }
  EXPECT_TRUE(DefaultAction(SIGTERM));
  EXPECT_TRUE(DefaultAction(SIGINT));
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminateRequestsTest,
                         ::testing::Values(RequestCase{"term", SIGTERM}, RequestCase{"int", SIGINT}), CaseName());

TEST(TerminateRequestsOnceTest, ASecondWatcherInTheSameProcessIsRefusedUntilTheFirstGoes) {
  std::atomic<int> first{0};
  {
    TerminateRequests requests;
    ASSERT_TRUE(requests.Start([&](int) { ++first; }));
    TerminateRequests second;
    EXPECT_FALSE(second.Start([](int) {}));
    ASSERT_EQ(::raise(SIGTERM), 0);
    EXPECT_TRUE(WaitUntil([&] { return first.load() == 1; }));
  }
  TerminateRequests again;
  EXPECT_TRUE(again.Start([](int) {}));
}

}  // namespace
}  // namespace kiv::test
