// Every share's recent days asked for from several threads at once, at
// several minutes of a day, while the reader computes them on threads of
// its own: every caller gets what a single caller gets.
// ThreadSanitizer runs this too.
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "tools/standin/market/AllShares.h"
#include "tools/standin/market/MarketTime.h"

namespace kiv::standin {
namespace {

bool SameShareDays(const ShareDays& a, const ShareDays& b) {
  if (a.security != b.security || a.quoted != b.quoted || a.bars.size() != b.bars.size()) return false;
  if (a.quoted && (a.quote.last != b.quote.last || a.quote.previousClose != b.quote.previousClose)) return false;
  for (size_t i = 0; i < a.bars.size(); ++i) {
    const MarketBar& x = a.bars[i];
    const MarketBar& y = b.bars[i];
    if (x.time != y.time || x.open != y.open || x.high != y.high || x.low != y.low || x.close != y.close ||
        x.volume != y.volume || x.amount != y.amount || x.flowIn != y.flowIn || x.flowOut != y.flowOut ||
        x.signal != y.signal) {
      return false;
    }
  }
  return true;
}

TEST(AllSharesConcurrencyTest, CallersOnManyThreadsGetWhatOneCallerGets) {
  Universe universe(20050104);
  PriceHistory prices(universe);
  // Minutes of one day three years into the model: each new day computes
  // every share's history through it again, and short histories keep that
  // quick under the sanitizers.
  const std::vector<int64_t> clocks = {BeijingTime(2008, 3, 17, 10, 37, 0), BeijingTime(2008, 3, 17, 14, 2, 0),
                                       BeijingTime(2008, 3, 17, 15, 30, 0)};
  std::vector<std::shared_ptr<const std::vector<ShareDays>>> alone;
  {
    AllShares single(universe, prices);
    for (int64_t now : clocks) alone.push_back(single.At(now));
  }
  AllShares shared(universe, prices);
  std::vector<std::vector<std::shared_ptr<const std::vector<ShareDays>>>> seen(4);
  std::vector<std::thread> callers;
  for (size_t c = 0; c < seen.size(); ++c) {
    callers.emplace_back([&, c] {
      // Each asks in another order.
      seen[c].resize(clocks.size());
      for (size_t k = 0; k < clocks.size(); ++k) {
        const size_t i = (k + c) % clocks.size();
        seen[c][i] = shared.At(clocks[i]);
      }
    });
  }
  for (std::thread& t : callers) t.join();
  for (size_t c = 0; c < seen.size(); ++c) {
    for (size_t i = 0; i < clocks.size(); ++i) {
      ASSERT_TRUE(seen[c][i]);
      ASSERT_EQ(seen[c][i]->size(), alone[i]->size());
      for (size_t s = 0; s < alone[i]->size(); ++s) {
        ASSERT_TRUE(SameShareDays((*seen[c][i])[s], (*alone[i])[s]))
            << "caller " << c << " clock " << i << " share " << s;
      }
    }
  }
}

}  // namespace
}  // namespace kiv::standin
