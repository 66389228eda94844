/*
 * Implements the updater's progress window and the worker thread that runs the update. A timer
 * fired after creation checks the installation and takes the lock, then StartRun starts a thread
 * that owns an UpdateJob. The worker reports only by posting to the window's handle. The window
 * stores what is posted and paints from those fields. The thread and the window share only the
 * workerEnded_ flag through a shared_ptr, so either can outlive the other. The destructor joins an
 * ended worker and detaches one still running.
 */
#include "updater/KivUpdateDlg.h"

#include <algorithm>
#include <chrono>
#include <system_error>
#include <utility>

#include "platform/core/MessageLoop.h"
#include "platform/core/PaintBuffered.h"
#include "platform/gdi/BitmapBlit.h"
#include "platform/gdi/Canvas.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Resources.h"
#include "platform/post/Posting.h"
#include "platform/sys/Trace.h"
#include "platform/ui/SystemMenu.h"
#include "updater/UpdateRun.h"
#include "updater/UpdateWindowHost.h"
#include "updater/UpdaterIds.h"

using namespace kiv;  // NOLINT: the room's ids

namespace {

// What the worker thread owns: the engine, and the host that reports to the
// window by its handle.
struct UpdateJob {
  // The engine gets its own copy of the options, and the host gets the window's handle and the
  // answerer.
  UpdateJob(UpdaterOptions options, HWND window, UpdatePromptAnswerer answerer)
      : engine(std::move(options)), host(window, std::move(answerer)), window(window) {}
  CKivUpdater engine;
  UpdateWindowHost host;
  HWND window;
};

void UpdateWorker(std::unique_ptr<UpdateJob> job, std::shared_ptr<std::atomic<bool>> ended, bool usable) {
  if (usable) {
    RunUpdate(job->engine, job->host);
  } else {
    ReportDamagedInstallation(job->host);
  }
  ::PostMessage(job->window, WM_KIV_UPDATE_DONE, 0, 0);
  // The job is freed before the flag is set, so an "ended" worker no longer holds its engine or
  // host when the window joins it.
  job.reset();
  ended->store(true);
}

}  // namespace

CKivUpdateDlg::CKivUpdateDlg(UpdaterOptions options, CWnd* parent)
    : CDialogEx(kIddKivUpdate, parent), options_(std::move(options)) {}

CKivUpdateDlg::~CKivUpdateDlg() {
  // DestroyWindow runs first so that no more posted messages reach a window being deleted.
  if (::IsWindow(m_hWnd)) DestroyWindow();
  if (!worker_.joinable()) return;
  // A run still going (its window closed under it) goes on alone: it owns
  // what it uses.
  if (workerEnded_->load()) {
    worker_.join();
  } else {
    // The detached thread keeps the job it owns and its own share of the flag, so it needs nothing
    // from this object.
    worker_.detach();
  }
}

BOOL CKivUpdateDlg::OnInitDialog() {
  CDialogEx::OnInitDialog();
  // The About item, when the program's table has its text.
  std::string about;
  const gdi::ResourceTable* table = gdi::GetResourceTable();
  // The About item is added only when the string loads and is not empty.
  if (table && table->LoadString(kIdsUpdateAbout, &about) && !about.empty()) {
    if (CMenu* menu = CMenu::FromHandle(::GetSystemMenu(m_hWnd, FALSE))) {
      menu->AppendMenu(MF_SEPARATOR);
      menu->AppendMenu(MF_STRING, kIdmUpdateAbout, about.c_str());
    }
  }
  icon_ = ::LoadIcon(nullptr, MAKEINTRESOURCE(kIdiKivUpdate));
  SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
  SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_));
  SetWindowText(kUpdateWindowText);
  title_.LoadBitmap(kIdbUpdateTitle);
  closeBox_.LoadBitmap(kIdbUpdateClose);
  barFull_.LoadBitmap(kIdbUpdateBarFull);
  barEmpty_.LoadBitmap(kIdbUpdateBarEmpty);
  // A bitmap that fails to load leaves its size at 0, so the close box then has no area.
  if (closeBox_.GetSafeHandle()) closeSize_ = closeBox_.GetSize();
  if (barFull_.GetSafeHandle()) barSize_ = barFull_.GetSize();
  font_.CreateFont(12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                   CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, 32, "宋体");
  staticBrush_.CreateSolidBrush(kUpdateBackground);
  SetDlgItemText(kIdcUpdateStatus, "");
  // The run is started from the timer, not here, so the dialog is fully made before the first
  // check.
  SetTimer(kUpdateStartTimer, kUpdateFirstTryMs);
  return TRUE;
}

std::string CKivUpdateDlg::StatusText() const {
  std::string text;
  GetDlgItemText(kIdcUpdateStatus, text);
  return text;
}

bool CKivUpdateDlg::WaitForRunEnd(DWORD ms) {
  if (!worker_.joinable()) return true;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  // This polls every 1 ms. On timeout it returns false without joining, and the thread stays
  // joinable.
  while (!workerEnded_->load()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  worker_.join();
  return true;
}

void CKivUpdateDlg::OnTimer(UINT_PTR id) {
  if (id != kUpdateStartTimer) {
    CDialogEx::OnTimer(id);
    return;
  }
  // The timer is stopped first so each attempt fires once. A retry sets it again.
  KillTimer(kUpdateStartTimer);
  // A folder that is no installation is told so and left as it was: the
  // lock (and temp/ for it) only once config.ini has been read.
  if (!lock_.Held()) {
    CKivUpdater probe(options_);
    if (!InstallationUsable(probe)) {
      StartRun(false);
      return;
    }
  }
  if (!lock_.TryAcquire(options_.programFolder)) {
    // Another updater runs on this folder: try again once a second.
    KivTrace("updater: another update holds %s; trying again\n", kUpdaterLockFile);
    SetTimer(kUpdateStartTimer, kUpdateRetryMs);
    return;
  }
  StartRun(true);
}

void CKivUpdateDlg::StartRun(bool usable) {
  // The thread owns the job; the window keeps the thread only to tell
  // whether it has ended and to join it.
  try {
    // If std::thread throws, the job already made is freed with its unique_ptr and worker_ stays
    // unjoinable, so RunStarted reports false.
    worker_ = std::thread(UpdateWorker, std::make_unique<UpdateJob>(options_, m_hWnd, answerer_), workerEnded_, usable);
  } catch (const std::system_error&) {
    DestroyWindow();  // no thread to be had: nothing was begun
  }
}

LRESULT CKivUpdateDlg::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_KIV_UPDATE_STATUS: {
      // AdoptPosted takes ownership of the string sent in wParam. A null pointer changes nothing.
      std::unique_ptr<std::string> text = AdoptPosted<std::string>(wParam);
      if (text) SetDlgItemText(kIdcUpdateStatus, text->c_str());
      return 0;
    }
    case WM_KIV_UPDATE_BAR: {
      // Widths are clamped, e.g. -3 becomes 0. Any wParam other than kUpdateTotalBarIndex sets the
      // file bar.
      const int width = std::clamp(static_cast<int>(lParam), 0, kUpdateBarWidth);
      (wParam == kUpdateTotalBarIndex ? totalBar_ : fileBar_) = width;
      // FALSE skips erasing, since the paint covers the whole client area.
      Invalidate(FALSE);
      return 0;
    }
    case WM_KIV_UPDATE_SHOW: ShowWindow(wParam ? SW_SHOW : SW_HIDE); return 0;
    case WM_KIV_UPDATE_DONE:
      // runFinished_ is set before DestroyWindow, so RunFinished is true once the window is gone.
      runFinished_ = true;
      DestroyWindow();
      return 0;
    default: return CDialogEx::OnMessage(msg, wParam, lParam);
  }
}

// --- Painting ----------------------------------------------------------------

BOOL CKivUpdateDlg::OnEraseBkgnd(CDC*) {
  return TRUE;  // the paint covers every pixel
}

void CKivUpdateDlg::DrawBar(CDC& dc, int top, int filledWidth) {
  kiv::gdi::DrawBitmap(dc, barEmpty_, kUpdateBarLeft, top);
  if (filledWidth > 0) {
    // The filled part is clipped to the bitmap's width, so a wider value draws the whole bar and
    // no more.
    kiv::gdi::DrawBitmap(dc, barFull_, kUpdateBarLeft, top, std::min<int>(filledWidth, barSize_.cx), barSize_.cy);
  }
}

void CKivUpdateDlg::OnPaint() {
  kiv::PaintBuffered(this, [this](CDC& memory, const CRect& client) {
    // The buffer is filled first, so areas no bitmap covers show the background colour.
    memory.FillSolidRect(&client, kUpdateBackground);

    kiv::gdi::DrawBitmap(memory, title_, 0, 0);
    kiv::gdi::DrawBitmap(memory, closeBox_, client.right - closeSize_.cx, 0, closeSize_.cx, closeSize_.cy);
    DrawBar(memory, kUpdateFileBarTop, fileBar_);
    DrawBar(memory, kUpdateTotalBarTop, totalBar_);

    kiv::gdi::ScopedSelect font(memory, &font_);
    memory.SetBkMode(TRANSPARENT);
    memory.SetTextColor(RGB(0, 0, 0));
    memory.TextOut(kUpdateTotalLabelLeft, kUpdateTotalLabelTop, kUpdateTotalLabel);
  });
}

HBRUSH CKivUpdateDlg::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
  if (ctlColor == CTLCOLOR_STATIC) {
    // The window system's own text colour, black: the layer's default suits
    // its dark dialogs, not this light body.
    dc->SetTextColor(RGB(0, 0, 0));
    dc->SetBkColor(kUpdateBackground);
    // Static controls are painted on the same colour as the window's body.
    return static_cast<HBRUSH>(staticBrush_.GetSafeHandle());
  }
  return CDialogEx::OnCtlColor(dc, wnd, ctlColor);
}

// --- Input -------------------------------------------------------------------

CRect CKivUpdateDlg::CloseBox() const {
  CRect client;
  GetClientRect(&client);
  // The box starts at y 1, not 0. OnLButtonDown includes its right and bottom edges in the hit
  // test.
  return CRect(client.right - closeSize_.cx, 1, client.right, closeSize_.cy);
}

void CKivUpdateDlg::OnLButtonDown(UINT flags, CPoint point) {
  const CRect box = CloseBox();
  if (point.x >= box.left && point.x <= box.right && point.y >= box.top && point.y <= box.bottom) {
    OnOK();
    return;
  }
  CPoint screen = point;
  ClientToScreen(&screen);
  // A caption click posted in screen coordinates makes the system drag the window.
  PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(screen.x, screen.y));
}

void CKivUpdateDlg::OnSysCommand(UINT id, LPARAM lParam) {
  // The system sets the low four bits of id, so they are masked off before comparing.
  if ((id & 0xFFF0) == kIdmUpdateAbout) {
    CDialog about(kIddUpdateAbout, this);
    about.DoModal();
    return;
  }
  CDialogEx::OnSysCommand(id, lParam);
}

// --- Ending ------------------------------------------------------------------

void CKivUpdateDlg::OnOK() { DestroyWindow(); }

// DestroyWindow is used because the dialog is modeless; EndDialog would only hide it.
void CKivUpdateDlg::OnCancel() { DestroyWindow(); }

void CKivUpdateDlg::OnClose() { DestroyWindow(); }

void CKivUpdateDlg::OnDestroy() {
  CDialogEx::OnDestroy();
  // The quit is posted after the base OnDestroy, so the message loop ends with the window already
  // torn down.
  if (quitOnDestroy_) ::PostQuitMessage(0);
}
