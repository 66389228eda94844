// ListBase: what the data lists share, on top of the grid. A data list asks
// the servers for its rows on its own timer, fills its grid from the reply
// on the network I/O thread, keeps the reply in a cache file and shows the
// cached rows at the next start before the first reply.
//
//   WM_CREATE      the list's columns (SetUpColumns), the cached rows
//                  handed to the list's own reply handler, the first
//                  request, the refresh timer;
//   the timer      re-armed on every tick; it asks only while the list is
//                  shown (WM_SHOWWINDOW and PlacePane keep the flag);
//   a reply        OnPacket, bound to the window's token (BindAlive), so a
//                  reply after DestroyWindow is dropped; it fills through a
//                  Fill and rewrites the cache file (StoreCache).
//
// A Fill holds the list's lock for writing and the grid's painting off for
// its scope, and on every way out sets the grid's redraw flag and
// invalidates it: a redraw switched off from another thread is only a flag
// the list never hears, so the fill sets it itself. The code and name cells
// take the watch list's colour (ListRowCells.h).
//
// Ownership: the owner (a panel) creates the window and destroys it before
// deleting the object; the services outlive it. Threads: OnPacket on the
// network I/O thread (and on the UI thread for the cached rows), under the
// list's lock through a Fill; IsShown from any thread; the rest is the UI
// thread's.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string_view>

#include "lists/cache/ListCacheFile.h"
#include "lists/common/ListRowCells.h"
#include "lists/common/ListServices.h"
#include "lists/grid/KivListCtrl.h"
#include "net/BlockingSocket.h"
#include "net/KivNetPack.h"
#include "net/KivRWLock.h"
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
  // Bound to the window's token: the window must exist.
  PacketHandler ReplyHandler() override;

  // The list's reply: its rows through a Fill, then StoreCache. On the
  // network I/O thread, and on the UI thread for the cached pack.
  virtual bool OnPacket(KivNetPack& payload, const uint32_t& type, const uint32_t& extra) = 0;

 protected:
  // The fill of the grid: see the header comment.
  class KIV_SCOPED_CAPABILITY Fill {
   public:
    explicit Fill(ListBase& list) KIV_ACQUIRE(list.lock_);
    ~Fill() KIV_RELEASE();
    Fill(const Fill&) = delete;
    Fill& operator=(const Fill&) = delete;

    void SetRowCount(int count) { fill_.SetRowCount(count); }
    void SetRow(int row, const KivListCell* cells, int columns) { fill_.SetRow(row, cells, columns); }
    template <size_t N>
    void SetRow(int row, const std::array<KivListCell, N>& cells) {
      fill_.SetRow(row, cells);
    }
    void Resort() { fill_.Resort(); }

   private:
    ListBase& list_;
    KivListFill fill_;
  };

  // The list's columns and header captions; from WM_CREATE.
  virtual void SetUpColumns() = 0;
  // Sends the list's request (UI thread): a request procedure or a sender,
  // with ReplyHandler().
  virtual void Request() = 0;

  // The captions as header cells, and the frozen leading columns.
  void SetColumns(std::initializer_list<const char*> captions, int frozen);
  // The list's cache file, read back at WM_CREATE as a reply of dataType;
  // set at construction.
  void UseCacheFile(const ListCacheFile& file, uint32_t dataType);
  // Rewrites the cache file with the reply (after every fill); nothing
  // without a cache file.
  void StoreCache(const KivNetPack& reply) const;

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

  // Over what the list keeps beside its grid; a Fill holds it for writing.
  CKivRWLock lock_;

 private:
  void LoadCache();

  const ListServices services_;
  const UINT_PTR timerId_;
  const UINT periodMs_;
  std::unique_ptr<ListCacheFile> cache_;  // set at construction, then only read
  uint32_t cacheType_ = 0;
  std::atomic<bool> shown_{false};
  CKivBlockingSocket socket_;
};

}  // namespace kiv
