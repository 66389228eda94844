// The field and group ids of the replies the quote panes read: the quote
// with five order-book levels (20000043), the intraday ticks (20000010),
// the latest trades (20000049) and the finance block (20000055). The ids
// shared with other rooms are in net/FieldIds.h.
#pragma once

#include <cstdint>

namespace kiv {

// 20000043: the quote in row 0 of its group, the five levels in the nested group.
constexpr int32_t GROUP_BOOK_QUOTE = 100010037;
constexpr int32_t GROUP_BOOK_LEVELS = 100010038;
// 20000010: the head in row 0, one nested row per minute slot.
constexpr int32_t GROUP_TICKS = 100010047;
constexpr int32_t GROUP_TICK_MINUTES = 100010048;
// 20000049: the head in row 0, one nested row per trade, oldest first.
constexpr int32_t GROUP_TRADES = 100010060;
constexpr int32_t GROUP_TRADE_ROWS = 100010059;
// 20000055: the stock in row 0, one nested row per quarter, oldest first.
constexpr int32_t GROUP_FINANCE = 100010072;
constexpr int32_t GROUP_FINANCE_QUARTERS = 100010070;

constexpr int32_t FIELD_MINUTE_INDEX = 200000019;  // u16: the quote's extra word; a trade's time
constexpr int32_t FIELD_PRICE_OPEN = 300000006;
constexpr int32_t FIELD_PRICE_HIGH = 300000007;
constexpr int32_t FIELD_PRICE_LOW = 300000008;
constexpr int32_t FIELD_BID_PRICE = 300000003;
constexpr int32_t FIELD_ASK_PRICE = 300000009;
constexpr int32_t FIELD_CIRCULATING = 300000106;  // shares in units of 10 000
constexpr int32_t FIELD_BID_VOLUME = 300000107;
constexpr int32_t FIELD_ASK_VOLUME = 300000108;
constexpr int32_t FIELD_TRADE_VOLUME = 300000128;  // the quote's extra word; a trade's volume
constexpr int32_t FIELD_OUTER_VOLUME = 300000129;
constexpr int32_t FIELD_INNER_VOLUME = 300000130;
constexpr int32_t FIELD_AVERAGE_PRICE = 300000140;
constexpr int32_t FIELD_TOTAL_VOLUME = 500000010;
constexpr int32_t FIELD_TOTAL_AMOUNT = 500000011;
constexpr int32_t FIELD_PRICE_TO_BOOK = 300000067;  // x 10000
constexpr int32_t FIELD_PRICE_TO_EARNINGS = 300000070;
constexpr int32_t FIELD_PE_VALID = 300000149;  // 0 with a negative ratio: no ratio
constexpr int32_t FIELD_PB_VALID = 300000150;  // 1 or more: valid

}  // namespace kiv
