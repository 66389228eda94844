// A start that finds another copy holding the lock: it raises a running
// copy and ends, runs in place of a copy that lets go while it waits, and
// ends when the other copy neither answers nor lets go.
#include "desk/startup/SecondStart.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>

#include "tests/support/ShortFolder.h"

namespace kiv {
namespace {

using kiv::SingleInstance;

TEST(SecondStartTest, RaisesARunningCopyTakesOverFromAnEndingOneAndEndsBesideAStuckOne) {
  enum class First { kAnswers, kLetsGo, kKeepsTheLock };
  struct Case {
    const char* what;
    First first;
    DWORD waitMs;
    SecondStartOutcome outcome;
  };
  const Case cases[] = {
      {"a running copy takes the request", First::kAnswers, 60000, SecondStartOutcome::kRaisedTheFirst},
      {"an ending copy lets go while the start waits", First::kLetsGo, 60000, SecondStartOutcome::kTookOver},
      {"a copy at its login neither answers nor lets go", First::kKeepsTheLock, 300, SecondStartOutcome::kRefused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ShortFolder folder;
    auto first = std::make_unique<SingleInstance>("Kiv", folder.path());
    ASSERT_EQ(first->Acquire(), SingleInstance::Role::kFirst);
    std::atomic<int> raised{0};
    if (c.first == First::kAnswers) first->SetRaiseHandler([&] { ++raised; });
    SingleInstance second("Kiv", folder.path());
    ASSERT_EQ(second.Acquire(), SingleInstance::Role::kSecond);
    std::future<SecondStartOutcome> outcome =
        std::async(std::launch::async, [&] { return StartBesideAnotherCopy(second, "Kiv", folder.path(), c.waitMs); });
    // The ending copy lets go whenever it gets there: before the request,
    // or while the start waits, the start runs in its place.
    if (c.first == First::kLetsGo) first->Release();
    ASSERT_EQ(outcome.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_EQ(outcome.get(), c.outcome);
    EXPECT_EQ(raised.load(), c.first == First::kAnswers ? 1 : 0);
    // Whoever holds the lock now, a third start finds it taken.
    SingleInstance third("Kiv", folder.path());
    EXPECT_EQ(third.Acquire(), SingleInstance::Role::kSecond);
    first.reset();
  }
}

}  // namespace
}  // namespace kiv
