// CKiv_Wnd_F10View: the stock view's F10 page of company information. The
// text of one stock is a GBK file from the F10 server (F10Ip of the server
// address table), kept under Data/F10Data/<sh|sz>/%06d.txt; the viewer cuts
// it into titled sections (SplitSections), offers the titles on a two-row
// strip (CKivDesk_Wnd_TabF10, id 915) and shows the chosen section in a
// read-only edit.
//
// The stock view makes it as its kF10Viewer pane, gives it the stock
// (SetStock, which loads nothing) and posts WM_KIV_F10_LOAD when the page
// is to be (re)loaded. A load shows the cached text as soon as a worker
// has read it, and refreshes the cache in the background for the next
// load; without a usable cache it downloads (twice when there is no cache
// file at all) and shows what came. Neither the cache read nor a download
// runs on the UI thread: a worker (RunOnWorker) writes
// the cache through a temporary file and rename, only from a whole
// status-200 reply, and hands the text back to OnDownloaded; the viewer
// takes its lock only to swap the text in. A result for an earlier load, or for a
// viewer that is gone, is dropped (and freed). A market-50 instrument has
// no F10 text: its bare code would name (and overwrite) the Shenzhen
// share's file, so it loads nothing and shows "该品种无相关资料".
//
// Ownership: the view owns the viewer and destroys its window before
// deleting it (its destructor destroys it first too: nothing derives from
// it); the viewer owns its strip and edit. Threads: the UI thread only; its
// workers touch nothing of it.
#pragma once

#include <memory>
#include <string>

#include "net/KivRWLock.h"
#include "net/StockId.h"
#include "panes/common/QuotePaneServices.h"
#include "panes/model/F10Texts.h"
#include "platform/core/Wnd.h"
#include "platform/sys/ThreadSafety.h"
#include "shell/plugins/StockViewPanes.h"

class CEditEx;
class CKivDesk_Wnd_TabF10;

namespace kiv {

// What a download worker hands back to its viewer.
struct F10Download {
  unsigned load = 0;   // the viewer's load number it was started for
  bool split = false;  // an uncached load: the text is to be cut and shown
  bool ok = false;     // a whole status-200 reply with a body came
  std::string text;
};

// What the cache read of a load hands back to its viewer: the cached text
// (empty when there is none, or it is empty, or longer than a text can be).
struct F10CachedText {
  unsigned load = 0;
  std::string cachePath;    // GBK
  bool folderMade = false;  // its folder exists
  bool exists = false;      // the cache file exists
  std::string text;
};

// The cache file and URL of a stock's text: Data/F10Data/sh/%06d.txt for
// market 1, .../sz/%06d.txt for every other; "http://<host>/sh/%06d.txt"
// likewise. Paths are GBK.
std::string F10CachePath(StockId stock);
std::string F10Url(const std::string& host, StockId stock);

}  // namespace kiv

class CKiv_Wnd_F10View : public CWnd, public StockViewPane {
 public:
  // The strip's skins (normal face, selected face, separator).
  CKiv_Wnd_F10View(UINT normalId, UINT selectedId, UINT separatorId, const kiv::QuotePaneServices& services);
  ~CKiv_Wnd_F10View() override;

  // StockViewPane
  BOOL CreatePane(LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id) override;
  CWnd& Window() override { return *this; }
  // Keeps the stock; loads nothing.
  void SetStock(StockId stock) override { m_StockId = stock; }
  BOOL IsShownFlag() override { return m_bShown; }

  // (Re)loads the kept stock's text (WM_KIV_F10_LOAD).
  void LoadText();

  // What tests read.
  StockId Stock() const { return m_StockId; }
  int SectionCount();
  std::string SectionTitle(int i);
  std::string SectionText(int i);
  std::string KeptText();
  // Cache reads and downloads started and not yet reported back.
  int DownloadsOut() const { return downloadsOut_; }
  CKivDesk_Wnd_TabF10* Strip() const { return strip_.get(); }
  CEditEx* Edit() const { return edit_.get(); }

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnShowWindow(BOOL show, UINT status) override;
  void OnTimer(UINT_PTR id) override;
  LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  void StartDownload(const std::string& cachePath, int tries, bool split);
  void OnDownloaded(std::unique_ptr<kiv::F10Download> result);
  void OnCacheRead(std::unique_ptr<kiv::F10CachedText> read);
  // The strip gets the titles (and one empty item after them), item 0.
  void ShowSections();
  void OnSelect(UINT id, int item);
  // The section's text, or the empty page's message.
  std::string PageText(int item);
  void ShowPageText(int item);
  int StripHeight() const;

  const UINT bitmapIds_[3];
  const kiv::QuotePaneServices services_;
  CKivRWLock m_Lock;
  std::string keptText_ KIV_GUARDED_BY(m_Lock);
  kiv::F10Sections sections_ KIV_GUARDED_BY(m_Lock);
  StockId m_StockId = 0;
  BOOL m_bShown = FALSE;
  unsigned load_ = 0;  // numbers the loads; a result for an older one is dropped
  int downloadsOut_ = 0;
  int faceHeight_ = 0;     // of the selected face
  std::string shownText_;  // what the edit holds, so a repaint keeps its scroll
  std::unique_ptr<CKivDesk_Wnd_TabF10> strip_;
  std::unique_ptr<CEditEx> edit_;
};
