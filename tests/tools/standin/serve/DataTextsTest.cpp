// The stand-in's block replies and data texts keep the forms the terminal
// relies on: one line, insider JSON with string values in the terminal's
// key order, caret texts with the header mark, block replies that inflate
// to their stated length.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <zlib.h>

#include <cmath>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "platform/sys/CodePage.h"
#include "tools/standin/market/Executives.h"
#include "tools/standin/market/MarketTime.h"
#include "tools/standin/market/PriceHistory.h"
#include "tools/standin/market/Universe.h"
#include "tools/standin/serve/BlockServer.h"
#include "tools/standin/serve/DataRoutes.h"
#include "tools/standin/serve/StandinServer.h"

namespace kiv::standin {
namespace {

uint32_t Big32(const std::string& s, size_t at) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data() + at);
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

TEST(StandinDataTexts, InsiderJsonHasStringValuesInKeyOrderOnOneLine) {
  const Universe universe(kDefaultSeed);
  const std::vector<std::string> keys = {"stockid",  "stockname",    "changename", "changedate", "changecount",
                                         "avgprice", "changereason", "changeper",  "savecount",  "djgname",
                                         "djgduty",  "djgrelation",  "markettype"};
  for (const std::string& text : {RecentInsiderChangesText(universe), InsiderChangesText(universe, 600000)}) {
    EXPECT_EQ(text.find('\n'), std::string::npos);
    const nlohmann::json json = nlohmann::json::parse(text);
    ASSERT_EQ(json["NSize"].get<int>(), int(json["Data"].size()));
    for (const auto& record : json["Data"]) {
      size_t last = 0;
      for (const std::string& key : keys) {
        ASSERT_TRUE(record[key].is_string()) << key;
        const size_t at = text.find("\"" + key + "\":\"", last);
        ASSERT_NE(at, std::string::npos) << key;
        last = at;
      }
    }
  }
  EXPECT_EQ(nlohmann::json::parse(RecentInsiderChangesText(universe))["NSize"].get<int>(), kRecentInsiderChanges);
}

// A controller's own holding on his change: three to seven tenths of the
// stake F10 names, within the 32-bit count the list reads.
bool HoldsPartOfHisStake(const nlohmann::json& record, const Security& s) {
  const double held = std::stod(record["savecount"].get<std::string>());
  const double stake = double(s.totalShares) * ControllerPercentOf(s) / 100.0;
  return held <= double(kMaxControllerOwnShares) && held <= 0.71 * stake &&
         (held >= 0.29 * stake || held == double(kMaxControllerOwnShares));
}

// 董监高异动 over the market: each day's changes are shares of the whole
// market (not the lowest codes again), a change keeps its date, share and
// size as the clock moves on (no trade re-dated), and a controller who
// trades himself is left holding a part of the stake F10 names.
TEST(StandinDataTexts, RecentInsiderChangesDrawFromTheMarketAndKeepTheirDates) {
  const Universe universe(kDefaultSeed);
  PriceHistory prices(universe);
  std::map<std::string, std::string> byDateAndCode;  // "date code" -> the record
  std::set<std::string> codes, lowest;
  for (const Security* s : universe.OfGroup(SecurityGroup::kShShare)) {
    if (lowest.size() < size_t(kRecentInsiderChanges)) lowest.insert(std::to_string(StockCode(s->id)));
  }
  size_t kept = 0, controllers = 0;
  for (int day : {16, 17, 18, 19, 20}) {
    const nlohmann::json json =
        nlohmann::json::parse(RecentInsiderChangesText(universe, prices, BeijingTime(2026, 3, day, 14, 5, 0)));
    ASSERT_EQ(json["NSize"].get<int>(), kRecentInsiderChanges);
    std::string newer = "9999";
    for (const auto& r : json["Data"]) {
      const std::string date = r["changedate"].get<std::string>();
      EXPECT_LE(date, newer) << "newest first";
      newer = date;
      const std::string code = r["stockid"].get<std::string>();
      codes.insert(code);
      const std::string key = date + " " + code;
      auto found = byDateAndCode.emplace(key, r.dump());
      if (!found.second) {
        EXPECT_EQ(found.first->second, r.dump()) << "the change of " << key << " moved";
        ++kept;
      }
      const Security* s = universe.Find(MakeStockId(std::stoul(code), std::stoul(r["markettype"].get<std::string>())));
      ASSERT_NE(s, nullptr);
      const std::vector<Executive> people = ExecutivesOf(universe.Seed(), *s);
      if (Utf8ToGbk(r["djgname"].get<std::string>()) == people.front().name && r["djgrelation"] == u8"本人") {
        EXPECT_TRUE(HoldsPartOfHisStake(r, *s)) << r.dump();
        ++controllers;
      }
    }
  }
  EXPECT_GT(kept, 20u) << "each day's changes stay in the lists of the days after";
  EXPECT_GE(codes.size(), 16u) << "ten days, two changes each";
  size_t low = 0;
  for (const std::string& code : codes) low += lowest.count(code);
  EXPECT_LT(low, codes.size() / 2);
  // The controller's holding over many shares' own lists.
  for (const Security* s : universe.OfGroup(SecurityGroup::kShShare)) {
    const nlohmann::json json = nlohmann::json::parse(
        InsiderChangesText(universe, prices, StockCode(s->id), BeijingTime(2026, 3, 19, 14, 5, 0)));
    const std::vector<Executive> people = ExecutivesOf(universe.Seed(), *s);
    for (const auto& r : json["Data"]) {
      if (Utf8ToGbk(r["djgname"].get<std::string>()) != people.front().name || r["djgrelation"] != u8"本人") continue;
      EXPECT_TRUE(HoldsPartOfHisStake(r, *s)) << r.dump();
      ++controllers;
    }
  }
  EXPECT_GT(controllers, 5u);
}

// What the HTTP texts date (insider changes, news, deals) lies at or before
// the market clock, whatever the clock; 变动比例 is at one scale (percent of
// the total shares, four decimals); a deal's premium is its price against
// the close it names, and that close is the share's close of its date.
TEST(StandinDataTexts, ServedTextsAreDatedAtOrBeforeTheClockAtOneScale) {
  const Universe universe(kDefaultSeed);
  PriceHistory prices(universe);
  const std::regex ratio("^[0-9]+\\.[0-9]{4}$");
  for (const int64_t now : {BeijingTime(2026, 3, 19, 14, 5, 0), BeijingTime(2026, 3, 16, 9, 10, 0),
                            BeijingTime(2026, 3, 21, 11, 0, 0), BeijingTime(2016, 7, 4, 10, 0, 0)}) {
    const std::string today = FormatBeijingTime(now);  // "YYYY-MM-DD HH:MM:SS"
    std::vector<std::string> texts = {RecentInsiderChangesText(universe, prices, now)};
    for (int i = 0; i < 6; ++i) {
      const Security& s = *universe.OfGroup(SecurityGroup::kShShare)[size_t(i) * 7];
      texts.push_back(InsiderChangesText(universe, prices, s.id & 0xFFFFFF, now));
    }
    for (const std::string& text : texts) {
      for (const auto& record : nlohmann::json::parse(text)["Data"]) {
        const std::string date = record["changedate"].get<std::string>();
        EXPECT_LT(date, today.substr(0, 10) + "~") << today;
        EXPECT_TRUE(std::regex_match(record["changeper"].get<std::string>(), ratio)) << record.dump();
        const StockId id = universe.Find(std::stoul(record["stockid"].get<std::string>()))->id;
        const double count = std::fabs(std::stod(record["changecount"].get<std::string>()));
        EXPECT_NEAR(std::stod(record["changeper"].get<std::string>()), 100.0 * count / universe.Find(id)->totalShares,
                    0.00005 + 1e-9);
      }
    }
    const std::string news = NewsText(now);
    const std::regex stamp("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}");
    int stamps = 0;
    for (auto at = std::sregex_iterator(news.begin(), news.end(), stamp); at != std::sregex_iterator(); ++at) {
      EXPECT_LE(at->str(), today.substr(0, 16)) << today;
      ++stamps;
    }
    EXPECT_EQ(stamps, kNewsRecords);

    const std::string deals = DealInfoText(universe, prices, now);
    std::string records = deals.substr(deals.find("^^^") + 3);
    size_t begin = 0;
    int dealCount = 0;
    while (begin < records.size()) {
      size_t end = records.find("^^", begin);
      if (end == std::string::npos) end = records.size();
      std::vector<std::string> f;
      for (size_t from = begin;;) {
        const size_t cut = records.find('^', from);
        if (cut == std::string::npos || cut >= end) {
          f.push_back(records.substr(from, end - from));
          break;
        }
        f.push_back(records.substr(from, cut - from));
        from = cut + 1;
      }
      ASSERT_EQ(f.size(), 12u) << records;
      EXPECT_LT(f[0], today.substr(0, 10) + "~");
      const double price = std::stod(f[3]), close = std::stod(f[4]);
      EXPECT_NEAR(std::stod(f[5]), 100.0 * (price - close) / close, 0.006) << f[0];
      const int64_t day =
          DaysFromCivil(std::stoi(f[0].substr(0, 4)), std::stoi(f[0].substr(5, 2)), std::stoi(f[0].substr(8, 2)));
      EXPECT_DOUBLE_EQ(close, std::round(prices.CloseOf(universe.Find(std::stoul(f[1]))->id, day) / 100.0) / 100.0);
      ++dealCount;
      begin = end + 2;
    }
    EXPECT_EQ(dealCount, kDealRecords);
  }
}

TEST(StandinDataTexts, CaretTextsKeepTheirMarksAndQuotes) {
  const Universe universe(kDefaultSeed);
  const std::string news = NewsText();
  EXPECT_EQ(news.front(), '"');
  EXPECT_EQ(news.back(), '"');
  const std::string hold = HoldChangesText(universe);
  EXPECT_NE(hold.find("^^^"), std::string::npos);
  EXPECT_EQ(hold.back(), '"');
  const std::string deals = DealInfoText(universe);
  EXPECT_NE(deals.find("^^^"), std::string::npos);
  EXPECT_NE(deals.back(), '"');
  for (const std::string& text : {news, hold, deals}) {
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_EQ(text.find("^^^^"), std::string::npos);  // no empty field reads as a record break
  }
}

TEST(StandinDataTexts, BlockRepliesInflateToTheirStatedLength) {
  StandinServer server;
  ASSERT_TRUE(server.Start()) << server.LastError();
  for (uint32_t key : {0x00013555u, 0x0100CAAAu, 0x02000000u}) {
    BlockRequestEntry request;
    request.kind = 1;
    request.key = key;
    const std::string reply = server.Block().ServedReply(request);
    ASSERT_GE(reply.size(), 8u);
    EXPECT_EQ(Big32(reply, 0), reply.size());
    uLongf size = Big32(reply, 4);
    std::string raw(size, '\0');
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(&raw[0]), &size, reinterpret_cast<const Bytef*>(reply.data() + 8),
                         uLong(reply.size() - 8)),
              Z_OK);
    EXPECT_EQ(size, Big32(reply, 4));
    const uint32_t count = Big32(raw, 16);
    EXPECT_LE(count, 200u);
    EXPECT_EQ(raw.size(), 20 + 20 * size_t(count));
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t id = Big32(raw, 20 + 20 * i);
      if ((key >> 24) != 0) {
        EXPECT_EQ(id >> 24, key >> 24);
      }
    }
  }
}

}  // namespace
}  // namespace kiv::standin
