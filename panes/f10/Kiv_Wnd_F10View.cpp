/*
 * Loads a stock's company text, splits it into titled sections shown as strip items, and shows the
 * chosen section in a read-only edit. Each WM_KIV_F10_LOAD bumps load_, clears the kept text and
 * reads the cache file on a worker. OnCacheRead then either shows the cached text and starts a
 * refresh download that rewrites the cache without re-splitting, or downloads and splits when
 * nothing is cached. Each worker result carries the load_ it was started for, and results of an
 * earlier load are dropped. keptText_ and sections_ are guarded by m_Lock; OnPaint sizes the strip
 * and edit for one or two rows.
 */
#include "panes/f10/Kiv_Wnd_F10View.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "data/CachePath.h"
#include "net/KivMessages.h"
#include "panes/f10/F10Ids.h"
#include "panes/f10/KivDesk_Wnd_TabF10.h"
#include "panes/model/QuoteTexts.h"
#include "platform/core/PaintBuffered.h"
#include "platform/net/HttpTransport.h"
#include "platform/post/RunOnWorker.h"
#include "platform/sys/AtomicFile.h"
#include "platform/sys/Files.h"
#include "shell/controls/EditEx.h"
#include "shell/look/KivUiTheme.h"
#include "shell/look/ShellIds.h"
#include "shell/plugins/DeskPages.h"

using namespace kiv;  // NOLINT: the panes' vocabulary

namespace {

// The largest text the viewer keeps or reads from its cache: far above any
// company's text, far below what would strain the edit.
constexpr size_t kMaxF10TextBytes = size_t(8) << 20;
constexpr unsigned kCacheFileMode = 0644;
constexpr unsigned kCacheFolderMode = 0755;

// Every market other than Shanghai maps to "sz".
const char* MarketFolder(StockId stock) { return StockMarket(stock) == kMarketShanghai ? "sh" : "sz"; }

// What a download asks for, copied on the UI thread.
struct F10DownloadJob {
  // The load_ value at the start, compared with load_ when the result comes back.
  unsigned load = 0;
  std::string url;
  // Empty means the reply is not written to the cache.
  std::string nativeCachePath;
  int tries = 1;
  // Whether a good reply replaces the shown sections or only the kept text.
  bool split = false;
};

// The worker's half: up to `tries` GETs, the cache rewritten from a whole
// status-200 reply only. It reads nothing of the viewer.
std::unique_ptr<F10Download> RunF10Download(const F10DownloadJob& job) {
  auto result = std::make_unique<F10Download>();
  result->load = job.load;
  result->split = job.split;
  HttpCallBounds bounds;
  bounds.maxBodyBytes = kMaxF10TextBytes;
  // Stops at the first good reply; each try clears the body so a partial one is not carried into
  // the next.
  for (int attempt = 0; attempt < job.tries && !result->ok; ++attempt) {
    result->text.clear();
    const HttpTransportResult r = HttpTransportGet(job.url, &result->text, bounds);
    // A try counts only with a complete, non-empty status-200 body.
    result->ok = r.received && r.complete && r.status == 200 && !result->text.empty();
  }
  if (!result->ok) {
    // A failed download hands back no text, so nothing of it is shown or cached.
    result->text.clear();
  } else if (!job.nativeCachePath.empty()) {
    // A cache that cannot be written is skipped: the text is still shown.
    ReplaceFileAtomically(job.nativeCachePath, result->text, kCacheFileMode);
  }
  return result;
}

// The cache and the server name a share's text alike: "/sh/600000.txt".
std::string F10FileTail(StockId stock) {
  char tail[32];
  // Shanghai code 600000 gives "/sh/600000.txt"; code 1 on any other market gives
  // "/sz/000001.txt".
  std::snprintf(tail, sizeof tail, "/%s/%06u.txt", MarketFolder(stock), StockCode(stock));
  return tail;
}

}  // namespace

// For example the data folder + "/F10Data/sh/600000.txt".
std::string kiv::F10CachePath(StockId stock) { return GetDataFolder() + "/F10Data" + F10FileTail(stock); }

std::string kiv::F10Url(const std::string& host, StockId stock) {
  // Without a host there is no URL, and StartDownload then starts nothing.
  if (host.empty()) return std::string();
  return "http://" + host + F10FileTail(stock);
}

CKiv_Wnd_F10View::CKiv_Wnd_F10View(UINT normalId, UINT selectedId, UINT separatorId, const QuotePaneServices& services)
    : bitmapIds_{normalId, selectedId, separatorId}, services_(services) {}

CKiv_Wnd_F10View::~CKiv_Wnd_F10View() { DestroyWindow(); }

BOOL CKiv_Wnd_F10View::CreatePane(LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return Create(nullptr, windowName, style | WS_CLIPCHILDREN, rect, parent, id);
}

int CKiv_Wnd_F10View::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  CBitmap selected;
  BITMAP info{};
  // The row height comes from the selected face bitmap and stays 0 when it cannot be loaded.
  if (selected.LoadBitmap(bitmapIds_[1]) && selected.GetBitmap(&info)) faceHeight_ = info.bmHeight;
  CRect client;
  GetClientRect(&client);

  strip_ = std::make_unique<CKivDesk_Wnd_TabF10>(bitmapIds_[0], bitmapIds_[1], bitmapIds_[2], kF10StripSelectedText,
                                                 TRUE, FALSE);
  // Made two rows tall at first; OnPaint resizes it to one or two rows.
  const CRect stripRect(client.left - 1, client.top + 1, client.right - 1, client.top + 2 + 2 * faceHeight_);
  if (strip_->Create(nullptr, "", WS_CHILD | WS_VISIBLE, stripRect, this, kIdcF10ViewStrip)) {
    strip_->SetTextInset(kF10ViewTextInset);
    strip_->SetItemCount(static_cast<int>(std::size(kF10ViewInitialTitles)));
    for (int i = 0; i < static_cast<int>(std::size(kF10ViewInitialTitles)); ++i) {
      strip_->SetItemText(i, kF10ViewInitialTitles[i]);
    }
    strip_->SetCurSel(0);
    // Strip and edit stay hidden until the first paint places and shows them.
    strip_->ShowWindow(SW_HIDE);
  } else {
    strip_.reset();
  }

  edit_ = std::make_unique<CEditEx>();
  const CRect editRect(client.left + 2, client.top + client.Height() / 4 + 2, client.right - 2, client.bottom - 2);
  if (edit_->Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_READONLY | ES_MULTILINE, editRect, this, kIdcF10Edit)) {
    edit_->ShowWindow(SW_HIDE);
    edit_->SetBkColor(UiTheme().clrBack);
    edit_->SetTextColor(UiTheme().clrText);
    edit_->SetFontEx(-16, 400, 0, "微软雅黑");
  } else {
    edit_.reset();
  }
  return 0;
}

int CKiv_Wnd_F10View::StripHeight() const { return faceHeight_; }

void CKiv_Wnd_F10View::LoadText() {
  // Bumping load_ before anything else makes every result still on a worker stale.
  ++load_;
  {
    ScopedWriteLock write(&m_Lock);
    keptText_.clear();
    // Cleared first so the strip shows no sections of the previous stock while the new text loads.
    sections_ = F10Sections();
  }
  ShowSections();
  // A market-50 instrument has no text of its own: its bare code names a
  // Shenzhen share's file.
  if (IsMarketFifty(m_StockId) || StockCode(m_StockId) == 0) return;

  // The cached text is read on a worker; OnCacheRead shows it (or
  // downloads when there is none) if no later load came meanwhile.
  const unsigned load = load_;
  const std::string cachePath = F10CachePath(m_StockId);
  // The worker captures only copies of the load number and path, never the viewer.
  auto read = [load, cachePath] {
    auto result = std::make_unique<F10CachedText>();
    result->load = load;
    result->cachePath = cachePath;
    const std::string folder = cachePath.substr(0, cachePath.rfind('/'));
    // The cache folders are made first; existence is checked only when they exist, and otherwise
    // the download runs without a cache path.
    result->folderMade = CreateFolders(NativePath(folder), kCacheFolderMode);
    std::error_code error;
    result->exists = result->folderMade && std::filesystem::exists(NativePath(cachePath), error);
    bool cut = false;
    // A read error, or a file cut at the 8 MiB cap, counts as no cached text, so it is downloaded
    // again.
    if (result->exists && (!ReadWholeFile(NativePath(cachePath), &result->text, kMaxF10TextBytes, &cut) || cut)) {
      result->text.clear();
    }
    return result;
  };
  // Counted with the downloads: the page is still being loaded.
  if (RunOnWorker(this, read, &CKiv_Wnd_F10View::OnCacheRead)) ++downloadsOut_;
}

void CKiv_Wnd_F10View::OnCacheRead(std::unique_ptr<F10CachedText> read) {
  // Decremented before the staleness check, so each counted read is uncounted even when dropped.
  --downloadsOut_;
  // A later load (another stock, a reload) owns the page now.
  if (!read || read->load != load_) return;
  if (!read->text.empty()) {
    {
      ScopedWriteLock write(&m_Lock);
      keptText_ = std::move(read->text);
      sections_ = SplitSections(keptText_);
    }
    ShowSections();
    // Fresh text for the next load; this one keeps what it shows.
    StartDownload(read->cachePath, 1, false);
    return;
  }
  // A cache file that exists but gave no text gets one try; a missing file gets kF10UncachedTries,
  // 2.
  StartDownload(read->folderMade ? read->cachePath : std::string(), read->exists ? 1 : kF10UncachedTries, true);
}

void CKiv_Wnd_F10View::StartDownload(const std::string& cachePath, int tries, bool split) {
  // Without an f10Host function the host is empty, so no URL is made.
  const std::string url = F10Url(services_.f10Host ? services_.f10Host() : std::string(), m_StockId);
  if (url.empty() || !m_hWnd) return;
  F10DownloadJob job;
  job.load = load_;
  job.url = url;
  job.nativeCachePath = cachePath.empty() ? std::string() : NativePath(cachePath);
  job.tries = tries;
  job.split = split;
  if (RunOnWorker(
          this, [job] { return RunF10Download(job); }, &CKiv_Wnd_F10View::OnDownloaded))
    ++downloadsOut_;
}

void CKiv_Wnd_F10View::OnDownloaded(std::unique_ptr<F10Download> result) {
  if (!result) return;
  --downloadsOut_;
  // A later load (another stock, a reload) owns the page now.
  if (result->load != load_ || !result->ok) return;
  {
    ScopedWriteLock write(&m_Lock);
    keptText_ = std::move(result->text);
    // A refresh (split false) replaces keptText_ only; the sections stay as they are shown.
    if (result->split) sections_ = SplitSections(keptText_);
  }
  if (result->split) ShowSections();
}

void CKiv_Wnd_F10View::ShowSections() {
  int count;
  {
    OldReadLock read(&m_Lock);
    count = sections_.Count();
    if (strip_) {
      // One item more than there are sections is set; only the first count get captions here.
      strip_->SetItemCount(count + 1);
      for (int i = 0; i < count; ++i) strip_->SetItemText(i, sections_.titles[static_cast<size_t>(i)].c_str());
      // Each new split returns the selection to the first section.
      strip_->SetCurSel(0);
    }
  }
  if (strip_) strip_->Invalidate(TRUE);
  Invalidate(TRUE);
}

std::string CKiv_Wnd_F10View::PageText(int item) {
  {
    OldReadLock read(&m_Lock);
    // An index out of range, or a section with empty text, falls back to a fixed text.
    if (item >= 0 && item < sections_.Count() && !sections_.texts[static_cast<size_t>(item)].empty()) {
      return sections_.texts[static_cast<size_t>(item)];
    }
  }
  // Market-50 instruments get "该品种无相关资料", every other stock "无内容".
  return IsMarketFifty(m_StockId) ? kF10NoDataText : kF10NoContentText;
}

void CKiv_Wnd_F10View::ShowPageText(int item) {
  if (!edit_) return;
  std::string text = PageText(item);
  // Setting the same text again would scroll the edit back to the top.
  if (text == shownText_) return;
  shownText_ = std::move(text);
  edit_->SetWindowText(shownText_.c_str());
}

void CKiv_Wnd_F10View::OnSelect(UINT id, int item) {
  if (id != kIdcF10ViewStrip) return;
  // The stock view may have switched stocks since this text was loaded.
  auto* view = dynamic_cast<DeskStockView*>(GetParent());
  // When the parent view now shows another stock, the click reloads instead; that load's
  // ShowSections returns the selection to the first item.
  if (view && view->GetStock() != m_StockId) {
    SetStock(view->GetStock());
    PostMessage(WM_KIV_F10_LOAD, 0, 0);
    return;
  }
  ShowPageText(item);
}

BOOL CKiv_Wnd_F10View::OnEraseBkgnd(CDC*) { return TRUE; }

void CKiv_Wnd_F10View::OnPaint() {
  CRect client;
  GetClientRect(&client);
  const int h = StripHeight();
  // More than eight sections put items on the strip's second row.
  const bool twoRows = SectionCount() > CKivDesk_Wnd_TabF10::kSecondRowFrom;
  // With h = 20 the dividing line lies at top + 41 for two rows and at top + 22 for one.
  const int lineY = twoRows ? client.top + 2 * h + 1 : client.top + h + 2;
  if (edit_) {
    // The edit sits 15 px below the strip rows and 15 px above the bottom.
    edit_->MoveWindow(
        CRect(client.left + 15, client.top + (twoRows ? 2 * h : h) + 15, client.right - 5, client.bottom - 15));
    edit_->ShowWindow(SW_SHOW);
  }
  if (strip_) {
    strip_->MoveWindow(
        CRect(client.left - 1, client.top + 1, client.right - 1, client.top + 2 + (twoRows ? 2 * h : h)));
    strip_->ShowWindow(SW_SHOW);
    // Each paint brings the edit to the strip's current selection; ShowPageText leaves it alone
    // when the text is the same.
    ShowPageText(strip_->GetCurSel());
  }
  PaintBuffered(this, [&](CDC& dc, const CRect& area) {
    dc.FillSolidRect(&area, UiTheme().clrBack);
    CBrush frame(kF10Frame);
    dc.FrameRect(&area, &frame);
    dc.FillSolidRect(area.left, lineY, area.Width(), 3, kF10Frame);
  });
}

void CKiv_Wnd_F10View::OnShowWindow(BOOL show, UINT status) {
  CWnd::OnShowWindow(show, status);
  m_bShown = show;
}

void CKiv_Wnd_F10View::OnTimer(UINT_PTR id) {
  if (id == kF10ReloadTimer) {
    // The timer fires once: it is killed before the reload is posted.
    KillTimer(id);
    PostMessage(WM_KIV_F10_LOAD, 0, 0);
    return;
  }
  CWnd::OnTimer(id);
}

LRESULT CKiv_Wnd_F10View::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_KIV_F10_LOAD: LoadText(); return 0;
    case WM_KIV_SELECT: OnSelect(static_cast<UINT>(wParam), static_cast<int>(lParam)); return 0;
    // Presses on the strip are consumed here; selections arrive as WM_KIV_SELECT.
    case WM_KIV_BUTTON_DOWN: return 0;
    default: return CWnd::OnMessage(msg, wParam, lParam);
  }
}

// This accessor and the three below read under m_Lock and return copies, not references into the
// guarded state.
int CKiv_Wnd_F10View::SectionCount() {
  OldReadLock read(&m_Lock);
  return sections_.Count();
}

std::string CKiv_Wnd_F10View::SectionTitle(int i) {
  OldReadLock read(&m_Lock);
  // An index out of range yields an empty title, as SectionText does below.
  return i >= 0 && i < sections_.Count() ? sections_.titles[static_cast<size_t>(i)] : std::string();
}

std::string CKiv_Wnd_F10View::SectionText(int i) {
  OldReadLock read(&m_Lock);
  return i >= 0 && i < sections_.Count() ? sections_.texts[static_cast<size_t>(i)] : std::string();
}

std::string CKiv_Wnd_F10View::KeptText() {
  OldReadLock read(&m_Lock);
  return keptText_;
}
