// The message box dialog.
#include "platform/ui/MessageBox.h"

#include <algorithm>
#include <vector>

#include "platform/core/MessageLoop.h"
#include "platform/gdi/Canvas.h"
#include "platform/sys/ThreadSafety.h"
#include "platform/sys/Trace.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Static.h"

namespace kiv {
namespace ui {
namespace {

// Asks the box to consult the test answerer once it is shown.
constexpr UINT WM_KIV_ASK_ANSWERER = WM_KIVLAYER_FIRST + 0x120;
// Control id of the message text; it matches no button id, so OnCommand never ends the box for it.
constexpr int kTextId = 0xFFFF;
// The layout sizes below are in pixels.
constexpr int kMargin = 14;
constexpr int kIconSize = 32;
constexpr int kButtonWidth = 76;
constexpr int kButtonHeight = 24;
constexpr int kButtonGap = 8;
// Text wider than this wraps when OnInitDialog measures it.
constexpr int kMaxTextWidth = 420;

// Guards g_title and g_answerer, which callers of MessageBoxA and AfxMessageBox on any thread and
// the box on the UI thread all read.
kiv::Mutex g_mutex;
// Caption that AfxMessageBox passes; an empty one leaves the box without its drawn caption bar.
std::string g_title KIV_GUARDED_BY(g_mutex);
MessageBoxAnswerer g_answerer KIV_GUARDED_BY(g_mutex);

// A button's command id and its caption, where '&' marks the accelerator.
struct ButtonInfo {
  int id;
  const char* label;
};

// Buttons from left to right for the type's MB_TYPEMASK bits; MB_DEFMASK indexes this order too.
// Types not listed, MB_OK among them, get one OK button.
std::vector<ButtonInfo> ButtonsOf(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, "确定"}, {IDCANCEL, "取消"}};
    case MB_YESNO: return {{IDYES, "是(&Y)"}, {IDNO, "否(&N)"}};
    case MB_YESNOCANCEL: return {{IDYES, "是(&Y)"}, {IDNO, "否(&N)"}, {IDCANCEL, "取消"}};
    default: return {{IDOK, "确定"}};
  }
}

// Button captions keep the '&' of their accelerators out of sight.
std::string Shown(const char* label) {
  // Every '&' is dropped, so "a&b" shows as "ab".
  std::string s;
  for (const char* p = label; *p; ++p) {
    if (*p != '&') s += *p;
  }
  return s;
}

// Modal box sized to its text: the template gives a placeholder frame, and OnInitDialog measures
// the text, resizes and centres the box and creates the controls.
class CMessageBoxDialog : public CDialog {
 public:
  CMessageBoxDialog(const MessageBoxRequest& request, CWnd* owner)
      : CDialog(Template(request), owner), request_(request), buttons_(ButtonsOf(request.type)) {}

 protected:
  // The placeholder rect is replaced once OnInitDialog knows the text size.
  static DialogTemplate Template(const MessageBoxRequest& request) {
    DialogTemplate t;
    t.style = WS_POPUP | DS_CENTER | DS_MODALFRAME;
    // Either MB_TOPMOST or MB_SYSTEMMODAL makes the box a topmost window.
    if (request.type & (MB_TOPMOST | MB_SYSTEMMODAL)) t.exStyle |= WS_EX_TOPMOST;
    t.caption = request.caption;
    t.rect = CRect(0, 0, 100, 40);  // laid out in pixels once the text is measured
    return t;
  }

  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    bool icon = (request_.type & MB_ICONMASK) != 0;
    // Measure the text in the dialog's font, wrapped at the widest line a
    // box allows.
    CRect textRect(0, 0, kMaxTextWidth, 0);
    {
      // DT_CALCRECT only measures: it sets textRect's height, and its width to the widest line,
      // without drawing.
      CClientDC dc(this);
      kiv::gdi::ScopedSelect font(dc, GetFont());
      dc.DrawText(request_.text, &textRect, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
    }
    int n = static_cast<int>(buttons_.size());
    // Three buttons take 3*76 + 2*8 = 244 pixels.
    int buttonsWidth = n * kButtonWidth + (n - 1) * kButtonGap;
    int textLeft = kMargin + (icon ? kIconSize + kMargin : 0);
    // The wider of the text row and the button row; with an icon and 200-pixel text, textLeft is
    // 60 and the width is max(274, 272) = 274.
    int width = std::max(textLeft + textRect.Width() + kMargin, buttonsWidth + 2 * kMargin);
    // OnPaint draws its own caption bar across the top when there is a caption, so the body starts
    // below it.
    int top = kMargin + (request_.caption.empty() ? 0 : kCaptionHeight);
    int bodyHeight = std::max(textRect.Height(), icon ? kIconSize : 0);
    // With a caption, an icon and 16-pixel text: top is 38, the body 32, and the height 38 + 32 +
    // 14 + 24 + 14 = 122.
    int height = top + bodyHeight + kMargin + kButtonHeight + kMargin;
    // Placed again now that the size is known.
    CRect area;
    // Centred over the owner's window, or over the work area when there is no owner.
    if (CWnd* owner = GetParent()) {
      owner->GetWindowRect(&area);
    } else {
      ::SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0);
    }
    const RECT place = kiv::KeptInWorkArea(CRect(
        CPoint(area.left + (area.Width() - width) / 2, area.top + (area.Height() - height) / 2), CSize(width, height)));
    MoveWindow(place.left, place.top, width, height);
    // OnPaint draws the icon here, at the body's top-left.
    iconRect_ = CRect(kMargin, top, kMargin + kIconSize, top + kIconSize);

    // The text is centred vertically within the body and given one pixel more than measured on the
    // right and bottom.
    text_.Create(request_.text.c_str(), WS_VISIBLE | SS_LEFT,
                 CRect(textLeft, top + (bodyHeight - textRect.Height()) / 2, textLeft + textRect.Width() + 1,
                       top + (bodyHeight + textRect.Height()) / 2 + 1),
                 this, kTextId);
    text_.SetFont(GetFont(), FALSE);
    // MB_DEFBUTTON2 (0x100) gives index 1; an index past the last button, such as MB_DEFBUTTON3 in
    // a Yes/No box, falls back to the first.
    int defIndex = static_cast<int>((request_.type & MB_DEFMASK) >> 8);
    if (defIndex >= n) defIndex = 0;
    int x = (width - buttonsWidth) / 2;
    int y = height - kMargin - kButtonHeight;
    for (int i = 0; i < n; ++i) {
      auto button = std::make_unique<CButton>();
      DWORD style = WS_VISIBLE | WS_TABSTOP | (i == defIndex ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
      button->Create(Shown(buttons_[i].label).c_str(), style, CRect(x, y, x + kButtonWidth, y + kButtonHeight), this,
                     static_cast<UINT>(buttons_[i].id));
      button->SetFont(GetFont(), FALSE);
      x += kButtonWidth + kButtonGap;
      // owned_ keeps each button alive for as long as the dialog.
      owned_.push_back(std::move(button));
    }
    SetDefID(static_cast<UINT>(buttons_[static_cast<size_t>(defIndex)].id));
    owned_[static_cast<size_t>(defIndex)]->SetFocus();
    // Posted rather than handled here, so the answerer is asked only after initialisation returns
    // and the box is up.
    PostMessage(WM_KIV_ASK_ANSWERER);
    return FALSE;  // the focus is set
  }

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_KIV_ASK_ANSWERER) {
      // The answerer is copied under the lock and called without it, so it may take g_mutex
      // itself.
      MessageBoxAnswerer answerer;
      {
        kiv::MutexLock lock(g_mutex);
        answerer = g_answerer;
      }
      if (answerer) {
        MessageBoxRequest shown = request_;
        // The answerer sees this box's window handle.
        shown.box = m_hWnd;
        int answer = answerer(shown);
        // Any nonzero answer ends the box with that value as DoModal's result; zero leaves the box
        // to the user.
        if (answer) EndDialog(answer);
      }
      return 0;
    }
    return CDialog::WindowProc(msg, wParam, lParam);
  }

  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    int id = LOWORD(wParam);
    // Only button clicks are handled here; other notifications go to the base class.
    if (HIWORD(wParam) != BN_CLICKED) return CDialog::OnCommand(wParam, lParam);
    // Esc arrives as IDCANCEL, as does the Cancel button.
    if (id == IDCANCEL) {
      // Esc and closing: Cancel where the box has it, OK in an OK-only box.
      int answer = CancelAnswer();
      if (answer) EndDialog(answer);
      return TRUE;
    }
    // Only the ids of this box's buttons end it; other commands are swallowed.
    for (const auto& b : buttons_) {
      if (b.id == id) {
        EndDialog(id);
        return TRUE;
      }
    }
    return TRUE;
  }

  // Closing the window answers as Esc does, so a Yes/No box stays open.
  void OnClose() override {
    int answer = CancelAnswer();
    if (answer) EndDialog(answer);
  }

  // Draws the caption bar and the frame when there is a caption, then the icon as a coloured disc
  // holding a letter.
  void OnPaint() override {
    CPaintDC dc(this);
    if (!request_.caption.empty()) {
      CRect bar(0, 0, 0, kCaptionHeight);
      CRect client;
      GetClientRect(&client);
      bar.right = client.right;
      dc.FillSolidRect(&bar, kButtonFace);
      dc.SelectObject(GetFont());
      dc.SetTextColor(kText);
      dc.SetBkMode(TRANSPARENT);
      CRect textBar = bar;
      textBar.left += 8;
      dc.DrawText(request_.caption, &textBar, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
      CRect frame = client;
      dc.Draw3dRect(&frame, kFrame, kFrame);
    }
    UINT icon = request_.type & MB_ICONMASK;
    if (!icon) return;
    // The icon bits are compared whole; MB_ICONASTERISK and any value that is not hand, question
    // or exclamation get the blue disc and "i".
    COLORREF color = icon == MB_ICONHAND          ? RGB(0xD0, 0x30, 0x30)
                     : icon == MB_ICONQUESTION    ? RGB(0x30, 0x70, 0xD0)
                     : icon == MB_ICONEXCLAMATION ? RGB(0xE0, 0xB0, 0x20)
                                                  : RGB(0x30, 0x70, 0xD0);
    const char* glyph = icon == MB_ICONHAND          ? "X"
                        : icon == MB_ICONQUESTION    ? "?"
                        : icon == MB_ICONEXCLAMATION ? "!"
                                                     : "i";
    {
      // The scoped selects put the brush and pen back before the font is selected.
      CBrush brush(color);
      CPen pen(PS_SOLID, 1, color);
      kiv::gdi::ScopedSelect selectBrush(dc, &brush);
      kiv::gdi::ScopedSelect selectPen(dc, &pen);
      dc.Ellipse(&iconRect_);
    }
    CFont bold;
    // A negative height asks GDI for a 20-pixel character height.
    bold.CreateFont(-20, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "黑体");
    kiv::gdi::ScopedSelect selectFont(dc, &bold);
    dc.SetTextColor(RGB(0xFF, 0xFF, 0xFF));
    dc.SetBkMode(TRANSPARENT);
    CRect r = iconRect_;
    dc.DrawText(glyph, -1, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  }

 private:
  static constexpr int kCaptionHeight = 24;

  // What Esc or closing returns: IDOK for an OK box, 0 for a Yes/No box, which has no way out but
  // its buttons, and IDCANCEL for every other type.
  int CancelAnswer() const {
    switch (request_.type & MB_TYPEMASK) {
      case MB_OK: return IDOK;
      case MB_YESNO: return 0;
      default: return IDCANCEL;
    }
  }

  // A copy of the request; its text, caption and type drive the layout and the painting.
  MessageBoxRequest request_;
  std::vector<ButtonInfo> buttons_;
  CStatic text_;
  std::vector<std::unique_ptr<CButton>> owned_;
  CRect iconRect_;
};

// A missing or destroyed owner becomes the active window, and the box is owned by that window's
// root.
int ShowBox(MessageBoxRequest request) {
  if (!request.owner || !::IsWindow(request.owner)) request.owner = ::GetActiveWindow();
  CWnd* owner = request.owner ? CWnd::FromHandle(::GetAncestor(request.owner, GA_ROOT)) : nullptr;
  // For a field trace (and the program tests): which box waits for the user.
  KivTrace("message box: %s\n", request.text.c_str());
  CMessageBoxDialog box(request, owner);
  INT_PTR answer = box.DoModal();
  // DoModal's failure values, zero or less, come back as 0.
  return answer > 0 ? static_cast<int>(answer) : 0;
}

}  // namespace

void SetMessageBoxTitle(const std::string& gbkTitle) {
  kiv::MutexLock lock(g_mutex);
  g_title = gbkTitle;
}

// A null answerer removes it; each box reads whichever answerer is set when it is shown.
void SetMessageBoxAnswererForTesting(MessageBoxAnswerer answerer) {
  kiv::MutexLock lock(g_mutex);
  g_answerer = std::move(answerer);
}

}  // namespace ui
}  // namespace kiv

// A null text shows an empty message, and a null caption shows a fixed default caption.
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  kiv::ui::MessageBoxRequest request;
  request.owner = owner;
  request.text = text ? text : "";
  request.caption = caption ? caption : "错误";
  request.type = type;
  // Shown by the UI thread; a worker waits here for the answer.
  return static_cast<int>(kiv::CallOnUiThread([request]() -> LRESULT { return kiv::ui::ShowBox(request); }));
}

// The help id is ignored; the title set by SetMessageBoxTitle becomes the caption, and the null
// owner lets ShowBox pick the active window.
int AfxMessageBox(LPCSTR text, UINT type, UINT) {
  std::string title;
  {
    kiv::MutexLock lock(kiv::ui::g_mutex);
    title = kiv::ui::g_title;
  }
  return MessageBoxA(nullptr, text, title.c_str(), type);
}

int AfxMessageBox(const std::string& text, UINT type, UINT helpId) { return AfxMessageBox(text.c_str(), type, helpId); }
