// Field ids of the record sets (KivNetPack) exchanged with the market-data
// servers. A pack does not interpret ids; the terminal and the servers agree
// on them by family, told apart by their leading digits:
//
//   100000, 100001           header and payload of every message
//   100000001 .. 100009999   items of a batch reply (each a whole message)
//   1000100xx                nested reply packs (type 1)
//   2000000xx                small request parameters (16-bit, type 7)
//   3000000xx                32-bit integers (type 6)
//   300001                   a 32-bit status word
//   4000000xx                64-bit times, seconds since 1970 (type 5)
//   5000000xx                64-bit values
//   7000000xx                fixed-length GBK texts (type 2)
#pragma once

#include <cstdint>

// Every message: the RequestHeader (type 8, 24 bytes) and the payload pack
// (type 1), both on row 0.
constexpr int32_t FIELD_REQUEST_HEADER = 100000;
constexpr int32_t FIELD_REQUEST_BODY = 100001;

// A batch reply is one row whose fields all lie in this range, each a nested
// message of the two fields above, handled in field order.
constexpr int32_t FIELD_BATCH_ITEM_FIRST = 100000001;
constexpr int32_t FIELD_BATCH_ITEM_LAST = 100009999;

constexpr bool IsBatchItemField(int32_t id) { return id >= FIELD_BATCH_ITEM_FIRST && id <= FIELD_BATCH_ITEM_LAST; }

// Request parameters, written as 16-bit fields (the low 16 bits of the
// caller's 32-bit value).
constexpr int32_t FIELD_FIRST_ROW = 200000007;
constexpr int32_t FIELD_ROW_COUNT = 200000008;
constexpr int32_t FIELD_SELECTOR = 200000018;

// 32-bit integers.
constexpr int32_t FIELD_STOCK_ID = 300000001;  // StockId: code in the low 24 bits, market byte on top
constexpr int32_t FIELD_STATUS = 300001;       // status word of status and push messages

// Fixed texts.
constexpr int32_t FIELD_STOCK_NAME = 700000005;  // GBK, NUL-padded

// Nested reply packs.
constexpr int32_t GROUP_STOCK_TABLE = 100010016;   // the stock-table reply (20000003): one row per security
constexpr int32_t GROUP_INDEX_QUOTES = 100010014;  // the ticker's reply (20000001): one row per index asked, in order

// Quote values, 32-bit, price or level x 10000 (in most replies).
constexpr int32_t FIELD_LAST_PRICE = 300000037;        // last price or index level
constexpr int32_t FIELD_PREV_CLOSE = 300000005;        // previous close
constexpr int32_t FIELD_CHANGE_PCT4 = 300000074;       // change, percent x 10000 in the sector member list
constexpr int32_t GROUP_INDUSTRY_MEMBERS = 100010022;  // the sector member list (20000011): one row per member

// Further request parameters of the typed senders.
constexpr int32_t FIELD_RISE_SELECTOR = 200000015;   // 16-bit: segment of the change ranking
constexpr int32_t FIELD_ROW_DATE = 300000025;        // 32-bit: date YYYYMMDD of a watch-list row
constexpr int32_t FIELD_KLINE_TYPE = 300000126;      // 32-bit: the K-line DataType again
constexpr int32_t FIELD_USER_ID = 300000138;         // 32-bit: the logged-in user's id
constexpr int32_t FIELD_STOCK_LIST = 100010005;      // pack: one row per security, field 300000001
constexpr int32_t FIELD_OWN_STOCK_ROWS = 100010029;  // pack: watch-list rows, 300000001 and 300000025

// Main-force flows and the market-risk cells (20000028, 20000031/48, 20000032).
constexpr int32_t GROUP_MARKET_RISK = 100010031;       // the market-risk reply: one row per index cell
constexpr int32_t GROUP_ZHULI_POOL = 100010033;        // the main-force pool reply: one row per stock
constexpr int32_t GROUP_ZHULI = 100010034;             // the main-force ranking reply: one row per stock
constexpr int32_t FIELD_ZHULI_SHARE = 300000087;       // net-inflow share of the amount, percent x 100
constexpr int32_t FIELD_RISK_SIGNAL = 300000091;       // low 4 bits: 1 long, 2 short, 3 pre-long, 4 pre-short
constexpr int32_t FIELD_ZHULI_CHANGE_20D = 300000096;  // 20-day change, percent x 100
constexpr int32_t FIELD_ZHULI_SHARE_5D = 300000097;    // 5-day net-inflow share, percent x 100
constexpr int32_t FIELD_ZHULI_SHARE_10D = 300000098;   // 10-day net-inflow share, percent x 100
constexpr int32_t FIELD_ZHULI_SHARE_20D = 300000099;   // 20-day net-inflow share, percent x 100
constexpr int32_t FIELD_RISK_VOLUME = 500000010;       // 64-bit volume, shares
constexpr int32_t FIELD_RISK_AMOUNT = 500000011;       // 64-bit amount, yuan
constexpr int32_t FIELD_RISK_INFLOW = 500000012;       // 64-bit big-order inflow amount, yuan
constexpr int32_t FIELD_RISK_OUTFLOW = 500000013;      // 64-bit big-order outflow amount, yuan
