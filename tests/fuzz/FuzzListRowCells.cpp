// Every list's row reader over hostile values: the input picks, field by
// field, what a reply (or its cache file) holds in one or two rows of a
// group: the 32- and 64-bit bounds, 0, +-1, the values where the rules
// turn, or raw bits; and in which width the field comes. The row readers of
// the change, income-rate, sector, pool, alert and insider-change lists,
// the watch lists' cells, the main-force and market-risk rows and the
// market-risk cell's figures then read it. Whatever it holds, each returns
// its cells with the row's stock, and no arithmetic overflows (the fuzz
// tree stops at any undefined behaviour).
#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "lists/common/ListRowCells.h"
#include "lists/model/HourPoolReply.h"
#include "lists/model/MainForceLists.h"
#include "lists/model/MainForceRows.h"
#include "lists/model/MarketRiskCell.h"
#include "lists/model/RankingFields.h"
#include "lists/monitor/AlertRowCells.h"
#include "lists/ranking/GenreRowCells.h"
#include "lists/ranking/IncomeRateRowCells.h"
#include "lists/ranking/PoolRowCells.h"
#include "lists/ranking/RiseRowCells.h"
#include "lists/watch/WatchListCells.h"
#include "net/FieldIds.h"
#include "net/KivNetPack.h"
#include "tests/fuzz/FuzzSupport.h"

using kiv::fuzz::Check;

namespace {

using namespace kiv;  // the reply's field names

// The input, read a byte or a value at a time; past its end, zeros.
class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  uint64_t Bits() {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v = v << 8 | Byte();
    return v;
  }
  // A value a hostile reply would try first, or raw bits.
  int64_t Value() {
    static constexpr int64_t kChosen[] = {0,
                                          1,
                                          -1,
                                          INT32_MAX,
                                          INT32_MIN,
                                          INT32_MAX - 1,
                                          INT32_MIN + 1,
                                          INT64_MAX,
                                          INT64_MIN,
                                          INT64_MAX - 1,
                                          INT64_MIN + 1,
                                          214748364,
                                          214748365,
                                          -214748365,
                                          10000,
                                          -10000,
                                          1000000,
                                          -1000000,
                                          100000000,
                                          1000000000,
                                          -9999,
                                          9999};
    const uint8_t pick = Byte();
    constexpr size_t kCount = sizeof kChosen / sizeof kChosen[0];
    if (pick < kCount) return kChosen[pick];
    return static_cast<int64_t>(Bits());
  }
  std::string Text(size_t most) {
    const size_t n = Byte() % (most + 1);
    std::string text;
    for (size_t i = 0; i < n; ++i) text.push_back(static_cast<char>(Byte()));
    return text;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// Every numeric field a list's row reader takes from a reply.
constexpr int32_t kFields[] = {
    FIELD_STOCK_ID,
    FIELD_LAST_PRICE,
    FIELD_PREV_CLOSE,
    FIELD_RISE_CHANGE,
    FIELD_RISE_BID,
    FIELD_RISE_ASK,
    FIELD_RISE_OPEN,
    FIELD_RISE_HIGH,
    FIELD_RISE_LOW,
    FIELD_RISE_VOLUME,
    FIELD_RISE_AMOUNT,
    FIELD_RISE_LAST_LOTS,
    FIELD_RISE_TURNOVER,
    FIELD_RISE_PB,
    FIELD_RISE_PE,
    FIELD_RISE_VOLUME_RATIO,
    FIELD_RISE_BID_RATIO,
    FIELD_RISE_TOTAL_VALUE,
    FIELD_RISE_FLOAT_VALUE,
    FIELD_POOL_ENTRY_TIME,
    FIELD_POOL_PLAN_OR_RETURN,
    FIELD_POOL_STYLE,
    FIELD_POOL_ENTRY_COUNT,
    FIELD_RETURN_YEAR,
    FIELD_RETURN_HALF_YEAR,
    FIELD_RETURN_QUARTER,
    FIELD_GENRE_SIGNAL,
    FIELD_GENRE_NET_INFLOW,
    FIELD_ZHULI_SHARE,
    FIELD_RISK_SIGNAL,
    FIELD_ZHULI_CHANGE_20D,
    FIELD_ZHULI_SHARE_5D,
    FIELD_ZHULI_SHARE_10D,
    FIELD_ZHULI_SHARE_20D,
    FIELD_RISK_OUTFLOW,
    300000025,
    300000109,
};
constexpr int32_t kTextFields[] = {FIELD_STOCK_NAME, 700000018};

// One or two rows, each field in the width the input picks: a server may
// send a 64-bit value where a 32-bit one is read, or the reverse.
KivNetPack HostileGroup(Input& in, int rows) {
  KivNetPack group;
  for (int r = 0; r < rows; ++r) {
    for (int32_t field : kFields) {
      const int64_t value = in.Value();
      if (in.Byte() & 1) {
        group.SetInt64(value, field, r);
      } else {
        group.SetInt32(static_cast<int32_t>(value), field, r);
      }
    }
    for (int32_t field : kTextFields) {
      const std::string text = in.Text(24);
      group.SetText(text.data(), static_cast<int32_t>(text.size()), field, r);
    }
  }
  return group;
}

template <size_t N>
void CheckStock(const std::array<KivListCell, N>& cells, StockId stock) {
  for (const KivListCell& cell : cells) Check(cell.stock == stock);
}

OwnStockQuote HostileQuote(Input& in) {
  OwnStockQuote q;
  q.stock = static_cast<StockId>(in.Value());
  q.last = static_cast<int32_t>(in.Value());
  q.change = static_cast<int32_t>(in.Value());
  q.previousClose = static_cast<int32_t>(in.Value());
  q.open = static_cast<int32_t>(in.Value());
  q.high = static_cast<int32_t>(in.Value());
  q.low = static_cast<int32_t>(in.Value());
  q.bid = static_cast<int32_t>(in.Value());
  q.ask = static_cast<int32_t>(in.Value());
  q.state = static_cast<int32_t>(in.Value());
  q.flags = static_cast<uint32_t>(in.Value());
  q.carried = static_cast<int32_t>(in.Value());
  return q;
}

void ReadRankingRows(KivNetPack& group, int rows, Input& in) {
  kiv::RiseColumns columns(group);
  const int timeOfDay = kiv::GenreTimeOfDay(in.Value());
  for (int r = 0; r < rows; ++r) {
    const StockId stock = static_cast<StockId>(group.GetInt32(FIELD_STOCK_ID, r));
    kiv::RiseRow rise;
    kiv::RiseRowCells(group, columns, r, nullptr, rise);
    CheckStock(rise, stock);
    for (const KivListCell& cell : rise) (void)kiv::RiseCellText(cell);
    kiv::IncomeRateRow income;
    kiv::IncomeRateRowCells(group, r, static_cast<int>(in.Byte() % 4), nullptr, income);
    CheckStock(income, stock);
    kiv::GenreRow genre;
    kiv::GenreRowCells(group, r, timeOfDay, genre);
    CheckStock(genre, stock);
    for (int kind : {0, 1, 2, 3, 5, kiv::kHourPoolLongKind, kiv::kHourPoolShortKind}) {
      KivListCell pool[kiv::kPoolMaxColumns];
      const int columnCount = kiv::PoolRowCells(group, r, kind, nullptr, pool);
      Check(columnCount > 0 && columnCount <= kiv::kPoolMaxColumns);
      for (int c = 0; c < columnCount; ++c) Check(pool[c].stock == stock);
    }
    CheckStock(kiv::AlertRowCells(group, r, kiv::kListWatchedColour), stock);
  }
}

void ReadHolderRow(Input& in) {
  StringRecord15 record;
  for (int s = 0; s < StringRecord15::kSlots; ++s) {
    // Counts and prices as text, as the service writes them: the bounds
    // of 64 bits and beyond.
    static const char* const kNumbers[] = {"9223372036854775807",
                                           "-9223372036854775808",
                                           "99999999999999999999",
                                           "-2147483648",
                                           "2147483648",
                                           " ",
                                           "1e308",
                                           "-1e309"};
    const uint8_t pick = in.Byte();
    const std::string text = pick < 8 ? kNumbers[pick] : in.Text(20);
    // The record owns its slots (malloc'd, freed with it); a slot may be none.
    record.slot[s] = (pick & 0x40) ? nullptr : strdup(text.c_str());
  }
  const StockId stock = kiv::HolderStock(record);
  CheckStock(kiv::HolderRowCells(record, 0, kiv::kListUnwatchedColour), stock);
}

void ReadWatchRows(Input& in) {
  kiv::WatchQuote row;
  row.stock = static_cast<StockId>(in.Value());
  row.name = in.Text(16);
  row.date = static_cast<int32_t>(in.Value());
  row.quote = HostileQuote(in);
  row.previousFlags = static_cast<uint32_t>(in.Value());
  const int hhmm = static_cast<int>(in.Value() % 10000);
  CheckStock(kiv::WatchListRowCells(row, 1, hhmm), row.stock);
  const OwnStockQuote quote = HostileQuote(in);
  CheckStock(kiv::CompactWatchRowCells(row.stock, row.name, &quote), row.stock);
}

// The market-risk cell's figures, as the panel paints them.
void PaintRiskFigures(KivNetPack& group, Input& in) {
  std::vector<kiv::RiskRow> rows;
  kiv::DecodeRiskRows(group, rows);
  for (const kiv::RiskRow& row : rows) {
    (void)kiv::RiskSignalOf(row.signal, static_cast<int>(in.Value() % 2400));
    (void)kiv::RiskScaledText(row.volume, "股");
    (void)kiv::RiskScaledText(row.amount, "元");
    (void)kiv::RiskNetInflowOf(row.amount, row.inflow, row.outflow);
    (void)kiv::RiskScaledText(kiv::RiskOtherOf(row.amount, row.inflow, row.outflow), "元");
    if (kiv::RiskDrawsDisc(row.amount, row.inflow, row.outflow)) {
      const kiv::RiskShares shares = kiv::RiskSharesOf(row.amount, row.inflow, row.outflow);
      const RECT area{0, 0, 200 + in.Byte(), 150 + in.Byte()};
      (void)kiv::RiskDiscIn(area, shares);
      (void)kiv::RiskShareText(shares.inflow);
      (void)kiv::RiskShareText(shares.other);
    }
  }
  std::vector<kiv::FlowRow> flows;
  std::vector<kiv::PoolRow> pools;
  KivNetPack reply;
  reply.SetPack(group, GROUP_ZHULI, 0);
  reply.SetPack(group, GROUP_ZHULI_POOL, 0);
  kiv::DecodeFlowRows(reply, flows);
  kiv::DecodePoolRows(reply, pools);
  const RECT cell{0, 0, 120, 24};
  for (const kiv::FlowRow& row : flows) {
    const kiv::MainForceBar bar = kiv::MainForceBarLayout(cell, 40, 12, row.share / 100.0);
    Check(bar.bar.right <= cell.right);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  const int rows = 1 + (in.Byte() & 1);
  KivNetPack group = HostileGroup(in, rows);
  ReadRankingRows(group, rows, in);
  ReadHolderRow(in);
  ReadWatchRows(in);
  PaintRiskFigures(group, in);
  return 0;
}
