/*
 * Checks that a Universe built from a seed is the same for the same seed, and that it keeps each
 * security group to a fixed count, market and code range. It also checks that every security gets
 * a short, unique, whole-GBK name, that an id with no market is resolved from its code, and that A
 * shares get plausible static attributes. Separate tests check parsing, formatting and splitting
 * of Beijing time. Each test builds its own Universe from a literal seed, so no state passes
 * between tests, and names are compared through GbkToUtf8 because they are held as GBK bytes.
 */
#include "tools/standin/market/Universe.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "platform/sys/CodePage.h"
#include "tools/standin/market/MarketTime.h"

namespace kiv::standin {
namespace {

// Whether text is whole GBK of the common range: every lead byte has its
// trail byte, both in 0xA1-0xFE (so that no byte of a Chinese character reads
// as ASCII, such as the 'E' the terminal looks for), and single bytes are
// printable ASCII other than the blank.
bool IsWholeGbk(const std::string& text) {
  // A byte of 0x80 or more is a lead byte; the ++i below also consumes its trail byte, so a
  // two-byte character moves i forward by two.
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x80) {
      // The i + 1 check rejects a lead byte as the last byte of the text, for example a lone
      // "\xB0", instead of reading past the end.
      if (byte < 0xA1 || byte > 0xFE || i + 1 >= text.size()) return false;
      const unsigned char trail = static_cast<unsigned char>(text[++i]);
      if (trail < 0xA1 || trail > 0xFE) return false;
    } else if (byte <= 0x20 || byte >= 0x7F) {
      return false;
    }
  }
  return true;
}

TEST(UniverseTest, SameSeedGivesTheSameUniverseAndOtherSeedsDiffer) {
  const Universe a(7), b(7), c(8);
  ASSERT_EQ(a.Securities().size(), b.Securities().size());
  for (size_t i = 0; i < a.Securities().size(); ++i) {
    const Security& x = a.Securities()[i];
    const Security& y = b.Securities()[i];
    ASSERT_EQ(x.id, y.id);
    ASSERT_EQ(x.name, y.name);
    ASSERT_EQ(x.basePrice, y.basePrice);
    ASSERT_EQ(x.floatShares, y.floatShares);
    ASSERT_EQ(x.concepts, y.concepts);
  }
  // Names are compared index by index, and the test needs more than half of them to differ under
  // seed 8.
  size_t differentNames = 0;
  for (size_t i = 0; i < std::min(a.Securities().size(), c.Securities().size()); ++i) {
    differentNames += a.Securities()[i].name != c.Securities()[i].name;
  }
  EXPECT_GT(differentNames, a.Securities().size() / 2);
}

TEST(UniverseTest, EveryGroupHasItsCountMarketAndCodeRange) {
  struct Expected {
    SecurityGroup group;
    uint32_t market;
    uint32_t firstCode;
    uint32_t lastCode;
    size_t count;
  };
  const Expected table[] = {
      {SecurityGroup::kShIndex, 1, 1, 999, 5},
      {SecurityGroup::kSzIndex, 2, 399001, 399999, 4},
      {SecurityGroup::kShShare, 1, 600000, 603999, 240},
      {SecurityGroup::kStarShare, 1, 688001, 688099, 20},
      {SecurityGroup::kSzMainShare, 2, 1, 1999, 100},
      {SecurityGroup::kSmeShare, 2, 2001, 2999, 60},
      {SecurityGroup::kChiNextShare, 2, 300001, 300999, 80},
      {SecurityGroup::kShBShare, 1, 900901, 900999, 5},
      {SecurityGroup::kSzBShare, 2, 200002, 200999, 5},
      {SecurityGroup::kShFund, 1, 510000, 510999, 2},
      {SecurityGroup::kSzFund, 2, 159000, 159999, 1},
      {SecurityGroup::kShBond, 1, 10107, 10999, 20},
      {SecurityGroup::kSzBond, 2, 111001, 111999, 20},
      {SecurityGroup::kIndustrySector, 4, 880001, 880028, 28},
      {SecurityGroup::kRegionSector, 4, 881001, 881031, 31},
      {SecurityGroup::kConceptSector, 4, 882001, 882020, 20},
  };
  // The last seed is the largest uint64_t, so the counts and ranges must also hold at the top of
  // the seed range.
  for (uint64_t seed : {1ull, 20050104ull, 0xFFFFFFFFFFFFFFFFull}) {
    const Universe universe(seed);
    size_t total = 0;
    for (const Expected& expected : table) {
      SCOPED_TRACE(::testing::Message() << "seed " << seed << " group " << static_cast<int>(expected.group));
      const std::vector<const Security*> members = universe.OfGroup(expected.group);
      EXPECT_EQ(members.size(), expected.count);
      total += members.size();
      // previous starts at 0, and every first code in the table is at least 1, so the first member
      // always passes the ordering check.
      uint32_t previous = 0;
      for (const Security* security : members) {
        EXPECT_EQ(StockMarket(security->id), expected.market);
        EXPECT_GE(StockCode(security->id), expected.firstCode);
        EXPECT_LE(StockCode(security->id), expected.lastCode);
        // Groups that satisfy IsIndexGroup may list codes in any order. All other groups must
        // strictly ascend, which also rules out a repeated code.
        if (!IsIndexGroup(expected.group)) {
          EXPECT_GT(StockCode(security->id), previous) << "codes ascend without repeats";
        }
        previous = StockCode(security->id);
      }
    }
    EXPECT_EQ(total, universe.Securities().size());
  }
}

TEST(UniverseTest, NamesAreShortWholeGbkUniqueAndOnlyFundsSayEtf) {
  for (uint64_t seed : {1ull, 2ull, 3ull, 20050104ull}) {
    const Universe universe(seed);
    std::set<std::string> names;
    std::set<StockId> ids;
    for (const Security& security : universe.Securities()) {
      SCOPED_TRACE(::testing::Message() << "seed " << seed << " id " << security.id << " "
                                        << kiv::GbkToUtf8(security.name));
      // Names may be at most 13 bytes, which allows for example six two-byte characters plus one
      // ASCII byte.
      EXPECT_FALSE(security.name.empty());
      EXPECT_LE(security.name.size(), 13u);
      EXPECT_TRUE(IsWholeGbk(security.name));
      // This is the UTF-8 form of U+FFFD, which would appear where the GBK conversion found no
      // mapping.
      EXPECT_EQ(kiv::GbkToUtf8(security.name).find("\xEF\xBF\xBD"), std::string::npos) << "no unmapped bytes";
      EXPECT_EQ(security.name.find('?'), std::string::npos) << "every character has a GBK code";
      const bool isFund = security.group == SecurityGroup::kShFund || security.group == SecurityGroup::kSzFund;
      // IsWholeGbk keeps every trail byte at 0xA1 or above, so an 'E' byte can only be a real
      // ASCII letter. That letter must appear in fund names and in no others.
      EXPECT_EQ(security.name.find('E') != std::string::npos, isFund);
      EXPECT_TRUE(names.insert(security.name).second) << "names are unique";
      EXPECT_TRUE(ids.insert(security.id).second) << "ids are unique";
    }
  }
}

TEST(UniverseTest, KnownIndicesAndSectorsCarryTheirNames) {
  const Universe universe(20050104);
  struct Named {
    StockId id;
    const char* utf8;
  };
  const Named table[] = {
      {MakeStockId(1, 1), u8"上证指数"},      {MakeStockId(300, 1), u8"沪深300"},
      {MakeStockId(399001, 2), u8"深证成指"}, {MakeStockId(399006, 2), u8"创业板指"},
      {MakeStockId(510050, 1), u8"50ETF"},    {MakeStockId(159915, 2), u8"创业板ETF"},
      {MakeStockId(880001, 4), u8"银行"},     {MakeStockId(881008, 4), u8"黑龙江板块"},
      {MakeStockId(882004, 4), u8"5G概念"},
  };
  for (const Named& named : table) {
    const Security* security = universe.Find(named.id);
    // ASSERT ends the test at the first missing id, so the name comparison never dereferences
    // null.
    ASSERT_NE(security, nullptr) << named.id;
    EXPECT_EQ(kiv::GbkToUtf8(security->name), named.utf8);
  }
}

TEST(UniverseTest, FindFillsAMissingMarketFromTheCode) {
  const Universe universe(5);
  // Bare 000001 is Shenzhen by the terminal's rule, and must be a share.
  const Security* share = universe.Find(MakeStockId(1, 0));
  ASSERT_NE(share, nullptr);
  EXPECT_EQ(share->id, MakeStockId(1, 2));
  EXPECT_EQ(share->group, SecurityGroup::kSzMainShare);
  ASSERT_NE(universe.Find(MakeStockId(600000, 0)), nullptr);
  EXPECT_EQ(universe.Find(MakeStockId(600000, 0))->id, MakeStockId(600000, 1));
  // Find fills in only a missing market. A market that is given but does not match yields null, as
  // does the unused market 3 for a sector code.
  EXPECT_EQ(universe.Find(MakeStockId(600000, 2)), nullptr) << "a wrong market is not corrected";
  EXPECT_EQ(universe.Find(MakeStockId(880001, 3)), nullptr);
  // The main dialog's F10 page shows 600202's quote: listed whatever the seed.
  EXPECT_NE(universe.Find(MakeStockId(600202, 1)), nullptr);
}

TEST(UniverseTest, SharesHaveSaneStaticAttributes) {
  const Universe universe(11);
  size_t special = 0, shares = 0, usual = 0, thousand = 0;
  for (const Security& security : universe.Securities()) {
    if (!IsAShareGroup(security.group)) continue;
    ++shares;
    special += security.special;
    SCOPED_TRACE(security.id);
    // Its price level: most between 3 and 60 yuan, a handful above 1,000,
    // the names under special treatment low; its value in proportion.
    EXPECT_GE(security.basePrice, 15000);
    EXPECT_LE(security.basePrice, 2000 * 10000);
    if (security.special) {
      EXPECT_LE(security.basePrice, 6 * 10000);
    }
    usual += security.basePrice >= 3 * 10000 && security.basePrice <= 60 * 10000;
    thousand += security.basePrice > 1000 * 10000;
    // Market value is in yuan. For example, 1e8 shares at 100000 (10 yuan) gives 1e9, exactly the
    // lower bound.
    const double value = double(security.totalShares) * security.basePrice / 10000.0;
    EXPECT_GE(value, 1e9);
    EXPECT_LE(value, 3e12);
    EXPECT_GT(security.floatShares, 0);
    EXPECT_LE(security.floatShares, security.totalShares);
    EXPECT_GE(security.industry, 0);
    EXPECT_LT(security.industry, kIndustryCount);
    EXPECT_LE(security.concepts.size(), 3u);
    EXPECT_GE(security.listDate, 19910101);
    // The board decides first, so a special-treatment share on the STAR or ChiNext board still
    // expects 20, not 5.
    const int expectedLimit =
        security.group == SecurityGroup::kStarShare || security.group == SecurityGroup::kChiNextShare ? 20
        : security.special                                                                            ? 5
                                                                                                      : 10;
    EXPECT_EQ(security.dailyLimitPercent, expectedLimit);
    // rfind with position 0 tests for a prefix only. A name carries "ST" or "*ST" exactly when
    // special is set.
    const bool stName = security.name.rfind("ST", 0) == 0 || security.name.rfind("*ST", 0) == 0;
    EXPECT_EQ(stName, security.special);
  }
  // Across all A shares, special treatment must be present but cover under a tenth of them. Over
  // 80 % must sit at 3 to 60 yuan, and between 1 and 12 must sit above 1,000 yuan.
  EXPECT_GT(special, 0u);
  EXPECT_LT(special, shares / 10);
  EXPECT_GT(usual, shares * 8 / 10);
  EXPECT_GE(thousand, 1u);
  EXPECT_LE(thousand, 12u);
}

TEST(MarketTimeTest, ParsesBeijingTimeAndRefusesWhatIsNoInstant) {
  // Midnight of the epoch in UTC reads as 08:00 in Beijing, so parsing subtracts eight hours from
  // the civil time.
  EXPECT_EQ(ParseBeijingTime("1970-01-01 08:00:00"), std::optional<int64_t>(0));
  EXPECT_EQ(ParseBeijingTime("2024-02-29 09:30:00"), std::optional<int64_t>(1709170200));
  EXPECT_EQ(BeijingTime(2024, 2, 29, 9, 30, 0), 1709170200);
  // Rejected inputs include impossible dates, such as 29 February in 2023, hour 24 and minute 60.
  // Also rejected are fields without zero padding, a 'T' separator, trailing text and any instant
  // before the epoch.
  for (const char* bad : {"", "2024-02-30 09:30:00", "2023-02-29 09:30:00", "2024-13-01 00:00:00",
                          "2024-01-01 24:00:00", "2024-01-01 09:60:00", "2024-1-01 09:30:00", "2024-01-01T09:30:00",
                          "2024-01-01 09:30:00 ", "1969-12-31 23:59:59", "abcd-ef-gh ij:kl:mn"}) {
    EXPECT_FALSE(ParseBeijingTime(bad).has_value()) << bad;
  }
}

TEST(MarketTimeTest, FormatsAndSplitsWhatItParses) {
  // Each text must come back unchanged from FormatBeijingTime, including a leap day and the last
  // second of a year.
  for (const char* text : {"2005-01-04 09:15:00", "2026-12-31 23:59:59", "2000-02-29 12:00:01"}) {
    const std::optional<int64_t> instant = ParseBeijingTime(text);
    ASSERT_TRUE(instant.has_value()) << text;
    EXPECT_EQ(FormatBeijingTime(*instant), text);
  }
  const BeijingDateTime monday = ToBeijing(BeijingTime(2026, 3, 16, 10, 30, 0));
  EXPECT_EQ(monday.weekday, 1);
  EXPECT_EQ(monday.hour, 10);
  // BeijingTime and ToBeijing handle instants before 1970, even though ParseBeijingTime refuses
  // them.
  EXPECT_EQ(ToBeijing(BeijingTime(1969, 12, 31, 12, 0, 0)).day, 31) << "before 1970 too";
}

}  // namespace
}  // namespace kiv::standin
