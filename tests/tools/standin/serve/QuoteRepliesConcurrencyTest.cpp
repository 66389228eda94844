// The intraday replies built on several threads at once (the market-data
// port's and the HTTP port's threads share one market): each caller gets
// the bytes a single caller gets, while the index levels and the memo of
// price histories fill. ThreadSanitizer runs this too.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "net/DataTypes.h"
#include "net/FieldIds.h"
#include "tests/tools/standin/ReplyTestSupport.h"
#include "tools/standin/market/MarketTime.h"
#include "tools/standin/serve/MarketService.h"
#include "tools/standin/serve/OptionReplies.h"

namespace kiv::standin {
namespace {

TEST(QuoteRepliesConcurrencyTest, CallersOnManyThreadsGetTheBytesOfOne) {
  const int64_t now = BeijingTime(2026, 3, 16, 14, 5, 0);
  const std::vector<StockId> stocks = {MakeStockId(600000, kMarketShanghai), MakeStockId(1, kMarketShanghai),
                                       MakeStockId(399006, kMarketShenzhen)};
  const std::vector<uint32_t> types = {DT_QUOTE, DT_BS20, DT_TICKS, 20000018};
  auto request = [](StockId stock) { return testing::StockRowsRequest(stock, 20); };
  auto bytesOf = [&](MarketService& service, size_t k) {
    std::string out;
    service.Reply(types[k % types.size()], request(stocks[k / types.size()]), now).GetAllPackData(out);
    return out;
  };
  const size_t count = types.size() * stocks.size();
  std::vector<std::string> alone(count);
  std::string optionAlone;
  {
    MarketService single(20050104);
    for (size_t k = 0; k < count; ++k) alone[k] = bytesOf(single, k);
    optionAlone = OptionBookJson(single.Prices(), 5, now);
  }
  MarketService shared(20050104);
  std::vector<std::vector<std::string>> seen(6, std::vector<std::string>(count));
  std::vector<std::string> options(seen.size());
  std::vector<std::thread> callers;
  for (size_t c = 0; c < seen.size(); ++c) {
    callers.emplace_back([&, c] {
      for (size_t j = 0; j < count; ++j) {
        const size_t k = (j + c * 5) % count;  // each in another order
        seen[c][k] = bytesOf(shared, k);
      }
      options[c] = OptionBookJson(shared.Prices(), 5, now);
    });
  }
  for (std::thread& t : callers) t.join();
  for (size_t c = 0; c < seen.size(); ++c) {
    for (size_t k = 0; k < count; ++k) EXPECT_EQ(seen[c][k], alone[k]) << c << "," << k;
    EXPECT_EQ(options[c], optionAlone) << c;
  }
}

}  // namespace
}  // namespace kiv::standin
