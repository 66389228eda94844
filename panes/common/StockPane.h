// StockPane: what every quote pane does the same way. It is the view's
// StockViewPane and the request procedures' StockWindow; it keeps the
// pane's stock (readable from any thread), its shown flag (WM_SHOWWINDOW),
// its request-pending flag and its kept back buffer; it runs the request
// timer it is made with (id, form and period: every expiry asks through
// RequestOnTimer in that form and re-arms the period), clears the pending
// flag on
// WM_KIV_REQUEST_FAILED and WM_KIV_REQUEST_ENDED, answers HTTRANSPARENT to
// hit tests (unless made otherwise), and fetches a market-50 text on a
// worker, one fetch in flight (RunOnWorker).
//
//   a reply    OnReply, bound to the window's token (BindAlive) and to the
//              stock asked for, so that a reply after DestroyWindow is
//              dropped and one asked for a stock the pane has left is told
//              by Late(asked);
//   WM_PAINT   Draw, on the kept canvas the size of the client, shown with
//              one copy (PaintBuffered).
//
// A derived pane gives its OnReply, its request (Request) and its Draw.
// What its handler writes and its Draw reads it keeps under a lock of its
// own. The leaf class destroys its window first thing in its destructor.
// Threads: UI thread, but OnReply (the network I/O thread), and
// CurrentStock and ReplyHandler (any thread; ReplyHandler once the window
// exists).
#pragma once

#include <atomic>
#include <memory>
#include <set>
#include <string>

#include "net/BlockingSocket.h"
#include "net/StockId.h"
#include "panes/common/QuotePaneServices.h"
#include "platform/core/Wnd.h"
#include "platform/gdi/Canvas.h"
#include "requests/RequestWindows.h"
#include "shell/plugins/StockViewPanes.h"

namespace kiv {

// A finished market-50 fetch: the text, when the GET succeeded.
struct PaneFetchResult {
  bool ok = false;
  std::string body;
};

// A table's open on a worker, done: which table, for which stock.
struct PaneTableOpen {
  MapTable* table = nullptr;
  StockId asked = 0;
};

class StockPane : public CWnd, public StockViewPane, public StockWindow {
 public:
  // When an expiry of the request timer asks. A gated expiry that does not
  // ask leaves the timer armed at the period it had.
  enum class TimerForm {
    kPlain,              // every expiry
    kShownGated,         // only while the pane is shown
    kPendingGated,       // not while a request is out: the timer waits kPanePendingMs
    kShownPendingGated,  // while shown, and then pending-gated
  };
  // The pane's request timer: its id (per window), form and period.
  struct RequestTimer {
    UINT_PTR id;
    TimerForm form;
    UINT periodMs;
  };

  StockPane(const QuotePaneServices& services, RequestTimer timer, BOOL shownAtStart, bool transparentToMouse);
  ~StockPane() override;

  // StockViewPane
  BOOL CreatePane(LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id) override;
  CWnd& Window() override { return *this; }
  BOOL IsShownFlag() override { return shown_; }

  // StockWindow
  HWND WindowHandle() const override { return m_hWnd; }
  CKivBlockingSocket& BlockingSocket() override { return socket_; }
  // The pane's stock. Any thread.
  StockId CurrentStock() const final { return stock_.load(); }
  // OnReply bound to the window's token and to the stock asked for now: the
  // window must exist. The one handler of every pane: none binds its own.
  PacketHandler ReplyHandler() final;

  BOOL IsRequestPending() const { return requesting_; }
  bool IsFetching() const { return fetching_; }

 protected:
  // The pane's reply, asked for the stock asked. On the network I/O thread.
  // Its result is the handler's: true when the reply is handled (a late
  // one too), false for one the pane cannot read.
  virtual bool OnReply(KivNetPack& payload, const uint32_t& type, const uint32_t& extra, StockId asked) = 0;
  // Whether the reply was asked for another stock than the pane's now. The
  // stock changes (TakeStock) before the pane clears what it showed of the
  // one it leaves, under its lock; a handler that asks Late under that lock
  // and writes under it never writes the figures of the stock left after
  // that clear.
  bool Late(StockId asked) const { return asked != CurrentStock(); }

  // Stores the stock (market byte and code); false, nothing changed, when
  // its code names no instrument (0, or more than six digits).
  bool TakeStock(StockId stock);
  // Stores the stock as it comes, naming an instrument or not.
  void KeepStock(StockId stock) { stock_ = stock; }
  // Whether stock is another than the pane's: a pane forgets what it shows
  // of the one it leaves, so that until the first reply for the new one it
  // shows nothing rather than the old figures under the new header.
  bool ChangesStock(StockId stock) const { return stock != CurrentStock(); }
  // Asks for the pane's data once: the TCP request or the market-50 fetch.
  virtual void Request() = 0;
  // What an expiry of the request timer asks: Request, unless the pane asks
  // otherwise on its timer (the index quote block starts a worker).
  virtual void RequestOnTimer() { Request(); }
  // Arms the request timer to expire after ms (its first expiry; every
  // expiry re-arms the period).
  void ArmRequestTimer(UINT ms) { SetTimer(timer_.id, ms); }
  // Stops the request timer: the pane asks no more until armed again.
  void StopRequestTimer() { KillTimer(timer_.id); }
  // The request-pending flag the pending-gated form waits on.
  void SetRequestPending(BOOL pending) { requesting_ = pending; }
  // The shown flag, for a pane shown with a page rather than by its own
  // WM_SHOWWINDOW.
  void SetShownFlag(BOOL shown) { shown_ = shown; }

  // The pane's picture, every pixel of client (a kept canvas of the
  // client's size, holding the last picture); false when it has nothing to
  // show, and the screen keeps what it has.
  virtual bool Draw(CDC& dc, const CRect& client) = 0;

  // Starts a GET of url on a worker unless one is out; the text comes back
  // to OnFetched on the UI thread (not when the pane went meanwhile).
  void StartFetch(const std::string& url);
  virtual void OnFetched(const std::string& body) { (void)body; }
  // "http://<option host>/data&<kind>&<code + 10000000>&<tail>"; empty
  // without a host.
  std::string FiftyUrl(int kind, const char* tail) const;

  const QuotePaneServices& Services() const { return services_; }

  // Opens a table the pane keeps its stocks' records in, the first time it
  // is needed (a closed table), on a worker bound to the pane's liveness
  // and to the stock asked: the set-up maps and indexes a file of up to
  // 200 MB. The records put meanwhile are held aside by the table, shown,
  // and written into it once it is open. Without a window it opens at once.
  void OpenTable(MapTable* table, const char* fileName, const char* mappingName);
  // A table OpenTable asked for is open (or could not be opened) while the
  // pane shows the stock asked: the pane draws itself again.
  virtual void OnTableOpened() { Invalidate(TRUE); }

  void OnPaint() final;
  void OnShowWindow(BOOL show, UINT status) override;
  LRESULT OnNcHitTest(CPoint screenPoint) override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnSize(UINT type, int cx, int cy) override;
  LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  // The request timer's expiry; a pane with timers of its own handles those
  // and hands the rest here.
  void OnTimer(UINT_PTR id) override;

 private:
  // An expiry of the request timer, in its form.
  void RunRequestTimer();
  void OnFetchDone(std::unique_ptr<PaneFetchResult> result);
  void OnTableOpenDone(std::unique_ptr<PaneTableOpen> done);

  const QuotePaneServices services_;
  const RequestTimer timer_;
  const bool transparentToMouse_;
  CKivBlockingSocket socket_;
  std::atomic<StockId> stock_{0};
  BOOL shown_;
  BOOL requesting_ = FALSE;
  bool fetching_ = false;
  std::set<MapTable*> tablesOpening_;  // asked by this pane, not heard of yet
  gdi::KeptCanvas canvas_;
};

}  // namespace kiv
