#include "desk/program/TerminateSink.h"

#include "platform/core/MessageLoop.h"
#include "platform/core/WinUser.h"
#include "shell/account/Kiv_Dlg_Login.h"
#include "shell/desk/DeskIds.h"
#include "shell/desk/RYKIVDeskDlg.h"

namespace kiv {

TerminateSink::~TerminateSink() {
  if (::IsWindow(m_hWnd)) DestroyWindow();
}

BOOL TerminateSink::Create() {
  if (!CreateEx(WS_EX_TOOLWINDOW, "KivTerminateSink", "", WS_POPUP, 0, 0, 0, 0, nullptr, 0)) return FALSE;
  self_.store(m_hWnd);
  return TRUE;
}

void TerminateSink::Post() {
  // A null handle would post to the calling thread's own queue.
  if (const HWND self = self_.load()) ::PostMessage(self, WM_KIV_TERMINATE_REQUEST, 0, 0);
}

void TerminateSink::OnDestroy() {
  self_.store(nullptr);
  CWnd::OnDestroy();
}

LRESULT TerminateSink::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg != WM_KIV_TERMINATE_REQUEST) return CWnd::OnMessage(msg, wParam, lParam);
  // A box or dialog open over the window would hold the close until the
  // user answered it: it ends first, answered as nothing (-1), and none
  // opens over the window any more. With neither window (a box between
  // the login and the main window) every box ends; the request is handed
  // on to the main window as it runs.
  if (main_ && ::IsWindow(main_->m_hWnd)) {
    EndModalLoopsOver(main_->m_hWnd);
    main_->PostMessage(WM_KIV_EXIT, 0, 0);
  } else if (login_ && ::IsWindow(login_->m_hWnd)) {
    EndModalLoopsOver(login_->m_hWnd);
    login_->PostMessage(WM_CLOSE, 0, 0);
  } else {
    EndModalLoopsOver(nullptr);
  }
  return 0;
}

}  // namespace kiv
