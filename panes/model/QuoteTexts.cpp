/*
 * Turns the quote panes' raw figures into display text and geometry: prices and changes (all
 * prices x 10000), volumes and amounts that switch to a larger unit from 1,000,000, trade times
 * and tick-chart minute slots, daily limit prices, the strip's column edges and the tick chart's
 * price band. Every text goes through the local Format, so a result longer than 95 bytes is cut.
 * The functions keep no state between calls.
 */
#include "panes/model/QuoteTexts.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string_view>

#include "platform/sys/GbkText.h"

namespace kiv {

namespace {

// Formats into a 96-byte buffer with snprintf, so a text is at most 95 bytes. No check is made
// that the format matches the argument types.
template <class... Args>
std::string Format(const char* format, Args... args) {
  char text[96];
  std::snprintf(text, sizeof text, format, args...);
  return text;
}

// Any decimal count other than 3 or 4 falls back to two. QuoteChangeTexts skips the leading '%' of
// the returned text so it can put its arrow in front.
const char* DecimalsFormat(int decimals) {
  switch (decimals) {
    case 4: return "%.4f";
    case 3: return "%.3f";
    default: return "%.2f";
  }
}

// "ST" as two single-byte characters of the GBK text, never inside a
// double-byte one.
bool NameHoldsSt(const char* name) {
  if (!name) return false;
  const std::string_view text(name);
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    // A lead byte takes its trail byte with it, so an 'S' or 'T' that is the second byte of a
    // double-byte character never matches. A name such as "*ST" still matches.
    if (IsGbkLeadByte(static_cast<unsigned char>(text[i]))) {
      ++i;
      continue;
    }
    if (text[i] == 'S' && text[i + 1] == 'T') return true;
  }
  return false;
}

// Used for the tick band, where a 32-bit close plus or minus its half range can leave 32 bits.
int32_t Clamp32(int64_t value) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

}  // namespace

int PriceDecimalsOf(StockId stock) {
  if (IsMarketFifty(stock)) return 4;
  return PriceDecimals(static_cast<int32_t>(StockCode(stock)));
}

// For example, 123400 with 2 decimals gives "12.34".
std::string PriceText(int32_t price, int decimals) { return Format(DecimalsFormat(decimals), price / 10000.0); }

std::string CodeText(StockId stock) {
  // Code 1234 in market 50 shows as "10001234"; elsewhere code 1 shows as "000001".
  if (IsMarketFifty(stock)) return Format("%d", static_cast<int>(StockCode(stock) + kMarketFiftyCodeOffset));
  return Format("%06d", static_cast<int>(StockCode(stock)));
}

std::string TradeTimeText(int16_t time, bool marketFifty) {
  const int t = time;
  // Market 50: t = 5400 gives "10:30:00". Stocks: t = 0 gives 09:30 and t = 120 gives 11:30, then
  // 121 jumps to 13:01 and 240 gives 15:00.
  if (marketFifty) return Format("%02d:%02d:%02d", 9 + t / 3600, (t % 3600) / 60, t % 60);
  if (t < 121) return Format("%02d:%02d", 9 + (t + 30) / 60, (t + 30) % 60);
  return Format("%02d:%02d", 13 + (t - 120) / 60, (t - 120) % 60);
}

const char* TradeNatureText(int32_t code) {
  static const char* const kNatures[] = {"双开", "双平", "多换", "多开", "多平", "空换", "空开", "空平"};
  // A code outside 0..7 gives an empty text and never indexes the table.
  return code >= 0 && code < 8 ? kNatures[code] : "";
}

// A negative outer volume shows "--", while a negative inner volume is printed as it stands.
std::string OuterText(int32_t outer) { return outer <= 0 ? "--" : Format("%d", outer); }
std::string InnerText(int32_t inner) { return inner == 0 ? "--" : Format("%d", inner); }

ChangeTexts QuoteChangeTexts(int32_t last, int32_t preClose, int decimals) {
  ChangeTexts texts;
  // A last price of 5 or less (x 10000) counts as no trade: it gets fixed placeholders and sign 0.
  if (last <= 5) {
    texts.change = "      --";
    texts.percent = "  --";
    return texts;
  }
  // The difference stays in x 10000 units, so the 0.0001 thresholds split on any nonzero
  // difference. For example, last 105000 against preClose 100000 with 2 decimals gives a change of
  // 5000, shown as "▲ 0.50" and "+5.00%".
  const float change = static_cast<float>(last) - static_cast<float>(preClose);
  const bool hasBase = preClose != 0;
  const float ratio = hasBase ? change / static_cast<float>(preClose) : 0.0f;
  const char* digits = DecimalsFormat(decimals) + 1;  // ".2f" and the like
  std::string format;
  if (change > 0.0001f) {
    texts.sign = 1;
    format = std::string("▲ %") + digits;
    texts.percent = hasBase ? Format("+%.2f%%", ratio * 100.0) : "--";
  } else if (change < -0.0001f) {
    texts.sign = -1;
    format = std::string("▼ %") + digits;
    texts.percent = hasBase ? Format("%.2f%%", ratio * 100.0) : "--";
  } else {
    format = std::string(" %") + digits;
    texts.percent = hasBase ? Format("%.2f%%", ratio * 100.0) : "--";
  }
  texts.change = Format(format.c_str(), change / 10000.0);
  return texts;
}

ChangeTexts PanelChangeTexts(int32_t last, int32_t preClose) {
  ChangeTexts texts;
  // Unlike QuoteChangeTexts, this has no no-trade guard and the thresholds are in yuan. A
  // difference of up to 10 (x 10000) either way counts as flat, yet its percentage is still
  // printed.
  const double change = (static_cast<double>(last) - preClose) / 10000.0;
  const bool hasBase = preClose != 0;
  const double percent = hasBase ? (static_cast<double>(last) - preClose) / preClose * 100.0 : 0.0;
  if (change > 0.001) {
    texts.sign = 1;
    texts.change = Format("▲ %.2f", change);
    texts.percent = hasBase ? Format("+%.2f%%", percent) : "--";
  } else if (change < -0.001) {
    texts.sign = -1;
    texts.change = Format("▼ %.2f", change);
    texts.percent = hasBase ? Format("%.2f%%", percent) : "--";
  } else {
    texts.change = Format(" %.2f", change);
    texts.percent = hasBase ? Format("%.2f%%", percent) : "--";
  }
  return texts;
}

std::string PanelPriceText(int32_t price) {
  // An index's or a sector's level passes 1000 (10,000,000 x 10000), and is
  // shown like a share's price; only a price below 0.0001 is missing.
  if (price < 1) return "--";
  return Format("%.2f", price / 10000.0);
}

LimitTexts DailyLimitTexts(const char* name, StockId stock, int32_t preClose) {
  float up = 1.1f, down = 0.9f;
  const char* digits = "%.2f";
  const uint32_t code = StockCode(stock);
  // An ST name wins over every other rule and keeps two decimals, even for market 50 or a
  // three-decimal code.
  if (NameHoldsSt(name)) {
    up = 1.05f, down = 0.95f;
  } else if (IsMarketFifty(stock)) {
    digits = "%.4f";
  } else if (PriceDecimals(static_cast<int32_t>(code)) == 2) {
    const bool wide = (StockMarket(stock) == kMarketShanghai && code >= 680000 && code <= 689999) ||
                      (StockMarket(stock) == kMarketShenzhen && code >= 300000 && code <= 309999);
    if (wide) up = 1.2f, down = 0.8f;
  } else {
    digits = "%.3f";
  }
  const std::string upFormat = std::string("(涨停:") + digits + ")";
  const std::string downFormat = std::string("(跌停:") + digits + ")";
  // For example, preClose 100000 (10.00) at ±10 % gives "(涨停:11.00)" and "(跌停:9.00)".
  const float upPrice = static_cast<float>(preClose) * up;
  const float downPrice = static_cast<float>(preClose) * down;
  return {Format(upFormat.c_str(), upPrice / 10000.0), Format(downFormat.c_str(), downPrice / 10000.0)};
}

std::array<int, 6> FitStripColumns(int left, double equal, const std::array<int, 5>& needs) {
  constexpr int kColumns = 5;
  const double total = equal * kColumns;
  std::array<double, kColumns> widths{};
  double needed = 0;
  bool allFit = true;
  for (int k = 0; k < kColumns; ++k) {
    needed += needs[static_cast<size_t>(k)];
    allFit = allFit && needs[static_cast<size_t>(k)] <= equal;
  }
  if (allFit) {
    widths.fill(equal);
  } else if (needed > total) {
    // Scaling keeps the sum at total. At equal 100, needs {200, 100, 100, 100, 100} become 166.7
    // and then 83.3 for each of the others.
    for (int k = 0; k < kColumns; ++k) widths[static_cast<size_t>(k)] = needs[static_cast<size_t>(k)] * total / needed;
  } else {
    // The wide columns keep their need; the others share what is left,
    // until no share is below a column's need.
    std::array<bool, kColumns> wide{};
    double share = equal;
    // The loop ends because a column only ever turns wide, at most five times. For example, equal
    // 100 and needs {80, 80, 150, 80, 80} give a total of 500 and a need of 470. Round one shares
    // 100, so column 2 turns wide. Round two shares (500 - 150) / 4 = 87.5, which every narrow
    // need fits.
    for (bool changed = true; changed;) {
      changed = false;
      double rest = total;
      int narrow = 0;
      for (int k = 0; k < kColumns; ++k) {
        if (wide[static_cast<size_t>(k)]) {
          rest -= needs[static_cast<size_t>(k)];
        } else {
          ++narrow;
        }
      }
      share = narrow > 0 ? rest / narrow : 0;
      for (int k = 0; k < kColumns; ++k) {
        if (!wide[static_cast<size_t>(k)] && needs[static_cast<size_t>(k)] > share) {
          wide[static_cast<size_t>(k)] = true;
          changed = true;
        }
      }
    }
    for (int k = 0; k < kColumns; ++k) {
      widths[static_cast<size_t>(k)] = wide[static_cast<size_t>(k)] ? needs[static_cast<size_t>(k)] : share;
    }
  }
  std::array<int, 6> edges{};
  double x = 0;
  // The edges add up the widths; the 1e-6 keeps a sum such as 499.9999 from truncating one pixel
  // short. The example above gives edges at left + 0, 87, 175, 325, 412 and 500.
  for (int k = 0; k <= kColumns; ++k) {
    // Equal columns stand at whole multiples of their width.
    edges[static_cast<size_t>(k)] = left + static_cast<int>(allFit ? k * equal : x + 1e-6);
    if (k < kColumns) x += widths[static_cast<size_t>(k)];
  }
  return edges;
}

std::array<int, 8> TickVolumeLabelTops(int bottom, int third, int parts, int textHeight) {
  std::array<int, 8> tops{};
  // Parts outside 0..8 are clamped, and the entries from index parts on stay 0.
  parts = std::clamp(parts, 0, static_cast<int>(tops.size()));
  int floor = bottom - third + 1;  // under the shared line
  // Labels are placed from the top line down, and each floor is the bottom of the label above. For
  // example, bottom 300, third 90, parts 3 and textHeight 12 give a floor of 211. Label k = 3
  // would sit at 204 but is pushed to 211, k = 2 centres at 234 and k = 1 at 264.
  for (int k = parts; k >= 1; --k) {
    const int y = bottom - k * third / std::max(parts, 1);
    const int top = std::max(y - textHeight / 2, floor);
    tops[static_cast<size_t>(k - 1)] = top;
    floor = top + textHeight;
  }
  return tops;
}

std::string StripVolumeText(int64_t volume) {
  // Below 1,000,000 the plain count is shown; from there it is in units of 10 000, so 2,345,000
  // gives "234.5 万".
  if (volume < 1000000) return Format("%d", static_cast<int>(volume));
  return Format("%.1f 万", volume / 10000.0);
}

std::string StripAmountText(int64_t amount) {
  // The amount is already in units of 10 000 yuan, so 1,500,000 reads "150.0 亿".
  if (amount < 1000000) return Format("%d 万", static_cast<int>(amount));
  return Format("%.1f 亿", amount / 10000.0);
}

std::string StripCirculatingText(int32_t circulating) {
  if (circulating < 1000000) return Format("%d万", circulating);
  return Format("%.1f亿", circulating / 10000.0);
}

std::string PanelCirculatingText(int32_t circulating) {
  if (circulating < 1000000) return Format("%d 万", circulating);
  return Format("%.1f 亿", circulating / 10000.0);
}

std::string FiftyAmountText(int64_t amount) {
  // 123456 hundredths read "1234.56". From 1,000,000 hundredths (10 000 yuan) the text is in 万, so
  // 25,000,000 reads "25.0万".
  if (amount < 1000000) return Format("%.2f", amount / 100.0);
  return Format("%.1f万", amount / 1000000.0);
}

std::string TurnoverText(int64_t volume, int32_t circulating) {
  if (circulating < 1) return "--";
  // With lots of 100 shares against units of 10 000 shares, volume x 100 / (circulating x 10 000)
  // x 100 % reduces to volume / circulating. For example, 50 000 lots on 100 000 gives "0.50%".
  return Format("%.2f%%", static_cast<double>(volume) / circulating);
}

std::string TickSlotLabel(int slot) {
  if (slot < 0 || slot > 241) return "";
  // Slot 0 reads 9:30, 120 reads 11:30, 121 reads 13:00 and 241 reads 15:00; the hour has no
  // leading zero.
  if (slot <= 120) return Format("%d:%02d", 9 + (slot + 30) / 60, (slot + 30) % 60);
  return Format("%d:%02d", 13 + (slot - 121) / 60, (slot - 121) % 60);
}

int TickSlotX(int slot, int left, int right) {
  // Slot s sits at the right end of its 1/242 share of the width, so slot 241 lands on right and
  // slot -1 on left. The product is taken in 64 bits.
  return left + static_cast<int>(static_cast<int64_t>(right - left) * (slot + 1) / 242);
}

int TickSlotOfX(int x, int left, int right) {
  if (right <= left) return -1;
  // The result is not clamped: x = right gives 242, and an x beyond either edge can give a slot
  // outside 0..241.
  return static_cast<int>(static_cast<int64_t>(x - left) * 242 / (right - left));
}

TickBand ScaleTickBand(int32_t previousClose, const TickEntry* entries, int count, bool withAverage) {
  TickBand band;
  // The band starts from the previous close. A first entry that has a price replaces it, so high
  // and low then span only traded prices.
  int64_t high = previousClose, low = previousClose;
  int64_t maxVolume = 1;
  if (entries && count > 0) {
    if (entries[0].price > 0) high = low = entries[0].price;
    // Volumes are cumulative: entry 0's volume is its own minute's, and each later minute's is its
    // difference from the entry before. An entry without a price is skipped for both price and
    // volume.
    maxVolume = entries[0].volume;
    for (int i = 1; i < count; ++i) {
      const TickEntry& entry = entries[i];
      if (entry.price <= 0) continue;
      high = std::max<int64_t>(high, entry.price);
      low = std::min<int64_t>(low, entry.price);
      if (withAverage && entry.averagePrice > 0) {
        high = std::max<int64_t>(high, entry.averagePrice);
        low = std::min<int64_t>(low, entry.averagePrice);
      }
      maxVolume = std::max<int64_t>(maxVolume, static_cast<int64_t>(entry.volume) - entries[i - 1].volume);
    }
  }
  // The half range is the larger distance of high or low from the close, and never less than 1 %
  // of the close. For example, close 100000 with prices 99900..100200 gives max(200, 100, 1000) =
  // 1000, so the band is 99000..101000.
  const int64_t half = std::max<int64_t>(
      {std::llabs(high - previousClose), std::llabs(low - previousClose), static_cast<int64_t>(previousClose * 0.01)});
  band.halfRange = Clamp32(half);
  band.top = Clamp32(previousClose + half);
  band.bottom = Clamp32(previousClose - half);
  // maxVolume never drops below 1, even with no entries or only falling differences.
  band.maxVolume = Clamp32(std::max<int64_t>(maxVolume, 1));
  return band;
}

}  // namespace kiv
