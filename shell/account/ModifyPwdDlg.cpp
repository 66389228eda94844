/*
 * Runs the password-change dialog: Confirm reads and checks the three edits, builds the request
 * with ChangeUrl and hands one GET to a worker through RunOnWorker, whose reply OnReply receives
 * on the UI thread. OnReply maps the reply's exact text to a status line and, for a taken change,
 * updates g_LoginPassword and the saved login. changing_ blocks a second Confirm while a request
 * is out; changed_ makes every cancel end with IDOK.
 */
#include "shell/account/ModifyPwdDlg.h"

#include <cstdlib>
#include <utility>

#include "data/HttpClient.h"
#include "data/RegistrySettings.h"
#include "data/ServerConfig.h"
#include "data/UrlEncodeUtf8.h"
#include "data/UrlEscape.h"
#include "platform/core/PaintBuffered.h"
#include "platform/gdi/BitmapBlit.h"
#include "platform/gdi/Canvas.h"
#include "platform/gdi/Resources.h"
#include "platform/post/RunOnWorker.h"
#include "platform/sys/GbkText.h"
#include "platform/ui/MessageBox.h"
#include "shell/account/AccountIds.h"
#include "shell/controls/KivDesk_Button.h"
#include "shell/login/AnsiToUtf8.h"
#include "shell/login/LoginGlobals.h"
#include "shell/look/KivUiTheme.h"
#include "shell/look/ShellIds.h"

namespace {

// The worker's half: one GET of the change's URL. It reads nothing of the
// dialog.
std::unique_ptr<PasswordChangeReply> ChangePassword(const std::string& url, const std::string& newPassword) {
  auto reply = std::make_unique<PasswordChangeReply>();
  DWORD error = 0;
  // The error code is dropped; only success or failure reaches OnReply.
  reply->fetched = HttpGetText(url, nullptr, reply->text, error) != 0;
  // The sent password travels with the reply, so OnReply keeps what was sent even if the fields
  // changed since.
  reply->newPassword = newPassword;
  return reply;
}

// A bitmap that failed to load counts as 0 by 0 in layout and drawing.
CSize PwdSkinSize(CBitmap& bitmap) { return bitmap.GetSafeHandle() ? bitmap.GetSize() : CSize(0, 0); }

}  // namespace

CModifyPwdDlg::CModifyPwdDlg(CWnd* parent) : CDialogEx(kIddModifyPassword, parent) {}

CModifyPwdDlg::~CModifyPwdDlg() = default;

std::string CModifyPwdDlg::ChangeUrl(const std::string& authority, const std::string& userName,
                                     const std::string& oldPassword, const std::string& newPassword) {
  // Only the user name is converted to UTF-8 and percent-encoded; the passwords go through
  // UrlEscapeText as they are.
  const std::string utf8 = AnsiToUtf8(userName);
  std::string name;
  UrlEncodeUtf8(name, utf8.data(), static_cast<int>(utf8.size()));
  return "http://" + authority + kPasswordChangePath + name + "&password=" + UrlEscapeText(oldPassword) +
         "&newpassword=" + UrlEscapeText(newPassword);
}

void CModifyPwdDlg::DoDataExchange(CDataExchange* dx) {
  CDialogEx::DoDataExchange(dx);
  DDX_Text(dx, kIdcOldPassword, oldPassword_);
  DDX_Text(dx, kIdcNewPassword, newPassword_);
  DDX_Text(dx, kIdcRepeatPassword, newPasswordAgain_);
}

bool CModifyPwdDlg::MakeButton(std::unique_ptr<CKivDesk_Button>& button, UINT normal, UINT active, int id,
                               const CRect& rect) {
  button = std::make_unique<CKivDesk_Button>(normal, active);
  if (!button->Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, rect, this, static_cast<UINT>(id))) {
    button.reset();
    return false;
  }
  button->EnableHover(TRUE);
  return true;
}

BOOL CModifyPwdDlg::OnInitDialog() {
  CDialogEx::OnInitDialog();
  titleBand_.LoadBitmap(kIdbTitleBand);
  // The edit brush exists only when its bitmap loaded.
  if (editBack_.LoadBitmap(kIdbLoginEditBack)) editBrush_.CreatePatternBrush(&editBack_);
  logo_.LoadBitmap(kIdbTitleLogo);
  body_.LoadBitmap(kIdbDialogBody);
  font_.CreateFontIndirect(&UiTheme().lfNormal);
  backBrush_.CreateSolidBrush(kBack);

  CRect client;
  GetClientRect(&client);
  const CSize close = kiv::gdi::ResourceBitmapSize(kIdbTitleCloseNormal);
  const CSize ok = kiv::gdi::ResourceBitmapSize(kIdbOkButton);
  const CSize cancel = kiv::gdi::ResourceBitmapSize(kIdbCancelButton);
  // The close button at the title band's right end; the two others centred
  // in a row 20 pixels above the bottom.
  const int rowTop = client.bottom - 20 - static_cast<int>(ok.cy);
  // OK ends 10 pixels left of centre, Cancel starts 10 right: width 400 with an 80-wide OK gives
  // 110 to 190 and Cancel from 210.
  const int okLeft = client.Width() / 2 - static_cast<int>(ok.cx) - 10;
  const int cancelLeft = client.Width() / 2 + 10;
  // Any missing bitmap or failed button ends the dialog; changed_ is still false, so OnCancel
  // answers as the base does.
  if (close.cx == 0 || ok.cx == 0 || cancel.cx == 0 ||
      !MakeButton(close_, kIdbTitleCloseNormal, kIdbTitleCloseActive, kIdcDialogClose,
                  CRect(client.right - 5 - close.cx, 1, client.right - 5, close.cy + 1)) ||
      !MakeButton(confirm_, kIdbOkButton, kIdbOkButton, kIdcDialogAccept,
                  CRect(okLeft, rowTop, okLeft + ok.cx, rowTop + ok.cy)) ||
      !MakeButton(cancel_, kIdbCancelButton, kIdbCancelButton, kIdcDialogDecline,
                  CRect(cancelLeft, rowTop, cancelLeft + cancel.cx, rowTop + cancel.cy))) {
    ::MessageBox(m_hWnd, "程序资源错误!", UiTheme().strMsgCaption.c_str(), MB_OK);
    OnCancel();
    return FALSE;
  }
  return TRUE;
}

void CModifyPwdDlg::KeepInSavedLogin(const std::string& newPassword) {
  // The saved login is this user's with "记住密码" ticked: the next start
  // (and its automatic login) must send the new password, as the dialog's
  // note says it will.
  char saveKey[kSettingBufferSize] = {0};
  char userName[kSettingBufferSize] = {0};
  // Nothing is written unless "SaveKey" reads back as "1".
  if (!RegReadSetting("SaveKey", saveKey) || std::string(saveKey) != "1") return;
  // The saved name must match the logged-in one, case aside.
  if (!RegReadSetting("UserName", userName) || !kiv::EqualsNoCaseGbk(userName, g_LoginUserName)) return;
  RegWriteSetting("PassWord", newPassword.c_str());
}

// OnCtlColor colours this line by its text, so the text chosen also sets its colour.
void CModifyPwdDlg::SetStatus(const char* text) { SetDlgItemText(kIdcPasswordStatus, text); }

void CModifyPwdDlg::OnCancel() {
  // After a taken change every way out, close, Cancel or Esc, answers IDOK so the caller learns of
  // it.
  if (changed_) {
    EndDialog(IDOK);
    return;
  }
  CDialogEx::OnCancel();
}

void CModifyPwdDlg::Confirm() {
  if (changing_) return;  // its answer is on the way
  UpdateData(TRUE);
  // The old password is checked locally against the one used to log in; the new one has no local
  // format check, so two empty fields pass.
  if (oldPassword_ != g_LoginPassword) {
    SetStatus(kWrongOldPassword);
    return;
  }
  if (newPassword_ != newPasswordAgain_) {
    SetStatus(kPasswordsDiffer);
    return;
  }
  const std::string url = ChangeUrl(GetServerConfig().HttpAuthority(GetServerConfig().accountApiHost), g_LoginUserName,
                                    oldPassword_, newPassword_);
  const std::string newPassword = newPassword_;
  // The URL and a copy of the new password are captured by value, so the worker touches no member.
  if (kiv::RunOnWorker(
          this, [url, newPassword] { return ChangePassword(url, newPassword); }, &CModifyPwdDlg::OnReply)) {
    // changing_ is set only when the job was accepted; a refused job leaves the dialog as it was,
    // with no status.
    changing_ = true;
  }
}

void CModifyPwdDlg::OnReply(std::unique_ptr<PasswordChangeReply> reply) {
  // Cleared first, so every path, a null reply included, allows the next Confirm.
  changing_ = false;
  if (!reply) return;
  if (!reply->fetched) {
    // No answer, or a server's error (a change it could not keep): the
    // password stays, and the user is told so rather than left guessing.
    SetStatus(kChangeFailed);
    return;
  }
  // Exact text comparison: an answer with extra spaces, such as {"result": true}, falls to
  // kBadNewPassword.
  if (reply->text == "{\"result\":true}") {
    // g_LoginPassword, then the saved login, take the new password.
    g_LoginPassword = reply->newPassword;
    KeepInSavedLogin(reply->newPassword);
    // The dialog stays with the word on its status line; any way out then
    // ends it with IDOK.
    changed_ = true;
    SetStatus(kChanged);
  } else if (reply->text == "{\"wrong_password\":true}") {
    SetStatus(kWrongOldPassword);
  } else {
    SetStatus(kBadNewPassword);
  }
}

LRESULT CModifyPwdDlg::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_KIV_SELECT) {
    switch (static_cast<int>(wParam)) {
      case kIdcDialogClose:
      // Both go through the override, so they answer IDOK after a change.
      case kIdcDialogDecline: OnCancel(); break;
      case kIdcDialogAccept: Confirm(); break;
      default: break;
    }
    return 0;
  }
  return CDialogEx::OnMessage(msg, wParam, lParam);
}

BOOL CModifyPwdDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  // Typing in any of the three edits clears the status line, kChanged included; changed_ stays
  // set.
  if (HIWORD(wParam) == EN_CHANGE && (id == kIdcOldPassword || id == kIdcNewPassword || id == kIdcRepeatPassword)) {
    SetStatus("");
    return TRUE;
  }
  return CDialogEx::OnCommand(wParam, lParam);
}

HBRUSH CModifyPwdDlg::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
  HBRUSH brush = CDialogEx::OnCtlColor(dc, wnd, ctlColor);
  // Edits draw transparent text over the pattern brush of the edit skin.
  if (ctlColor == CTLCOLOR_EDIT) {
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(kEditText);
    return static_cast<HBRUSH>(editBrush_.GetSafeHandle());
  }
  if (ctlColor == CTLCOLOR_STATIC) {
    const bool status = wnd != nullptr && wnd->GetDlgCtrlID() == kIdcPasswordStatus;
    std::string shown;
    if (status) wnd->GetWindowText(shown);
    // Statics get kLabelText, except the status line: kChangedText while it reads kChanged,
    // kStatusText otherwise.
    dc->SetTextColor(!status ? kLabelText : shown == kChanged ? kChangedText : kStatusText);
    dc->SetBkColor(kBack);
    return static_cast<HBRUSH>(backBrush_.GetSafeHandle());
  }
  return brush;
}

LRESULT CModifyPwdDlg::OnNcHitTest(CPoint screenPoint) {
  CRect band;
  GetClientRect(&band);
  // With no band bitmap the caption area has zero height.
  band.bottom = band.top + static_cast<int>(PwdSkinSize(titleBand_).cy);
  ClientToScreen(&band);
  if (band.PtInRect(screenPoint)) return HTCAPTION;
  return CDialogEx::OnNcHitTest(screenPoint);
}

BOOL CModifyPwdDlg::OnEraseBkgnd(CDC*) {
  return TRUE;  // the paint covers every pixel
}

void CModifyPwdDlg::OnPaint() {
  kiv::PaintBuffered(this, [this](CDC& memory, const CRect& client) { Draw(memory, client); });
}

void CModifyPwdDlg::Draw(CDC& memory, const CRect& client) {
  memory.FillSolidRect(&client, kBack);

  const CSize band = PwdSkinSize(titleBand_);
  // Skins stretched from their first column: the band across the top, the
  // body piece across the bottom row.
  kiv::gdi::StretchBitmap(memory, titleBand_, CRect(0, 0, client.Width(), static_cast<int>(band.cy)), 1);
  const CSize body = PwdSkinSize(body_);
  // The body piece covers the bottom body height plus 10 pixels, full width.
  kiv::gdi::StretchBitmap(memory, body_,
                          CRect(0, client.bottom - static_cast<int>(body.cy) - 10, client.Width(), client.bottom), 1);
  kiv::gdi::DrawBitmap(memory, logo_, 0, 0);

  kiv::gdi::ScopedSelect font(memory, &font_);
  memory.SetBkMode(TRANSPARENT);
  memory.SetTextColor(kLabelText);
  // Centred in the band between the logo and the close button.
  CRect title(static_cast<int>(PwdSkinSize(logo_).cx), 0, client.Width(), static_cast<int>(band.cy));
  if (close_) {
    CRect closeRect;
    close_->GetWindowRect(&closeRect);
    // Width 400, a 60-wide logo and a 20-wide close button give a title from 60 to 375.
    title.right -= closeRect.Width() + 5;
  }
  memory.DrawText(kTitle, -1, &title, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  CWnd* status = GetDlgItem(kIdcPasswordStatus);
  CRect note(0, 0, client.Width(), 0);
  if (status != nullptr) {
    status->GetWindowRect(&note);
    ScreenToClient(&note);
    // The note sits 4 pixels below the status line, moved down by the line's own height.
    note.OffsetRect(0, note.Height() + 4);
  }
  memory.SetTextColor(0x999999);
  memory.DrawText(kNote, -1, &note, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
}

void CModifyPwdDlg::OnDestroy() {
  CDialogEx::OnDestroy();
  // Each button's window still alive is destroyed here; the button objects live until the dialog
  // object goes.
  for (auto* button : {&close_, &confirm_, &cancel_}) {
    if (*button && ::IsWindow((*button)->m_hWnd)) (*button)->DestroyWindow();
  }
}
