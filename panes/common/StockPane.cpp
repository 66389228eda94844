/*
 * Runs the common machinery of the quote panes: the request timer in its form, the pending and
 * shown flags, buffered painting, one HTTP fetch at a time and table opening on a worker. Worker
 * jobs report back to the UI thread through RunOnWorker, which binds them to this pane.
 */
#include "panes/common/StockPane.h"

#include <cstdio>

#include "data/FileWork.h"
#include "data/HttpClient.h"
#include "net/BindAlive.h"
#include "net/KivMessages.h"
#include "panes/common/PaneIds.h"
#include "panes/model/QuoteTexts.h"
#include "platform/core/PaintBuffered.h"
#include "platform/post/RunOnWorker.h"

namespace kiv {

namespace {

// The worker's half: one GET. It reads nothing of the pane.
std::unique_ptr<PaneFetchResult> RunPaneFetch(const std::string& url) {
  auto result = std::make_unique<PaneFetchResult>();
  DWORD error = 0;
  // The error code HttpGet fills is not kept; only ok and the body come back.
  result->ok = HttpGet(url, result->body, error);
  return result;
}

}  // namespace

StockPane::StockPane(const QuotePaneServices& services, RequestTimer timer, BOOL shownAtStart, bool transparentToMouse)
    : services_(services), timer_(timer), transparentToMouse_(transparentToMouse), shown_(shownAtStart) {}

StockPane::~StockPane() = default;

// The stock is bound when the handler is made, so a reply is compared with the pane's stock at
// arrival through Late.
PacketHandler StockPane::ReplyHandler() { return BindAlive(this, &StockPane::OnReply, CurrentStock()); }

BOOL StockPane::CreatePane(LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return Create(nullptr, windowName, style, rect, parent, id);
}

bool StockPane::TakeStock(StockId stock) {
  if (!IsStockCode(stock)) return false;
  KeepStock(stock);
  return true;
}

void StockPane::OnTimer(UINT_PTR id) {
  if (id == timer_.id) {
    RunRequestTimer();
    return;
  }
  CWnd::OnTimer(id);
}

void StockPane::RunRequestTimer() {
  const TimerForm form = timer_.form;
  const bool shownGated = form == TimerForm::kShownGated || form == TimerForm::kShownPendingGated;
  const bool pendingGated = form == TimerForm::kPendingGated || form == TimerForm::kShownPendingGated;
  // Returning before KillTimer leaves the timer armed at its period, so a hidden pane checks again
  // each period.
  if (shownGated && !shown_) return;  // stays armed: asking resumes when shown
  KillTimer(timer_.id);
  if (pendingGated) {
    if (requesting_) {
      // With a request out, the next check comes after kPanePendingMs instead of the period: 1000
      // ms rather than 5000 for most panes.
      SetTimer(timer_.id, kPanePendingMs);
      return;
    }
    // Set before asking; it is cleared by WM_KIV_REQUEST_ENDED or WM_KIV_REQUEST_FAILED, or by the
    // pane itself.
    requesting_ = TRUE;
  }
  RequestOnTimer();
  SetTimer(timer_.id, timer_.periodMs);
}

void StockPane::StartFetch(const std::string& url) {
  // One fetch at a time; an empty URL (no option host) or a pane without a window starts nothing.
  if (fetching_ || url.empty() || !m_hWnd) return;
  // The fetching flag is set only when the worker took the job.
  if (RunOnWorker(
          this, [url] { return RunPaneFetch(url); }, &StockPane::OnFetchDone))
    fetching_ = true;
}

void StockPane::OnFetchDone(std::unique_ptr<PaneFetchResult> result) {
  // Cleared first, whatever the result, so a failed GET does not block the next fetch.
  fetching_ = false;
  if (result && result->ok) OnFetched(result->body);
}

void StockPane::OpenTable(MapTable* table, const char* fileName, const char* mappingName) {
  // The set keeps the pane from starting a second open of a table whose first has not reported
  // back.
  if (!table || table->IsOpen() || tablesOpening_.count(table)) return;
  if (!m_hWnd) {
    table->Load(MapTablePath(fileName), mappingName);
    return;
  }
  // BeginOpen here is balanced by EndOpen on the worker, or just below when no worker could be
  // started.
  table->BeginOpen();
  const StockId asked = CurrentStock();
  // The names are copied into the job, since the worker runs after this call returns.
  auto job = [table, file = std::string(fileName), mapping = std::string(mappingName), asked] {
    NoteFileWork(FileWork::kTableSetUp);
    table->LoadIfClosed(MapTablePath(file.c_str()), mapping);
    table->EndOpen();
    return std::make_unique<PaneTableOpen>(PaneTableOpen{table, asked});
  };
  if (RunOnWorker(this, job, &StockPane::OnTableOpenDone)) {
    tablesOpening_.insert(table);
  } else {
    table->EndOpen();
  }
}

void StockPane::OnTableOpenDone(std::unique_ptr<PaneTableOpen> done) {
  tablesOpening_.erase(done->table);
  // The pane redraws only if it still shows the stock the open was asked for.
  if (done->asked == CurrentStock()) OnTableOpened();
}

std::string StockPane::FiftyUrl(int kind, const char* tail) const {
  const std::string host = services_.optionHost ? services_.optionHost() : std::string();
  if (host.empty()) return std::string();
  char url[512];
  // snprintf cuts the URL at 511 characters.
  std::snprintf(url, sizeof url, "http://%s/data&%d&%u&%s", host.c_str(), kind,
                StockCode(CurrentStock()) + kMarketFiftyCodeOffset, tail);
  return url;
}

void StockPane::OnPaint() {
  PaintBuffered(this, canvas_, [this](CDC& dc, const CRect& client) { return Draw(dc, client); });
}

void StockPane::OnShowWindow(BOOL show, UINT status) {
  CWnd::OnShowWindow(show, status);
  shown_ = show;
}

LRESULT StockPane::OnNcHitTest(CPoint screenPoint) {
  if (transparentToMouse_) return HTTRANSPARENT;
  return CWnd::OnNcHitTest(screenPoint);
}

// Erasing is skipped because Draw paints every pixel of the kept canvas.
BOOL StockPane::OnEraseBkgnd(CDC*) { return TRUE; }

void StockPane::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  // The canvas is rebuilt to the new client size before the repaint.
  canvas_.Rebuild(cx, cy);
  Invalidate(TRUE);
}

LRESULT StockPane::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_KIV_REQUEST_FAILED:
    case WM_KIV_REQUEST_ENDED: requesting_ = FALSE; return 0;
    default: return CWnd::OnMessage(msg, wParam, lParam);
  }
}

}  // namespace kiv
