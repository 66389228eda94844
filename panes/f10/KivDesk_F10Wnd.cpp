/*
 * Makes the page's children at creation: two eight-item strips stacked below the quote panel, the
 * panel in the top-left fifth, and a multiline edit under the strips. Any child whose creation
 * fails is dropped, and Layout places whatever exists on every size. A WM_KIV_SELECT from either
 * strip reads the whole page file again and puts that caption's marked section into the edit; the
 * first paint shows strip 0, item 0. Show and hide are passed on to the quote panel.
 */
#include "panes/f10/KivDesk_F10Wnd.h"

#include <algorithm>

#include "data/CachePath.h"
#include "panes/f10/F10Ids.h"
#include "panes/f10/KivDesk_F10StockInfo.h"
#include "panes/model/F10Texts.h"
#include "platform/core/PaintBuffered.h"
#include "platform/gdi/Bitmap.h"
#include "platform/sys/AtomicFile.h"
#include "platform/sys/Files.h"
#include "shell/controls/EditEx.h"
#include "shell/controls/KivDesk_Wnd_Tab.h"
#include "shell/look/KivUiTheme.h"
#include "shell/look/ShellIds.h"

using namespace kiv;  // NOLINT: the panes' vocabulary

namespace {

// Reads of the page file stop at 8 MiB.
constexpr size_t kMaxPageTextBytes = size_t(8) << 20;
constexpr UINT kStripIds[2] = {kIdcF10PageStrip1, kIdcF10PageStrip2};

}  // namespace

CKivDesk_F10Wnd::CKivDesk_F10Wnd(const std::vector<UINT>& resources, const QuotePaneServices& services)
    : services_(services) {
  // At most seven ids are copied; extra ids are ignored and missing ones stay 0.
  std::copy_n(resources.begin(), std::min<size_t>(resources.size(), std::size(m_Resources)), m_Resources);
}

CKivDesk_F10Wnd::~CKivDesk_F10Wnd() { DestroyWindow(); }

BOOL CKivDesk_F10Wnd::CreatePage(LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return Create(nullptr, windowName, style | WS_CLIPCHILDREN, rect, parent, id);
}

void CKivDesk_F10Wnd::PlacePane(int mode, const RECT& rect) { PlaceOrHide(*this, mode, rect); }

int CKivDesk_F10Wnd::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  CRect client;
  GetClientRect(&client);
  CBitmap face;
  BITMAP info{};
  // The strips' height is the normal face bitmap's height; when it cannot be loaded, tabHeight_
  // stays 0 and no strip is made.
  if (face.LoadBitmap(m_Resources[0]) && face.GetBitmap(&info)) tabHeight_ = info.bmHeight;
  if (tabHeight_ > 0) {
    for (int s = 0; s < 2; ++s) {
      auto strip = std::make_unique<CKivDesk_Wnd_Tab>(m_Resources[0], m_Resources[1], m_Resources[2],
                                                      kF10StripSelectedText, TRUE, FALSE);
      // Strip s starts below the panel plus s strip heights: with 20 px faces, strip 0 at 66 and
      // strip 1 at 86.
      const int top = client.top + kF10PageQuoteHeight + s * tabHeight_;
      if (!strip->Create(nullptr, "StockTab", WS_CHILD | WS_VISIBLE,
                         CRect(client.left, top, client.right, top + tabHeight_), this, kStripIds[s])) {
        // A strip that fails to create is torn down and its slot left null, which Layout and
        // Strip() then see.
        if (strip->m_hWnd) strip->DestroyWindow();
        continue;
      }
      // The caption inset scales with the page: on a 680 px wide page each caption gets 40 px of
      // inset.
      strip->SetTextInset(client.Width() / 17);
      strip->SetItemCount(8);
      for (int i = 0; i < 8; ++i) strip->SetItemText(i, kF10PageTitles[s][i]);
      strip->ShowWindow(SW_SHOW);
      strips_[s] = std::move(strip);
    }
  }

  auto quote = std::make_unique<CKivDesk_F10StockInfo>(services_);
  if (quote->CreatePane("StockInfo", WS_CHILD | WS_VISIBLE,
                        CRect(client.left, client.top, client.left + client.Width() / 5 - 1, kF10PageQuoteHeight), this,
                        kIdcF10PageQuote)) {
    // The panel's stock is fixed to the stock of the page file.
    quote->SetStock(kF10PageStock);
    quote_ = std::move(quote);
  } else if (quote->m_hWnd) {
    quote->DestroyWindow();
  }

  edit_ = std::make_unique<CEditEx>();
  if (edit_->Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_WANTRETURN | ES_MULTILINE, CRect(0, 0, 0, 0), this,
                    kIdcF10Edit)) {
    edit_->SetBkColor(0x000000);
    edit_->SetTextColor(kF10PageEditText);
    const LOGFONT& font = UiTheme().lfLarger;
    edit_->SetFontEx(font.lfHeight, 0, 0, font.lfFaceName);
  } else {
    edit_.reset();
  }
  // Layout overrides the creation rectangles, including the edit's empty one.
  Layout(client.Width(), client.Height());
  return 0;
}

void CKivDesk_F10Wnd::Layout(int width, int height) {
  // Panel, the two strips under it, the text under them: none covers
  // another.
  const int top = kF10PageQuoteHeight;
  for (int s = 0; s < 2; ++s) {
    if (strips_[s]) strips_[s]->MoveWindow(0, top + s * tabHeight_, width, tabHeight_);
  }
  if (quote_) quote_->Window().MoveWindow(0, 0, width / 5 - 1, kF10PageQuoteHeight);
  // With 20 px strips the edit starts at 66 + 40 + 2 = 108, and without strips at 68; a page
  // shorter than that gives the edit zero height.
  const int editTop = top + 2 * tabHeight_ + 2;
  if (edit_) edit_->MoveWindow(2, editTop, std::max(0, width - 2), std::max(0, height - editTop));
}

void CKivDesk_F10Wnd::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  Layout(cx, cy);
}

void CKivDesk_F10Wnd::OnShowWindow(BOOL show, UINT status) {
  CWnd::OnShowWindow(show, status);
  // Kept for IsShownFlag; the panel's polling follows this show, not its own.
  m_bShown = show;
  if (quote_) quote_->OnPageShown(show);
}

// Erasing is skipped because OnPaint fills the whole client black itself.
BOOL CKivDesk_F10Wnd::OnEraseBkgnd(CDC*) { return TRUE; }

void CKivDesk_F10Wnd::OnPaint() {
  PaintBuffered(this, [](CDC& dc, const CRect& client) { dc.FillSolidRect(&client, 0x000000); });
  // The first section on the first paint only: later repaints keep the
  // section the user chose.
  if (!firstShown_) {
    firstShown_ = true;
    ShowSection(0, 0, false);
  }
}

void CKivDesk_F10Wnd::ShowSection(int strip, int item, bool focus) {
  if (!edit_ || item < 0 || item >= 8) return;
  std::string text;
  // The file is read afresh on every selection; when it cannot be read, the edit keeps its current
  // text.
  if (!ReadWholeFile(NativePath(GetDataFolder() + "/" + kF10PageFile), &text, kMaxPageTextBytes)) return;
  std::string section;
  // Strip 0, item 1 looks for "☆公司概况☆".
  const std::string marker = std::string("☆") + kF10PageTitles[strip][item] + "☆";
  if (!ExtractMarkedSection(text, marker, &section)) section = kF10PageMissingText;
  edit_->SetWindowText(section.c_str());
  if (focus) edit_->SetFocus();
}

LRESULT CKivDesk_F10Wnd::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_KIV_SELECT) {
    // wParam is the strip's id and lParam the item; a selection from any other id is still
    // consumed.
    if (wParam == kIdcF10PageStrip1) ShowSection(0, static_cast<int>(lParam), true);
    if (wParam == kIdcF10PageStrip2) ShowSection(1, static_cast<int>(lParam), true);
    return 0;
  }
  return CWnd::OnMessage(msg, wParam, lParam);
}
