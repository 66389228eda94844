// The stand-in's largest replies against the terminal's bounds on reply
// lengths (net/ReplyBounds.h): every type it answers or sends has a bound of
// its own, and its longest reply of each type fills at most a quarter of it.
#include "net/ReplyBounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "net/DataTypes.h"
#include "net/FieldIds.h"
#include "net/Message.h"
#include "tools/standin/market/MarketTime.h"
#include "tools/standin/serve/MarketService.h"
#include "tools/standin/serve/OwnStockReplies.h"
#include "tools/standin/serve/StandinServer.h"

namespace kiv::standin {
namespace {

TEST(ReplyBoundsTest, EveryTypeTheStandInAnswersOrSendsHasABoundOfItsOwn) {
  for (uint32_t type = 20000000; type < 20000200; ++type) {
    if (MarketService::Serves(type)) {
      EXPECT_TRUE(HasReplyBound(type)) << type;
    }
  }
  for (uint32_t type : {kTypePush, kTypeForcedLogout, kTypeHeartbeat, kTypeStatus, DT_USER_ID}) {
    EXPECT_TRUE(HasReplyBound(type)) << type;
  }
}

// A request that asks for everything a reply of any type can be asked:
// the most rows (the count is 16 bits), a stock, a selector, the bar type,
// a list of securities.
KivNetPack LargestRequest(const Universe& universe, uint32_t type, StockId stock, int selector) {
  KivNetPack request;
  if (type == DT_BIG_VOLUME) {
    request.SetInt32(static_cast<int32_t>(stock), FIELD_FIRST_ROW, 0);
    return request;
  }
  if (type == DT_RISE) {
    request.SetInt16(static_cast<int16_t>(selector), FIELD_RISE_SELECTOR, 0);
    return request;
  }
  request.SetInt16(0, FIELD_FIRST_ROW, 0);
  request.SetInt16(32767, FIELD_ROW_COUNT, 0);
  request.SetInt32(static_cast<int32_t>(stock), FIELD_STOCK_ID, 0);
  request.SetInt16(static_cast<int16_t>(selector), FIELD_SELECTOR, 0);
  request.SetInt32(static_cast<int32_t>(type), FIELD_KLINE_TYPE, 0);
  // The ticker's indices, or a whole watch list.
  const size_t rows = type == DT_INDEX_QUOTES ? 9 : kMaxOwnStockRows;
  KivNetPack list;
  for (size_t row = 0; row < rows && row < universe.Securities().size(); ++row) {
    list.SetInt32(static_cast<int32_t>(universe.Securities()[row].id), FIELD_STOCK_ID, static_cast<int32_t>(row));
    list.SetInt32(20260319, FIELD_ROW_DATE, static_cast<int32_t>(row));
  }
  request.SetPack(list, type == DT_OWN_STOCKS ? FIELD_OWN_STOCK_ROWS : FIELD_STOCK_LIST, 0);
  return request;
}

TEST(ReplyBoundsTest, TheStandInsLargestReplyOfEachTypeFillsAQuarterOfItsBoundAtMost) {
  MarketService service(20050104);
  const Universe& universe = service.GetUniverse();
  const int64_t now = BeijingTime(2026, 3, 19, 14, 5, 0);
  // The Shanghai index (the longest history, and an index's own replies)
  // and the first share; intraday bars, which the count caps whatever the
  // stock, of the share alone. The lists' selectors pick each kind (pools,
  // periods, sector kinds); the change ranking's segment 53 is every A
  // share.
  const StockId index = MakeStockId(1, 1);
  StockId share = 0;
  for (const Security& s : universe.Securities()) {
    if (IsAShareGroup(s.group)) {
      share = s.id;
      break;
    }
  }
  const uint32_t intradayBars[] = {DT_KLINE_MIN1, DT_KLINE_MIN5, DT_KLINE_MIN15, DT_KLINE_MIN30, DT_KLINE_HOUR};
  size_t count = 0;
  const ReplyBound* bounds = ReplyBoundTable(&count);
  size_t served = 0;
  for (size_t i = 0; i < count; ++i) {
    const uint32_t type = bounds[i].type;
    if (!MarketService::Serves(type)) continue;
    ++served;
    const bool intraday = std::find(std::begin(intradayBars), std::end(intradayBars), type) != std::end(intradayBars);
    const std::vector<StockId> stocks = intraday ? std::vector<StockId>{share} : std::vector<StockId>{index, share};
    std::vector<int> selectors = {0};
    if (type == DT_RISE) selectors = {53};
    if (bounds[i].maxMessageLength == kMaxListReplyLength && type != DT_RISE) selectors = {0, 1, 2, 3};
    size_t longest = 0;
    for (StockId stock : stocks) {
      for (int selector : selectors) {
        RequestHeader header;
        header.type = type;
        std::string message;
        ASSERT_TRUE(
            BuildMessage(header, service.Reply(type, LargestRequest(universe, type, stock, selector), now), message));
        longest = std::max(longest, message.size());
      }
    }
    EXPECT_LE(longest, bounds[i].maxMessageLength / 4) << type;
    EXPECT_EQ(MaxReplyMessageLength(type), bounds[i].maxMessageLength) << type;
  }
  EXPECT_GE(served, 40u);
}

}  // namespace
}  // namespace kiv::standin
