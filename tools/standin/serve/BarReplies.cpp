/*
 * Produces the bar data of the market-data port's K-line and ex-rights replies, and the chart's
 * hour, minute and option-bar HTTP texts. Every bar source but the option texts goes through
 * ServedBars. With IndexLevels given, it hands PriceHistory::Bars a day-bar shaper, a minute-path
 * shaper and a minute-turnover source, so indices and sectors follow their own levels. Both
 * BuildBarReply overloads share BarReplyOf, which can also break a reply on purpose for tests.
 * RegisterBarRoutes parses the '&'-separated URLs and calls the JSON builders with the clock read
 * on each request.
 */
#include "tools/standin/serve/BarReplies.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "net/FieldIds.h"
#include "tools/standin/market/MarketTime.h"
#include "tools/standin/serve/HttpServer.h"
#include "tools/standin/serve/ReplyBuilder.h"

namespace kiv::standin {

namespace {

// Reply containers and fields of the bars and ex-rights.
constexpr int32_t kGroupBarsReply = 100010054;
constexpr int32_t kGroupBars = 100010028;
constexpr int32_t kGroupExRightsReply = 100010057;
constexpr int32_t kGroupExRights = 100010032;
constexpr int32_t kFieldTime = 400000001;
constexpr int32_t kFieldOpen = 300000006, kFieldHigh = 300000007, kFieldLow = 300000008, kFieldClose = 300000004;
constexpr int32_t kFieldVolume = 500000010, kFieldAmount = 500000011, kFieldSignal = 300000035;
constexpr int32_t kFieldFlowIn = 500000012, kFieldFlowOut = 500000013;
constexpr int32_t kFieldExDate = 300000025, kFieldBonus = 300000092, kFieldRights = 300000093;
constexpr int32_t kFieldRightsPrice = 300000094, kFieldCash = 300000095;
constexpr uint32_t kTagMinuteVolume = 600000031, kTagMinuteAmount = 600000029;
constexpr uint32_t kTagPadding = 900000001;  // unused by the terminal: shifts the base64 text
constexpr uint32_t kVariableSize = 32;

// A zero or negative count still asks for one bar, and anything above kMaxServedBars is cut to
// 20480.
int ClampCount(int64_t count) { return static_cast<int>(std::clamp<int64_t>(count, 1, kMaxServedBars)); }

void AddRow(KivNetPack& rows, int32_t row, const MarketBar& bar, bool day) {
  rows.SetInt64(bar.time, kFieldTime, row);
  rows.SetInt32(bar.open, kFieldOpen, row);
  rows.SetInt32(bar.high, kFieldHigh, row);
  rows.SetInt32(bar.low, kFieldLow, row);
  rows.SetInt32(bar.close, kFieldClose, row);
  rows.SetInt64(bar.volume, kFieldVolume, row);
  rows.SetInt64(bar.amount, kFieldAmount, row);
  rows.SetInt32(static_cast<int32_t>(bar.signal), kFieldSignal, row);
  // Day bars: inflow and outflow; other periods: the bar's net flow second.
  rows.SetInt64(bar.flowIn, kFieldFlowIn, row);
  // For a non-day bar with flowIn 500 and flowOut 200, field 500000013 carries 300.
  rows.SetInt64(day ? bar.flowOut : bar.flowIn - bar.flowOut, kFieldFlowOut, row);
}

// Writes the value little-endian: 0x01020304 becomes the bytes 04 03 02 01.
void PutU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}

// The tagged record table of the 1-minute bars, with `padding` bytes of a
// variable field the terminal does not read.
std::string MinuteTable(const std::vector<MarketBar>& bars, uint32_t padding) {
  struct Field {
    uint32_t tag, size;
  };
  // The declared sizes match the bytes each record writes per field: an 8-byte time, then seven
  // 4-byte values.
  std::vector<Field> schema = {{static_cast<uint32_t>(kFieldTime), 8},
                               {kFieldOpen, 4},
                               {kFieldHigh, 4},
                               {kFieldLow, 4},
                               {kFieldClose, 4},
                               {kTagMinuteVolume, 4},
                               {kTagMinuteAmount, 4},
                               {kFieldSignal, 4}};
  // The padding field is declared with kVariableSize, and each record prefixes its bytes with
  // their own length.
  if (padding) schema.push_back({kTagPadding, kVariableSize});
  std::string out;
  // The header's first word is the schema block's length counting the second word: 8 fields give
  // 68, then 64, and 9 fields give 76, then 72.
  PutU32(out, 4 + 8 * static_cast<uint32_t>(schema.size()));
  PutU32(out, 8 * static_cast<uint32_t>(schema.size()));
  for (const Field& f : schema) {
    PutU32(out, f.tag);
    PutU32(out, f.size);
  }
  std::string records;
  for (const MarketBar& bar : bars) {
    std::string fields;
    const uint64_t time = static_cast<uint64_t>(bar.time);
    PutU32(fields, static_cast<uint32_t>(time));
    PutU32(fields, static_cast<uint32_t>(time >> 32));
    // Prices scaled by 10000 drop to the table's scale of 1000; integer division truncates, so
    // 123456 becomes 12345.
    for (int32_t price : {bar.open, bar.high, bar.low, bar.close}) PutU32(fields, static_cast<uint32_t>(price / 10));
    // Lots and amount go out as 32-bit float bits, so values above 2^24 lose their low digits.
    for (float value : {static_cast<float>(bar.volume), static_cast<float>(bar.amount)}) {
      uint32_t bits;
      std::memcpy(&bits, &value, 4);
      PutU32(fields, bits);
    }
    PutU32(fields, bar.signal);
    // Each unit of padding adds 4 + padding bytes to every record, which moves the base64
    // alignment of everything after it.
    if (padding) {
      PutU32(fields, padding);
      fields.append(padding, 'x');
    }
    // An unpadded record is 36 bytes of fields, headed by 40 and 36.
    PutU32(records, 4 + static_cast<uint32_t>(fields.size()));
    PutU32(records, static_cast<uint32_t>(fields.size()));
    records += fields;
  }
  PutU32(out, static_cast<uint32_t>(bars.size()));
  PutU32(out, static_cast<uint32_t>(records.size()));
  return out + records;
}

// Splits on every '&' and keeps empty fields, including the one after a trailing '&':
// "/data&4354&5&0&10&" gives "/data", "4354", "5", "0", "10" and "". An empty path gives one empty
// field.
std::vector<std::string> PathFields(const std::string& path) {
  std::vector<std::string> fields;
  size_t start = 0;
  while (start <= path.size()) {
    const size_t end = path.find('&', start);
    fields.push_back(path.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return fields;
}

// Text that does not start with a number reads as 0.
int64_t Number(const std::string& text) { return std::strtoll(text.c_str(), nullptr, 10); }

// The lambda keeps the raw pointer, so the IndexLevels must outlive the returned shaper.
// Securities that IndexLevels does not compute get an empty shaper.
MinutePathShaper IndexPathsOf(IndexLevels* indices, StockId stock, int64_t nowUtc) {
  if (indices == nullptr || !indices->Computes(stock)) return MinutePathShaper();
  return [indices, stock, nowUtc](int64_t day, std::vector<int32_t>& path) {
    indices->ShapeMinutePath(stock, day, nowUtc, path);
  };
}

}  // namespace

std::vector<MarketBar> ServedBars(PriceHistory& history, IndexLevels* indices, StockId stock, BarPeriod period,
                                  int64_t nowUtc, int count) {
  // An index's or a sector's day, week and month bars at its levels; a
  // sector's trade what its members trade, as its quote does.
  PriceHistory::DayBarShaper shaper;
  // Only the day, week and month periods get a day-bar shaper. The oldest day shown bounds the
  // days the shaper must cover for `count` bars.
  if (indices && (period == BarPeriod::kDay || period == BarPeriod::kWeek || period == BarPeriod::kMonth)) {
    shaper = indices->DayBarShaperOf(stock, nowUtc, IndexLevels::OldestDayShown(period, nowUtc, count));
  }
  // A sector's minutes trade what its members' minutes trade, so that its
  // intraday bars add up to those day bars.
  MinuteTurnoverSource turnover;
  // The turnover source is fetched for every period whenever indices is given; what it supplies
  // for a given stock is up to IndexLevels.
  if (indices) turnover = indices->MinuteTurnoverOf(stock, nowUtc);
  return history.Bars(stock, period, nowUtc, count, shaper, IndexPathsOf(indices, stock, nowUtc), turnover);
}

namespace {

KivNetPack BarReplyOf(PriceHistory& history, IndexLevels* indices, uint32_t type, const KivNetPack& request,
                      int64_t nowUtc, BarFault fault) {
  // An empty pack rather than a reply lacking only its rows.
  if (fault == BarFault::kNoContainer) return KivNetPack();
  KivNetPack query(request);
  const StockId stock = static_cast<StockId>(query.GetInt32(FIELD_STOCK_ID, 0));
  const int count = ClampCount(query.GetInt32(FIELD_ROW_COUNT, 0));
  BarPeriod period;
  std::vector<MarketBar> bars;
  // A type that BarPeriodOf does not map still gets the container with the stock id, but no rows.
  if (BarPeriodOf(type, period)) bars = ServedBars(history, indices, stock, period, nowUtc, count);
  // The broken row copies the newest bar one minute later, so its open, high, low and lot figures
  // stay plausible and only the close is 0.
  if (fault == BarFault::kZeroCloseRow && !bars.empty()) {
    MarketBar zero = bars.back();
    zero.time += 60;
    zero.close = 0;
    bars.push_back(zero);
  }
  KivNetPack group;
  group.SetInt32(static_cast<int32_t>(stock), FIELD_STOCK_ID, 0);
  if (!bars.empty()) {
    KivNetPack rows;
    // Only type 20000017 is treated as day bars for the flow fields; every other type gets the net
    // flow in the second field.
    for (size_t i = 0; i < bars.size(); ++i) AddRow(rows, static_cast<int32_t>(i), bars[i], type == 20000017);
    group.SetPack(rows, kGroupBars, 0);
  }
  return GroupReply(group, kGroupBarsReply);
}

}  // namespace

KivNetPack BuildBarReply(PriceHistory& history, uint32_t type, const KivNetPack& request, int64_t nowUtc,
                         BarFault fault) {
  return BarReplyOf(history, nullptr, type, request, nowUtc, fault);
}

KivNetPack BuildBarReply(PriceHistory& history, IndexLevels& indices, uint32_t type, const KivNetPack& request,
                         int64_t nowUtc, BarFault fault) {
  return BarReplyOf(history, &indices, type, request, nowUtc, fault);
}

KivNetPack BuildExRightsReply(PriceHistory& history, const KivNetPack& request, int64_t nowUtc) {
  KivNetPack query(request);
  const StockId stock = static_cast<StockId>(query.GetInt32(FIELD_STOCK_ID, 0));
  const std::vector<ExRightsEvent> events = history.ExRights(stock, nowUtc);
  KivNetPack group;
  group.SetInt32(static_cast<int32_t>(stock), FIELD_STOCK_ID, 0);
  if (!events.empty()) {
    KivNetPack rows;
    for (size_t i = 0; i < events.size(); ++i) {
      const int32_t row = static_cast<int32_t>(i);
      rows.SetInt32(static_cast<int32_t>(CloseStampOf(events[i].day)), kFieldExDate, row);
      rows.SetInt32(events[i].bonusX1000, kFieldBonus, row);
      // Rights issues are never modelled, so both rights fields are always 0.
      rows.SetInt32(0, kFieldRights, row);
      rows.SetInt32(0, kFieldRightsPrice, row);
      rows.SetInt32(events[i].cashX1000, kFieldCash, row);
    }
    group.SetPack(rows, kGroupExRights, 0);
  }
  return GroupReply(group, kGroupExRightsReply);
}

std::string HourBarsJson(PriceHistory& history, StockId stock, int count, int64_t nowUtc, IndexLevels* indices) {
  // As the market-data port's bars: an index's levels, a sector's members' minutes.
  const std::vector<MarketBar> bars = ServedBars(history, indices, stock, BarPeriod::kHour, nowUtc, ClampCount(count));
  std::string text = "{\"count\":" + std::to_string(bars.size()) + ",\"values\":[";
  // A whole hour history is some ten thousand rows: each is printed into one
  // buffer and appended, not built from a dozen temporary strings.
  text.reserve(text.size() + bars.size() * 160 + 2);
  // snprintf returns the length it would have written, and a negative value on failure. Clamping
  // to 0..255 keeps the append inside the buffer and cuts an over-long row rather than overrunning
  // it.
  char row[256];
  for (size_t i = 0; i < bars.size(); ++i) {
    const MarketBar& b = bars[i];
    const int n = std::snprintf(row, sizeof(row),
                                "%s\"date\":%lld,\"open\":%.4f,\"high\":%.4f,\"low\":%.4f,\"close\":%.4f,"
                                "\"volume\":%lld,\"amount\":%lld,\"bssign\":%lld}",
                                i ? ",{" : "{", static_cast<long long>(b.time), b.open / 10000.0, b.high / 10000.0,
                                b.low / 10000.0, b.close / 10000.0, static_cast<long long>(b.volume),
                                static_cast<long long>(b.amount), static_cast<long long>(b.signal));
    text.append(row, static_cast<size_t>(std::clamp(n, 0, static_cast<int>(sizeof(row)) - 1)));
  }
  text += "]}";
  return text;
}

std::string MinuteBarsJson(PriceHistory& history, StockId stock, int count, int64_t nowUtc, IndexLevels* indices) {
  // As the market-data port's bars: an index's levels, a sector's members' minutes.
  const std::vector<MarketBar> bars =
      ServedBars(history, indices, stock, BarPeriod::kMinute1, nowUtc, ClampCount(count));
  // The terminal drops a text holding "error": shift the base64 until it has none.
  for (uint32_t padding = 0;; ++padding) {
    // Padding 0 adds no field. Each further value changes the byte layout and so the base64 text,
    // until one without "error" is found and returned.
    const std::string encoded = Base64Encode(MinuteTable(bars, padding));
    if (encoded.find("error") == std::string::npos) return "{\"values\":\"" + encoded + "\"}";
  }
}

std::string OptionBarsJson(PriceHistory& history, uint32_t code, int count, int64_t nowUtc) {
  const std::vector<MarketBar> bars = history.OptionBars(code, nowUtc, ClampCount(count));
  // Option ids put market 50 in the top byte over the code; the id is reported as 0 when there are
  // no bars.
  const uint32_t stockId = (50u << 24) | code;
  std::string text = "{\"stockId\":" + std::to_string(bars.empty() ? 0 : stockId) + ",\"name\":\"" +
                     PriceHistory::OptionNameUtf8(code) + "\",\"count\":" + std::to_string(bars.size()) +
                     ",\"values\":[";
  for (size_t i = 0; i < bars.size(); ++i) {
    const MarketBar& b = bars[i];
    const BeijingDateTime t = ToBeijing(b.time);
    text += (i ? ",{" : "{");
    // The date is the Beijing yyyymmdd of the bar's time, and the prices are printed as raw
    // integers, unlike the hour text's divided figures.
    text += "\"date\":" + std::to_string(t.year * 10000 + t.month * 100 + t.day) +
            ",\"open\":" + std::to_string(b.open) + ",\"high\":" + std::to_string(b.high) +
            ",\"low\":" + std::to_string(b.low) + ",\"close\":" + std::to_string(b.close) +
            ",\"volume\":" + std::to_string(b.volume) + ",\"amount\":" + std::to_string(b.amount) +
            ",\"bssign\":" + std::to_string(b.signal) + "}";
  }
  return text + "]}";
}

std::string Base64Encode(const std::string& bytes) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  // Each three input bytes become four characters. A short final group has its missing bytes taken
  // as zero and its unused characters replaced by '=': the single byte "M" gives "TQ==".
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const uint32_t b0 = static_cast<unsigned char>(bytes[i]);
    const uint32_t b1 = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0;
    const uint32_t b2 = i + 2 < bytes.size() ? static_cast<unsigned char>(bytes[i + 2]) : 0;
    const uint32_t v = (b0 << 16) | (b1 << 8) | b2;
    out.push_back(kAlphabet[(v >> 18) & 63]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.push_back(i + 1 < bytes.size() ? kAlphabet[(v >> 6) & 63] : '=');
    out.push_back(i + 2 < bytes.size() ? kAlphabet[v & 63] : '=');
  }
  return out;
}

void RegisterBarRoutes(HttpServer& server, PriceHistory& history, IndexLevels* indices, std::function<int64_t()> now,
                       const std::atomic<bool>* errorText) {
  PriceHistory* h = &history;
  // Only the hour and minute routes check the switch; the option route always serves bars.
  auto broken = [errorText] { return errorText && errorText->load(); };
  server.Route("/data&4354&", [h, indices, now, broken](const HttpRequest& request) {
    if (broken()) return JsonResponse("{\"error\":\"switched on\"}");
    const std::vector<std::string> f = PathFields(request.rawPath);  // "/data",4354,id,0,count,""
    if (f.size() < 5) return JsonResponse("{\"count\":0,\"values\":[]}");
    return JsonResponse(
        HourBarsJson(*h, static_cast<StockId>(Number(f[2])), static_cast<int>(Number(f[4])), now(), indices));
  });
  server.Route("/data&8193&2&", [h, indices, now, broken](const HttpRequest& request) {
    if (broken()) return JsonResponse("{\"error\":\"switched on\"}");
    const std::vector<std::string> f = PathFields(request.rawPath);  // "/data",8193,2,id,0,count,""
    if (f.size() < 6) return JsonResponse("{\"values\":\"\"}");
    return JsonResponse(
        MinuteBarsJson(*h, static_cast<StockId>(Number(f[3])), static_cast<int>(Number(f[5])), now(), indices));
  });
  server.Route("/data&8208&", [h, now](const HttpRequest& request) {
    const std::vector<std::string> f = PathFields(request.rawPath);  // "/data",8208,code+10000000,0,count,""
    if (f.size() < 5) return JsonResponse("{\"stockId\":0}");
    // The URL carries the code offset by 10000000. The result is clamped to 0..2^24, so a missing
    // or smaller number gives code 0.
    const int64_t code = Number(f[2]) - 10000000;
    return JsonResponse(OptionBarsJson(*h, static_cast<uint32_t>(std::clamp<int64_t>(code, 0, 1 << 24)),
                                       static_cast<int>(Number(f[4])), now()));
  });
}

}  // namespace kiv::standin
