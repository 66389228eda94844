#include "net/ReplyBounds.h"

#include "net/DataTypes.h"

namespace {

// Grouped by class (ReplyBounds.h); within a class, what the rows are.
constexpr ReplyBound kBounds[] = {
    // Link messages: a status word, a logout's reason and address, or
    // nothing at all.
    {MSG_PUSH_NOTICE, kMaxLinkMessageLength},
    {MSG_PUSH_LOGOUT, kMaxLinkMessageLength},
    {MSG_HEARTBEAT, kMaxLinkMessageLength},
    {MSG_SERVER_IGNORED, kMaxLinkMessageLength},
    {MSG_PUSH_OTHER, kMaxLinkMessageLength},
    {MSG_STATUS, kMaxLinkMessageLength},

    // One record, or a few hundred rows at most.
    {DT_INDEX_QUOTES, kMaxRecordReplyLength},       // a row per index the ticker shows
    {DT_STOCK_ANALYSIS, kMaxRecordReplyLength},     // one stock's advice figures
    {DT_MARKET_RISK, kMaxRecordReplyLength},        // a row per index cell of the gauge
    {DT_KLINE_INFO, kMaxRecordReplyLength},         // a few ex-rights events a year since listing
    {DT_STOCK_MARKET_INFO, kMaxRecordReplyLength},  // one index's or market's quote
    {DT_NET_FLOW, kMaxRecordReplyLength},           // one stock's flows, at most a row a minute
    {DT_QUOTE, kMaxRecordReplyLength},              // a quote and its five order-book levels
    {DT_USER_ID, kMaxRecordReplyLength},            // an announcement
    {DT_ROBOT_POSITION, kMaxRecordReplyLength},     // the robots' position gauge
    {DT_JIEPAN, kMaxRecordReplyLength},             // a commentary text of at most 64 KiB

    // A day's ticks.
    {DT_TICKS, kMaxTicksReplyLength},

    // Rows of one security, as many as a request can ask.
    {DT_STOCK_INDUSTRY, kMaxRowsReplyLength},  // the members of a stock's sector
    {DT_ROBOT_HOLDINGS, kMaxRowsReplyLength},  // one robot's holdings
    {DT_ROBOT_TRADES, kMaxRowsReplyLength},    // one robot's trades
    {DT_ROBOT_CURVE, kMaxRowsReplyLength},     // a robot's daily returns since it began
    {DT_SHORT_EX, kMaxRowsReplyLength},        // a stock's institution attention
    {DT_SHORT_FAIRY, kMaxRowsReplyLength},     // a stock's short-term alerts
    {DT_GXD, kMaxRowsReplyLength},             // an index's members' contributions
    {DT_BIG_VOLUME, kMaxRowsReplyLength},      // a stock's large trades of the day
    {DT_BS20, kMaxRowsReplyLength},            // a stock's latest trades
    {DT_FINANCE, kMaxRowsReplyLength},         // a stock's quarters
    {DT_KLINE_DAY, kMaxRowsReplyLength},       // bars: rows of 60 bytes at the stand-in
    {DT_KLINE_MIN5, kMaxRowsReplyLength},
    {DT_KLINE_MIN15, kMaxRowsReplyLength},
    {DT_KLINE_MIN30, kMaxRowsReplyLength},
    {DT_KLINE_HOUR, kMaxRowsReplyLength},
    {DT_KLINE_WEEK, kMaxRowsReplyLength},
    {DT_KLINE_MONTH, kMaxRowsReplyLength},
    {DT_KLINE_MIN1, kMaxRowsReplyLength},

    // Lists of the market: a row per security, or per sector.
    {DT_STOCK_RECORDS, kMaxListReplyLength},    // records of the securities asked for
    {DT_MARKET_OVERVIEW, kMaxListReplyLength},  // the whole stock table
    {DT_POOL_BUY, kMaxListReplyLength},
    {DT_POOL_CHANCE, kMaxListReplyLength},
    {DT_POOL_FORE, kMaxListReplyLength},
    {DT_POOL_RISK, kMaxListReplyLength},
    {DT_ROBOT_RANKING, kMaxListReplyLength},   // the robots, ranked
    {DT_ROBOT_SHOWCASE, kMaxListReplyLength},  // every robot's trades
    {DT_OWN_STOCKS, kMaxListReplyLength},      // a row per watch-list row
    {DT_ZHULI_POOL_IN, kMaxListReplyLength},
    {DT_ZHULI_POOL_OUT, kMaxListReplyLength},
    {DT_ZHULI, kMaxListReplyLength},
    {DT_VALUE, kMaxListReplyLength},
    {DT_VALUE_GOOD, kMaxListReplyLength},
    {DT_VALUE_RISK, kMaxListReplyLength},
    {DT_SHORT_EX_LIST, kMaxListReplyLength},  // the market's alert events of the day
    {DT_RISE, kMaxListReplyLength},
    {DT_INCOME_RATE, kMaxListReplyLength},
    {DT_GENRE, kMaxListReplyLength},  // sectors, each with its figures
};

}  // namespace

const ReplyBound* ReplyBoundTable(size_t* count) {
  *count = sizeof(kBounds) / sizeof(kBounds[0]);
  return kBounds;
}

uint32_t MaxReplyMessageLength(uint32_t type) {
  for (const ReplyBound& bound : kBounds) {
    if (bound.type == type) return bound.maxMessageLength;
  }
  return kMaxReplyMessageLength;
}

bool HasReplyBound(uint32_t type) {
  for (const ReplyBound& bound : kBounds) {
    if (bound.type == type) return true;
  }
  return false;
}
