/*
 * Builds the market-data globals one by one in the constructor. The destructor takes them down
 * only after Shutdown has stopped the network service and waited for the server-list thread, and
 * after each mapped table has finished any open in progress. CongfigDataServerSource turns the
 * configuration store's fixed-width server records into data-server records on one set port.
 * RefreshAllStocks runs as a worker body over a copy of the stock table: one network request for
 * all ids, then two socket items per security posted to the globals' item queue.
 */
#include "data/GlobalObjects.h"

#include <cstring>
#include <initializer_list>
#include <vector>

#include "data/KLineSeries.h"
#include "platform/sys/ByteOrder.h"
#include "platform/sys/Clock.h"

namespace kiv {

KivGlobalObjects::KivGlobalObjects(const GlobalObjectsOptions& options) {
  net_ = std::make_unique<CNetService>(options.timings);
  stocks_ = std::make_unique<CKivStockTable>();
  ipTable_ = std::make_unique<CIpConfigTable>();
  // A copy, so the caller's options stay untouched while the table pointer is replaced by the one
  // built just above; whatever table the options carried is not used.
  CongfigOptions config = options.config;
  config.table = ipTable_.get();
  config_ = std::make_unique<CCongfig>(config);
  winsock_ = std::make_unique<CKivPing>();
  mapShort_ = std::make_unique<KivMapShort>();
  mapShortFairy_ = std::make_unique<KivMapShortFairy>();
  tradeInfo_ = std::make_unique<KivTradeinfo>();
  mapMarket_ = std::make_unique<KivMapMarket>();
  mapFinance_ = std::make_unique<KivMapFinaceAnly>();
  mapJiePan_ = std::make_unique<KivMapJiePan>();
  netFlow_ = std::make_unique<KivNefFlow>();
  mapTick_ = std::make_unique<KivMapTick>();
  mapTG_ = std::make_unique<KivMapTG>();
  serverLabel_ = std::make_unique<DataServerLabel>();
  quotePaneLock_ = std::make_unique<CKivRWLock>();
  watchList_ = std::make_unique<CKIVDesk_ZiXuan>();
  oldWatchList_ = std::make_unique<CKIVDesk_ZiXuan_Old>(options.watchIniPath);
  socketItems_ = std::make_unique<CIocpSocket>();
}

void KivGlobalObjects::Shutdown() {
  // The flag makes a second call, including the destructor's own, return at once.
  if (shutDown_) return;
  shutDown_ = true;
  // First the I/O thread: after this no reply handler can run.
  net_->StopConnection();
  net_->Shutdown();
  // Waits with no time limit, so shutdown blocks until the server-list thread has ended.
  config_->WaitForServerList(INFINITE);
}

KivGlobalObjects::~KivGlobalObjects() {
  Shutdown();
  // A pane's worker may still be opening a table it asked for before its
  // window went: each table stays whole until that open ends.
  for (MapTable* table : std::initializer_list<MapTable*>{mapShort_.get(), mapShortFairy_.get(), tradeInfo_.get(),
                                                          mapMarket_.get(), mapFinance_.get(), mapJiePan_.get(),
                                                          netFlow_.get(), mapTick_.get(), mapTG_.get()})
    table->WaitForOpens();
  // Released one by one in the reverse of the constructor's order: ipTable_ goes after config_,
  // which keeps a reference to it, and net_ goes last.
  socketItems_.reset();
  oldWatchList_.reset();
  watchList_.reset();
  quotePaneLock_.reset();
  serverLabel_.reset();
  mapTG_.reset();
  mapTick_.reset();
  netFlow_.reset();
  mapJiePan_.reset();
  mapFinance_.reset();
  mapMarket_.reset();
  tradeInfo_.reset();
  mapShortFairy_.reset();
  mapShort_.reset();
  winsock_.reset();
  config_.reset();
  ipTable_.reset();
  stocks_.reset();
  net_.reset();
}

bool CongfigDataServerSource::Take(int found, const ServerRecord& record, DataServerRecord& out) const {
  // A zero from the store means no record; a record whose address field is blank also yields
  // false, though out has then already been overwritten.
  if (found == 0) return false;
  // Both texts are fixed 40-byte fields, not always terminated.
  out.address.assign(record.address, strnlen(record.address, sizeof(record.address)));
  out.label.assign(record.label, strnlen(record.label, sizeof(record.label)));
  // The port always comes from this source, never from the record.
  out.port = port_;
  return !out.address.empty();
}

bool CongfigDataServerSource::Current(DataServerRecord& out) {
  // Zero-initialised so that any field the store leaves unwritten reads as an empty text.
  ServerRecord record{};
  const int found = config_.GetCurrentServer(record);
  return Take(found, record, out);
}

bool CongfigDataServerSource::Next(DataServerRecord& out) {
  ServerRecord record{};
  const int found = config_.NextServer(record);
  return Take(found, record, out);
}

namespace {

void PostStockItem(CIocpSocket& queue, uint16_t kind, uint16_t count, StockId stock) {
  auto item = std::make_unique<SOCKETIO_ITEM>();
  item->nLength = 12;
  // A 12-byte value-initialised buffer: bytes 2 to 5 stay zero, and the three fields are written
  // over the rest.
  item->pData.reset(new unsigned char[12]());
  // The request record: kind at 0, count at 6, stock at 8, little-endian.
  kiv::StoreLe16(item->pData.get(), kind);
  kiv::StoreLe16(item->pData.get() + 6, count);
  kiv::StoreLe32(item->pData.get() + 8, stock);
  queue.PostItem(std::move(item));
}

}  // namespace

UINT RefreshAllStocks(void* param) {
  auto* globals = static_cast<KivGlobalObjects*>(param);
  // A null globals pointer or an empty stock table ends the worker with nothing requested or
  // queued.
  if (globals == nullptr || globals->Stocks().IsEmpty()) return 0;
  std::vector<StockRecord> records;
  // Works on a copy, so the table is not read again during the network request and the file loads
  // below.
  globals->Stocks().CopyTo(records);
  std::vector<StockId> ids;
  ids.reserve(records.size());
  for (const StockRecord& r : records) ids.push_back(r.id);
  globals->Net().RequestStockTable(PacketHandler(), ids);

  // Seconds, matching the 86400-second day the count below divides by.
  const int64_t now = CurrentClock().UnixTimeMs() / 1000;
  uint16_t count = kAllStocksDefaultCount;
  auto series = std::make_unique<CKLineSeries>();
  for (const StockRecord& r : records) {
    // One series is reused: it is cleared and pointed at each stock before that stock's cached
    // bars are loaded.
    series->Clear();
    series->SetStock(r.id);
    series->SetDataType(kAllStocksSeriesType);
    series->LoadFromFile();
    const int64_t last = series->GetLastBarTime();
    // A last bar time of 100 or more counts as cached bars: one per elapsed day plus one, so a bar
    // 259200 seconds old gives 259200 / 86400 + 1 = 4. Otherwise the default of 3480 is used.
    count = last >= 100 ? static_cast<uint16_t>((now - last) / 86400 + 1) : kAllStocksDefaultCount;
    // The kind word of the first pass is left 0: nothing reads these items.
    PostStockItem(globals->SocketItems(), 0, count, r.id);
  }
  // The series is freed before the second pass, which loads no files.
  series.reset();
  // Queues the second item of each security, in the same order as the first pass.
  for (const StockRecord& r : records) PostStockItem(globals->SocketItems(), kAllStocksSecondKind, count, r.id);
  return 0;
}

}  // namespace kiv
