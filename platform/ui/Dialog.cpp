// Dialogs from templates, their keys and data exchange.
#include "platform/ui/Dialog.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "platform/core/MessageLoop.h"
#include "platform/sys/Trace.h"
#include "platform/ui/Button.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/ProgressCtrl.h"
#include "platform/ui/RichTextView.h"
#include "platform/ui/Static.h"
#include "platform/ui/TabCtrl.h"

namespace {

std::string Upper(std::string s) {
  // The cast to unsigned char keeps GBK lead bytes, which are negative as char, within toupper's
  // defined input.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The layer's object for a control class of a template; a plain window for
// a class the layer does not know (the program subclasses those).
std::unique_ptr<CWnd> MakeControl(const std::string& className) {
  // Matching on the upper-cased name makes "Button" and "BUTTON" both give a CButton.
  std::string name = Upper(className);
  if (name == "BUTTON") return std::make_unique<CButton>();
  if (name == "EDIT") return std::make_unique<CEdit>();
  if (name == "STATIC") return std::make_unique<CStatic>();
  if (name == "LISTBOX") return std::make_unique<CListBox>();
  if (name == "MSCTLS_PROGRESS32") return std::make_unique<CProgressCtrl>();
  if (name == "SYSTABCONTROL32") return std::make_unique<CTabCtrl>();
  // Any class name that begins with RICHEDIT, whatever follows, gives the rich text view.
  if (name.compare(0, 8, "RICHEDIT") == 0) return std::make_unique<CRichTextView>();
  return std::make_unique<CWnd>();
}

// Children in creation order (the window system lists them top first).
std::vector<HWND> ChildrenInOrder(HWND parent) {
  std::vector<HWND> list;
  HWND top = ::GetWindow(parent, GW_CHILD);
  // Starting from the last child and stepping to previous ones reverses the top-first order;
  // children created A, B, C come out A, B, C.
  for (HWND h = top ? ::GetWindow(top, GW_HWNDLAST) : nullptr; h; h = ::GetWindow(h, GW_HWNDPREV)) {
    list.push_back(h);
  }
  return list;
}

LRESULT DlgCode(HWND hwnd, MSG* msg) {
  // msg may be null (a plain query); then wParam is 0. A null window answers 0.
  return hwnd ? ::SendMessage(hwnd, WM_GETDLGCODE, msg ? msg->wParam : 0, reinterpret_cast<LPARAM>(msg)) : 0;
}

}  // namespace

// --- Data exchange ----------------------------------------------------------

void CDataExchange::Fail(int controlId) {
  failed_ = true;
  // The focus moves to the failing control, so the user sees which field to correct.
  if (HWND control = ::GetDlgItem(m_pDlgWnd->m_hWnd, controlId)) ::SetFocus(control);
}

void DDX_Text(CDataExchange* dx, int id, std::string& value) {
  // After a failure, later exchanges do nothing, so the focus stays on the first bad field.
  if (dx->failed_) return;
  HWND control = ::GetDlgItem(dx->m_pDlgWnd->m_hWnd, id);
  if (!control) return;
  if (dx->m_bSaveAndValidate) {
    // One extra byte for the terminator; the string is then cut to the count actually copied, with
    // a negative count treated as 0.
    std::string text(static_cast<size_t>(::GetWindowTextLength(control)) + 1, '\0');
    int n = ::GetWindowText(control, &text[0], static_cast<int>(text.size()));
    text.resize(static_cast<size_t>(std::max(n, 0)));
    value = text;
  } else {
    ::SetWindowText(control, value.c_str());
  }
}

namespace {

// Whole numbers with optional spaces around and a sign; false for anything
// else or a value out of range.
bool ParseWhole(const std::string& text, long long lo, long long hi, long long* out) {
  const char* s = text.c_str();
  while (*s == ' ') ++s;
  if (!*s) return false;
  char* end = nullptr;
  errno = 0;
  long long v = std::strtoll(s, &end, 10);
  // end == s means no digits were read; ERANGE means the number exceeds long long, before the
  // caller's range is checked.
  if (end == s || errno == ERANGE) return false;
  while (*end == ' ') ++end;
  if (*end) return false;
  if (v < lo || v > hi) return false;
  *out = v;
  return true;
}

template <typename T>
void ExchangeWhole(CDataExchange* dx, int id, T& value, long long lo, long long hi) {
  if (dx->failed_) return;
  if (dx->m_bSaveAndValidate) {
    std::string text;
    DDX_Text(dx, id, text);
    long long v = 0;
    if (!ParseWhole(text, lo, hi, &v)) {
      dx->Fail(id);
      return;
    }
    // The cast only follows the range check, so the value fits T.
    value = static_cast<T>(v);
  } else {
    std::string text = std::to_string(value);
    DDX_Text(dx, id, text);
  }
}

}  // namespace

void DDX_Text(CDataExchange* dx, int id, int& value) { ExchangeWhole(dx, id, value, INT32_MIN, INT32_MAX); }
// The range makes "-1" fail for an unsigned field instead of wrapping.
void DDX_Text(CDataExchange* dx, int id, UINT& value) { ExchangeWhole(dx, id, value, 0, UINT32_MAX); }

void DDX_Check(CDataExchange* dx, int id, int& value) {
  if (dx->failed_) return;
  HWND control = ::GetDlgItem(dx->m_pDlgWnd->m_hWnd, id);
  if (!control) return;
  if (dx->m_bSaveAndValidate) {
    value = static_cast<int>(::SendMessage(control, BM_GETCHECK, 0, 0));
  } else {
    ::SendMessage(control, BM_SETCHECK, static_cast<WPARAM>(value), 0);
  }
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
  // A control already attached is left alone, so DoDataExchange may call this on every UpdateData.
  if (control.m_hWnd) return;
  HWND hwnd = ::GetDlgItem(dx->m_pDlgWnd->m_hWnd, id);
  if (hwnd) control.SubclassWindow(hwnd);
}

// --- CDialog -----------------------------------------------------------------

CDialog::CDialog() { backBrush_.CreateSolidBrush(kiv::ui::kDialogBack); }

CDialog::CDialog(UINT templateId, CWnd* parent) : CDialog() {
  templateId_ = templateId;
  parent_ = parent;
}

CDialog::CDialog(const kiv::ui::DialogTemplate& tmpl, CWnd* parent) : CDialog() {
  // The dialog keeps its own copy of the template, so the caller's template may go right after
  // construction.
  tmpl_ = std::make_shared<const kiv::ui::DialogTemplate>(tmpl);
  parent_ = parent;
}

CDialog::~CDialog() {
  // The same broken rule as in ~CWnd, caught here because the window must go
  // before controls_ (members) are deleted with their windows alive.
  if (m_hWnd && ::IsWindow(m_hWnd)) {
    kiv::RecordDeletedWithLiveWindow(m_hWnd);
    CWnd::DestroyWindow();
  }
}

BOOL CDialog::MakeWindow(CWnd* parent) {
  // A template given by id is looked up at creation time. If the lookup fails, it is traced and
  // creation returns FALSE.
  if (!tmpl_ && templateId_) {
    tmpl_ = kiv::ui::FindDialogTemplate(templateId_);
    if (!tmpl_) KivTrace("CDialog: no dialog template %u in the program's resources\n", templateId_);
  }
  // Creation also fails when this object already has a window.
  if (!tmpl_ || m_hWnd) return FALSE;
  const auto& t = *tmpl_;
  parent_ = parent;
  font_.DeleteObject();
  // The template's size is in points and CreatePointFont takes tenths, so 9 becomes 90.
  font_.CreatePointFont(t.pointSize * 10, t.fontFace.c_str());
  // These base units, taken from the template's font, convert every control rectangle below and
  // MapDialogRect later.
  base_ = kiv::ui::DialogBaseUnits(t.fontFace, t.pointSize);
  CRect pixels = kiv::ui::DialogUnitsToPixels(t.rect, base_);
  bool child = (t.style & WS_CHILD) != 0;
  // A child dialog keeps its template position, which is relative to the parent's client area.
  CRect place(pixels.left, pixels.top, pixels.left + pixels.Width(), pixels.top + pixels.Height());
  if (!child) {
    // A top-level dialog is placed on its owner, or centred on it (on the
    // work area without one) when the template asks; either way inside the
    // work area, also where the owner lies partly off it or is smaller.
    CRect area;
    HWND owner = parent ? ::GetAncestor(parent->m_hWnd, GA_ROOT) : nullptr;
    if (owner) {
      ::GetWindowRect(owner, &area);
    } else {
      ::SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0);
    }
    if (t.style & DS_CENTER) {
      // With an area of (0,0)–(1000,800) and a 400×300 dialog, the dialog lands at (300,250).
      place.OffsetRect(area.left + (area.Width() - pixels.Width()) / 2 - place.left,
                       area.top + (area.Height() - pixels.Height()) / 2 - place.top);
    } else {
      place.OffsetRect(area.left, area.top);
    }
    place = kiv::KeptInWorkArea(place);
  }
  // WS_VISIBLE is removed, so controls and WM_INITDIALOG are done on a hidden window;
  // CreateModeless or DoModal shows it afterwards.
  DWORD style = t.style & ~WS_VISIBLE;
  if (!CWnd::CreateEx(t.exStyle, "#32770", t.caption.c_str(), style, place, parent, 0)) return FALSE;
  controls_.clear();
  for (const auto& item : t.items) {
    auto control = MakeControl(item.className);
    CRect r = kiv::ui::DialogUnitsToPixels(item.rect, base_);
    // Control ids keep only their low 16 bits, as WM_COMMAND carries them in a WORD.
    UINT id = static_cast<UINT>(item.id) & 0xFFFF;
    if (!control->CreateEx(item.exStyle, item.className.c_str(), item.text.c_str(), item.style | WS_CHILD, r, this,
                           id)) {
      // A control that fails to create is left out, and the rest of the template still builds.
      continue;
    }
    ::SendMessage(control->m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(static_cast<HFONT>(font_)), FALSE);
    controls_.push_back(std::move(control));
  }
  HWND first = nullptr;
  // The first tab stop is passed as WM_INITDIALOG's wParam.
  for (HWND h : TabStops()) {
    first = h;
    break;
  }
  // A TRUE from OnInitDialog asks for the default focus. The tab stops are read again because
  // initialisation may have changed them, and nothing happens if the dialog destroyed itself
  // there.
  if (SendMessage(WM_INITDIALOG, reinterpret_cast<WPARAM>(first), 0) && ::IsWindow(m_hWnd)) {
    std::vector<HWND> stops = TabStops();
    if (!stops.empty()) GotoDlgCtrl(CWnd::FromHandle(stops.front()));
  }
  return ::IsWindow(m_hWnd);
}

namespace {

// The windows a modal dialog over owner disables, each enabled before: the
// owner and its owners up to the first, then every other top-level window
// that first one owns (directly or through others), so that neither the
// main window nor a pop-up of it (a side window, a mask) takes input while
// the dialog is up. The owner comes first.
std::vector<HWND> DisableForModal(HWND owner) {
  std::vector<HWND> disabled;
  if (!owner) return disabled;
  HWND first = owner;
  // The loop climbs the owner chain; first ends as the top-most owner.
  for (HWND w = owner; w; w = ::GetWindow(w, GW_OWNER)) {
    first = w;
    // Only windows that were enabled are recorded, so giving them back does not enable a window
    // something else had disabled.
    if (::IsWindowEnabled(w)) {
      ::EnableWindow(w, FALSE);
      disabled.push_back(w);
    }
  }
  std::vector<HWND> owned;
  for (HWND w = ::GetTopWindow(nullptr); w; w = ::GetWindow(w, GW_HWNDNEXT)) {
    // These are the other top-level windows owned, at any depth, by that top-most owner.
    if (w != first && ::GetAncestor(w, GA_ROOTOWNER) == first && ::IsWindowEnabled(w)) owned.push_back(w);
  }
  for (HWND w : owned) {
    ::EnableWindow(w, FALSE);
    disabled.push_back(w);
  }
  return disabled;
}

}  // namespace

INT_PTR CDialog::DoModal() {
  modal_ = true;
  // Without a parent, the window active at the call becomes the owner.
  CWnd* parent = parent_ ? parent_ : CWnd::GetActiveWindow();
  HWND owner = parent && parent->m_hWnd ? ::GetAncestor(parent->m_hWnd, GA_ROOT) : nullptr;
  // The owner's windows are disabled before the dialog exists, so that
  // nothing done from OnInitDialog reaches them.
  modalOwner_ = owner;
  modalDisabled_ = DisableForModal(owner);
  INT_PTR result = -1;
  if (MakeWindow(parent)) {
    HWND self = m_hWnd;
    ::ShowWindow(self, SW_SHOW);
    ::SetActiveWindow(self);
    result = kiv::RunModalLoop(self);
  }
  GiveBackModalOwners();  // when the loop ended otherwise than by EndDialog
  // The window is destroyed here, so a modal dialog never outlives DoModal.
  if (m_hWnd && ::IsWindow(m_hWnd)) CWnd::DestroyWindow();
  modal_ = false;
  return result;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
  templateId_ = templateId;
  tmpl_.reset();
  return CreateModeless(parent);
}

BOOL CDialog::CreateIndirect(const kiv::ui::DialogTemplate& tmpl, CWnd* parent) {
  templateId_ = 0;
  tmpl_ = std::make_shared<const kiv::ui::DialogTemplate>(tmpl);
  return CreateModeless(parent);
}

BOOL CDialog::CreateModeless(CWnd* parent) {
  modal_ = false;
  if (!MakeWindow(parent)) return FALSE;
  // The template's WS_VISIBLE, removed in MakeWindow, is honoured once initialisation is done.
  if (tmpl_->style & WS_VISIBLE) ShowWindow(SW_SHOW);
  return TRUE;
}

// The windows come back before the dialog goes, so that the owner is the
// window activated next and no moment shows the owner alone but disabled (a
// click there would be lost); the owner last, as it was disabled first.
void CDialog::GiveBackModalOwners() {
  std::vector<HWND> disabled;
  // Swapping empties the member first, so the call from DoModal after EndDialog already gave the
  // windows back does nothing.
  disabled.swap(modalDisabled_);
  for (auto it = disabled.rbegin(); it != disabled.rend(); ++it) {
    if (::IsWindow(*it)) ::EnableWindow(*it, TRUE);
  }
  // The owner is activated only if this dialog disabled it (it is recorded first).
  if (!disabled.empty() && disabled.front() == modalOwner_ && ::IsWindow(modalOwner_)) ::SetActiveWindow(modalOwner_);
}

void CDialog::EndDialog(int result) {
  if (!m_hWnd) return;
  if (modal_) {
    ::EndDialog(m_hWnd, result);
    // For a modal dialog, the windows are given back before the hide, so the owner is what becomes
    // active.
    GiveBackModalOwners();
  }
  // A modeless dialog is only hidden here, not destroyed.
  ShowWindow(SW_HIDE);
}

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::OnOK() {
  // A failed validation leaves the dialog open, with the focus on the bad field.
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

BOOL CDialog::UpdateData(BOOL saveAndValidate) {
  CDataExchange dx(this, saveAndValidate);
  DoDataExchange(&dx);
  return dx.failed_ ? FALSE : TRUE;
}

void CDialog::DoDataExchange(CDataExchange*) {}

LRESULT CDialog::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // WM_INITDIALOG goes straight to OnInitDialog; its result decides the default focus in
  // MakeWindow.
  if (msg == WM_INITDIALOG) return OnInitDialog();
  return CWnd::WindowProc(msg, wParam, lParam);
}

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM) {
  // Only button clicks are handled, and only IDOK and IDCANCEL; anything else returns FALSE for
  // other handling.
  if (HIWORD(wParam) != BN_CLICKED) return FALSE;
  switch (LOWORD(wParam)) {
    case IDOK: OnOK(); return TRUE;
    case IDCANCEL: OnCancel(); return TRUE;
    default: return FALSE;
  }
}

// Closing the window acts as Cancel.
void CDialog::OnClose() { OnCancel(); }

BOOL CDialog::OnEraseBkgnd(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  dc->SetTextColor(kiv::ui::kText);
  dc->SetBkColor(kiv::ui::kDialogBack);
  // The dialog sends WM_CTLCOLORDLG to itself, so OnCtlColor, or a derived dialog's override,
  // picks the brush.
  auto brush = reinterpret_cast<HBRUSH>(
      SendMessage(WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(dc->GetSafeHdc()), reinterpret_cast<LPARAM>(m_hWnd)));
  if (brush) {
    ::FillRect(dc->GetSafeHdc(), &client, brush);
  } else {
    dc->FillSolidRect(&client, kiv::ui::kDialogBack);
  }
  return TRUE;
}

HBRUSH CDialog::OnCtlColor(CDC*, CWnd*, UINT ctlColor) {
  // Controls keep their own scheme colours unless a derived dialog says
  // otherwise.
  return ctlColor == CTLCOLOR_DLG ? static_cast<HBRUSH>(backBrush_) : nullptr;
}

// --- Keys and focus ------------------------------------------------------------

std::vector<HWND> CDialog::TabStops() const {
  std::vector<HWND> stops;
  for (HWND h : ChildrenInOrder(m_hWnd)) {
    DWORD style = static_cast<DWORD>(::GetWindowLong(h, GWL_STYLE));
    // A stop must be visible, enabled and marked WS_TABSTOP, and the list is in creation order.
    if ((style & WS_TABSTOP) && (style & WS_VISIBLE) && !(style & WS_DISABLED)) stops.push_back(h);
  }
  return stops;
}

void CDialog::GotoDlgCtrl(CWnd* control) {
  if (!control || !control->m_hWnd) return;
  ::SetFocus(control->m_hWnd);
  // As a dialog moves the focus to a text field, its text is selected.
  if (DlgCode(control->m_hWnd, nullptr) & DLGC_HASSETSEL) ::SendMessage(control->m_hWnd, EM_SETSEL, 0, -1);
}

namespace {

void MoveFocus(const std::vector<HWND>& stops, HWND dialog, int step) {
  if (stops.empty()) return;
  HWND focus = ::GetFocus();
  // The control that holds the focus, or the stop that contains it.
  while (focus && ::GetParent(focus) != dialog) focus = ::GetParent(focus);
  auto it = std::find(stops.begin(), stops.end(), focus);
  int n = static_cast<int>(stops.size());
  // Without a focused stop, the start is placed so that one step lands on the first stop going
  // forward, or the last going back.
  int at = it == stops.end() ? (step > 0 ? n - 1 : 0) : static_cast<int>(it - stops.begin());
  // The double modulo keeps the index non-negative: with 3 stops, forward from 2 gives 0, and back
  // from 0 gives (-1 % 3 + 3) % 3 = 2.
  HWND next = stops[static_cast<size_t>(((at + step) % n + n) % n)];
  ::SetFocus(next);
  if (DlgCode(next, nullptr) & DLGC_HASSETSEL) ::SendMessage(next, EM_SETSEL, 0, -1);
}

}  // namespace

void CDialog::NextDlgCtrl() { MoveFocus(TabStops(), m_hWnd, 1); }
void CDialog::PrevDlgCtrl() { MoveFocus(TabStops(), m_hWnd, -1); }

BOOL CDialog::PreTranslateMessage(MSG* msg) { return IsDialogMessage(msg); }

BOOL CDialog::IsDialogMessage(MSG* msg) {
  // Only key downs in this dialog or its children are handled; everything else returns FALSE for
  // normal dispatch.
  if (!m_hWnd || msg->message != WM_KEYDOWN) return FALSE;
  if (msg->hwnd != m_hWnd && !::IsChild(m_hWnd, msg->hwnd)) return FALSE;
  LRESULT code = DlgCode(msg->hwnd, msg);
  // A control that asks for all keys gets Tab, Enter and Escape itself.
  if (code & DLGC_WANTALLKEYS) return FALSE;
  switch (msg->wParam) {
    case VK_TAB: {
      if (code & DLGC_WANTTAB) return FALSE;
      // GetKeyState is negative while Shift is held down.
      if (::GetKeyState(VK_SHIFT) < 0) {
        PrevDlgCtrl();
      } else {
        NextDlgCtrl();
      }
      return TRUE;
    }
    case VK_RETURN: {
      HWND focus = ::GetFocus();
      // A focused push button takes Enter for itself; when that button is disabled, the key is
      // swallowed.
      if (focus && ::IsChild(m_hWnd, focus) &&
          (DlgCode(focus, nullptr) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
        if (::IsWindowEnabled(focus)) {
          ::SendMessage(m_hWnd, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(focus), BN_CLICKED),
                        reinterpret_cast<LPARAM>(focus));
        }
        return TRUE;
      }
      // Otherwise Enter clicks defId_; a disabled default button swallows it, and a missing one
      // still sends the command, with a null lParam.
      HWND def = ::GetDlgItem(m_hWnd, static_cast<int>(defId_));
      if (def && !::IsWindowEnabled(def)) return TRUE;
      ::SendMessage(m_hWnd, WM_COMMAND, MAKEWPARAM(defId_, BN_CLICKED), reinterpret_cast<LPARAM>(def));
      return TRUE;
    }
    case VK_ESCAPE: {
      HWND cancel = ::GetDlgItem(m_hWnd, IDCANCEL);
      // Escape sends IDCANCEL even without a Cancel button; a disabled Cancel button swallows the
      // key.
      if (cancel && !::IsWindowEnabled(cancel)) return TRUE;
      ::SendMessage(m_hWnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
      return TRUE;
    }
    default: return FALSE;
  }
}

// --- Helpers ---------------------------------------------------------------------

void CDialog::MapDialogRect(LPRECT rect) const {
  // The conversion uses the base units of the template's font, set in MakeWindow.
  if (rect) *rect = kiv::ui::DialogUnitsToPixels(*rect, base_);
}

void CDialog::SetDlgItemText(int id, LPCSTR text) {
  // A null text clears the control.
  if (HWND h = ::GetDlgItem(m_hWnd, id)) ::SetWindowText(h, text ? text : "");
}

int CDialog::GetDlgItemText(int id, std::string& text) const {
  text.clear();
  HWND h = ::GetDlgItem(m_hWnd, id);
  if (!h) return 0;
  text.assign(static_cast<size_t>(::GetWindowTextLength(h)) + 1, '\0');
  int n = ::GetWindowText(h, &text[0], static_cast<int>(text.size()));
  text.resize(static_cast<size_t>(std::max(n, 0)));
  // The result is the number of characters copied, and 0 for a missing control.
  return n;
}

void CDialog::SetDlgItemInt(int id, UINT value, BOOL isSigned) {
  // A signed value is read back as int, so 0xFFFFFFFF is shown as "-1".
  std::string text = isSigned ? std::to_string(static_cast<int>(value)) : std::to_string(value);
  SetDlgItemText(id, text.c_str());
}

UINT CDialog::GetDlgItemInt(int id, BOOL* translated, BOOL isSigned) const {
  std::string text;
  GetDlgItemText(id, text);
  long long v = 0;
  // "-1" parses when signed but fails unsigned; on failure, the result is 0 and *translated is
  // FALSE.
  bool ok = isSigned ? ParseWhole(text, INT32_MIN, INT32_MAX, &v) : ParseWhole(text, 0, UINT32_MAX, &v);
  if (translated) *translated = ok ? TRUE : FALSE;
  // A signed result comes back as its UINT bit pattern: -5 returns 4294967291.
  return ok ? static_cast<UINT>(v) : 0;
}

void CDialog::CheckDlgButton(int id, UINT check) {
  if (HWND h = ::GetDlgItem(m_hWnd, id)) ::SendMessage(h, BM_SETCHECK, check, 0);
}

UINT CDialog::IsDlgButtonChecked(int id) const {
  HWND h = ::GetDlgItem(m_hWnd, id);
  return h ? static_cast<UINT>(::SendMessage(h, BM_GETCHECK, 0, 0)) : 0;
}

// --- CDialogEx ---------------------------------------------------------------------

void CDialogEx::SetBackgroundColor(COLORREF color, BOOL repaint) {
  // The previous custom brush is deleted before the new one is made.
  custom_.DeleteObject();
  custom_.CreateSolidBrush(color);
  if (repaint && m_hWnd) Invalidate();
}

HBRUSH CDialogEx::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
  // The custom brush is used only for the dialog's own background; until one is set, CDialog's
  // scheme brush applies.
  if (ctlColor == CTLCOLOR_DLG && custom_.IsCreated()) return custom_;
  return CDialog::OnCtlColor(dc, wnd, ctlColor);
}
