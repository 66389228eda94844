/*
 * Implements every desk page interface on one plain window. Each call goes through Record, which
 * prefixes the page's label before logging to StandInCallLog, and whatever a caller reads back
 * (mode, rect, rows, selection, stock, navigation list, popup and shown flags) is kept in fields.
 * Rows given by SetRows back the navigation list, and selection wraps at both ends. Program
 * messages are logged, and the two that carry heap objects in wParam have them adopted and freed
 * here.
 */
#include "shell/plugins/StandInDeskPage.h"

#include <cstdio>

#include "net/KivNetPack.h"
#include "platform/post/Posting.h"
#include "shell/chrome/ChromeIds.h"
#include "shell/look/KivUiTheme.h"
#include "shell/plugins/StandInCallLog.h"

StandInDeskPage::StandInDeskPage(std::string label) : label_(std::move(label)) {}

// Null when the window is not a StandInDeskPage, since the cast checks the dynamic type.
StandInDeskPage* StandInDeskPage::FromWindow(CWnd* wnd) { return dynamic_cast<StandInDeskPage*>(wnd); }

std::string StandInDeskPage::CallName(const std::string& call) const { return "DeskPage(" + label_ + ")::" + call; }

void StandInDeskPage::Record(const std::string& call, int64_t value) const {
  StandInCallLog::Record(CallName(call), value);
}

BOOL StandInDeskPage::CreatePage(LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  Record("CreatePage", id);
  return Create(nullptr, windowName, style, rect, parent, id);
}

void StandInDeskPage::PlacePane(int mode, const RECT& rect) {
  Record("PlacePane", mode);
  // Kept for LastMode and LastRect before the window is placed or hidden.
  lastMode_ = mode;
  lastRect_ = rect;
  PlaceOrHide(*this, mode, rect);
}

void StandInDeskPage::SetRows(std::vector<StockId> rows) {
  rows_ = std::move(rows);
  // A new row set selects the first row, or none (-1) when it is empty; SetRows itself logs
  // nothing.
  selected_ = rows_.empty() ? -1 : 0;
}

void StandInDeskPage::SetSelectedRow(int index) {
  Record("SetSelectedRow", index);
  selected_ = index;
}

int StandInDeskPage::SelectNextRow() {
  if (rows_.empty()) return -1;
  // Wraps forward: with 3 rows, 2 goes to 0, and -1 (nothing selected) also goes to 0.
  selected_ = (selected_ + 1) % static_cast<int>(rows_.size());
  return selected_;
}

int StandInDeskPage::SelectPrevRow() {
  if (rows_.empty()) return -1;
  const int count = static_cast<int>(rows_.size());
  // Wraps backward: with 3 rows, 0 or -1 goes to 2, and 2 goes to 1.
  selected_ = (selected_ <= 0 ? count : selected_) - 1;
  return selected_;
}

StockId StandInDeskPage::StockAtPosition(int position) {
  // A position outside the rows gives stock 0.
  if (position < 0 || position >= static_cast<int>(rows_.size())) return 0;
  return rows_[static_cast<size_t>(position)];
}

void StandInDeskPage::SetFontIndirect(const LOGFONT& font) { Record("SetFontIndirect", font.lfHeight); }

void StandInDeskPage::SetStock(const StockId* stock) {
  // A null stock is ignored and not logged.
  if (!stock) return;
  Record("SetStock", *stock);
  stock_ = *stock;
  hasStock_ = TRUE;
}

void StandInDeskPage::ZoomIn() { Record("ZoomIn"); }
void StandInDeskPage::ZoomOut() { Record("ZoomOut"); }

void StandInDeskPage::SetNavigationList(CWnd* list) {
  Record("SetNavigationList", list ? 1 : 0);
  navigation_ = list;
}

void StandInDeskPage::SelectTab(int item) { Record("SelectTab", item); }
void StandInDeskPage::ClearActiveFlags() { Record("ClearActiveFlags"); }

void StandInDeskPage::CloseInputPopup() {
  Record("CloseInputPopup");
  inputPopup_ = FALSE;
}

void StandInDeskPage::ShowSectorList() {
  Record("ShowSectorList");
  // Shows the window only once it has been created.
  if (m_hWnd) ShowWindow(SW_SHOW);
}

void StandInDeskPage::InitPanes() { Record("InitPanes"); }
void StandInDeskPage::SetOverview() { Record("SetOverview"); }
void StandInDeskPage::RefreshCurve() { Record("RefreshCurve"); }
void StandInDeskPage::SetListFont(bool large) { Record("SetListFont", large ? 1 : 0); }

LRESULT StandInDeskPage::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_KIV_OPEN_STOCK) {
    // Adopting takes ownership of the posted StockId, so it is freed on return; an empty pointer
    // is logged as 0.
    std::unique_ptr<StockId> stock = kiv::AdoptPosted<StockId>(wParam);
    Record("OpenStock", stock ? *stock : 0);
    return 0;
  }
  if (msg == WM_KIV_WATCH_FORWARD) {
    // The compact list's quote rows: a heap pack, freed here.
    std::unique_ptr<KivNetPack> rows = kiv::AdoptPosted<KivNetPack>(wParam);
    // An empty pack is logged as -1, which keeps it apart from a pack with no records.
    Record("WatchRows", rows ? static_cast<int64_t>(rows->GetRecordCount()) : -1);
    return 0;
  }
  // Any other program message logs two entries: for example, 0x401 with wParam 7 and lParam 9
  // gives Message(0x401) = 7, then Message(0x401).lParam = 9.
  if (msg >= WM_USER && msg < 0xC000) {
    char name[32];
    std::snprintf(name, sizeof name, "Message(0x%X)", msg);
    Record(name, static_cast<int64_t>(wParam));
    Record(std::string(name) + ".lParam", static_cast<int64_t>(lParam));
    return 0;
  }
  // System messages, and those at 0xC000 and above, go to the window's default handling.
  return CWnd::OnMessage(msg, wParam, lParam);
}

BOOL StandInDeskPage::OnEraseBkgnd(CDC*) { return TRUE; }

void StandInDeskPage::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, UiTheme().clrBack);
}

void StandInDeskPage::OnShowWindow(BOOL show, UINT status) {
  // Follows WM_SHOWWINDOW so that IsShown reflects the latest show or hide.
  shown_ = show;
  CWnd::OnShowWindow(show, status);
}

void StandInDeskPage::OnVScroll(UINT code, UINT pos, LPARAM) {
  // Packs the code in the low bits and the position from bit 16 up: code 5 at position 3 gives 5 |
  // (3 << 16) = 196613.
  Record("VScroll", static_cast<int64_t>(code) | (static_cast<int64_t>(pos) << 16));
}
