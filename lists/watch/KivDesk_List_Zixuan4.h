// CKivDesk_List_Zixuan4: the monitor window's compact watch list: code,
// name, last price and change of every watched stock, then the Shanghai
// composite and the Shenzhen component index unless watched. It keeps the
// program's watch list in step with the web service, asks for the rows'
// quotes and hands each reply's quote rows on to the main window's list.
//
//   WM_CREATE      columns; the first synchronisation starts on a worker;
//   synchronised   (the worker's result, OnSynced) the rows are rebuilt
//                  from the watch list and the next synchronisation is set
//                  10 minutes on; a failure tries again one second on.
//                  Every synchronisation, the timer's too, runs on a worker
//                  (RunOnWorker) that only hands its result back to this
//                  window: the UI thread never waits on the web service;
//   RefreshRows    rebuilds the rows and asks for their quotes at once
//                  (20000024); the quote timer asks again every 5 s while
//                  the list is shown (the first time 10 s on). The shown
//                  flag is the list's own: hiding the monitor window does
//                  not hide it, so it keeps asking and the main window's
//                  list stays current;
//   a reply        on the network I/O thread: the cells, then a heap copy
//                  of the watched rows' quotes (the index rows stay out)
//                  posted to the parent as WM_KIV_WATCH_FORWARD;
//   a click        on a row opens its stock, the list as origin.
//
// Ownership: the monitor window makes it through the ShellPlugins table
// (compactWatchList) as the child "Kiv_List_ZiXuan4" (id 558) and destroys
// its window before deleting it; the services outlive it. A running
// synchronisation worker is waited for, a few seconds at most, when the
// window goes; one that outlives the wait only posts to a dead handle.
//
// Threads: OnPacket on the network I/O thread, under the list's lock; the
// request procedure reads the rows under the same lock; the rest is the UI
// thread's.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "lists/common/ListServices.h"
#include "lists/grid/KivListCtrl.h"
#include "lists/model/WatchQuotePack.h"
#include "net/BlockingSocket.h"
#include "net/KivNetPack.h"
#include "net/KivRWLock.h"
#include "platform/sys/Thread.h"
#include "requests/RequestWindows.h"
#include "shell/plugins/ShellPlugins.h"

class CKivDesk_List_Zixuan4 final : public CKivListCtrl, public CompactWatchList, public kiv::OwnStockGridWindow {
 public:
  explicit CKivDesk_List_Zixuan4(const kiv::ListServices& services);
  ~CKivDesk_List_Zixuan4() override;

  // CompactWatchList
  BOOL CreateList(LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id) override;
  CWnd& Window() override { return *this; }
  void SetListFont(const LOGFONT& font) override { SetFontIndirect(&font); }
  // Copies the watch list's names into the rows; the watched count.
  int RefreshNames() override;
  void RefreshRows() override;

  // OwnStockGridWindow
  HWND WindowHandle() const override { return m_hWnd; }
  kiv::CKivBlockingSocket& BlockingSocket() override { return socket_; }
  PacketHandler ReplyHandler() override;
  CKivRWLock& GridLock() override { return lock_; }
  int RowCount() const override KIV_NO_THREAD_SAFETY_ANALYSIS;
  const kiv::OwnStockRow* Rows() const override KIV_NO_THREAD_SAFETY_ANALYSIS;

  // The reply (20000024); the network I/O thread. False without the group.
  bool OnPacket(KivNetPack& payload, const uint32_t& type, const uint32_t& extra);

  bool IsShown() const { return shown_.load(); }
  // Synchronisations started since the window was made, and whether one
  // runs now (UI thread).
  int SyncsStarted() const { return syncsStarted_; }
  bool Synchronising() const;
  // Watched stocks and index rows, as last rebuilt.
  int WatchedCount();
  int IndexRowCount();

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnDestroy() override;
  void OnShowWindow(BOOL show, UINT status) override;
  void OnTimer(UINT_PTR id) override;
  // The synchronisation's result.
  LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  // A single click opens the row's stock.
  void OnLButtonUp(UINT flags, CPoint point) override;

 private:
  void StartSync();
  // The synchronisation's result (whether the watch list is current), on
  // the UI thread.
  void OnSynced(std::unique_ptr<bool> synced);
  void RequestQuotes();

  const kiv::ListServices services_;
  CKivRWLock lock_;
  std::vector<kiv::WatchRowRecord> rows_ KIV_GUARDED_BY(lock_);
  std::vector<kiv::OwnStockRow> asked_ KIV_GUARDED_BY(lock_);  // what the request sends
  int watched_ KIV_GUARDED_BY(lock_) = 0;
  int indexRows_ KIV_GUARDED_BY(lock_) = 0;
  KivNetPack watchedPack_ KIV_GUARDED_BY(lock_);
  HWND parent_ = nullptr;  // fixed at WM_CREATE, before the first request
  std::atomic<bool> shown_{false};
  CWinThreadPtr sync_;  // the running synchronisation, if any
  int syncsStarted_ = 0;
  kiv::CKivBlockingSocket socket_;
};
