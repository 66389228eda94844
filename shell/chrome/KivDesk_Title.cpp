/*
 * Paints the main window's title bar and holds its eight caption buttons. OnSize rebuilds the
 * buffered canvas and lays the buttons out from the right edge, making any that are missing, and
 * SetMaximized switches which of them show. OnPaint draws the stretched background, the logo and,
 * on a wide bar, two slogans, loading the skins lazily. Button clicks arrive as WM_KIV_SELECT and
 * are turned, through two tables indexed by slot, into command messages posted to the parent.
 */
#include "shell/chrome/KivDesk_Title.h"

#include <cstring>

#include "platform/core/PaintBuffered.h"
#include "platform/gdi/Canvas.h"
#include "platform/gdi/Resources.h"
#include "shell/chrome/ChromeIds.h"
#include "shell/look/KivUiTheme.h"
#include "shell/look/ShellIds.h"

namespace {

// Both tables are indexed by Slot, so their order must match the enum's and the constructor's skin
// lists.
constexpr UINT kTitleButtonIds[CKivDesk_Title::kSlotCount] = {kIdcTitleExit,    kIdcTitleMaximize, kIdcTitleRestore,
                                                              kIdcTitleToTray,  kIdcTitlePassword, kIdcTitleRisk,
                                                              kIdcTitleManual1, kIdcTitleManual2};
constexpr UINT kTitleButtonMessages[CKivDesk_Title::kSlotCount] = {
    WM_KIV_EXIT,        WM_KIV_MAXIMIZE, WM_KIV_RESTORE,     WM_KIV_TO_TRAY, WM_KIV_CHANGE_PASSWORD,
    WM_KIV_RISK_NOTICE, WM_KIV_MANUAL,   WM_KIV_MANUAL_JUDGE};

}  // namespace

// The first four slots take their skins from the caller; the four text buttons always use the
// fixed title skins.
CKivDesk_Title::CKivDesk_Title(UINT backgroundId, UINT logoId, UINT measureId, UINT exitNormal, UINT exitActive,
                               UINT maximizeNormal, UINT maximizeActive, UINT restoreNormal, UINT restoreActive,
                               UINT toTrayNormal, UINT toTrayActive)
    : backgroundId_(backgroundId),
      logoId_(logoId),
      measureId_(measureId),
      normalIds_{exitNormal,        maximizeNormal, restoreNormal,    toTrayNormal,
                 kIdbTitlePassword, kIdbTitleRisk,  kIdbTitleManual1, kIdbTitleManual2},
      activeIds_{
          exitActive,          maximizeActive,         restoreActive,         toTrayActive, kIdbTitlePasswordActive,
          kIdbTitleRiskActive, kIdbTitleManual1Active, kIdbTitleManual2Active} {}

CKivDesk_Title::~CKivDesk_Title() {
  // The buttons are child windows: gone with the bar's window, which its
  // owner destroys first; one left alive (a bar never destroyed) goes here,
  // before its object.
  for (auto& button : buttons_) {
    if (button && ::IsWindow(button->m_hWnd)) button->DestroyWindow();
  }
}

UINT CKivDesk_Title::ButtonId(Slot slot) { return kTitleButtonIds[slot]; }
UINT CKivDesk_Title::ButtonMessage(Slot slot) { return kTitleButtonMessages[slot]; }

CSize CKivDesk_Title::SkinSize(UINT id) { return kiv::gdi::ResourceBitmapSize(id); }

// A failed base creation returns -1, so the window is not made.
int CKivDesk_Title::OnCreate(LPCREATESTRUCT cs) { return CWnd::OnCreate(cs) == -1 ? -1 : 0; }

void CKivDesk_Title::SetMaximized(BOOL maximized) {
  maximized_ = maximized ? TRUE : FALSE;
  // Applies the new state to the buttons that exist now, without waiting for a resize.
  ShowStateButtons();
}

bool CKivDesk_Title::StateShows(Slot slot) const {
  // Exit and to-tray always show; maximise shows only when not maximised; restore and the four
  // text buttons show only when maximised.
  switch (slot) {
    case kExit:
    case kToTray: return true;
    case kMaximize: return !maximized_;
    default: return maximized_ != FALSE;
  }
}

void CKivDesk_Title::ShowStateButtons() {
  for (int s = 0; s < kSlotCount; ++s) {
    CKivDesk_Button* button = buttons_[s].get();
    if (button && ::IsWindow(button->m_hWnd)) button->ShowWindow(StateShows(static_cast<Slot>(s)) ? SW_SHOW : SW_HIDE);
  }
}

void CKivDesk_Title::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  // wide_ decides whether DrawBar writes the slogans; it is set before the invalidate, so the next
  // paint uses it.
  wide_ = cx >= kWideWidth ? TRUE : FALSE;
  // The canvas follows every new bar size.
  canvas_.Rebuild(cx, cy);
  LayOut(cx, cy);
  Invalidate(FALSE);
}

void CKivDesk_Title::LayOut(int cx, int cy) {
  // From the right edge leftwards: exit, to tray, then after gaps
  // maximise/restore (one place), password, manual 1, manual 2, risk.
  struct Place {
    Slot slot;
    int gapBefore;
    UINT widthOf;
    bool sharesPrevious;  // restore sits where maximise does
  };
  const Place places[] = {
      {kExit, kExitRightMargin, normalIds_[kExit], false},     {kToTray, 0, normalIds_[kExit], false},
      {kMaximize, kButtonGap, normalIds_[kMaximize], false},   {kRestore, 0, normalIds_[kMaximize], true},
      {kPassword, kButtonGap, kIdbTitlePasswordActive, false}, {kManual1, kButtonGap, kIdbTitleManual1Active, false},
      {kManual2, kButtonGap, kIdbTitleManual2Active, false},   {kRisk, kButtonGap, kIdbTitleRiskActive, false},
  };
  // right moves leftwards past each placed button and its gap, and previousLeft keeps the last
  // placed left edge for the shared slot.
  int right = cx;
  int previousLeft = cx;
  for (const Place& place : places) {
    const int width = SkinSize(place.widthOf).cx;
    CRect rect;
    if (place.sharesPrevious) {
      // Restore starts where maximise starts and does not move right, so the next gap is measured
      // from maximise's left edge.
      rect = CRect(previousLeft, 0, previousLeft + width, cy - 1);
    } else {
      right -= place.gapBefore;
      // For example, cx = 1000, a 5-pixel margin and a 20-pixel skin give exit 975..995, and right
      // becomes 975; every button is one pixel shorter than the bar.
      rect = CRect(right - width, 0, right, cy - 1);
      right = rect.left;
      previousLeft = rect.left;
    }
    std::unique_ptr<CKivDesk_Button>& button = buttons_[place.slot];
    if (!button) {
      auto made = std::make_unique<CKivDesk_Button>(normalIds_[place.slot], activeIds_[place.slot]);
      // A failed Create stops the layout: this slot and every later one stay unmade until the next
      // resize tries again.
      if (!made->Create("", WS_CHILD | BS_OWNERDRAW, rect, this, ButtonId(place.slot))) return;
      made->EnableHover(TRUE);
      button = std::move(made);
    }
    button->MoveWindow(&rect, TRUE);
    // Only the state's buttons show: a resize never brings back a button
    // that the state hides (restore over maximise, the text buttons over
    // the logo of the compact window).
    button->ShowWindow(StateShows(place.slot) ? SW_SHOW : SW_HIDE);
  }
}

bool CKivDesk_Title::LoadCaptionSkins() {
  // Each skin is loaded only while it has no handle, so a failed load is retried on every paint.
  if (!background_.GetSafeHandle()) background_.LoadBitmap(backgroundId_);
  if (!logo_.GetSafeHandle()) logo_.LoadBitmap(logoId_);
  if (!measure_.GetSafeHandle()) measure_.LoadBitmap(measureId_);
  return background_.GetSafeHandle() && logo_.GetSafeHandle() && measure_.GetSafeHandle();
}

BOOL CKivDesk_Title::OnEraseBkgnd(CDC*) {
  return TRUE;  // the paint covers the bar
}

void CKivDesk_Title::OnPaint() {
  // Without its skins the bar shows nothing new.
  kiv::PaintBuffered(this, canvas_, [this](CDC& dc, const CRect& client) { return DrawBar(dc, client); });
}

bool CKivDesk_Title::DrawBar(CDC& memory, const CRect& client) {
  if (!LoadCaptionSkins()) return false;
  const CSize logo = logo_.GetSize();
  CDC skin;
  skin.CreateCompatibleDC(&memory);
  // The background's first column across the bar, one row below the logo
  // included; nearest-pixel stretching keeps the column's exact colours.
  {
    kiv::gdi::ScopedSelect selectSkin(skin, &background_);
    const int oldMode = memory.SetStretchBltMode(COLORONCOLOR);
    // Stretches the background's first column over the bar's width and logo.cy + 1 rows, then
    // restores the stretch mode.
    memory.StretchBlt(0, 0, client.Width(), logo.cy + 1, &skin, 0, 0, 1, logo.cy + 1, SRCCOPY);
    memory.SetStretchBltMode(oldMode);
    // The logo is copied unscaled to the top left.
    skin.SelectObject(&logo_);
    memory.BitBlt(0, 0, logo.cx, logo.cy, &skin, 0, 0, SRCCOPY);
  }
  if (wide_) DrawSlogans(memory, client);
  return true;
}

int CKivDesk_Title::SloganLeft() {
  if (!measure_.GetSafeHandle()) measure_.LoadBitmap(measureId_);
  // The slogans start kSloganLeftOfMeasure pixels right of the measure picture's width.
  return measure_.GetSize().cx + kSloganLeftOfMeasure;
}

void CKivDesk_Title::DrawSlogans(CDC& dc, const CRect& client) {
  if (!sloganFont_.GetSafeHandle()) sloganFont_.CreateFontIndirect(&UiTheme().lfSmall);
  kiv::gdi::ScopedSelect font(dc, &sloganFont_);
  const int oldMode = dc.SetBkMode(TRANSPARENT);
  const COLORREF oldColour = dc.SetTextColor(kSloganColour);
  const CSize first = dc.GetTextExtent(kTitleSlogan1, static_cast<int>(std::strlen(kTitleSlogan1)));
  const int x = SloganLeft();
  // Both slogans share one top, centred by the first slogan's height; the second starts kSloganGap
  // after the first's width.
  const int y = (client.bottom - first.cy) / 2;
  dc.TextOut(x, y, kTitleSlogan1, static_cast<int>(std::strlen(kTitleSlogan1)));
  dc.TextOut(x + first.cx + kSloganGap, y, kTitleSlogan2, static_cast<int>(std::strlen(kTitleSlogan2)));
  dc.SetTextColor(oldColour);
  dc.SetBkMode(oldMode);
}

LRESULT CKivDesk_Title::OnNcHitTest(CPoint screenPoint) {
  CRect client;
  GetClientRect(&client);
  ClientToScreen(&client);
  // The main window beneath answers HTCAPTION: it is dragged by its title.
  if (client.PtInRect(screenPoint)) return HTTRANSPARENT;
  return CWnd::OnNcHitTest(screenPoint);
}

LRESULT CKivDesk_Title::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_KIV_SELECT) {
    const UINT id = static_cast<UINT>(wParam);
    // Ids outside 520..606 are ignored. Within that range, only an id whose button has been made
    // posts its command.
    if (id < kIdcTitleExit || id > kIdcTitleManual2) return 0;
    for (int s = 0; s < kSlotCount; ++s) {
      if (ButtonId(static_cast<Slot>(s)) == id && buttons_[s]) {
        HWND parent = ::GetParent(m_hWnd);
        // The command goes to the bar's parent window with wParam and lParam 0.
        if (parent != nullptr) ::PostMessage(parent, ButtonMessage(static_cast<Slot>(s)), 0, 0);
        break;
      }
    }
    return 0;
  }
  if (msg == WM_KIV_BUTTON_DOWN) {
    // A press forgets every other button's press, so that only the button
    // released on after its own press reports a click.
    for (auto& button : buttons_) {
      // Rebroadcast to every live button, the one pressed included.
      if (button && ::IsWindow(button->m_hWnd)) ::PostMessage(button->m_hWnd, WM_KIV_BUTTON_DOWN, wParam, lParam);
    }
    return 0;
  }
  return CWnd::OnMessage(msg, wParam, lParam);
}
