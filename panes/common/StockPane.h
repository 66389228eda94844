// StockPane: what every quote pane does the same way. It is the view's
// StockViewPane and the request procedures' StockWindow; it keeps the
// pane's stock, its shown flag (WM_SHOWWINDOW), its request-pending flag,
// its lock over the kept data and its kept back buffer; it runs the
// request timer in one of the three forms, clears the pending flag on
// WM_KIV_REQUEST_FAILED and WM_KIV_REQUEST_ENDED, answers HTTRANSPARENT to
// hit tests (unless made otherwise), and fetches a market-50 text on a
// worker, one fetch in flight (RunOnWorker).
//
// A derived pane gives its reply handler (ReplyHandler, bound with
// BindAlive to its own token), its request (Request) and its painting.
// The leaf class destroys its window first thing in its destructor.
// Threads: UI thread, but for the handlers the derived panes bind.
#pragma once

#include <memory>
#include <string>

#include "net/BlockingSocket.h"
#include "net/KivRWLock.h"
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

class StockPane : public CWnd, public StockViewPane, public StockWindow {
 public:
  enum class TimerForm { kPlain, kShownGated, kPendingGated };

  StockPane(const QuotePaneServices& services, UINT_PTR requestTimer, BOOL shownAtStart, bool transparentToMouse);
  ~StockPane() override;

  // StockViewPane
  BOOL CreatePane(LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id) override;
  CWnd& Window() override { return *this; }
  BOOL IsShownFlag() override { return m_bShown; }

  // StockWindow
  HWND WindowHandle() const override { return m_hWnd; }
  CKivBlockingSocket& BlockingSocket() override { return socket_; }
  StockId CurrentStock() const override { return m_StockId; }

  BOOL IsRequestPending() const { return requesting_; }
  bool IsFetching() const { return fetching_; }

 protected:
  // Stores the stock (market byte and code); false, nothing changed, when
  // its code names no instrument (0, or more than six digits).
  bool TakeStock(StockId stock);
  // Whether stock is another than the pane's: a pane forgets what it shows
  // of the one it leaves, so that until the first reply for the new one it
  // shows nothing rather than the old figures under the new header.
  bool ChangesStock(StockId stock) const { return stock != m_StockId; }
  // Asks for the pane's data once: the TCP request or the market-50 fetch.
  virtual void Request() = 0;
  // The request timer's expiry in the pane's form.
  void RunRequestTimer(TimerForm form, UINT normalMs);
  void ArmRequestTimer(UINT ms) { SetTimer(requestTimer_, ms); }

  // Starts a GET of url on a worker unless one is out; the text comes back
  // to OnFetched on the UI thread (not when the pane went meanwhile).
  void StartFetch(const std::string& url);
  virtual void OnFetched(const std::string& body) { (void)body; }
  // "http://<option host>/data&<kind>&<code + 10000000>&<tail>"; empty
  // without a host.
  std::string FiftyUrl(int kind, const char* tail) const;

  void OnShowWindow(BOOL show, UINT status) override;
  LRESULT OnNcHitTest(CPoint screenPoint) override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnSize(UINT type, int cx, int cy) override;
  LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

  const QuotePaneServices services_;
  const UINT_PTR requestTimer_;
  CKivBlockingSocket socket_;
  BOOL m_bShown;
  StockId m_StockId = 0;
  BOOL requesting_ = FALSE;
  CKivRWLock m_Lock;
  gdi::KeptCanvas canvas_;

 private:
  void OnFetchDone(std::unique_ptr<PaneFetchResult> result);

  const bool transparentToMouse_;
  bool fetching_ = false;
};

}  // namespace kiv
