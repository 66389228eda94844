// The typed request senders of CNetService: the one place where the payload
// of every request is fixed. Fields are set on row 0 in the order below; the
// first use of a field defines it, so the order of the calls is the order of
// the fields on the wire, and servers of the same shape of request expect
// them in exactly that order. First row, row count and selectors travel as
// 16-bit fields holding the low 16 bits of the caller's value.
#include "net/DataTypes.h"
#include "net/FieldIds.h"
#include "net/NetService.h"

namespace {

// Builds a payload field by field on row 0.
class Payload {
 public:
  // Keeps only the low 16 bits and reinterprets them as signed. For example, 70000 (0x11170) is
  // sent as 0x1170, which is 4464; 40000 (0x9C40) is sent as -25536; -1 stays -1. Every field goes
  // on row 0, so a second call with the same id writes to that same field rather than adding a
  // row.
  Payload& Int16(int32_t id, int32_t value) {
    const int16_t low = static_cast<int16_t>(static_cast<uint16_t>(value & 0xFFFF));
    pack_.SetInt16(low, id, 0);
    return *this;
  }
  // Stores the whole 32-bit value. Stock ids, the kline type and the user id use this width, so
  // they are never truncated.
  Payload& Int32(int32_t id, int32_t value) {
    pack_.SetInt32(value, id, 0);
    return *this;
  }
  // The StockId is cast to int32_t and stored under FIELD_STOCK_ID. This is the only path by which
  // a security reaches a payload outside the nested lists.
  Payload& Stock(StockId stock) { return Int32(FIELD_STOCK_ID, static_cast<int32_t>(stock)); }
  // The first row is always defined before the row count, and both are cut to 16 bits by Int16. So
  // first=0, count=50 puts FIELD_FIRST_ROW then FIELD_ROW_COUNT on the wire.
  Payload& Range(int32_t first, int32_t count) { return Int16(FIELD_FIRST_ROW, first).Int16(FIELD_ROW_COUNT, count); }
  Payload& Selector(int32_t selector) { return Int16(FIELD_SELECTOR, selector); }
  // Nests a whole pack as one field of row 0. The quote lists and the watch-list rows travel this
  // way.
  Payload& Pack(int32_t id, const KivNetPack& sub) {
    pack_.SetPack(sub, id, 0);
    return *this;
  }
  // Returns a reference into this object. When a temporary Payload is passed straight to Submit,
  // that temporary lives until the end of the full expression, so the reference stays valid for
  // the whole send.
  const KivNetPack& Get() const { return pack_; }

 private:
  KivNetPack pack_;
};

// One row per security: the list of a quote or records request.
template <typename Ids>
KivNetPack StockList(const Ids& ids) {
  // Each id gets its own row, numbered 0, 1, 2, ... in the container's iteration order. The ids
  // {600000, 1} therefore give row 0 = 600000 and row 1 = 1. An empty container gives an empty
  // list pack, which is still nested by the caller.
  KivNetPack list;
  int32_t row = 0;
  for (StockId id : ids) {
    list.SetInt32(static_cast<int32_t>(id), FIELD_STOCK_ID, row);
    ++row;
  }
  return list;
}

}  // namespace

// payload and dataType are passed by address. They point at the caller's temporary and at this
// parameter, and both exist only for the duration of this call.
bool CNetService::Submit(PacketHandler handler, const KivNetPack& payload, uint32_t dataType) {
  // Every request of the terminal is no-resend with argument 0: an identical
  // request already waiting is refused, and one lost with its link is not
  // sent again (the window asks anew on its next refresh).
  return manager_.SendRequest(std::move(handler), &payload, &dataType, 0, true);
}

// The order of the ids in the list becomes the row order of the nested list.
bool CNetService::RequestIndexQuotes(PacketHandler handler, std::list<StockId> ids) {
  return Submit(std::move(handler), Payload().Pack(FIELD_STOCK_LIST, StockList(ids)).Get(), DT_INDEX_QUOTES);
}

// This builds the same payload as RequestIndexQuotes, but under a different data type and from a
// vector.
bool CNetService::RequestStockTable(PacketHandler handler, std::vector<StockId> ids) {
  return Submit(std::move(handler), Payload().Pack(FIELD_STOCK_LIST, StockList(ids)).Get(), DT_STOCK_RECORDS);
}

// No fields at all: the data type in the header alone selects the reply.
bool CNetService::RequestMarketOverview(PacketHandler handler) {
  return Submit(std::move(handler), KivNetPack(), DT_MARKET_OVERVIEW);
}

bool CNetService::RequestStockAnalysis(PacketHandler handler, StockId stock) {
  return Submit(std::move(handler), Payload().Stock(stock).Get(), DT_STOCK_ANALYSIS);
}

bool CNetService::RequestTicks(PacketHandler handler, StockId stock) {
  return Submit(std::move(handler), Payload().Stock(stock).Get(), DT_TICKS);
}

bool CNetService::RequestStockIndustry(PacketHandler handler, StockId stock, int32_t first, int32_t count) {
  return Submit(std::move(handler), Payload().Stock(stock).Range(first, count).Get(), DT_STOCK_INDUSTRY);
}

bool CNetService::RequestRobotIncome(PacketHandler handler, int32_t first, int32_t count, int32_t selector) {
  return Submit(std::move(handler), Payload().Range(first, count).Selector(selector).Get(), DT_ROBOT_RANKING);
}

bool CNetService::RequestRobotData13(PacketHandler handler, int32_t first, int32_t count) {
  return Submit(std::move(handler), Payload().Range(first, count).Get(), DT_ROBOT_SHOWCASE);
}

bool CNetService::RequestRobotPerInfo(PacketHandler handler, StockId stock, int32_t first, int32_t count,
                                      int32_t selector) {
  return Submit(std::move(handler), Payload().Stock(stock).Range(first, count).Selector(selector).Get(),
                DT_ROBOT_HOLDINGS);
}

bool CNetService::RequestRobotHold(PacketHandler handler, StockId stock, int32_t first, int32_t count,
                                   int32_t selector) {
  return Submit(std::move(handler), Payload().Stock(stock).Range(first, count).Selector(selector).Get(),
                DT_ROBOT_TRADES);
}

bool CNetService::RequestShortEx(PacketHandler handler, StockId stock, int32_t first, int32_t count) {
  return Submit(std::move(handler), Payload().Stock(stock).Range(first, count).Get(), DT_SHORT_EX);
}

// This payload opens with the range before the stock, unlike the single-stock senders. The
// caller's dataType is used twice: once as the header type and once as the 32-bit
// FIELD_KLINE_TYPE. For example, a request with DT_KLINE_DAY carries that same value in both
// places.
bool CNetService::RequestKLine(PacketHandler handler, uint32_t dataType, StockId stock, int32_t first, int32_t count) {
  Payload payload;
  payload.Range(first, count).Stock(stock).Int32(FIELD_KLINE_TYPE, static_cast<int32_t>(dataType));
  return Submit(std::move(handler), payload.Get(), dataType);
}

// The caller's rows pack is nested as given, after the range.
bool CNetService::RequestOwnStocks(PacketHandler handler, int32_t first, int32_t count, const KivNetPack& rows) {
  return Submit(std::move(handler), Payload().Range(first, count).Pack(FIELD_OWN_STOCK_ROWS, rows).Get(),
                DT_OWN_STOCKS);
}

// The header type is whatever the caller passes; the payload shape is the same range-plus-selector
// used by the Zhuli, Value and Genre senders.
bool CNetService::RequestPool(PacketHandler handler, uint32_t dataType, int32_t first, int32_t count,
                              int32_t selector) {
  return Submit(std::move(handler), Payload().Range(first, count).Selector(selector).Get(), dataType);
}

bool CNetService::RequestMarketRisk(PacketHandler handler) {
  return Submit(std::move(handler), KivNetPack(), DT_MARKET_RISK);
}

bool CNetService::RequestKLineInfo(PacketHandler handler, StockId stock) {
  return Submit(std::move(handler), Payload().Stock(stock).Get(), DT_KLINE_INFO);
}

bool CNetService::RequestStockMarketInfo(PacketHandler handler, StockId stock) {
  return Submit(std::move(handler), Payload().Stock(stock).Get(), DT_STOCK_MARKET_INFO);
}

bool CNetService::RequestZhuli(PacketHandler handler, int32_t first, int32_t count, int32_t selector) {
  return Submit(std::move(handler), Payload().Range(first, count).Selector(selector).Get(), DT_ZHULI);
}

bool CNetService::RequestValue(PacketHandler handler, int32_t first, int32_t count, int32_t selector) {
  return Submit(std::move(handler), Payload().Range(first, count).Selector(selector).Get(), DT_VALUE);
}

// The mask drops the high 32 bits, so a dataType of 0x100000005 is sent as type 5.
bool CNetService::RequestValueByType(PacketHandler handler, int64_t dataType, int32_t first, int32_t count,
                                     int32_t selector) {
  return Submit(std::move(handler), Payload().Range(first, count).Selector(selector).Get(),
                static_cast<uint32_t>(dataType & 0xFFFFFFFF));
}

bool CNetService::RequestNetFlow(PacketHandler handler, StockId stock) {
  return Submit(std::move(handler), Payload().Stock(stock).Get(), DT_NET_FLOW);
}

bool CNetService::RequestIncomeRate(PacketHandler handler, int32_t first, int32_t count, int32_t selector) {
  return Submit(std::move(handler), Payload().Range(first, count).Selector(selector).Get(), DT_INCOME_RATE);
}

bool CNetService::RequestQuote(PacketHandler handler, StockId stock) {
  return Submit(std::move(handler), Payload().Stock(stock).Get(), DT_QUOTE);
}

// Here the stock comes last, after the selector. RequestKLineRobot uses the same order, whereas
// GXD, BS20 and Finance put the stock between the range and the selector.
bool CNetService::RequestShortFairy(PacketHandler handler, int32_t first, int32_t count, int32_t selector,
                                    StockId stock) {
  return Submit(std::move(handler), Payload().Range(first, count).Selector(selector).Stock(stock).Get(),
                DT_SHORT_FAIRY);
}

bool CNetService::RequestShortExList(PacketHandler handler, int32_t first, int32_t count) {
  return Submit(std::move(handler), Payload().Range(first, count).Get(), DT_SHORT_EX_LIST);
}

// The selector is stored under FIELD_RISE_SELECTOR, not FIELD_SELECTOR, though it is still cut to
// 16 bits.
bool CNetService::RequestRise(PacketHandler handler, int32_t selector) {
  return Submit(std::move(handler), Payload().Int16(FIELD_RISE_SELECTOR, selector).Get(), DT_RISE);
}

bool CNetService::RequestGenre(PacketHandler handler, int32_t first, int32_t count, int32_t selector) {
  return Submit(std::move(handler), Payload().Range(first, count).Selector(selector).Get(), DT_GENRE);
}

bool CNetService::RequestKLineRobot(PacketHandler handler, int32_t first, int32_t count, int32_t selector,
                                    StockId stock) {
  return Submit(std::move(handler), Payload().Range(first, count).Selector(selector).Stock(stock).Get(),
                DT_ROBOT_CURVE);
}

bool CNetService::RequestBigVolume(PacketHandler handler, StockId stock) {
  // The one request whose first-row field is 32 bits wide: it holds the
  // whole StockId.
  return Submit(std::move(handler), Payload().Int32(FIELD_FIRST_ROW, static_cast<int32_t>(stock)).Get(), DT_BIG_VOLUME);
}

// The field order is range, stock, selector; servers read the fields in that order.
bool CNetService::RequestGXD(PacketHandler handler, int32_t first, int32_t count, int32_t selector, StockId stock) {
  return Submit(std::move(handler), Payload().Range(first, count).Stock(stock).Selector(selector).Get(), DT_GXD);
}

bool CNetService::RequestBS20(PacketHandler handler, int32_t first, int32_t count, int32_t selector, StockId stock) {
  return Submit(std::move(handler), Payload().Range(first, count).Stock(stock).Selector(selector).Get(), DT_BS20);
}

// The user id keeps all 32 bits, unlike the 16-bit range and selector fields.
bool CNetService::SendUserId(PacketHandler handler, int32_t userId) {
  return Submit(std::move(handler), Payload().Int32(FIELD_USER_ID, userId).Get(), DT_USER_ID);
}

bool CNetService::RequestRobotData53(PacketHandler handler) {
  return Submit(std::move(handler), KivNetPack(), DT_ROBOT_POSITION);
}

bool CNetService::RequestJiePan(PacketHandler handler, StockId stock) {
  return Submit(std::move(handler), Payload().Stock(stock).Get(), DT_JIEPAN);
}

bool CNetService::RequestFinance(PacketHandler handler, int32_t first, int32_t count, int32_t selector, StockId stock) {
  return Submit(std::move(handler), Payload().Range(first, count).Stock(stock).Selector(selector).Get(), DT_FINANCE);
}

// Only forwards the handler; the manager holds it from then on.
void CNetService::SetPushHandler(PacketHandler handler) { manager_.SetPushCallback(std::move(handler)); }

// Takes a copy of the current server entry and returns only its label, never its host or port.
std::string CNetService::GetServerAddress() {
  const ServerEntry server = manager_.GetCurrentServer();
  return server.label;
}
