/*
 * Paints the phone-binding reminder and turns clicks on its painted parts into dialog results.
 * OnInitDialog fills the seven text lines, loads the three skin bitmaps and five fonts, then sizes
 * the window to the background and centres it in the work area. Draw runs inside a buffered paint
 * and places the bitmaps and lines by kLineStyles. OnLButtonDown hit-tests the same button
 * positions Draw uses, so both must change together.
 */
#include "shell/account/Kiv_Dlg_PhoneBind.h"

#include "platform/core/PaintBuffered.h"
#include "platform/core/WinUser.h"
#include "platform/gdi/BitmapBlit.h"
#include "platform/gdi/Canvas.h"
#include "shell/account/AccountIds.h"

// Rows follow kLines' order; each font field indexes fonts_ (0 to 4), and x and y are client
// pixels.
const CKiv_Dlg_PhoneBind::LineStyle CKiv_Dlg_PhoneBind::kLineStyles[kLineCount] = {
    {95, 62, 0, 0x0000E2},  {95, 92, 1, 0x333333},   {95, 117, 1, 0x333333},  {95, 157, 2, 0x777777},
    {95, 177, 2, 0x777777}, {253, 176, 3, 0xD18500}, {313, 174, 4, 0xD18500},
};

CKiv_Dlg_PhoneBind::CKiv_Dlg_PhoneBind(CWnd* parent) : CDialog(kIddPhoneBind, parent) {}

CKiv_Dlg_PhoneBind::~CKiv_Dlg_PhoneBind() = default;

BOOL CKiv_Dlg_PhoneBind::OnInitDialog() {
  CDialog::OnInitDialog();
  static const char* const kLines[kLineCount] = {
      "您的账户还未与手机绑定！",
      "衡弈正在进行客户系统升级，为提升您的账户安全，提供更",
      "全面的投资服务，需要绑定您的手机号码才能正常使用。",
      "请及时绑定用户本人手机，以避免造成不必要的损失！",
      "如有问题请马上和我们联系，",
      "联系电话：",
      kServiceNumber,
  };
  for (int i = 0; i < kLineCount; ++i) lines_[i] = kLines[i];
  if (background_.LoadBitmap(kIdbPhoneBindBackground)) backgroundSize_ = background_.GetSize();
  if (firstButton_.LoadBitmap(kIdbPhoneBindFirstButton)) firstButtonSize_ = firstButton_.GetSize();
  if (secondButton_.LoadBitmap(kIdbPhoneBindSecondButton)) secondButtonSize_ = secondButton_.GetSize();
  for (int i = 0; i < 5; ++i) {
    fonts_[i].CreateFont(kFontHeights[i], 0, 0, 0, kFontWeights[i], 0, 0, 0, 0, 0, 0, 0, 32, "宋体");
  }
  CRect work;
  ::SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  const int width = static_cast<int>(backgroundSize_.cx);
  const int height = static_cast<int>(backgroundSize_.cy);
  // One pixel less high than the picture, as the notice always was.
  MoveWindow(work.left + (work.Width() - width) / 2, work.top + (work.Height() - height) / 2, width, height - 1);
  return TRUE;
}

BOOL CKiv_Dlg_PhoneBind::OnEraseBkgnd(CDC*) {
  return TRUE;  // the paint covers every pixel
}

void CKiv_Dlg_PhoneBind::OnPaint() {
  kiv::PaintBuffered(this, [this](CDC& memory, const CRect& client) { Draw(memory, client); });
}

void CKiv_Dlg_PhoneBind::Draw(CDC& memory, const CRect& client) {
  memory.FillSolidRect(&client, kBody);
  kiv::gdi::DrawBitmap(memory, background_, 0, 0);
  // Button positions hang off the client's right and bottom edges: with right 400, bottom 250 and
  // a first button 80 wide, the first sits at (180, 200) and the second at (280, 200).
  kiv::gdi::DrawBitmap(memory, firstButton_, client.right - kFirstButtonLeft, client.bottom - kButtonTop);
  kiv::gdi::DrawBitmap(memory, secondButton_, client.right - kSecondButtonLeft + static_cast<int>(firstButtonSize_.cx),
                       client.bottom - kButtonTop);
  memory.SetBkMode(OPAQUE);
  memory.SetBkColor(kBody);
  // Each line selects its own font; the DC's comes back at the end.
  kiv::gdi::ScopedSelect font(memory, &fonts_[0]);
  for (int i = 0; i < kLineCount; ++i) {
    const LineStyle& style = kLineStyles[i];
    memory.SelectObject(&fonts_[style.font]);
    memory.SetTextColor(style.colour);
    memory.TextOut(style.x, style.y, lines_[i]);
  }
}

void CKiv_Dlg_PhoneBind::OnLButtonDown(UINT flags, CPoint point) {
  CRect client;
  GetClientRect(&client);
  const int buttonTop = client.bottom - kButtonTop;
  const int firstLeft = client.right - kFirstButtonLeft;
  // The comparisons are strict, so a button's edge pixels fall through to the next test and
  // finally to dragging.
  if (point.x > firstLeft && point.x < firstLeft + firstButtonSize_.cx && point.y > buttonTop &&
      point.y < buttonTop + firstButtonSize_.cy) {
    OnOK();
    return;
  }
  const int secondLeft = client.right - kSecondButtonLeft + static_cast<int>(firstButtonSize_.cx);
  if (point.x > secondLeft && point.x < secondLeft + secondButtonSize_.cx && point.y > buttonTop &&
      point.y < buttonTop + secondButtonSize_.cy) {
    OnCancel();
    return;
  }
  // The background's close cross.
  if (point.x > client.right - 23 && point.x < client.right - 14 && point.y > client.top + 7 &&
      point.y < client.top + 16) {
    OnCancel();
    return;
  }
  CDialog::OnLButtonDown(flags, point);
  CPoint screen = point;
  ClientToScreen(&screen);
  // Posting WM_NCLBUTTONDOWN with HTCAPTION makes the system treat the press as one on a title
  // bar, which drags this borderless window.
  PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(screen.x, screen.y));
}
