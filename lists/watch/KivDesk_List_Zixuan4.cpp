#include "lists/watch/KivDesk_List_Zixuan4.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>

#include "data/KIVDesk_ZiXuan.h"
#include "lists/ListIds.h"
#include "lists/common/ListRowCells.h"
#include "lists/watch/WatchListCells.h"
#include "net/BindAlive.h"
#include "net/DataTypes.h"
#include "net/KivMessages.h"
#include "net/NetService.h"
#include "platform/post/Posting.h"
#include "platform/post/RunOnWorker.h"
#include "platform/sys/GbkText.h"
#include "platform/sys/KernelObjects.h"
#include "requests/RequestProcedures.h"
#include "shell/chrome/ChromeIds.h"
#include "shell/plugins/KivListFill.h"

using namespace kiv;

namespace {

const char* const kCompactCaptions[kCompactWatchColumns] = {"代码", "名称", "最新", "涨幅"};
// How long the window's end waits for a running synchronisation (real
// time): the web service's own time-outs end it sooner or later, and one
// that outlives the wait only posts to a dead handle.
constexpr DWORD kSyncJoinMs = 5000;

// The worker's half: the watch list's download from the web service.
std::unique_ptr<bool> SyncWatchList(CKIVDesk_ZiXuan* list) { return std::make_unique<bool>(list->Download() != 0); }

bool Running(const CWinThreadPtr& thread) {
  return thread && thread->m_hThread && ::WaitForSingleObject(thread->m_hThread, 0) != WAIT_OBJECT_0;
}

}  // namespace

CKivDesk_List_Zixuan4::CKivDesk_List_Zixuan4(const ListServices& services) : services_(services) {}

CKivDesk_List_Zixuan4::~CKivDesk_List_Zixuan4() {
  // Nothing derives from this class: its token goes before its members.
  DestroyWindow();
}

BOOL CKivDesk_List_Zixuan4::CreateList(LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return Create(nullptr, windowName, style, rect, parent, id);
}

int CKivDesk_List_Zixuan4::OnCreate(LPCREATESTRUCT cs) {
  if (CKivListCtrl::OnCreate(cs) == -1) return -1;
  CWnd* parent = GetParent();
  parent_ = parent ? parent->GetSafeHwnd() : nullptr;
  // Created visible, a window hears no WM_SHOWWINDOW.
  shown_ = (cs->style & WS_VISIBLE) != 0;
  SetColumnCount(kCompactWatchColumns);
  for (int c = 0; c < kCompactWatchColumns; ++c) SetColumn(c, ListHeaderCell(kCompactCaptions[c]));
  SetFrozenColumnCount(2);
  SetAutoFitColumns(TRUE);
  StartSync();
  return 0;
}

void CKivDesk_List_Zixuan4::OnDestroy() {
  if (Running(sync_)) ::WaitForSingleObject(sync_->m_hThread, kSyncJoinMs);
  sync_.reset();
  CKivListCtrl::OnDestroy();
}

void CKivDesk_List_Zixuan4::OnShowWindow(BOOL show, UINT status) {
  CKivListCtrl::OnShowWindow(show, status);
  shown_ = show != FALSE;
}

void CKivDesk_List_Zixuan4::StartSync() {
  if (Running(sync_)) return;  // its result re-arms the timer
  if (services_.watchList == nullptr) return;
  CKIVDesk_ZiXuan* list = services_.watchList;
  sync_ = RunOnWorker(
      this, [list] { return SyncWatchList(list); }, &CKivDesk_List_Zixuan4::OnSynced);
  if (sync_) {
    ++syncsStarted_;
  } else {
    SetTimer(kWatchSyncTimer, kWatchSyncRetryMs);
  }
}

void CKivDesk_List_Zixuan4::OnTimer(UINT_PTR id) {
  if (id == kWatchQuoteTimer) {
    if (shown_) {
      KillTimer(kWatchQuoteTimer);
      RequestQuotes();
      SetTimer(kWatchQuoteTimer, kWatchQuoteMs);
    }
    return;
  }
  if (id == kWatchSyncTimer) {
    KillTimer(kWatchSyncTimer);
    StartSync();
    return;
  }
  CKivListCtrl::OnTimer(id);
}

LRESULT CKivDesk_List_Zixuan4::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_KIV_REQUEST_ENDED: return 0;  // no rows to ask for: the timer asks again
    default: return CKivListCtrl::OnMessage(msg, wParam, lParam);
  }
}

void CKivDesk_List_Zixuan4::OnSynced(std::unique_ptr<bool> synced) {
  if (synced && *synced) {
    SetTimer(kWatchSyncTimer, kWatchSyncMs);
    RefreshRows();
  } else {
    SetTimer(kWatchSyncTimer, kWatchSyncRetryMs);
  }
}

void CKivDesk_List_Zixuan4::RefreshRows() {
  if (services_.watchList == nullptr) return;
  std::vector<WatchEntry> entries = services_.watchList->GetEntries();
  const bool unnamed =
      std::any_of(entries.begin(), entries.end(), [](const WatchEntry& entry) { return entry.name[0] == '\0'; });
  if (unnamed) {
    services_.watchList->RefreshNames();
    entries = services_.watchList->GetEntries();
  }
  WatchRowSet set = BuildWatchRowSet(entries);
  {
    ScopedWriteLock write(&lock_);
    rows_ = std::move(set.rows);
    watched_ = set.watched;
    indexRows_ = set.indexRows;
    watchedPack_ = std::move(set.watchedPack);
    asked_.clear();
    for (const WatchRowRecord& row : rows_) asked_.push_back({row.stock, row.date});
  }
  KillTimer(kWatchQuoteTimer);
  RequestQuotes();
  SetTimer(kWatchQuoteTimer, kWatchQuoteAfterRebuildMs);
}

int CKivDesk_List_Zixuan4::RefreshNames() {
  const std::vector<WatchEntry> entries =
      services_.watchList ? services_.watchList->GetEntries() : std::vector<WatchEntry>();
  ScopedWriteLock write(&lock_);
  for (WatchRowRecord& row : rows_) {
    for (const WatchEntry& entry : entries) {
      if (entry.id != row.stock) continue;
      const std::string_view name(entry.name, strnlen(entry.name, sizeof entry.name));
      std::memset(row.name, 0, sizeof row.name);
      std::memcpy(row.name, name.data(), GbkPrefixLength(name, sizeof row.name - 1));
      break;
    }
  }
  return watched_;
}

bool CKivDesk_List_Zixuan4::Synchronising() const { return Running(sync_); }

int CKivDesk_List_Zixuan4::WatchedCount() {
  OldReadLock read(&lock_);
  return watched_;
}

int CKivDesk_List_Zixuan4::IndexRowCount() {
  OldReadLock read(&lock_);
  return indexRows_;
}

int CKivDesk_List_Zixuan4::RowCount() const { return watched_ + indexRows_; }

const OwnStockRow* CKivDesk_List_Zixuan4::Rows() const { return asked_.empty() ? nullptr : asked_.data(); }

PacketHandler CKivDesk_List_Zixuan4::ReplyHandler() { return BindAlive(this, &CKivDesk_List_Zixuan4::OnPacket); }

void CKivDesk_List_Zixuan4::RequestQuotes() {
  if (services_.net) RequestOwnStockQuotes(this, *services_.net);
}

bool CKivDesk_List_Zixuan4::OnPacket(KivNetPack& payload, const uint32_t& type, const uint32_t& /*extra*/) {
  if (type != DT_OWN_STOCKS) return true;
  // Decoded outside the lock, so the paint waits only for the fill.
  std::vector<OwnStockQuote> quotes;
  if (!DecodeOwnStockReply(payload, &quotes)) return false;
  std::unique_ptr<KivNetPack> forward;
  {
    KivListFill fill(this, &lock_);
    forward = std::make_unique<KivNetPack>(BuildQuotePack(watchedPack_, quotes));
    // Without a watched stock the list shows nothing, index rows included.
    const int total = watched_ > 0 ? static_cast<int>(rows_.size()) : 0;
    // Rows replaced only when their number changes, so the selection stays.
    if (total != GetRowCount()) fill.SetRowCount(total);
    for (int i = 0; i < total; ++i) {
      const WatchRowRecord& row = rows_[static_cast<size_t>(i)];
      fill.SetRow(i, CompactWatchRowCells(row.stock, row.name, FindOwnStockQuote(quotes, row.stock)));
    }
    fill.Resort();
  }
  // The main window's list gets a copy of its own; a failed post frees it.
  if (parent_ != nullptr) PostOwned(parent_, WM_KIV_WATCH_FORWARD, std::move(forward), 0);
  return true;
}

void CKivDesk_List_Zixuan4::OnLButtonUp(UINT flags, CPoint point) {
  // One click opens the stock; the stock view steps through this list.
  OnRowDoubleClick(flags, point);
  CKivListCtrl::OnLButtonUp(flags, point);
}
