/*
 * Drives the skinned login dialog. OnInitDialog loads the skins, sizes and shapes the window,
 * places the edits, restores stored settings, computes the layout rectangles, then creates the
 * buttons and the busy bar from them; that order matters, because each step reads what the one
 * before it set. A login runs on a thread started by StartLoginThread, and its result returns as
 * WM_KIV_LOGIN_* messages to OnMessage. loginRunning_ keeps a second login from starting
 * meanwhile. Painting is buffered, and the content is redrawn only when m_bRepaint is set.
 */
#include "shell/account/Kiv_Dlg_Login.h"

#include <algorithm>
#include <ctime>
#include <utility>

#include "data/Congfig.h"
#include "data/RegistrySettings.h"
#include "data/ServerConfig.h"
#include "net/NetService.h"
#include "platform/core/PaintBuffered.h"
#include "platform/gdi/BitmapBlit.h"
#include "platform/gdi/Rgn.h"
#include "platform/sys/BeijingTime.h"
#include "platform/sys/Clock.h"
#include "platform/sys/GbkText.h"
#include "platform/sys/Shell.h"
#include "platform/ui/Edit.h"
#include "platform/ui/MessageBox.h"
#include "requests/RequestProcedures.h"
#include "shell/account/AccountIds.h"
#include "shell/account/Kiv_Dlg_PhoneBind.h"
#include "shell/account/MZSMDlg.h"
#include "shell/controls/KivDesk_Button.h"
#include "shell/controls/NDProgressCtrl.h"
#include "shell/login/LoginGlobals.h"
#include "shell/login/WebLogin.h"
#include "shell/look/KivUiScale.h"
#include "shell/look/KivUiTheme.h"
#include "shell/look/ShellIds.h"

namespace {

// Without a scale object the value is rounded to the nearest unit by adding 0.5 and truncating:
// 2.4 gives 2, 2.5 gives 3.
int LoginScaleX(float v) {
  const KivUiScale* scale = GetUiScale();
  return scale ? scale->ScaleX(v) : static_cast<int>(v + 0.5f);
}

int LoginScaleY(float v) {
  const KivUiScale* scale = GetUiScale();
  return scale ? scale->ScaleY(v) : static_cast<int>(v + 0.5f);
}

// A bitmap's size multiplied by the scale factors, truncated toward zero.
CSize LoginScaled(CBitmap& bitmap) {
  // A bitmap with no handle measures 0 x 0, so optional skins that failed to load take up no
  // space.
  const CSize size = bitmap.GetSafeHandle() ? bitmap.GetSize() : CSize(0, 0);
  // Truncates rather than rounds: 30 px at a factor of 1.25 gives 37, not 38.
  return CSize(static_cast<int>(static_cast<float>(size.cx) * UiScaleX()),
               static_cast<int>(static_cast<float>(size.cy) * UiScaleY()));
}

// A registry value; false when it is absent or cannot be read.
bool ReadLoginSetting(const char* name, std::string* value) {
  // The buffer starts zeroed, and on failure *value is left as it was.
  char buffer[kSettingBufferSize] = {0};
  if (!RegReadSetting(name, buffer)) return false;
  *value = buffer;
  return true;
}

constexpr const char* kUserLabel = "用户名：";
constexpr const char* kPasswordLabel = "密    码：";
constexpr const char* kSavePasswordCaption = "记住密码";
constexpr const char* kAutoLoginCaption = "自动登录";

}  // namespace

CKiv_Dlg_Login::CKiv_Dlg_Login(CCongfig& config, CNetService& net, CWnd* parent)
    : CDialog(kIddLogin, parent), config_(config), net_(net) {
  m_hIcon = ::LoadIcon(nullptr, MAKEINTRESOURCE(kIdiLogin));
  if (KivUiScale* scale = GetUiScale()) {
    // The screen size reaches the scale object before OnInitDialog computes any scaled value.
    scale->SetScreen(::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
  }
}

CKiv_Dlg_Login::~CKiv_Dlg_Login() = default;

bool CKiv_Dlg_Login::CheckAccountPrefix(const std::string& userName) {
  size_t start = 0;
  // Skips leading spaces and \t through \r. start never passes size(), so the subtraction below
  // cannot wrap.
  while (start < userName.size() && (userName[start] == ' ' || (userName[start] >= '\t' && userName[start] <= '\r'))) {
    ++start;
  }
  // At least two characters must follow the blanks: " R" gives false, "  ry12" gives true.
  if (userName.size() - start < 2) return false;
  const char first = userName[start], second = userName[start + 1];
  // The first two characters must be R and Y, in either case.
  return (first == 'R' || first == 'r') && (second == 'Y' || second == 'y');
}

int CKiv_Dlg_Login::Box(const char* text, UINT type) {
  return ::MessageBox(m_hWnd, text, UiTheme().strMsgCaption.c_str(), type);
}

void CKiv_Dlg_Login::ResourceError(const char* text) {
  // Shows the message and then cancels; every caller returns failure right after.
  Box(text);
  OnCancel();
}

void CKiv_Dlg_Login::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Text(dx, kIdcLoginPassword, m_strPassword);
  DDX_Text(dx, kIdcLoginUserName, m_strUserName);
}

BOOL CKiv_Dlg_Login::OnInitDialog() {
  CDialog::OnInitDialog();
  SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
  SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));

  // These five skins are required. The || stops at the first failed load, and any failure closes
  // the dialog.
  if (!background_.LoadBitmap(kIdbLoginBackground) || !topEdge_.LoadBitmap(kIdbLoginTopEdge) ||
      !sideEdge_.LoadBitmap(kIdbLoginSideEdge) || !loginSkin_.LoadBitmap(kIdbLoginButton) ||
      !editBack_.LoadBitmap(kIdbLoginEditBack)) {
    ResourceError("程序资源错误!");
    return FALSE;
  }
  // These skins are optional: a failed load leaves an empty bitmap, which LoginScaled measures as
  // 0 x 0.
  checked_.LoadBitmap(kIdbLoginChecked);
  unchecked_.LoadBitmap(kIdbLoginUnchecked);
  editFrame_.LoadBitmap(kIdbLoginEditFrame);
  picture_.LoadBitmap(kIdbLoginPicture);
  rule_.LoadBitmap(kIdbLoginRule);

  // Centred in the work area, 270 wide (scaled), the width its background
  // and bottom edge bitmaps are drawn at, and as high as the background.
  const int width = LoginScaleX(270);
  // The height comes from the scaled background, so the window is exactly as tall as the
  // background picture.
  const int height = LoginScaled(background_).cy;
  CRect work;
  ::SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  // Centred in the work area: for a work area from 0 to 1920 and a width of 270, the left edge is
  // at 825.
  MoveWindow(work.left + (work.Width() - width) / 2, work.top + (work.Height() - height) / 2, width, height);
  // ApplyRegion reads the client rectangle, so it has to follow MoveWindow.
  ApplyRegion();

  // The edits are painted with this pattern brush, which OnCtlColor returns for every control.
  editBrush_.CreatePatternBrush(&editBack_);
  editFont_.CreateFontIndirect(&UiTheme().lfSmall);

  CRect client;
  GetClientRect(&client);
  // The edits must be placed before Layout, which reads their rectangles.
  if (!PlaceEdits(client)) return FALSE;

  CBitmap closeSkin;
  // The normal skin is loaded into a local bitmap only to measure the button; the button loads its
  // own skins.
  const CSize close = closeSkin.LoadBitmap(kIdbLoginCloseNormal) ? LoginScaled(closeSkin) : CSize(0, 0);
  // The close button's right edge sits 1 unit plus the side edge's width inside the client's right
  // edge.
  const int closeRight = client.right - LoginScaleX(1) - LoginScaled(sideEdge_).cx;
  closeButton_ = std::make_unique<CKivDesk_Button>(kIdbLoginCloseNormal, kIdbLoginCloseActive);
  // A zero width, meaning the normal skin did not load, counts as a failure, the same as a failed
  // Create.
  if (close.cx == 0 ||
      !closeButton_->Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW,
                            CRect(closeRight - close.cx, 0, closeRight, close.cy), this, kIdcLoginClose)) {
    closeButton_.reset();
    ResourceError("程序资源错误！");
    return FALSE;
  }
  closeButton_->EnableHover(TRUE);

  // This has to follow PlaceEdits, which writes the hint into the user-name box; a stored name
  // then overwrites that hint.
  ApplyStoredLogin();

  // Layout fills rcBusyArea_ and rcLoginArea_, which the busy bar and login button below are
  // created in.
  Layout();
  m_pBusyBar = std::make_unique<CNDProgressCtrl>();
  // A busy bar that fails to create is not fatal. It runs over 0..1000 and stays hidden until
  // StartBusy.
  if (m_pBusyBar->Create(WS_CHILD | WS_VISIBLE | PBS_SMOOTH, rcBusyArea_, this, kIdcLoginBusyBar)) {
    m_pBusyBar->ModifyStyleEx(WS_EX_STATICEDGE, 0);
    m_pBusyBar->SetRangeMax(1000);
    m_pBusyBar->ShowWindow(SW_HIDE);
  }
  // The same skin for both states, so the login button does not change on hover.
  loginButton_ = std::make_unique<CKivDesk_Button>(kIdbLoginButton, kIdbLoginButton);
  if (!loginButton_->Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, rcLoginArea_, this, kIdcLoginButton)) {
    loginButton_.reset();
    ResourceError("程序资源错误！");
    return FALSE;
  }
  return TRUE;
}

bool CKiv_Dlg_Login::PlaceEdits(const CRect& client) {
  // The boxes start at a third of the client width. Their right edge centres a frame-wide span:
  // for a 270 px client and a 200 px frame, right = 270 - 35 = 235.
  const int left = client.Width() / 3;
  const int right = client.right - (client.right - LoginScaled(editFrame_).cx - client.left) / 2;
  // The first box starts 16 units above the client's vertical middle.
  const int top = client.Height() / 2 - LoginScaleY(16);
  const int boxHeight = LoginScaled(editBack_).cy;
  CWnd* user = GetDlgItem(kIdcLoginUserName);
  CWnd* hint = GetDlgItem(kIdcLoginPasswordHint);
  CWnd* password = GetDlgItem(kIdcLoginPassword);
  if (user == nullptr || hint == nullptr || password == nullptr) {
    ResourceError("程序资源错误!");
    return false;
  }
  user->MoveWindow(left, top, right - left, boxHeight);
  user->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(static_cast<HFONT>(editFont_)), TRUE);
  user->SetWindowText(kUserNameHint);
  // The placeholder and the real password box share one rectangle, 12 units below the user box;
  // only one of them is shown at a time.
  const int passwordTop = top + boxHeight + LoginScaleY(12);
  hint->MoveWindow(left, passwordTop, right - left, boxHeight);
  hint->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(static_cast<HFONT>(editFont_)), TRUE);
  hint->SetWindowText(kPasswordHint);
  hint->ShowWindow(SW_SHOW);
  password->MoveWindow(left, passwordTop, right - left, boxHeight);
  password->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(static_cast<HFONT>(editFont_)), TRUE);
  password->ShowWindow(SW_HIDE);
  return true;
}

void CKiv_Dlg_Login::ApplyStoredLogin() {
  CWnd* user = GetDlgItem(kIdcLoginUserName);
  CWnd* hint = GetDlgItem(kIdcLoginPasswordHint);
  CWnd* password = GetDlgItem(kIdcLoginPassword);
  std::string stored;
  if (ReadLoginSetting("UserName", &stored)) user->SetWindowText(stored.c_str());
  // SaveKey must read exactly "1" for the saved password to be shown; an empty saved password
  // keeps the placeholder.
  if (ReadLoginSetting("SaveKey", &stored) && stored == "1") {
    m_bSavePassword = TRUE;
    if (ReadLoginSetting("PassWord", &stored) && !stored.empty()) {
      hint->ShowWindow(SW_HIDE);
      password->ShowWindow(SW_SHOW);
      password->SetWindowText(stored.c_str());
    }
  }
  // UpdateData(TRUE) copies the boxes into m_strUserName and m_strPassword, so the check below
  // sees the restored password. With no stored name, m_strUserName holds the hint text.
  UpdateData(TRUE);
  if (ReadLoginSetting("AutoLogin", &stored) && stored == "1") {
    m_bAutoLogin = TRUE;
    // Only a saved password logs in by itself: without one the login could
    // only be refused, at every start. The tick stays for the user's login.
    if (!m_strPassword.empty()) SetTimer(LOGIN_TIMER_AUTO, kAutoLoginMs);
  }
  user->Invalidate();
  user->UpdateWindow();
  // m_strLoginName takes whatever the user box shows after the restore.
  user->GetWindowText(m_strLoginName);
}

void CKiv_Dlg_Login::ApplyRegion() {
  CRect client;
  GetClientRect(&client);
  // At scale 1 the shape is the client minus 7 px at top and bottom, joined with the client minus
  // 7 px at left and right; 14 x 14 ellipses then round the corners.
  const int dx = LoginScaleX(7), dy = LoginScaleY(7);
  const int ex = LoginScaleX(14), ey = LoginScaleY(14);
  CRgn shape, part;
  // The client less 7 units at top and bottom, and less 7 at left and
  // right, with the corners filled by ellipses: curved with a radius of 7.
  shape.CreateRectRgn(client.left, client.top + dy, client.right, client.bottom - dy);
  part.CreateRectRgn(client.left + dx, client.top, client.right - dx, client.bottom);
  shape.CombineRgn(&shape, &part, RGN_OR);
  const RECT ellipses[] = {
      {client.left, client.top, client.left + ex, client.top + ey},
      {client.right - ex, client.top, client.right, client.top + ey},
      {client.left, client.bottom - ey, client.left + ex, client.bottom},
      {client.right - LoginScaleX(13), client.bottom - LoginScaleY(10), client.right + LoginScaleX(1),
       client.bottom + LoginScaleY(1)},
  };
  for (const RECT& e : ellipses) {
    CRgn corner;
    corner.CreateEllipticRgnIndirect(&e);
    shape.CombineRgn(&shape, &corner, RGN_OR);
  }
  SetWindowRgn(shape, TRUE);
}

void CKiv_Dlg_Login::Layout() {
  CRect client;
  GetClientRect(&client);
  CDC dc;
  // A memory DC that holds the edit font, used to measure the label and caption text.
  dc.CreateCompatibleDC(nullptr);
  kiv::gdi::ScopedSelect font(dc, &editFont_);
  const CSize labelText = dc.GetTextExtent(kUserLabel);
  const CSize captionText = dc.GetTextExtent(kSavePasswordCaption);

  CRect user, password;
  GetDlgItem(kIdcLoginUserName)->GetWindowRect(&user);
  ScreenToClient(&user);
  GetDlgItem(kIdcLoginPassword)->GetWindowRect(&password);
  ScreenToClient(&password);

  // The labels left of the boxes, each box's frame behind label and box.
  const int labelLeft = user.left - labelText.cx - LoginScaleX(4);
  rcUserLabel_ = CRect(labelLeft, user.top, user.left, user.bottom);
  rcPasswordLabel_ = CRect(labelLeft, password.top, password.left, password.bottom);
  // The frame is at least as tall as the box and centred on it: a 30 px frame around a 22 px box
  // starts 4 px above it, 6 units left of the labels and 2 units right of the box.
  const int frameHeight = std::max<int>(LoginScaled(editFrame_).cy, user.Height());
  auto frame = [&](const CRect& box) {
    const int top = box.top - (frameHeight - box.Height()) / 2;
    return CRect(labelLeft - LoginScaleX(6), top, box.right + LoginScaleX(2), top + frameHeight);
  };
  rcUserFrame_ = frame(user);
  rcPasswordFrame_ = frame(password);

  // The check boxes under the password's frame: "记住密码" at its left,
  // "自动登录" at its right.
  const CSize box = LoginScaled(checked_);
  // The check row sits 10 units under the password frame. Its width is the box, a 4-unit gap and
  // the measured width of "记住密码", and the two items are flush with the frame's left and right
  // edges.
  const int checkTop = rcPasswordFrame_.bottom + LoginScaleY(10);
  const int checkHeight = std::max<int>(box.cy, captionText.cy);
  const int checkWidth = box.cx + LoginScaleX(4) + captionText.cx;
  rcSavePassword_ = CRect(rcPasswordFrame_.left, checkTop, rcPasswordFrame_.left + checkWidth, checkTop + checkHeight);
  rcAutoLogin_ = CRect(rcPasswordFrame_.right - checkWidth, checkTop, rcPasswordFrame_.right, checkTop + checkHeight);

  // The login button right-aligned with the boxes, 10 units below the row.
  const CSize button = LoginScaled(loginSkin_);
  const int buttonTop = rcSavePassword_.bottom + LoginScaleY(10);
  // The login button's right edge lines up with the user box's right edge.
  rcLoginArea_ = CRect(user.right - button.cx, buttonTop, user.right, buttonTop + button.cy);
  // The busy bar is 9 units tall, starts 80 units above the bottom and is inset 50 units from each
  // side.
  rcBusyArea_ = CRect(LoginScaleX(50), client.bottom - LoginScaleY(80), client.right - LoginScaleX(50),
                      client.bottom - LoginScaleY(80) + LoginScaleY(9));

  // The picture centred between the title band and the boxes; the footer
  // and its rule at the bottom.
  const CSize picture = LoginScaled(picture_);
  const int band = LoginScaleY(30);
  // Centres the picture between the 30-unit band and a point 8 units above the user box: with
  // user.top 150 and an 80 px picture, the top is 30 + (150 - 8 - 30 - 80) / 2 = 46.
  const int pictureTop = band + (user.top - LoginScaleY(8) - band - picture.cy) / 2;
  rcPicture_ = CRect(CPoint((client.Width() - picture.cx) / 2, pictureTop), picture);
  // The footer is 20 units tall and ends 16 units above the bottom.
  rcFooter_ = CRect(client.left, client.bottom - LoginScaleY(36), client.right, client.bottom - LoginScaleY(16));
}

bool CKiv_Dlg_Login::InHotArea(const CPoint& client) const {
  // Clicks in these areas act on the dialog; OnNcHitTest makes the rest of the client drag the
  // window.
  return rcSavePassword_.PtInRect(client) || rcAutoLogin_.PtInRect(client) || rcLoginArea_.PtInRect(client) ||
         rcBusyArea_.PtInRect(client);
}

// --- Logging in --------------------------------------------------------------

void CKiv_Dlg_Login::OnOK() {
  // A second OK while a login is running is ignored.
  if (loginRunning_) return;  // its result is on the way
  UpdateData(TRUE);
  // The placeholder text counts as no name.
  if (m_strUserName.empty() || m_strUserName == kUserNameHint) {
    Box("请输入用户名!");
    GetDlgItem(kIdcLoginUserName)->SetFocus();
    return;
  }
  if (m_strPassword.empty()) {
    Box("请输入密码!");
    ShowPasswordBox();
    return;
  }
  if (!CheckAccountPrefix(m_strUserName)) {
    ::MessageBox(m_hWnd, "该账号不支持此版本登录！", "翠溪证券投顾咨询", MB_OK);
    return;
  }
  // The timer is killed before the login starts, so a pending automatic login cannot start a
  // second one.
  if (m_pBusyBar) m_pBusyBar->StartBusy();
  KillTimer(LOGIN_TIMER_AUTO);
  StartLogin();
  CWnd* user = GetDlgItem(kIdcLoginUserName);
  user->Invalidate();
  user->UpdateWindow();
  user->GetWindowText(m_strLoginName);
}

void CKiv_Dlg_Login::StartLogin() {
  const ServerConfig servers = GetServerConfig();
  auto job = std::make_unique<WebLoginJob>();
  job->hwnd = m_hWnd;
  job->userName = m_strUserName;
  job->password = m_strPassword;
  job->webAuthority = servers.HttpAuthority(servers.accountWebHost);
  job->rootAuthority = servers.HttpAuthority(servers.accountRootHost);
  job->config = &config_;
  // loginRunning_ is true only if the thread started; otherwise StopLogin clears the busy bar at
  // once.
  loginRunning_ = StartLoginThread(std::move(job));
  if (!loginRunning_) StopLogin();
}

void CKiv_Dlg_Login::StopLogin() {
  loginRunning_ = false;
  if (m_pBusyBar) m_pBusyBar->StopBusy();
}

void CKiv_Dlg_Login::OnTimer(UINT_PTR id) {
  // Other timers go to the base class.
  if (id != LOGIN_TIMER_AUTO) {
    CDialog::OnTimer(id);
    return;
  }
  // The automatic login is one-shot, so its timer is killed first.
  KillTimer(LOGIN_TIMER_AUTO);
  if (loginRunning_) return;
  if (!CheckAccountPrefix(m_strUserName)) {
    ::MessageBox(m_hWnd, "该账号不支持此版本登录！", "翠溪证券投顾咨询", MB_OK);
    return;
  }
  // With the name and password read when the dialog opened, and no busy
  // bar; the dialog stays responsive meanwhile.
  StartLogin();
}

void CKiv_Dlg_Login::OnLoginSuccess(int pclogged) {
  StopLogin();
  if (m_bSavePassword) {
    RegWriteSetting("SaveKey", "1");
    // The saved name is case-folded, which is the form OnPasswordFocus compares against; without
    // saving, the name keeps the case as typed.
    m_strUserName = kiv::FoldCaseGbk(m_strUserName);
    RegWriteSetting("UserName", m_strUserName.c_str());
    RegWriteSetting("PassWord", m_strPassword.c_str());
  } else {
    RegWriteSetting("SaveKey", "0");
    // Not saving clears any stored password as well.
    RegWriteSetting("PassWord", "");
  }
  RegWriteSetting("AutoLogin", m_bAutoLogin ? "1" : "0");
  g_LoginUserName = m_strUserName;
  g_LoginPassword = m_strPassword;

  // The disclosure is shown when the last decimal digit is 0 or 1. The report then sends the value
  // with that digit set to 2: 31 gives 32, 40 gives 42.
  if (pclogged % 10 < 2) {
    CMZSMDlg disclosure(1, this);
    // Declining the disclosure cancels the login dialog, even though the login itself succeeded.
    if (disclosure.DoModal() != IDOK) {
      OnCancel();
      return;
    }
    const ServerConfig servers = GetServerConfig();
    // Unix time in whole seconds.
    const uint32_t now = static_cast<uint32_t>(kiv::CurrentClock().UnixTimeMs() / 1000);
    StartUserReport(
        UserModifyUrl(servers.HttpAuthority(servers.accountApiHost), m_strUserName, pclogged / 10 * 10 + 2, now));
  }
  // The user id is sent before the dialog closes with OK.
  kiv::SendLoginUserId(net_, g_LoginUserId.load());
  CDialog::OnOK();
}

void CKiv_Dlg_Login::OnLoginFailed(WPARAM why) {
  StopLogin();
  // An unreachable server gets its own message. Names starting with '1' are offered the
  // registration page in the browser; any other failure reports a wrong name or password.
  if (why == kLoginUnreachable) {
    Box("无法连接服务器");
  } else if (!m_strUserName.empty() && m_strUserName[0] == '1') {
    static const char kOldUser[] =
        "  老用户请注意! 重要通知! \n\n"
        "请用远澜社区的用户名和密码登录!\n\n"
        "是否转到远澜社区注册新用户?";
    if (Box(kOldUser, MB_YESNO | MB_ICONEXCLAMATION) == IDYES) {
      const ServerConfig servers = GetServerConfig();
      const std::string page = "http://" + servers.HttpAuthority(servers.accountWebHost) + kRegisterPath;
      ::ShellExecuteA(m_hWnd, "open", page.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    }
  } else {
    Box("错误的用户名或密码, \r\n请重新输入!");
  }
  // Focus goes back to the name box after every failure.
  GetDlgItem(kIdcLoginUserName)->SetFocus();
}

void CKiv_Dlg_Login::OnBindPhone() {
  StopLogin();
  CKiv_Dlg_PhoneBind reminder(this);
  // Only IDCANCEL from the reminder closes the login dialog; any other result leaves it open with
  // the login stopped.
  if (reminder.DoModal() == IDCANCEL) OnCancel();
}

LRESULT CKiv_Dlg_Login::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_KIV_LOGIN_OK: OnLoginSuccess(static_cast<int>(wParam)); return 0;
    case WM_KIV_LOGIN_FAILED: OnLoginFailed(wParam); return 0;
    case WM_KIV_LOGIN_BIND_PHONE: OnBindPhone(); return 0;
    case WM_KIV_SELECT:
      // wParam carries the id of the owner-drawn button that was pressed.
      if (wParam == static_cast<WPARAM>(kIdcLoginClose)) OnCancel();
      if (wParam == static_cast<WPARAM>(kIdcLoginButton)) OnOK();
      return 0;
    default: return CDialog::OnMessage(msg, wParam, lParam);
  }
}

// --- The password box and its placeholder --------------------------------------

void CKiv_Dlg_Login::ShowPasswordBox() {
  GetDlgItem(kIdcLoginPasswordHint)->ShowWindow(SW_HIDE);
  CWnd* password = GetDlgItem(kIdcLoginPassword);
  password->ShowWindow(SW_SHOW);
  // Giving the real box focus makes it send EN_SETFOCUS, which reaches OnPasswordFocus through
  // OnCommand.
  password->SetFocus();
}

void CKiv_Dlg_Login::OnPasswordFocus() {
  std::string typed, stored, password;
  GetDlgItem(kIdcLoginUserName)->GetWindowText(typed);
  // Nothing happens for an empty name box or when no name is stored.
  if (typed.empty() || !ReadLoginSetting("UserName", &stored)) return;
  // The saved password is filled in only when the typed name, case-folded, equals the stored name,
  // which was saved folded.
  if (stored == kiv::FoldCaseGbk(typed) && ReadLoginSetting("PassWord", &password)) {
    GetDlgItem(kIdcLoginPassword)->SetWindowText(password.c_str());
  }
}

BOOL CKiv_Dlg_Login::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Focus on the placeholder swaps in the real box; focus on the real box may fill in the saved
  // password.
  if (HIWORD(wParam) == EN_SETFOCUS) {
    if (LOWORD(wParam) == kIdcLoginPasswordHint) {
      ShowPasswordBox();
      return TRUE;
    }
    if (LOWORD(wParam) == kIdcLoginPassword) {
      OnPasswordFocus();
      return TRUE;
    }
  }
  return CDialog::OnCommand(wParam, lParam);
}

// --- Input -------------------------------------------------------------------

void CKiv_Dlg_Login::OnLButtonDown(UINT flags, CPoint point) {
  if (rcSavePassword_.PtInRect(point)) {
    // m_bRepaint makes the next paint redraw the content, and Invalidate(FALSE) asks for that
    // paint without erasing.
    m_bSavePassword = !m_bSavePassword;
    m_bRepaint = 1;
    Invalidate(FALSE);
  } else if (rcAutoLogin_.PtInRect(point)) {
    m_bAutoLogin = !m_bAutoLogin;
    KillTimer(LOGIN_TIMER_AUTO);  // a pending automatic login is off, either way
    m_bRepaint = 1;
    Invalidate(FALSE);
  }
  CDialog::OnLButtonDown(flags, point);
}

void CKiv_Dlg_Login::OnMouseMove(UINT flags, CPoint point) {
  if (rcSavePassword_.PtInRect(point) || rcAutoLogin_.PtInRect(point)) {
    ::SetCursor(::LoadCursor(nullptr, MAKEINTRESOURCE(kIdcHandCursor)));
  }
  CDialog::OnMouseMove(flags, point);
}

LRESULT CKiv_Dlg_Login::OnNcHitTest(CPoint screenPoint) {
  CRect client;
  GetClientRect(&client);
  CPoint point = screenPoint;
  ScreenToClient(&point);
  // Inside the client and outside the hot areas, HTCAPTION lets a drag anywhere move the window.
  if (client.PtInRect(point) && !InHotArea(point)) return HTCAPTION;  // dragged from anywhere else
  return CDialog::OnNcHitTest(screenPoint);
}

HBRUSH CKiv_Dlg_Login::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
  // The base class result is discarded: every control gets transparent text in kEditText and the
  // pattern brush.
  CDialog::OnCtlColor(dc, wnd, ctlColor);
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(kEditText);
  return static_cast<HBRUSH>(editBrush_.GetSafeHandle());
}

// --- Painting ----------------------------------------------------------------

BOOL CKiv_Dlg_Login::OnEraseBkgnd(CDC*) {
  return TRUE;  // the paint covers every pixel
}

void CKiv_Dlg_Login::OnPaint() {
  kiv::PaintBuffered(this, canvas_, [this](CDC& dc, const CRect&) {
    // When m_bRepaint is clear, the canvas keeps its last drawing and nothing is redrawn.
    if (canvas_.TakeNew()) m_bRepaint = 1;  // a new canvas holds nothing yet
    if (m_bRepaint) {
      DrawContent(dc);
      m_bRepaint = 0;
    }
  });
}

void CKiv_Dlg_Login::DrawContent(CDC& dc) {
  CRect client;
  GetClientRect(&client);
  // The background is stretched over the whole client first; everything after it paints on top.
  kiv::gdi::StretchBitmap(dc, background_, client);
  kiv::gdi::StretchBitmap(dc, picture_, rcPicture_);
  kiv::gdi::StretchBitmap(dc, editFrame_, rcUserFrame_);
  kiv::gdi::StretchBitmap(dc, editFrame_, rcPasswordFrame_);
  const CSize rule = LoginScaled(rule_);
  // The rule is centred horizontally, 6 units above the footer.
  kiv::gdi::StretchBitmap(dc, rule_,
                          CRect(CPoint((client.Width() - rule.cx) / 2, rcFooter_.top - LoginScaleY(6)), rule));

  kiv::gdi::ScopedSelect font(dc, &editFont_);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(kLabelText);
  dc.DrawText(kUserLabel, -1, &rcUserLabel_, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  dc.DrawText(kPasswordLabel, -1, &rcPasswordLabel_, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);

  const std::tm local = kiv::BeijingNow();
  // The footer's year is the current year in Beijing time; tm_year counts from 1900.
  const std::string footer = " " + std::to_string(local.tm_year + 1900) + "    " + "翠溪证券";
  dc.SetTextColor(kDimText);
  dc.DrawText(footer.c_str(), -1, &rcFooter_, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);

  // The check boxes: the ticked or unticked picture, the caption lit when
  // ticked.
  const std::pair<const CRect*, std::pair<BOOL, const char*>> boxes[] = {
      {&rcSavePassword_, {m_bSavePassword, kSavePasswordCaption}}, {&rcAutoLogin_, {m_bAutoLogin, kAutoLoginCaption}}};
  const CSize box = LoginScaled(checked_);
  for (const auto& item : boxes) {
    const CRect& area = *item.first;
    const bool ticked = item.second.first != FALSE;
    // Each check box is centred vertically in its row, and its caption starts 4 units to the right
    // of it.
    const int boxTop = area.top + (area.Height() - box.cy) / 2;
    kiv::gdi::StretchBitmap(dc, ticked ? checked_ : unchecked_, CRect(CPoint(area.left, boxTop), box));
    CRect caption(area.left + box.cx + LoginScaleX(4), area.top, area.right, area.bottom);
    // The caption is lit when ticked and dim when not.
    dc.SetTextColor(ticked ? kLabelText : kDimText);
    dc.DrawText(item.second.second, -1, &caption, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
}
