// ListBase: what the data lists share, on top of the grid. A data list asks
// the servers for its rows on its own timer, fills its grid from the reply
// on the network I/O thread, keeps the reply in a cache file and shows the
// cached rows at the next start before the first reply.
//
//   WM_CREATE      the list's columns (SetUpColumns), the cached rows
//                  handed to the list's own reply handler from a worker,
//                  the first request, the refresh timer;
//   the timer      re-armed on every tick; it asks only while the list is
//                  shown (WM_SHOWWINDOW and PlacePane keep the flag);
//   a reply        OnReply, bound to the window's token (BindAlive) and to
//                  the key asked for, so a reply after DestroyWindow is
//                  dropped; it fills the grid through a KivListFill and
//                  rewrites the key's cache file (StoreCache), by the
//                  program's file writer, off every window's thread. A list
//                  that fetches rows on a worker of its own (RunOnWorker:
//                  the pool list's hourly pools) hands the worker's result
//                  to OnReply on the UI thread, where the result arrives.
//
// The key: what a list asks for that a later choice may change (a segment,
// a pool kind, a period, a data type); a list that never changes it keeps
// key 0.
// Every reply carries the key it was asked for, and Late compares it with
// the key now asked, inside the reply's fill: a late reply (asked for a key
// no longer asked) is dropped there, neither shown nor written to any file,
// and counted (LateReplies). The key, not a request count: a request
// refused as a duplicate of one still out leaves that one's reply to fill
// the list. Each key may keep its own cache file (CacheOf), read back
// through OnReply when the key is chosen (LoadCache) and rewritten with
// that key's replies only.
//
// The cached rows are read and filled on a worker (RunOnWorker), through
// OnReply as a reply is, bound to the window's token and to the key as a
// request's handler is, so that a big or hostile file never holds the UI
// thread. They give way to the live ones (Late): they are dropped when a
// reply has filled the list since their load began, or when another load
// began (a key chosen again); and the key's file is not rewritten with what
// was just read from it.
//
// The grid draws its new rows when the fill ends, on every way out; fills
// of the grid take turns, so a list that keeps nothing beside its grid
// needs no lock of its own. The code and name cells take the watch list's
// colour (ListRowCells.h).
//
// Ownership: the owner (a page) creates the window and destroys it before
// deleting the object; the services outlive it. Threads: OnReply on the
// network I/O thread for a reply, on a worker for the cached rows, and on
// the UI thread for a worker fetch's result that a list hands it (the
// hourly pools'), always through a KivListFill; IsShown, Key and
// LateReplies from any thread; the rest is the UI thread's.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "lists/common/ListRowCells.h"
#include "lists/common/ListServices.h"
#include "lists/grid/KivListCtrl.h"
#include "lists/model/ListCacheFile.h"
#include "net/BlockingSocket.h"
#include "net/KivNetPack.h"
#include "requests/RequestWindows.h"
#include "shell/plugins/KivListFill.h"

namespace kiv {

class ListBase : public CKivListCtrl, public virtual RequestWindow {
 public:
  // timerId and periodMs: the list's refresh timer.
  ListBase(const ListServices& services, UINT_PTR timerId, UINT periodMs);
  ~ListBase() override;

  // Whether the list is shown (its flag, kept by WM_SHOWWINDOW and
  // PlacePane). Any thread.
  bool IsShown() const { return shown_.load(); }
  // 0 hides the list; 1 and 2 move it to rect (parent's client
  // coordinates) and show it.
  void PlacePane(int mode, const RECT& rect) override;

  // RequestWindow
  HWND WindowHandle() const override { return m_hWnd; }
  CKivBlockingSocket& BlockingSocket() override { return socket_; }
  // OnReply bound to the window's token and to the key asked for now: the
  // window must exist. The one handler of every list: none binds its own.
  PacketHandler ReplyHandler() final;

  // The key asked for now (0 for a list of one kind). Any thread.
  int32_t Key() const { return key_.load(); }
  // Replies dropped because the key changed since they were asked (not
  // counting cached rows that gave way).
  int LateReplies() const { return lateReplies_.load(); }
  // Cache loads whose worker has ended (shown, given way to live rows, or
  // refused); UI thread.
  int CacheLoadsDone() const { return cacheLoadsDone_; }

  // A key's cache file and the data type its stored reply is handed back
  // to OnReply with; an empty path keeps no file.
  struct ListCache {
    ListCacheFile file{std::string(), ListCacheLayout()};
    uint32_t dataType = 0;
  };

 protected:
  // The list's reply, asked for the key asked: its rows through a
  // KivListFill, returning at once when Late(asked), then
  // StoreCache(payload, asked). On the network I/O thread, on a worker for
  // the cached pack, and on the UI thread for a worker fetch's result the
  // list hands it. Its result is the handler's: true when the reply is
  // handled (a late one too), false for one the list cannot read.
  virtual bool OnReply(KivNetPack& payload, const uint32_t& type, const uint32_t& extra, int32_t asked) = 0;

  // The list's columns and header captions; from WM_CREATE.
  virtual void SetUpColumns() = 0;
  // Sends the list's request (UI thread) through its request procedure,
  // which binds ReplyHandler().
  virtual void Request() = 0;

  // The captions as header cells, and the frozen leading columns.
  void SetColumns(std::initializer_list<const char*> captions, int frozen);
  // Inside a reply's fill (KivListFill of this list): true when the reply
  // was asked for another key than the one asked now (counted here), or is
  // a key's cached rows that a reply or a newer load has overtaken; the list
  // returns at once (true, handled), showing and storing nothing. A list of
  // one key asks it too, for its cached rows.
  // Inside the fill, because fills take turns: a key chosen on the UI
  // thread before it makes the reply late; one chosen during it is followed
  // by that key's own rows (its cached reply, its reply), whose fills wait
  // for this one and cover it. Either way the reply's file is the key it
  // was asked for.
  bool Late(int32_t asked);
  // Asks for key from now on: replies asked for another are late. Before
  // the window exists (the first key) or on the UI thread; the list then
  // shows the key's rows (LoadCache, Request).
  void SetKey(int32_t key) { key_ = key; }
  // The cache file of a key: a keyed list names each key's; the default is
  // the one file set by UseCacheFile, whatever the key, or none.
  virtual ListCache CacheOf(int32_t key) const;
  // A list of one cache file: the file, read back as a reply of dataType;
  // set at construction.
  void UseCacheFile(const ListCacheFile& file, uint32_t dataType);
  // The key asked for now: its cache file's reply handed to OnReply as a
  // reply asked for it, from a worker (nothing before the window exists).
  // At WM_CREATE (after SetUpColumns), and on the UI thread when a list
  // chooses another key.
  void LoadCache();
  // Rewrites the cache file of the key the reply was asked for (after its
  // fill), handing the bytes to the file writer; nothing for a key without
  // a file, nor for the cached rows themselves (the file holds them
  // already).
  void StoreCache(const KivNetPack& reply, int32_t asked) const;

  // Row cells with the list's watch list.
  COLORREF WatchColour(StockId stock) const { return ListWatchColour(services_.watchList, stock); }
  KivListCell CodeCell(StockId stock) const { return ListCodeCell(stock, WatchColour(stock)); }
  KivListCell NameCell(std::string_view name, size_t maxBytes, StockId stock) const {
    return ListNameCell(name, maxBytes, stock, WatchColour(stock));
  }

  const ListServices& Services() const { return services_; }

  int OnCreate(LPCREATESTRUCT cs) override;
  void OnTimer(UINT_PTR id) override;
  void OnShowWindow(BOOL show, UINT status) override;
  // A double-click opens the row's stock.
  void OnLButtonDblClk(UINT flags, CPoint point) override;

 private:
  // The cached reply of load `load`, asked for the key: OnReply, marked as
  // the cache's on this thread (see Late). The load's worker.
  bool OnCachedReply(KivNetPack& payload, const uint32_t& type, const uint32_t& extra, int32_t asked, uint64_t load);
  // A worker's load has ended; UI thread.
  void OnCacheLoaded() { ++cacheLoadsDone_; }

  const ListServices services_;
  const UINT_PTR timerId_;
  const UINT periodMs_;
  std::unique_ptr<ListCacheFile> cache_;  // set at construction, then only read
  uint32_t cacheType_ = 0;
  std::atomic<bool> shown_{false};
  std::atomic<int32_t> key_{0};
  std::atomic<int> lateReplies_{0};
  // LoadCache calls so far: the newest load's number.
  std::atomic<uint64_t> cacheLoads_{0};
  // The load that was newest when a reply last filled the list; written and
  // read in Late, inside fills, which take turns.
  std::atomic<uint64_t> replyFilledDuring_{0};
  int cacheLoadsDone_ = 0;  // UI thread
  CKivBlockingSocket socket_;
};

}  // namespace kiv
