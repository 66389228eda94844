// One market, as a user compares it: the stand-in's figures of a share, an
// index or a sector at one clock agree wherever they show, nothing is dated
// after the clock, and the price levels look like the market's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "tools/standin/market/MarketTime.h"
#include "tools/standin/serve/MarketService.h"
#include "tools/standin/serve/StandinServer.h"

namespace kiv::standin {
namespace {

MarketService& Service() {
  static MarketService service(kDefaultSeed);
  return service;
}

// The clocks the comparisons run at: a morning, an afternoon, after the
// close, a weekend, and the last trading day a year later.
std::vector<int64_t> Clocks() {
  return {BeijingTime(2026, 3, 16, 10, 30, 0), BeijingTime(2026, 3, 19, 14, 5, 0),
          BeijingTime(2026, 3, 19, 15, 30, 0), BeijingTime(2026, 3, 21, 11, 0, 0),
          BeijingTime(2026, 12, 10, 10, 0, 0)};
}

// Every A share's last price lies in the market's spread: most between 3
// and 60 yuan, a tail above it, a handful above 1,000, none at the pennies
// of a price that has run into its floor.
TEST(MarketAgreementTest, PriceLevelsFallInARealisticSpread) {
  for (const int64_t now : Clocks()) {
    SCOPED_TRACE(FormatBeijingTime(now));
    size_t shares = 0, usual = 0, dear = 0, cheap = 0, thousand = 0;
    for (const Security& s : Service().GetUniverse().Securities()) {
      if (!IsAShareGroup(s.group)) continue;
      MarketQuote quote;
      if (!Service().Prices().QuoteAt(s.id, now, &quote)) continue;
      const double yuan = quote.last / 10000.0;
      ++shares;
      usual += yuan >= 3 && yuan <= 60;
      dear += yuan > 60;
      thousand += yuan > 1000;
      cheap += yuan < 1.5;
      EXPECT_LT(yuan, 4000) << StockCode(s.id);
    }
    std::printf("%zu shares: %zu in 3-60, %zu above 60, %zu above 1000, %zu below 1.5\n", shares, usual, dear,
                thousand, cheap);
    EXPECT_GT(usual, shares * 3 / 4);
    EXPECT_GT(dear, 0u);
    EXPECT_LT(dear, shares / 10);
    EXPECT_GE(thousand, 1u);
    EXPECT_LE(thousand, 10u);
    EXPECT_LE(cheap, shares / 100);
  }
}

// The indices stand at their usual levels.
TEST(MarketAgreementTest, IndicesStandAtTheirUsualLevels) {
  struct Case {
    uint32_t code, market;
    double low, high;
  };
  const Case cases[] = {{1, kMarketShanghai, 2400, 4600},     {300, kMarketShanghai, 2800, 5400},
                        {16, kMarketShanghai, 1900, 3800},    {905, kMarketShanghai, 4000, 8200},
                        {688, kMarketShanghai, 600, 1500},    {399001, kMarketShenzhen, 7500, 14500},
                        {399005, kMarketShenzhen, 4800, 9500}, {399006, kMarketShenzhen, 1400, 3000},
                        {399106, kMarketShenzhen, 1350, 2800}};
  for (const int64_t now : Clocks()) {
    for (const Case& c : cases) {
      IndexQuote quote;
      ASSERT_TRUE(Service().Indices().QuoteAt(MakeStockId(c.code, c.market), now, &quote));
      const double level = quote.last / 10000.0;
      std::printf("%06u %s %.2f\n", c.code, FormatBeijingTime(now).c_str(), level);
      EXPECT_GE(level, c.low) << c.code;
      EXPECT_LE(level, c.high) << c.code;
    }
  }
}

}  // namespace
}  // namespace kiv::standin
