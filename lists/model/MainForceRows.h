// The rows of the main-force replies and of the market-risk reply, decoded
// once from the pack into plain values, so the lists and the page fill and
// draw from values and never read the pack field by field on the way.
//
//   ranking  (20000032)        group 100010034: stock, name, last price
//                               x 10000, change over the period and the
//                               period's net-inflow share (both percent x 100)
//   pools    (20000031/48)     group 100010033: stock, name, change percent
//                               x 10000, 20-day change and the 1, 5, 10 and
//                               20-day net-inflow shares (percent x 100)
//   market risk (20000028)     group 100010031: index, name, level x 10000,
//                               change percent x 10000, volume in shares,
//                               amount, big-order inflow and outflow in
//                               yuan (64-bit), signal word
//
// The packs come from the network or a cache file: a missing group fails
// the decode (the caller keeps what it shows); rows beyond
// kMainForceMaxRows are not read; a field a row lacks reads as 0; names are
// cut at 15 bytes on a character boundary.
//
// Plain functions, any thread; the packs are the caller's.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "net/KivNetPack.h"
#include "net/StockId.h"

namespace kiv {

// No list shows more rows than this (the servers send at most 512).
constexpr size_t kMainForceMaxRows = 10000;
// The names' working field is 16 bytes: 15 are shown.
constexpr size_t kMainForceNameBytes = 15;

struct FlowRow {
  StockId stock = 0;
  std::string name;
  int32_t price = 0;   // x 10000
  int32_t change = 0;  // change over the period, percent x 100
  int32_t share = 0;   // net-inflow share over the period, percent x 100
};

struct PoolRow {
  StockId stock = 0;
  std::string name;
  int32_t change = 0;               // today, percent x 10000
  int32_t change20 = 0;             // over 20 days, percent x 100
  std::array<int32_t, 4> shares{};  // 1, 5, 10, 20 days, percent x 100
};

struct RiskRow {
  StockId stock = 0;
  std::string name;
  int32_t value = 0;    // index level x 10000
  int32_t change = 0;   // percent x 10000
  int64_t volume = 0;   // shares
  int64_t amount = 0;   // yuan
  int64_t inflow = 0;   // big-order inflow, yuan
  int64_t outflow = 0;  // big-order outflow, yuan
  int32_t signal = 0;   // only the low 4 bits count
};

// reply: a ranking reply's payload; false when it holds no group 100010034.
bool DecodeFlowRows(KivNetPack& reply, std::vector<FlowRow>& rows);
// reply: a pool reply's payload; false when it holds no group 100010033.
bool DecodePoolRows(KivNetPack& reply, std::vector<PoolRow>& rows);
// group: the market-risk rows themselves (the reply's group 100010031, as
// the page keeps it). Never fails: a pack without rows has none.
void DecodeRiskRows(KivNetPack& group, std::vector<RiskRow>& rows);

}  // namespace kiv
