// The reader of every A share's recent day bars: at each phase of the
// market clock it gives, for shares of every board (an ST share, one listed
// late, one not listed yet, one suspended on the clock's day and one whose
// signal word changes within the day among them),
// field for field what PriceHistory::Bars(kDay) and QuoteAt give; it lists
// every A share once; a second call in the same minute costs nothing; its
// resident cost over the whole market stays small; and the signal words
// continued from a window of a series are the whole series' words.
#include "tools/standin/market/AllShares.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/CaseName.h"
#include "tests/support/PeakMemory.h"
#include "tests/support/TestSupport.h"
#include "tools/standin/market/MarketTime.h"

namespace kiv::standin {
namespace {

using kiv::test::ReadFileBytes;
using kiv::test::ScratchFolder;
using kiv::test::WriteFileBytes;

constexpr uint64_t kSharesSeed = 20050104;

int64_t BeijingClock(int64_t day, int hour, int minute) {
  return day * 86400 - kBeijingOffsetSeconds + hour * 3600 + minute * 60;
}

int64_t ListDay(const Security& s) {
  return DaysFromCivil(s.listDate / 10000, s.listDate / 100 % 100, s.listDate % 100);
}

std::string BarText(const MarketBar& b) {
  return std::to_string(b.time) + " o" + std::to_string(b.open) + " h" + std::to_string(b.high) + " l" +
         std::to_string(b.low) + " c" + std::to_string(b.close) + " v" + std::to_string(b.volume) + " a" +
         std::to_string(b.amount) + " in" + std::to_string(b.flowIn) + " out" + std::to_string(b.flowOut) + " s" +
         std::to_string(b.signal);
}

// The market the clock cases run over, with the shares they compare: built
// once, since every share's history is computed for each new day.
struct SharesMarket {
  Universe universe{kSharesSeed};
  PriceHistory prices{universe};
  AllShares shares{universe, prices};
  int64_t day = 0;  // a weekday on which one listed share is suspended
  std::vector<const Security*> picked;
  std::vector<std::string> pickedAs;

  SharesMarket() {
    // The newest weekday on which a share listed long before is suspended,
    // a share was listed within the last 300 days and another is yet to be.
    const std::vector<int64_t>& days = prices.TradingDays();
    const Security* suspended = nullptr;
    for (size_t t = std::lower_bound(days.begin(), days.end(), DaysFromCivil(2026, 12, 11)) - days.begin();
         t > 0 && !suspended; --t) {
      int64_t latestListing = 0;
      bool oneToCome = false;
      for (const Security& s : universe.Securities()) {
        if (!IsAShareGroup(s.group)) continue;
        if (ListDay(s) <= days[t]) latestListing = std::max(latestListing, ListDay(s));
        oneToCome = oneToCome || ListDay(s) > days[t];
      }
      if (!oneToCome || days[t] - latestListing < 20 || days[t] - latestListing > 300) continue;
      for (const Security& s : universe.Securities()) {
        if (IsAShareGroup(s.group) && ListDay(s) < days[t] - 400 && !prices.ModelTrades(s, t)) {
          suspended = &s;
          day = days[t];
          break;
        }
      }
    }
    auto pick = [&](const Security* s, const char* as) {
      if (s == nullptr) return;
      picked.push_back(s);
      pickedAs.push_back(as);
    };
    // The first of a kind listed long enough for a whole depth of days.
    auto first = [&](bool (*fits)(const Security&)) -> const Security* {
      for (const Security& s : universe.Securities()) {
        if (IsAShareGroup(s.group) && fits(s) && ListDay(s) < day - 400 && &s != suspended) return &s;
      }
      return nullptr;
    };
    pick(first([](const Security& s) { return s.group == SecurityGroup::kShShare && !s.special; }), "Shanghai");
    pick(first([](const Security& s) { return s.group == SecurityGroup::kStarShare; }), "STAR");
    pick(first([](const Security& s) { return s.group == SecurityGroup::kSzMainShare && !s.special; }), "Shenzhen");
    pick(first([](const Security& s) { return s.group == SecurityGroup::kSmeShare; }), "SME");
    pick(first([](const Security& s) { return s.group == SecurityGroup::kChiNextShare; }), "ChiNext");
    pick(first([](const Security& s) { return s.special; }), "ST");
    pick(suspended, "suspended");
    // The newest listing up to the day (fewer days than the depth when it is
    // recent) and the first one after it.
    const Security* latest = nullptr;
    const Security* notYet = nullptr;
    for (const Security& s : universe.Securities()) {
      if (!IsAShareGroup(s.group)) continue;
      if (ListDay(s) <= day && (!latest || ListDay(s) > ListDay(*latest))) latest = &s;
      if (ListDay(s) > day && (!notYet || ListDay(s) < ListDay(*notYet))) notYet = &s;
    }
    pick(latest, "latest listing");
    pick(notYet, "not listed yet");
    // One whose forming bar in the morning carries another signal word than
    // the day's whole bar: the word of the forming bar is its own.
    const auto morning = shares.At(BeijingClock(day, 10, 15));
    const auto evening = shares.At(BeijingClock(day, 15, 40));
    for (size_t i = 0; i < morning->size(); ++i) {
      const std::vector<MarketBar>& early = (*morning)[i].bars;
      const std::vector<MarketBar>& late = (*evening)[i].bars;
      if (!early.empty() && !late.empty() && early.back().time == late.back().time &&
          early.back().signal != late.back().signal) {
        pick((*morning)[i].security, "forming signal");
        break;
      }
    }
  }
};

SharesMarket& Market() {
  static SharesMarket* market = new SharesMarket();
  return *market;
}

struct ClockCase {
  const char* name;
  int dayAfter;  // days after the market's weekday
  int hour;      // Beijing
  int minute;
};

// The picked shares of a snapshot at `now` are field for field what their
// day bars and quote give.
void ExpectPickedAsTheirBarsAndQuote(SharesMarket& market, const std::vector<ShareDays>& all, int64_t now) {
  for (size_t p = 0; p < market.picked.size(); ++p) {
    const Security& s = *market.picked[p];
    SCOPED_TRACE(market.pickedAs[p] + " " + std::to_string(StockCode(s.id)));
    const ShareDays* found = nullptr;
    for (const ShareDays& share : all) {
      if (share.security == &s) found = &share;
    }
    ASSERT_NE(found, nullptr);
    const std::vector<MarketBar> expected = market.prices.Bars(s.id, BarPeriod::kDay, now, AllShares::kDepth);
    ASSERT_EQ(found->bars.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      ASSERT_EQ(BarText(found->bars[i]), BarText(expected[i])) << "bar " << i << " of " << expected.size();
    }
    MarketQuote quote;
    const bool quoted = market.prices.QuoteAt(s.id, now, &quote);
    EXPECT_EQ(found->quoted, quoted);
    if (quoted) {
      EXPECT_EQ(found->quote.last, quote.last);
      EXPECT_EQ(found->quote.previousClose, quote.previousClose);
    }
  }
}

class AllSharesClockTest : public ::testing::TestWithParam<ClockCase> {};

TEST_P(AllSharesClockTest, GivesEachShareWhatItsBarsAndQuoteGive) {
  const ClockCase& c = GetParam();
  SharesMarket& market = Market();
  ASSERT_NE(market.day, 0) << "no share of the model is suspended on a recent weekday";
  int64_t day = market.day + c.dayAfter;
  if (c.dayAfter > 0) {
    while (ToBeijing(BeijingClock(day, 12, 0)).weekday != 6) ++day;  // the Saturday after it
  }
  const int64_t now = BeijingClock(day, c.hour, c.minute);
  const std::shared_ptr<const std::vector<ShareDays>> all = market.shares.At(now);
  ASSERT_TRUE(all);
  ASSERT_EQ(all->size(), market.shares.Shares().size());
  ExpectPickedAsTheirBarsAndQuote(market, *all, now);
  // A second call within the minute is the first one's result.
  EXPECT_EQ(market.shares.At(now + 59).get(), all.get());
}

INSTANTIATE_TEST_SUITE_P(Clocks, AllSharesClockTest,
                         ::testing::Values(ClockCase{"before0915", 0, 8, 40}, ClockCase{"auction", 0, 9, 20},
                                           ClockCase{"open0930", 0, 9, 30}, ClockCase{"morning1015", 0, 10, 15},
                                           ClockCase{"lunch", 0, 12, 10}, ClockCase{"close1459", 0, 14, 59},
                                           ClockCase{"evening", 0, 15, 40}, ClockCase{"saturday", 1, 10, 15}),
                         kiv::test::CaseName());

// A clock on a day without a session (a weekend, an exchange holiday)
// keeps the days of the trading day before it: after the Friday before a
// closure, its Saturday, the holidays and the Sunday after compute no day
// of their own and give each share what its bars and quote give.
TEST(AllSharesTest, AClockWithoutASessionKeepsTheTradingDayBefore) {
  SharesMarket& market = Market();
  AllShares shares(market.universe, market.prices);
  const int64_t friday = DaysFromCivil(2026, 2, 13);
  shares.At(BeijingClock(friday, 15, 40));
  ASSERT_EQ(shares.DaysComputed(), 1);
  for (const int64_t day : {friday + 1, friday + 3, friday + 5, friday + 7, friday + 9}) {
    const int64_t now = BeijingClock(day, 10, 15);
    SCOPED_TRACE(FormatBeijingTime(now));
    ExpectPickedAsTheirBarsAndQuote(market, *shares.At(now), now);
    EXPECT_EQ(shares.DaysComputed(), 1);
  }
}

TEST(AllSharesTest, CoversThePickedKindsOfShare) {
  // The clock cases above are only as good as the shares they compare.
  SharesMarket& market = Market();
  ASSERT_EQ(market.pickedAs.size(), 10u);
  const auto all = market.shares.At(BeijingClock(market.day, 15, 40));
  for (size_t p = 0; p < market.picked.size(); ++p) {
    const ShareDays* found = nullptr;
    for (const ShareDays& share : *all) {
      if (share.security == market.picked[p]) found = &share;
    }
    ASSERT_NE(found, nullptr) << market.pickedAs[p];
    const MarketBar* last = found->bars.empty() ? nullptr : &found->bars.back();
    if (market.pickedAs[p] == "latest listing") {
      EXPECT_GT(found->bars.size(), 0u);
      EXPECT_LT(found->bars.size(), size_t(AllShares::kDepth));
    } else if (market.pickedAs[p] == "not listed yet") {
      EXPECT_FALSE(found->quoted);
      EXPECT_TRUE(found->bars.empty());
    } else if (market.pickedAs[p] != "forming signal") {
      ASSERT_EQ(found->bars.size(), size_t(AllShares::kDepth)) << market.pickedAs[p];
      const bool today = last->time == BeijingClock(market.day, 15, 0);
      EXPECT_EQ(today, market.pickedAs[p] != "suspended") << market.pickedAs[p];
    }
  }
}

TEST(AllSharesTest, ListsEveryAShareOnceInUniverseOrder) {
  SharesMarket& market = Market();
  const auto all = market.shares.At(BeijingClock(market.day, 10, 15));
  size_t expected = 0;
  for (const Security& s : market.universe.Securities()) {
    const uint32_t code = StockCode(s.id);
    const bool shanghai =
        StockMarket(s.id) == kMarketShanghai &&
        (code / 1000 == 600 || code / 1000 == 601 || code / 1000 == 602 || code / 1000 == 603 || code / 1000 == 688);
    const bool shenzhen = StockMarket(s.id) == kMarketShenzhen &&
                          (code / 1000 == 0 || code / 1000 == 1 || code / 1000 == 2 || code / 1000 == 300);
    if (!shanghai && !shenzhen) continue;
    ASSERT_LT(expected, all->size());
    EXPECT_EQ((*all)[expected].security, &s) << code;
    ++expected;
  }
  EXPECT_EQ(all->size(), expected);
}

TEST(AllSharesTest, KeepsAFewMegabytesOverTheWholeMarket) {
  const test::ChildRun run = test::RunInChild([] {
    Universe universe(kSharesSeed);
    PriceHistory prices(universe);
    AllShares shares(universe, prices);
    const auto all = shares.At(BeijingClock(DaysFromCivil(2026, 12, 9), 10, 15));
    size_t bars = 0;
    for (const ShareDays& share : *all) bars += share.bars.size();
    return std::to_string(all->size()) + " shares " + std::to_string(bars) + " bars";
  });
  ASSERT_TRUE(run.exited) << run.Describe();
  std::printf("%s\n", run.report.c_str());
  // The memoised histories would take some 200 MB.
  test::ExpectPeakBelow(run, 48 * test::kMiB, "every share's recent days");
}

// Two snapshots of the whole market, field for field.
void ExpectSameShares(const std::vector<ShareDays>& got, const std::vector<ShareDays>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    ASSERT_EQ(got[i].security, want[i].security) << i;
    EXPECT_EQ(got[i].quoted, want[i].quoted) << i;
    EXPECT_EQ(got[i].quote.last, want[i].quote.last) << i;
    EXPECT_EQ(got[i].quote.previousClose, want[i].quote.previousClose) << i;
    ASSERT_EQ(got[i].bars.size(), want[i].bars.size()) << i;
    for (size_t b = 0; b < want[i].bars.size(); ++b) {
      ASSERT_EQ(BarText(got[i].bars[b]), BarText(want[i].bars[b])) << "share " << i << " bar " << b;
    }
  }
}

void ExpectSameSessions(const std::vector<IntradaySession>& got, const std::vector<IntradaySession>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].day, want[i].day) << i;
    EXPECT_EQ(got[i].previousClose, want[i].previousClose) << i;
    EXPECT_EQ(got[i].tick, want[i].tick) << i;
    EXPECT_EQ(got[i].path, want[i].path) << i;
    EXPECT_EQ(got[i].volumes, want[i].volumes) << i;
  }
}

// What a process reads from the store is what the process that wrote it
// computed: the same bars, quotes and sessions, without computing the day.
TEST(RecentDaysStoreTest, AnotherObjectReadsTheDaysBackAsTheyWereComputed) {
  SharesMarket& market = Market();
  ScratchFolder folder("recent-days");
  const int64_t clock = BeijingClock(market.day, 10, 15);
  const RecentDaysStore store(folder.path().string());

  AllShares writer(market.universe, market.prices, store);
  ExpectSameShares(*writer.At(clock), *market.shares.At(clock));
  EXPECT_EQ(writer.DaysComputed(), 1);
  EXPECT_TRUE(std::filesystem::exists(store.PathOf(kSharesSeed, market.day, AllShares::kDepth + 1)));

  AllShares reader(market.universe, market.prices, store);
  ExpectSameShares(*reader.At(clock), *market.shares.At(clock));
  ExpectSameSessions(reader.SessionsAt(clock), market.shares.SessionsAt(clock));
  EXPECT_EQ(reader.DaysComputed(), 0);

  // Another day is computed, and stored beside the first.
  const int64_t nextDay = BeijingClock(market.day + 1, 15, 40);
  ExpectSameShares(*reader.At(nextDay), *market.shares.At(nextDay));
  EXPECT_EQ(reader.DaysComputed(), 1);
  // Another universe's shares do not take the file of this one.
  Universe other(kSharesSeed + 1);
  PriceHistory otherPrices(other);
  std::vector<PriceHistory::RecentDays> read;
  EXPECT_FALSE(
      RecentDaysStore(folder.path().string())
          .Load(kSharesSeed + 1, market.day, AllShares::kDepth + 1, AllShares(other, otherPrices).Shares(), &read));
}

struct DamageCase {
  const char* name;
  std::string (*damage)(const std::string& whole);
};

// A file cut short, changed or made for other shares is passed over: the
// day is computed again, gives what it gave, and the file is written whole.
class RecentDaysDamageTest : public ::testing::TestWithParam<DamageCase> {};

TEST_P(RecentDaysDamageTest, IsComputedAgainAndWrittenWhole) {
  SharesMarket& market = Market();
  ScratchFolder folder("recent-days");
  const int64_t clock = BeijingClock(market.day, 15, 40);
  const RecentDaysStore store(folder.path().string());
  const std::string path = store.PathOf(kSharesSeed, market.day, AllShares::kDepth + 1);
  AllShares(market.universe, market.prices, store).At(clock);
  const std::string whole = ReadFileBytes(path);
  ASSERT_GT(whole.size(), 1000u);
  WriteFileBytes(path, GetParam().damage(whole));

  AllShares again(market.universe, market.prices, store);
  ExpectSameShares(*again.At(clock), *market.shares.At(clock));
  EXPECT_EQ(again.DaysComputed(), 1);
  EXPECT_EQ(ReadFileBytes(path), whole);
}

INSTANTIATE_TEST_SUITE_P(
    Files, RecentDaysDamageTest,
    ::testing::Values(DamageCase{"Empty", [](const std::string&) { return std::string(); }},
                      DamageCase{"CutShort", [](const std::string& w) { return w.substr(0, w.size() - 1); }},
                      DamageCase{"CutAtAShare", [](const std::string& w) { return w.substr(0, w.size() / 2); }},
                      DamageCase{"OneByteChanged",
                                 [](const std::string& w) {
                                   std::string d = w;
                                   d[d.size() / 3] = static_cast<char>(d[d.size() / 3] ^ 0x10);
                                   return d;
                                 }},
                      DamageCase{"LongerByAByte", [](const std::string& w) { return w + '\0'; }},
                      DamageCase{"NotOneOfOurs", [](const std::string& w) { return std::string(w.size(), 'x'); }}),
    kiv::test::CaseName());

// A store that cannot be written costs nothing but the computation.
TEST(RecentDaysStoreTest, AFolderThatCannotBeWrittenLeavesTheDaysAsComputed) {
  SharesMarket& market = Market();
  ScratchFolder folder("recent-days");
  const std::string notAFolder = folder.File("a-file");
  WriteFileBytes(notAFolder, "x");
  const int64_t clock = BeijingClock(market.day, 15, 40);
  AllShares shares(market.universe, market.prices, RecentDaysStore(notAFolder));
  ExpectSameShares(*shares.At(clock), *market.shares.At(clock));
  EXPECT_EQ(shares.DaysComputed(), 1);
  EXPECT_EQ(ReadFileBytes(notAFolder), "x");
}

TEST(SignalWordsTest, ContinuedFromAWindowTheyAreTheWholeSeriesWords) {
  // A close swinging through the averages, so that every state and both
  // crossings of the long averages occur.
  std::vector<MarketBar> series(900);
  for (size_t i = 0; i < series.size(); ++i) {
    series[i].close = static_cast<int32_t>(100000 + 40000 * std::sin(i / 23.0) + 15000 * std::sin(i / 5.0) +
                                           static_cast<int32_t>((i * 7919) % 3000));
  }
  ComputeSignalWords(series);
  std::vector<bool> seen(5, false);
  bool midUp = false, midDown = false;
  for (const MarketBar& b : series) {
    seen[b.signal & 0xF] = true;
    midUp = midUp || (b.signal >> 8) == 1;
    midDown = midDown || (b.signal >> 8) == 3;
  }
  for (uint32_t state = 1; state <= 4; ++state) EXPECT_TRUE(seen[state]) << state;
  EXPECT_TRUE(midUp && midDown);
  for (size_t end = 250; end <= series.size(); ++end) {
    const size_t start = end - 200;
    std::vector<MarketBar> window(series.begin() + start, series.begin() + end);
    window.back().signal = 0xFFFF;
    ContinueSignalWords(window, window.size() - 1, start);
    ASSERT_EQ(window.back().signal, series[end - 1].signal) << "bar " << end - 1;
  }
}

}  // namespace
}  // namespace kiv::standin
