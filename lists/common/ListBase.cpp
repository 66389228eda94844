#include "lists/common/ListBase.h"

#include <utility>

#include "net/BindAlive.h"
#include "platform/post/RunOnWorker.h"

namespace kiv {

namespace {

// The cached rows being handed to a list's OnReply on this thread: which
// list and which of its loads. Its Late and StoreCache tell them from a
// reply by it.
struct CachedFill {
  const ListBase* list = nullptr;
  uint64_t load = 0;
};
thread_local CachedFill tCachedFill;

}  // namespace

bool ListBase::Late(int32_t asked) {
  const bool cached = tCachedFill.list == this;
  if (asked != Key()) {
    if (!cached) ++lateReplies_;  // cached rows of a key left are no reply
    return true;
  }
  const uint64_t newest = cacheLoads_.load();
  if (!cached) {
    replyFilledDuring_ = newest;
    return false;
  }
  // Cached rows give way: to a reply that filled since their load began,
  // and to a newer load (the key chosen again).
  return tCachedFill.load != newest || replyFilledDuring_.load() == tCachedFill.load;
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
  // The cached rows came from the file: writing them back would only cost
  // a write and a flush to the disk.
  if (tCachedFill.list == this) return;
  const ListCache cache = CacheOf(asked);
  if (!cache.file.Path().empty()) cache.file.Store(reply);
}

void ListBase::LoadCache() {
  const int32_t key = Key();
  const uint64_t load = ++cacheLoads_;
  const ListCache cache = CacheOf(key);
  if (cache.file.Path().empty() || !m_hWnd) return;
  const uint32_t type = cache.dataType;
  // Read, decoded and filled on a worker, as a reply on the network thread:
  // bound to the window's token and to the key and load asked. A file may
  // be big (a whole market, or a hostile one far past the rows shown).
  const PacketHandler handler = BindAlive(this, &ListBase::OnCachedReply, key, load);
  RunOnWorker(
      this,
      [file = cache.file, type, handler] {
        KivNetPack cached;
        if (file.Read(cached) != ListCacheResult::kLoaded) return;
        const uint32_t extra = 0;
        handler(cached, type, extra);
      },
      &ListBase::OnCacheLoaded);
}

bool ListBase::OnCachedReply(KivNetPack& payload, const uint32_t& type, const uint32_t& extra, int32_t asked,
                             uint64_t load) {
  // Shown as a reply is: through the list's own handler, asked for the key.
  const CachedFill outer = tCachedFill;
  tCachedFill = {this, load};
  const bool handled = OnReply(payload, type, extra, asked);
  tCachedFill = outer;
  return handled;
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
