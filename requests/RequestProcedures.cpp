/*
 * Turns a data window's state into one network request. Each procedure checks its window pointer,
 * reads what the request needs (current stock, list kind, grid rows), and calls a CNetService
 * sender with the window's reply handler. Procedures that start with WindowGone send nothing once
 * the window has lost its handle. Failed is the shared error path: it closes the socket, notifies
 * the window, and returns kProcedureFailed. The two thread bodies take ownership of a heap
 * StockWindowJob and run a procedure only while the job's WindowRef says the window lives.
 */
#include "requests/RequestProcedures.h"

#include <memory>

#include "data/WorkerFetches.h"
#include "net/DataTypes.h"
#include "net/FieldIds.h"
#include "net/KivMessages.h"
#include "net/NetService.h"

namespace kiv {

namespace {

// The window check: a window without a handle only has its socket closed.
bool WindowGone(RequestWindow* w) {
  // Returns false only for a non-null handle that IsWindow accepts. In every other case it closes
  // the blocking socket and returns true, and callers then return 0 without sending.
  if (w->WindowHandle() != nullptr && IsWindow(w->WindowHandle())) return false;
  CloseBlockingSocket(w->BlockingSocket());
  return true;
}

// Closes the socket first, then posts WM_KIV_REQUEST_FAILED to the window's handle. Callers return
// the kProcedureFailed it gives back as their own result.
UINT Failed(RequestWindow* w) {
  CloseBlockingSocket(w->BlockingSocket());
  PostMessage(w->WindowHandle(), WM_KIV_REQUEST_FAILED, 0, 0);
  return kProcedureFailed;
}

// Shared by the four finance procedures below. Each sends the same finance request for the current
// stock with the fixed arguments 0, 512, 0.
UINT FinanceOf(StockWindow* w, CNetService& service) {
  if (w == nullptr) return 0;
  service.RequestFinance(w->ReplyHandler(), 0, 512, 0, w->CurrentStock());
  return 0;
}

}  // namespace

UINT SendLoginUserId(CNetService& service, int32_t userId) {
  // A default-constructed PacketHandler goes with the user id, so no window handler is attached;
  // the result is 0 whatever the sender does.
  service.SendUserId(PacketHandler(), userId);
  return 0;
}

UINT RequestAnalysisPerson(StockWindow* w, CNetService& service) {
  if (w == nullptr) return 0;
  // This is the only procedure whose result comes from the sender: 1 when RequestStockAnalysis
  // reports success, 0 otherwise or for a null window.
  return service.RequestStockAnalysis(w->ReplyHandler(), w->CurrentStock()) ? 1 : 0;
}

UINT RequestAnalysisAll(StockWindow* w, CNetService& service) { return RequestAnalysisPerson(w, service); }

UINT RequestMarketWindowData(RequestWindow* w, CNetService& service) {
  if (w != nullptr) service.RequestMarketOverview(w->ReplyHandler());
  return 0;
}

UINT RequestTickData(StockWindow* w, CNetService& service) {
  if (w != nullptr) service.RequestTicks(w->ReplyHandler(), w->CurrentStock());
  return 0;
}

UINT RequestOwnStockQuotes(OwnStockGridWindow* w, CNetService& service) {
  if (w == nullptr) return 0;
  CKivRWLock& lock = w->GridLock();
  // The write lock, taken with timeout -1, stays held while the rows are read, packed and sent.
  // Each exit path unlocks before it touches the socket or posts.
  lock.Lock(CKivRWLock::kWrite, -1);
  const int rows = w->RowCount();
  const OwnStockRow* array = w->Rows();
  if (rows > 0 && array != nullptr) {
    KivNetPack pack;
    // Row i fills index i of both fields. For 3 rows, indices 0..2 are set and 3 is passed as the
    // count.
    for (int i = 0; i < rows; ++i) {
      pack.SetInt32(static_cast<int32_t>(array[i].stock), FIELD_STOCK_ID, i);
      pack.SetInt32(array[i].date, FIELD_ROW_DATE, i);
    }
    service.RequestOwnStocks(w->ReplyHandler(), 0, rows, pack);
    lock.Unlock();
    return 0;
  }
  // An empty grid or a null row array is not a failure. The window gets WM_KIV_REQUEST_ENDED and
  // the result is 0.
  lock.Unlock();
  CloseBlockingSocket(w->BlockingSocket());
  PostMessage(w->WindowHandle(), WM_KIV_REQUEST_ENDED, 0, 0);
  return 0;
}

UINT RequestToolbarQuotes(TickerWindow* w, CNetService& service) {
  if (w != nullptr) service.RequestIndexQuotes(w->ReplyHandler(), w->IndexIds());
  return 0;
}

UINT RequestPoolList(KindListWindow* w, CNetService& service) {
  if (w == nullptr) return 0;
  DataType type;
  int32_t selector;
  // The list kind picks both the data type and the selector. Kinds 1 and 3 share type 20000026 and
  // differ only in selector (1 versus 3). Kind 4, negative kinds and kinds above 5 go to Failed.
  switch (w->ListKind()) {
    case 0:
      type = 20000006;
      selector = 100;
      break;
    case 1:
      type = 20000026;
      selector = 1;
      break;
    case 2:
      type = 20000027;
      selector = 100;
      break;
    case 3:
      type = 20000026;
      selector = 3;
      break;
    case 5:
      type = 20000025;
      selector = 0;
      break;
    default: return Failed(w);
  }
  service.RequestPool(w->ReplyHandler(), type, 0, 600, selector);
  return 0;
}

UINT RequestIncomeRateList(KindListWindow* w, CNetService& service) {
  if (w == nullptr) return 0;
  const int32_t mode = w->ListKind();
  // Only modes 0..2 are sent, and the last argument reverses them. Mode 0 sends 2, mode 1 sends 1,
  // mode 2 sends 0.
  if (mode < 0 || mode > 2) return Failed(w);
  service.RequestIncomeRate(w->ReplyHandler(), 0, 2000, 2 - mode);
  return 0;
}

UINT RequestF10Quote(StockWindow* w, CNetService& service) {
  if (w != nullptr) service.RequestQuote(w->ReplyHandler(), w->CurrentStock());
  return 0;
}

UINT RequestBS5Quote(StockWindow* w, CNetService& service) { return RequestF10Quote(w, service); }

UINT RequestBS20Data(StockWindow* w, CNetService& service) {
  if (w != nullptr) service.RequestBS20(w->ReplyHandler(), 0, 20, 0, w->CurrentStock());
  return 0;
}

UINT RequestShortFairyData(StockWindow* w, CNetService& service) {
  if (w != nullptr) service.RequestShortFairy(w->ReplyHandler(), 0, 0, 0, w->CurrentStock());
  return 0;
}

UINT RequestRiseList(KindListWindow* w, CNetService& service) {
  // The list kind is narrowed to int16_t for the sender.
  if (w != nullptr) service.RequestRise(w->ReplyHandler(), static_cast<int16_t>(w->ListKind()));
  return 0;
}

UINT RequestShortExListData(RequestWindow* w, CNetService& service) {
  if (w != nullptr) service.RequestShortExList(w->ReplyHandler(), 0, 50);
  return 0;
}

UINT RequestShortExWindowData(StockWindow* w, CNetService& service) {
  if (w != nullptr) service.RequestShortEx(w->ReplyHandler(), w->CurrentStock(), 0, 0);
  return 0;
}

UINT RefreshShortExList(KindListWindow* w, CNetService& service, const ShortExHosts& hosts, std::time_t now) {
  // The window check runs before the handle is read, so each fetch below gets a live handle.
  if (w == nullptr || WindowGone(w)) return 0;
  const HWND hwnd = w->WindowHandle();
  int fetched;
  switch (w->ListKind()) {
    case 0: return RequestShortExListData(w, service);
    // Mode 1 uses the auxiliary host; modes 2 and 3 use the web host.
    case 1: fetched = FetchRecentHolderChanges(hwnd, hosts.auxHost, now); break;
    case 2: fetched = FetchJgHoldChanges(hwnd, hosts.webHost); break;
    case 3: fetched = FetchDealPublicInfo(hwnd, hosts.webHost); break;
    default: return 0;
  }
  // A nonzero fetch result sends the window WM_KIV_REQUEST_FAILED. Zero, like an unknown mode,
  // returns 0 with no message.
  return fetched == 0 ? 0 : Failed(w);
}

UINT RequestGenreList(KindListWindow* w, CNetService& service) {
  if (w == nullptr || WindowGone(w)) return 0;
  service.RequestGenre(w->ReplyHandler(), 0, 200, static_cast<int16_t>(w->ListKind()));
  return 0;
}

UINT RequestJiePanData(StockWindow* w, CNetService& service) {
  if (w != nullptr) service.RequestJiePan(w->ReplyHandler(), w->CurrentStock());
  return 0;
}

UINT RequestRobotIncomeData(RequestWindow* w, CNetService& service) {
  if (w != nullptr) service.RequestRobotIncome(w->ReplyHandler(), 0, 200, 0);
  return 0;
}

UINT RequestKLineRobotData(RequestWindow* w, CNetService& service) {
  // The stock argument is the fixed value 10000, not the window's current stock.
  if (w != nullptr) service.RequestKLineRobot(w->ReplyHandler(), 0, 10000, 0, static_cast<StockId>(10000));
  return 0;
}

UINT RequestHoldUpData(StockWindow* w, CNetService& service) {
  if (w != nullptr) service.RequestRobotHold(w->ReplyHandler(), w->CurrentStock(), 0, 10000, 0);
  return 0;
}

UINT RequestKLineIndustry(StockWindow* w, CNetService& service) {
  if (w != nullptr) service.RequestStockIndustry(w->ReplyHandler(), w->CurrentStock(), 0, 200);
  return 0;
}

UINT RequestKLineIndustryLocked(LockedStockWindow* w, CNetService& service) {
  if (w == nullptr) return 0;
  CKivRWLock& lock = w->ViewLock();
  // Read mode is enough here, because the lock only guards reading the current stock while it is
  // sent.
  lock.Lock(CKivRWLock::kRead, -1);
  service.RequestStockIndustry(w->ReplyHandler(), w->CurrentStock(), 0, 200);
  lock.Unlock();
  return 0;
}

UINT RequestRobotWindowData(StockWindow* w, CNetService& service) {
  if (w != nullptr) service.RequestRobotPerInfo(w->ReplyHandler(), w->CurrentStock(), 0, 10000, 0);
  return 0;
}

UINT RequestRobotOverviewData(RequestWindow* w, CNetService& service) {
  if (w == nullptr) return 0;
  // Three requests go out in this order. The income request's result is ignored, and the procedure
  // returns 0.
  RequestRobotIncomeData(w, service);
  service.RequestRobotData13(w->ReplyHandler(), 0, 200);
  service.RequestRobotData53(w->ReplyHandler());
  return 0;
}

UINT RequestRobotDetailData(StockWindow* w, CNetService& service) {
  // The holdings request's result is dropped, and the result is RequestHoldUpData's. A null window
  // makes both calls do nothing.
  RequestRobotWindowData(w, service);
  return RequestHoldUpData(w, service);
}

UINT RequestRobotPerInfoData(StockWindow* w, CNetService& service) { return RequestRobotWindowData(w, service); }

UINT RequestBigVolumeData(StockWindow* w, CNetService& service) {
  if (w != nullptr) service.RequestBigVolume(w->ReplyHandler(), w->CurrentStock());
  return 0;
}

UINT RequestNetFlowData(StockWindow* w, CNetService& service) {
  if (w != nullptr) service.RequestNetFlow(w->ReplyHandler(), w->CurrentStock());
  return 0;
}

UINT RequestFinaAnlyData(StockWindow* w, CNetService& service) { return FinanceOf(w, service); }
UINT RequestIntervalData(StockWindow* w, CNetService& service) { return FinanceOf(w, service); }
UINT RequestStockInfoData(StockWindow* w, CNetService& service) { return FinanceOf(w, service); }
UINT RequestStockInfoSmallData(StockWindow* w, CNetService& service) { return FinanceOf(w, service); }

UINT RequestValueList(RequestWindow* w, CNetService& service) {
  if (w != nullptr) service.RequestValue(w->ReplyHandler(), 0, 10000, 0);
  return 0;
}

UINT RequestValueListByType(KindListWindow* w, CNetService& service) {
  if (w != nullptr) service.RequestValueByType(w->ReplyHandler(), w->ListKind(), 0, 10000, 5);
  return 0;
}

UINT RefreshValueList(KindListWindow* w, CNetService& service) {
  if (w == nullptr) return 0;
  const int32_t type = w->ListKind();
  // Only kinds 20000046 and 20000047 use the typed request, which passes the kind itself as the
  // type. Every other kind requests the untyped list.
  return type == 20000046 || type == 20000047 ? RequestValueListByType(w, service) : RequestValueList(w, service);
}

UINT RequestZhuliList(FlowListWindow* w, CNetService& service) {
  if (w == nullptr || WindowGone(w)) return 0;
  // Direction and period selector are passed to the sender unchanged, with 512 between them.
  service.RequestZhuli(w->ReplyHandler(), w->Direction(), 512, w->PeriodSelector());
  return 0;
}

UINT RequestZhuliPoolList(KindListWindow* w, CNetService& service) {
  if (w == nullptr || WindowGone(w)) return 0;
  // The list kind itself becomes the pool's data type.
  service.RequestPool(w->ReplyHandler(), static_cast<DataType>(w->ListKind()), 0, 512, 0);
  return 0;
}

UINT RequestStockMarketInfoData(StockWindow* w, CNetService& service) {
  if (w == nullptr || WindowGone(w)) return 0;
  service.RequestStockMarketInfo(w->ReplyHandler(), w->CurrentStock());
  return 0;
}

UINT RequestGXDData(StockWindow* w, CNetService& service) {
  if (w != nullptr) service.RequestGXD(w->ReplyHandler(), 0, 20, 0, w->CurrentStock());
  // Returns 1 whatever w is; RefreshGXD tests this value.
  return 1;
}

UINT RequestGXDDataSecond(StockWindow* w, CNetService& service) {
  if (w != nullptr) service.RequestGXD(w->ReplyHandler(), -1, 20, -1, w->CurrentStock());
  return 1;
}

UINT RefreshGXD(StockWindow* w, CNetService& service) {
  if (w == nullptr || WindowGone(w)) return 0;
  // RequestGXDData returns 1, so after a passed window check the second request follows the first
  // each time. The first sends 0, 20, 0 and the second sends -1, 20, -1.
  if (RequestGXDData(w, service) != 0) RequestGXDDataSecond(w, service);
  return 0;
}

UINT RequestKLineBlockData(StockWindow* w, CNetService& service) {
  if (w == nullptr || WindowGone(w)) return 0;
  service.RequestKLineInfo(w->ReplyHandler(), w->CurrentStock());
  return 0;
}

UINT RequestMarkRiskData(RequestWindow* w, CNetService& service) {
  if (w == nullptr || WindowGone(w)) return 0;
  service.RequestMarketRisk(w->ReplyHandler());
  return 0;
}

UINT RequestGStockList(RequestWindow* w) {
  // Only the window check runs, closing the socket when the handle is gone. Nothing is sent.
  if (w != nullptr) WindowGone(w);
  return 0;
}

namespace {

UINT RunStockJob(void* param, UINT (*procedure)(StockWindow*, CNetService&)) {
  // The unique_ptr frees the job on every return, including a null param or a null service.
  std::unique_ptr<StockWindowJob> job(static_cast<StockWindowJob*>(param));
  if (!job || job->service == nullptr) return 0;
  UINT result = 0;
  // When RunIfAlive skips the lambda, result keeps its initial 0.
  job->life.RunIfAlive([&] { result = procedure(job->window, *job->service); });
  return result;
}

}  // namespace

// Each body passes its procedure to RunStockJob, so the procedure reads the window only through
// the job's liveness reference.
UINT RequestBigVolumeThread(void* param) { return RunStockJob(param, &RequestBigVolumeData); }
UINT RequestStockMarketInfoThread(void* param) { return RunStockJob(param, &RequestStockMarketInfoData); }

}  // namespace kiv
