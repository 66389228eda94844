// The short-term state of the signal words follows the bar's own move: a
// bar down hard leaves the long state at once, one up hard the short state,
// measured from an ex-rights day's reference price rather than from the
// close before it.
#include <gtest/gtest.h>

#include <vector>

#include "tools/standin/market/PriceHistory.h"

namespace kiv::standin {
namespace {

// 200 bars rising (or falling) by 0.3 % a bar from 12 yuan: the averages
// have put the series in the long (short) state long before its end.
std::vector<MarketBar> Trend(bool rising) {
  std::vector<MarketBar> bars(200);
  double close = 120000;
  for (MarketBar& bar : bars) {
    bar.close = static_cast<int32_t>(close);
    close *= rising ? 1.003 : 0.997;
  }
  return bars;
}

TEST(SignalWordsTest, TheBarsOwnHardMoveEndsTheStateTheAveragesKeep) {
  const struct {
    const char* name;
    bool rising;
    double move;       // the new bar's close over its reference
    double reference;  // its reference over the close before it (1: no ex-rights)
    bool exRights;     // the reference is given to the words
    uint32_t state;    // the new bar's nibble 0
    uint32_t after;    // the next bar's, at the same close (0: left to the averages)
  } cases[] = {
      {"long, down 6 %: a sell point, then short", true, 0.94, 1.0, false, 3, 2},
      {"long, down exactly 5 %: a sell point", true, 0.95, 1.0, false, 3, 2},
      {"long, down 4.9 %: still long", true, 0.951, 1.0, false, 4, 4},
      {"short, up 6 %: a buy point, then long", false, 1.06, 1.0, false, 1, 4},
      {"short, up 4.9 %: still short", false, 1.049, 1.0, false, 2, 2},
      {"long, ex-rights halving the price, up 1 % from it: still long", true, 1.01, 0.5, true, 4, 0},
      {"short, ex-rights halving the price, up 6 % from it: a buy point", false, 1.06, 0.5, true, 1, 4},
      {"long, the halving unknown to the words: read as a fall", true, 1.01, 0.5, false, 3, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<MarketBar> bars = Trend(c.rising);
    ComputeSignalWords(bars);
    ASSERT_EQ(bars.back().signal & 0xF, c.rising ? 4u : 2u);
    const int32_t reference = static_cast<int32_t>(bars.back().close * c.reference);
    MarketBar next;
    next.close = static_cast<int32_t>(reference * c.move);
    bars.push_back(next);
    bars.push_back(next);
    std::vector<int32_t> references(bars.size(), 0);
    if (c.exRights) references[bars.size() - 2] = reference;
    ContinueSignalWords(bars, bars.size() - 2, 0, &references);
    EXPECT_EQ(bars[bars.size() - 2].signal & 0xF, c.state);
    if (c.after != 0) {
      EXPECT_EQ(bars.back().signal & 0xF, c.after);
    }
  }
}

TEST(SignalWordsTest, HardMoveIsFivePercentEitherWayFromTheReference) {
  const struct {
    int32_t close, reference;
    int hard;
  } cases[] = {{95000, 100000, -1}, {95001, 100000, 0}, {105000, 100000, 1}, {104999, 100000, 0},
               {50000, 100000, -1}, {100000, 0, 0},     {100000, 100000, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(SignalHardMove(c.close, c.reference), c.hard) << c.close << " from " << c.reference;
  }
}

}  // namespace
}  // namespace kiv::standin
