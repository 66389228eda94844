// CKivDesk_F10Wnd: the main dialog's F10 page: the company information of
// a local text, Data/600202.txt, in sixteen sections chosen on two strips
// of eight (910 and 911), read by their fixed markers ("☆最新提示☆" ...),
// with a small quote panel of that text's stock in the top-left corner.
//
// The main dialog makes it hidden (window name "CKivDesk_Wnd_Invesment",
// id 70003) and hides it at every page switch; no command of the program
// shows it. Its first paint shows 最新提示; a selection on either strip
// shows that section, and the page keeps the section the user chose
// across repaints. A missing file leaves the edit as it is; a missing
// marker shows "暂无内容". The file is read, never written.
//
// Ownership: the main dialog owns it and destroys its window before
// deleting it (its destructor destroys it first too); the page owns its
// strips, panel and edit. Threads: UI thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "panes/common/QuotePaneServices.h"
#include "platform/core/Wnd.h"
#include "shell/plugins/DeskPages.h"

class CEditEx;
class CKivDesk_Wnd_Tab;

class CKivDesk_F10StockInfo;

class CKivDesk_F10Wnd : public CWnd, public DeskPage {
 public:
  // The seven resource ids the main dialog passes; the first three are the
  // strips' skins (normal face, selected face, separator).
  CKivDesk_F10Wnd(const std::vector<UINT>& resources, const kiv::QuotePaneServices& services);
  ~CKivDesk_F10Wnd() override;

  // DeskPage
  BOOL CreatePage(LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id) override;
  CWnd& Window() override { return *this; }
  void PlacePane(int mode, const RECT& rect) override;

  // What tests read.
  BOOL IsShownFlag() const { return m_bShown; }
  CKivDesk_Wnd_Tab* Strip(int which) const { return strips_[which].get(); }
  CKivDesk_F10StockInfo* QuotePanel() const { return quote_.get(); }
  CEditEx* Edit() const { return edit_.get(); }

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnShowWindow(BOOL show, UINT status) override;
  LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  void Layout(int width, int height);
  // Shows the section of strip `strip` (0 for 910, 1 for 911), item `item`.
  void ShowSection(int strip, int item, bool focus);

  UINT m_Resources[7] = {};
  const kiv::QuotePaneServices services_;
  int tabHeight_ = 0;
  BOOL m_bShown = FALSE;
  bool firstShown_ = false;  // 最新提示 went in at the first paint
  std::unique_ptr<CKivDesk_Wnd_Tab> strips_[2];
  std::unique_ptr<CKivDesk_F10StockInfo> quote_;
  std::unique_ptr<CEditEx> edit_;
};
