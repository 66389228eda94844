#include "lists/common/ListBase.h"

#include <utility>

#include "net/BindAlive.h"

namespace kiv {

bool ListBase::Late(int32_t asked) {
  if (asked == Key()) return false;
  ++lateReplies_;
  return true;
}

ListBase::ListBase(const ListServices& services, UINT_PTR timerId, UINT periodMs)
    : services_(services), timerId_(timerId), periodMs_(periodMs) {}

ListBase::~ListBase() = default;

PacketHandler ListBase::ReplyHandler() { return BindAlive(this, &ListBase::OnReply, Key()); }

void ListBase::PlacePane(int mode, const RECT& rect) {
  if (!m_hWnd) return;
  if (mode == 0) {
    ShowWindow(SW_HIDE);
    shown_ = false;
    return;
  }
  MoveWindow(&rect);
  ShowWindow(SW_SHOW);
  shown_ = true;
}

void ListBase::SetColumns(std::initializer_list<const char*> captions, int frozen) {
  SetColumnCount(static_cast<int>(captions.size()));
  int col = 0;
  for (const char* caption : captions) SetColumn(col++, ListHeaderCell(caption));
  SetFrozenColumnCount(frozen);
}

void ListBase::UseCacheFile(const ListCacheFile& file, uint32_t dataType) {
  cache_ = std::make_unique<ListCacheFile>(file);
  cacheType_ = dataType;
}

ListBase::ListCache ListBase::CacheOf(int32_t) const {
  ListCache cache;
  if (cache_) {
    cache.file = *cache_;
    cache.dataType = cacheType_;
  }
  return cache;
}

void ListBase::StoreCache(const KivNetPack& reply, int32_t asked) const {
  const ListCache cache = CacheOf(asked);
  if (!cache.file.Path().empty()) cache.file.Write(reply);
}

void ListBase::LoadCache() {
  const int32_t key = Key();
  const ListCache cache = CacheOf(key);
  if (cache.file.Path().empty()) return;
  KivNetPack cached;
  if (cache.file.Read(cached) != ListCacheResult::kLoaded) return;
  // Shown as a reply is: through the list's own handler, asked for the key.
  const uint32_t type = cache.dataType;
  const uint32_t extra = 0;
  OnReply(cached, type, extra, key);
}

int ListBase::OnCreate(LPCREATESTRUCT cs) {
  if (CKivListCtrl::OnCreate(cs) == -1) return -1;
  // Created visible, a window hears no WM_SHOWWINDOW.
  shown_ = (cs->style & WS_VISIBLE) != 0;
  SetUpColumns();
  LoadCache();
  Request();
  SetTimer(timerId_, periodMs_);
  return 0;
}

void ListBase::OnTimer(UINT_PTR id) {
  if (id != timerId_) {
    CKivListCtrl::OnTimer(id);
    return;
  }
  KillTimer(timerId_);
  if (shown_) Request();
  SetTimer(timerId_, periodMs_);
}

void ListBase::OnShowWindow(BOOL show, UINT status) {
  shown_ = show != FALSE;
  CKivListCtrl::OnShowWindow(show, status);
}

void ListBase::OnLButtonDblClk(UINT flags, CPoint point) {
  // A double-click on the scroll bar is two presses of it, nothing more.
  if (IsCursorOffScrollBar()) OnRowDoubleClick(flags, point);
  CKivListCtrl::OnLButtonDblClk(flags, point);
}

}  // namespace kiv
