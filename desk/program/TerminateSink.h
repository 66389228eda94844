// What TERM and INT mean to the terminal: the window that shows is closed
// as its close button closes it. The main dialog gets WM_KIV_EXIT (its
// title bar's close: the placement and notices written to system.ini, then
// the dialog ends and the program takes its exit steps); the login dialog,
// while it shows, is closed (the program then ends as after a cancelled
// login). A request that comes while neither window exists is remembered
// by TerminateRequests, and start-up hands it on with Repeat once the next
// window is about to run. A message box or dialog open over the window (the
// login's "无法连接服务器", the settings notice between the login and the
// main window) ends first, as if nobody answered it, so that nothing waits
// for a user who is not there.
//
// The sink is a hidden window of its own: the signal watcher's thread only
// posts to it (Post), and the decision is made here, on the UI thread, from
// whatever loop runs, modal ones included.
//
// Ownership: start-up makes it on its stack before the login, tells it the
// dialogs as they are made and destroys it before them. Post from any
// thread; everything else on the UI thread.
#pragma once

#include <atomic>

#include "platform/core/Wnd.h"

class CKiv_Dlg_Login;
class CRYKIVDeskDlg;

namespace kiv {

class TerminateSink : public CWnd {
 public:
  TerminateSink() = default;
  ~TerminateSink() override;

  // Makes the hidden window. FALSE when it could not be made.
  BOOL Create();
  // The dialogs to close; null when there is none (yet, or any more).
  void SetLogin(CKiv_Dlg_Login* login) { login_ = login; }
  void SetMainDialog(CRYKIVDeskDlg* dialog) { main_ = dialog; }
  // From the signal watcher's thread: a request to end.
  void Post();
  // UI thread: hands on a request that came while no window showed; it is
  // acted on once the dialog about to run has its window.
  void Repeat() { Post(); }

 protected:
  LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void OnDestroy() override;

 private:
  // Posted by Post to the sink itself (0, 0): hand the request on.
  static constexpr UINT WM_KIV_TERMINATE_REQUEST = WM_USER + 0x0A14;

  std::atomic<HWND> self_{nullptr};
  CKiv_Dlg_Login* login_ = nullptr;
  CRYKIVDeskDlg* main_ = nullptr;
};

}  // namespace kiv
