// The quote panes' pure rules: which stocks are indices or market-50
// instruments, price decimals, the texts of prices, changes, volumes,
// amounts, limits and trade times, and the tick chart's minute slots and
// band scale. Window-free, any thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "data/EntryListRecords.h"
#include "net/StockId.h"

namespace kiv {

// The market byte of instruments served by the HTTP data URLs ('2').
constexpr uint32_t kMarketFifty = 50;
// Their code in the URLs and captions: the code plus this.
constexpr uint32_t kMarketFiftyCodeOffset = 10000000;

constexpr bool IsMarketFifty(StockId stock) { return StockMarket(stock) == kMarketFifty; }
// Market 1 below 600000 or market 2 from 399000: no average line, grey trades.
constexpr bool IsQuoteIndex(StockId stock) {
  return (StockMarket(stock) == kMarketShanghai && StockCode(stock) < 600000) ||
         (StockMarket(stock) == kMarketShenzhen && StockCode(stock) >= 399000);
}
// The tick chart draws an average line for shares but not for indices nor
// codes 131xxx and 204xxx.
constexpr bool DrawsAverageLine(StockId stock) {
  return !IsQuoteIndex(stock) && StockCode(stock) / 1000 != 131 && StockCode(stock) / 1000 != 204;
}

// 4 for market 50, else the code's (2 or 3).
int PriceDecimalsOf(StockId stock);
// price / 10000 with that many decimals.
std::string PriceText(int32_t price, int decimals);
// The code as shown: "%06d", or "%d" of code + 10000000 for market 50.
std::string CodeText(StockId stock);

// A trade's time: stocks "%02d:%02d" of the minute index (0 = 09:30,
// 121 = 13:01); market 50 "%02d:%02d:%02d" of seconds since 09:00.
std::string TradeTimeText(int16_t time, bool marketFifty);
// The nature of a market-50 trade, by code 0..7; empty otherwise.
const char* TradeNatureText(int32_t code);

// 外盘 "%d", "--" at 0 or below; 内盘 "%d", "--" only at 0.
std::string OuterText(int32_t outer);
std::string InnerText(int32_t inner);

// The change of last against preClose: the arrow text and the percentage.
// At or below 5 (no trade yet): "      --" and "  --". A previous close of
// 0 gives a percentage of "--".
struct ChangeTexts {
  std::string change;
  std::string percent;
  int sign = 0;  // 1 rise, -1 fall, 0 flat
};
ChangeTexts QuoteChangeTexts(int32_t last, int32_t preClose, int decimals);

// The compact panel's change, always two decimals: a rise or fall from
// 0.001 yuan ("▲ %.2f", "+%.2f%%"; "▼ %.2f", "%.2f%%"), flat otherwise;
// a previous close of 0 gives a percentage of "--".
ChangeTexts PanelChangeTexts(int32_t last, int32_t preClose);
// A price (x 10000) of the compact panel: "%.2f", "--" below 1 (no price);
// an index's or a sector's level of thousands shows as a share's price does.
std::string PanelPriceText(int32_t price);

// The daily limit texts of a previous close: "(涨停:%.2f)" and "(跌停:%.2f)"
// at ±5 % for a name holding "ST", ±20 % for 688xxx and 300xxx, ±10 %
// otherwise (market 50 with four decimals, three-decimal codes with three).
struct LimitTexts {
  std::string up;
  std::string down;
};
LimitTexts DailyLimitTexts(const char* name, StockId stock, int32_t preClose);

// The quote strip's figures (stocks): volume in lots, amount in 10 000
// yuan, float in 10 000 shares.
// The left edges of the quote strip's five columns and the end of the
// last, from `left` on. Each column is `equal` wide when every column's
// `needs` fit in that; otherwise the columns that need more get what they
// need and the others share the rest alike, so that a wide column (the
// limit prices after the high and the low) takes room from narrow ones.
// Needs that cannot all fit are scaled down together.
std::array<int, 6> FitStripColumns(int left, double equal, const std::array<int, 5>& needs);

// The tops of the tick chart's volume labels for k = 1..parts (index k - 1),
// each centred on its line `bottom - k * third / parts` where there is
// room: the largest one shares its line with the lowest price label, which
// stands above that line, so it goes below it, and every other label
// stays below the one above it.
std::array<int, 8> TickVolumeLabelTops(int bottom, int third, int parts, int textHeight);

std::string StripVolumeText(int64_t volume);
std::string StripAmountText(int64_t amount);
std::string StripCirculatingText(int32_t circulating);
// The compact panel's, with a space before the unit.
std::string PanelCirculatingText(int32_t circulating);
// Market 50's amount, in 1/100 yuan.
std::string FiftyAmountText(int64_t amount);
// volume / circulating as "%.2f%%"; "--" below one unit of float.
std::string TurnoverText(int64_t volume, int32_t circulating);

// The tick chart's 242 minute slots: 0..120 are 9:30..11:30, 121..241
// 13:00..15:00; another slot has an empty label.
std::string TickSlotLabel(int slot);
int TickSlotX(int slot, int left, int right);
// The slot under x; -1 for an empty chart width.
int TickSlotOfX(int x, int left, int right);

// The price band around the previous close and the largest minute volume.
struct TickBand {
  int32_t top = 0;
  int32_t bottom = 0;
  int32_t halfRange = 0;
  int32_t maxVolume = 1;
};
TickBand ScaleTickBand(int32_t previousClose, const TickEntry* entries, int count, bool withAverage);

}  // namespace kiv
