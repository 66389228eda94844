#include "lists/monitor/KivDesk_List_ShortEx.h"

#include <algorithm>
#include <ctime>
#include <string>
#include <utility>

#include "data/CheckThreadDone.h"
#include "data/IpConfigTable.h"
#include "lists/ListIds.h"
#include "lists/common/ListPage.h"
#include "lists/model/InsiderChangeCache.h"
#include "lists/model/ListCacheFile.h"
#include "lists/monitor/AlertRowCells.h"
#include "net/DataTypes.h"
#include "net/FieldIds.h"
#include "net/KivMessages.h"
#include "platform/post/Posting.h"
#include "platform/post/RunOnWorker.h"
#include "platform/sys/BeijingTime.h"
#include "platform/sys/FileWriter.h"
#include "platform/sys/Files.h"
#include "platform/sys/Thread.h"
#include "requests/RequestProcedures.h"

using namespace kiv;

namespace {

constexpr int32_t kGroupAlerts = 100010041;
constexpr const char* kAlertCacheName = "HQJK.data";
constexpr uint16_t kAlertCacheVersion = 0;
// Far above the 50 alerts asked for.
constexpr int kMaxAlertRows = 10000;

// The insider fetch's job: values copied on the UI thread and the handle
// to report to; the worker frees it.
struct RecentHolderJob {
  HWND hwnd = nullptr;
  std::string auxHost;
  std::time_t now = 0;
};

UINT RecentHolderChangesThread(void* param) {
  std::unique_ptr<RecentHolderJob> job(static_cast<RecentHolderJob*>(param));
  if (!job) return 0;
  return static_cast<UINT>(FetchRecentHolderChanges(job->hwnd, job->auxHost, job->now));
}

}  // namespace

// DJGYD.data's records, read on a worker, with the fetched fills there had
// been when the read began.
struct CKivDesk_List_ShortEx::CachedHolders {
  std::unique_ptr<StringRecord15[]> records;
  int count = 0;
  uint64_t fillsBefore = 0;
};

CKivDesk_List_ShortEx::CKivDesk_List_ShortEx(const ListServices& services)
    : ListBase(services, kShortExRefreshTimer, kShortExRefreshMs) {
  UseCacheFile(ListCacheFile(services.dataFolder + "/" + kAlertCacheName, ListCacheLayout::Kind(kAlertCacheVersion)),
               DT_SHORT_EX_LIST);
}

CKivDesk_List_ShortEx::~CKivDesk_List_ShortEx() { DestroyWindow(); }

BOOL CKivDesk_List_ShortEx::CreateList(LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return Create(nullptr, windowName, style, rect, parent, id);
}

std::string CKivDesk_List_ShortEx::InsiderCachePath() const { return Services().dataFolder + "/" + kInsiderCacheName; }

void CKivDesk_List_ShortEx::ColumnsOfMode(int mode) {
  if (mode == 1) {
    SetColumns({" ", "代码", "名称", "变动人姓名", "成交均价", "变动数量", "变动日期", "董监高姓名", "职务", "变动原因",
                "关系", "变动比例", "当日结存股数"},
               3);
  } else {
    SetColumns({" ", "代码", "名称", "现价", "涨幅", "时间", "类型", "数值"}, 3);
  }
  SetAutoFitColumns(TRUE);
}

void CKivDesk_List_ShortEx::SetUpColumns() {
  SetListFont(this, true);
  ColumnsOfMode(Key());
}

ListBase::ListCache CKivDesk_List_ShortEx::CacheOf(int32_t key) const {
  // The alerts' file is the base's; the insider mode keeps no pack.
  return key == 0 ? ListBase::CacheOf(key) : ListCache();
}

int CKivDesk_List_ShortEx::OnCreate(LPCREATESTRUCT cs) {
  // The key's cached alerts are read there, on a worker.
  if (ListBase::OnCreate(cs) == -1) return -1;
  if (Key() == 1) LoadInsiderCache();
  return 0;
}

void CKivDesk_List_ShortEx::SetMode(int mode) {
  if (mode == Key()) return;
  {
    // A reply of the old mode either filled before this or finds the new
    // key and is dropped as late (Late), leaving the rows alone.
    KivListFill fill(this, &lock_);
    records_.reset();
    recordCount_ = 0;
    SetKey(mode);
    ColumnsOfMode(mode);
  }
}

void CKivDesk_List_ShortEx::Refresh() {
  KillTimer(kShortExRefreshTimer);
  LoadModeCache();
  Request();
  SetTimer(kShortExRefreshTimer, kShortExRefreshMs);
}

void CKivDesk_List_ShortEx::Request() {
  switch (Key()) {
    case 0: RequestShortExListData(this, *Services().net); break;
    case 1: StartHolderFetch(); break;
    default: break;
  }
}

void CKivDesk_List_ShortEx::StartHolderFetch() {
  if (!CheckThreadDone(holderFetch_)) return;  // its records or its end are on the way
  auto job = std::make_unique<RecentHolderJob>();
  job->hwnd = m_hWnd;
  job->now = static_cast<std::time_t>(NowSeconds());
  if (Services().hosts) {
    ServerAddressList djg;
    Services().hosts->GetDJGList(djg);
    if (!djg.empty()) job->auxHost = djg.front().first;
  }
  holderFetch_ = AfxBeginThread(RecentHolderChangesThread, job.get());
  if (holderFetch_) job.release();  // the worker frees it; else the timer tries again
}

bool CKivDesk_List_ShortEx::HolderFetchRunning() { return CheckThreadDone(holderFetch_) == 0; }

void CKivDesk_List_ShortEx::LoadModeCache() {
  // Both read on a worker: the alerts' file by the base, DJGYD.data here.
  if (Key() == 0) {
    LoadCache();
  } else if (Key() == 1) {
    LoadInsiderCache();
  }
}

void CKivDesk_List_ShortEx::LoadInsiderCache() {
  const uint64_t fills = holderFills_;
  RunOnWorker(
      this,
      [path = InsiderCachePath(), fills] {
        auto cached = std::make_unique<CachedHolders>();
        cached->fillsBefore = fills;
        if (ReadInsiderChanges(path, cached->records, cached->count) != InsiderCacheResult::kLoaded) {
          cached->records.reset();
          cached->count = 0;
        }
        return cached;
      },
      &CKivDesk_List_ShortEx::OnCachedHolders);
}

void CKivDesk_List_ShortEx::OnCachedHolders(std::unique_ptr<CachedHolders> cached) {
  // Fetched records that came meanwhile are newer.
  if (!cached || cached->fillsBefore != holderFills_) return;
  OnHolderRecords(std::move(cached->records), cached->count, false);
}

bool CKivDesk_List_ShortEx::OnReply(KivNetPack& payload, const uint32_t& type, const uint32_t&, int32_t asked) {
  if (type != DT_SHORT_EX_LIST) return true;
  KivNetPack group;
  if (!payload.GetPack(group, kGroupAlerts, 0)) return false;
  const int n = static_cast<int>(std::min<uint32_t>(group.GetRecordCount(), kMaxAlertRows));
  {
    KivListFill fill(this);
    if (Late(asked)) return true;  // asked in the other mode, or overtaken cached rows
    if (asked != 0) return false;  // the insider mode asks for no alerts
    fill.SetRowCount(n);
    for (int r = 0; r < n; ++r) {
      const StockId id = static_cast<StockId>(group.GetInt32(FIELD_STOCK_ID, r));
      fill.SetRow(r, AlertRowCells(group, r, WatchColour(id)));
    }
    fill.Resort();
  }
  StoreCache(payload, asked);
  return true;
}

void CKivDesk_List_ShortEx::OnHolderRecords(std::unique_ptr<StringRecord15[]> records, int count, bool store) {
  // Records of another mode are freed unread.
  if (!records || count < 1 || Key() != 1) return;
  count = std::min(count, kMaxInsiderCacheRecords);
  if (store) {
    ++holderFills_;
    // Written off this thread; the records read from the file stay as they are.
    FileWriter::Shared().Write(NativePath(InsiderCachePath()), EncodeInsiderChanges(records.get(), count));
  }
  {
    KivListFill fill(this, &lock_);
    records_ = std::move(records);
    recordCount_ = count;
    fill.SetRowCount(count);
    for (int r = 0; r < count; ++r) {
      const StringRecord15& record = records_[static_cast<size_t>(r)];
      fill.SetRow(r, HolderRowCells(record, r, WatchColour(HolderStock(record))));
    }
    fill.Resort();
  }
  Invalidate(FALSE);
}

LRESULT CKivDesk_List_ShortEx::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_KIV_HOLDER_MARKS:
      OnHolderRecords(AdoptPosted<StringRecord15[]>(wParam), static_cast<int>(lParam), true);
      return 0;
    case WM_KIV_JG_HOLD_CHANGES:
    case WM_KIV_DEAL_PUBLIC_INFO:
      // No mode shows them: freed as they come.
      AdoptPosted<StringRecord12[]>(wParam);
      return 0;
    case WM_KIV_REQUEST_FAILED:
    case WM_KIV_REQUEST_ENDED:
      // Tried again in a second; that tick sets the period back.
      SetTimer(kShortExRefreshTimer, kShortExRetryMs);
      return 0;
    default: return ListBase::OnMessage(msg, wParam, lParam);
  }
}
