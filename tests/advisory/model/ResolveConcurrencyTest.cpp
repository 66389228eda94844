// Several threads construct their first CResolve at the same moment (as the
// market report on the I/O thread and the personal report on the UI thread
// may): the tables are built once, and every thread reads the same texts.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "advisory/model/AdviceCode.h"
#include "advisory/model/Resolve.h"

namespace kiv {
namespace {

// Builds a fresh CResolve and walks all 256 combinations of four fields, each 0 to 3. It collects
// three texts per combination, 768 strings in all, so any difference between threads shows.
std::vector<std::string> ResolveEverything() {
  const CResolve resolve;
  std::vector<std::string> texts;
  for (uint32_t longTrend = 0; longTrend <= 3; ++longTrend) {
    for (uint32_t midTrend = 0; midTrend <= 3; ++midTrend) {
      for (uint32_t trendCross = 0; trendCross <= 3; ++trendCross) {
        for (uint32_t volumeCross = 0; volumeCross <= 3; ++volumeCross) {
          const AdviceCode code = MakeTrendCode(longTrend, midTrend, trendCross, volumeCross);
          // Starting at "-" means a lookup that finds nothing leaves a visible mark, so the
          // results also record which lookups matched.
          std::string text = "-";
          resolve.GetMarketForecast(text, code);
          resolve.GetIndustryStrategy(text, code);
          texts.push_back(text);
          text = "-";
          resolve.GetIndexState(text, code, MakeStockId(1, kMarketShanghai));
          texts.push_back(text);
          text.clear();
          // Mid signal 1 and short signal 2 are added, so the comment tables are exercised as well
          // as the trend tables.
          resolve.GetMidComment(text, code | WithField(0, kMidSignalField, 1));
          resolve.GetShortComment(text, code | WithField(0, kShortSignalField, 2));
          texts.push_back(text);
        }
      }
    }
  }
  return texts;
}

TEST(ResolveConcurrencyTest, ThreadsBuildingAtOnceReadTheSameTables) {
  // Eight threads, all held at the gate until `open` is set, so their first constructions overlap.
  constexpr int kThreads = 8;
  std::mutex mutex;
  std::condition_variable gate;
  bool open = false;
  std::vector<std::vector<std::string>> results(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      {
        std::unique_lock<std::mutex> lock(mutex);
        gate.wait(lock, [&] { return open; });
      }
      // Each thread writes only its own slot. The joins below order these writes before the
      // comparison.
      results[i] = ResolveEverything();
    });
  }
  {
    std::lock_guard<std::mutex> lock(mutex);
    open = true;
  }
  gate.notify_all();
  for (std::thread& thread : threads) thread.join();

  // Every thread must have produced exactly the texts thread 0 did.
  for (int i = 1; i < kThreads; ++i) EXPECT_EQ(results[i], results[0]) << i;
  const CResolve resolve;
  // After the concurrent builds the table still has 114 rules. A second build appending to it
  // would have changed this count.
  EXPECT_EQ(resolve.MidCommentRules().size(), 114u);
  std::string state;
  EXPECT_TRUE(resolve.GetIndexState(state, 0x145, MakeStockId(1, kMarketShanghai)));
  EXPECT_EQ(state, "目前上证指数处于强牛市");
}

}  // namespace
}  // namespace kiv
