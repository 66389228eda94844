// CKivDesk_List_Zixuan3: the user's watch list in the main window (page 0),
// eleven columns of quotes for every watched stock, with the signal column
// that turns new buy and sell signals into alert pop-ups. It asks for
// nothing itself: its rows are the quote packs the monitor window's compact
// list receives, handed on by the monitor window and the main dialog as
// WM_KIV_WATCH_FORWARD (wParam a heap KivNetPack, which it adopts).
//
//   WM_CREATE      columns; Data/self.data read on a worker: its rows shown
//                  when they come, or, without a whole file, the busy bar
//                  runs until the first fill;
//   a fill         while the login's server time is known, the posted
//                  rows, each with the signal bits its row had in the fill
//                  before; otherwise the stored rows again, read on a
//                  worker (stored rows that come after a fill of posted
//                  rows began are dropped: the posted ones are newer). New signal
//                  bits of a row post a heap WatchAlert to the parent as
//                  WM_KIV_SHOW_ALERT (lParam the new bits), except in the
//                  first fill that finds any: that one only arms the
//                  alerts. The rows are then stored in self.data by the
//                  program's file writer (on its own thread, through a
//                  temporary file and a rename, unchanged rows not
//                  rewritten);
//   right click    "删除自选股" sends WM_KIV_DELETE_OWN_STOCK to the parent
//                  with the selected storage row (-1 for none);
//   double click   opens the row's stock, the list as origin;
//   single click   in the compact window (placed with mode 1) opens the
//                  row's stock as well, so that the side dialog below
//                  shows what was clicked (the double click then opens
//                  nothing more); in the full window it selects only.
// The signal text "预多"/"预空" depends on the layer's clock (Beijing time).
// The shown flag follows the list's own WM_SHOWWINDOW and PlacePane.
//
// Ownership: the main dialog makes it through the ShellPlugins table
// (watchList) as the child "Kiv_List_ZiXuan" (id 152) and destroys its
// window before deleting it; the services outlive it. Threads: the UI
// thread (its rows change only in its own handlers); the stored file is
// read on a worker that holds a copy of its path and hands the rows back
// through RunOnWorker.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "lists/common/ListServices.h"
#include "lists/grid/KivListCtrl.h"
#include "lists/model/ListCacheFile.h"
#include "net/KivNetPack.h"
#include "net/KivRWLock.h"
#include "shell/controls/NDProgressCtrl.h"
#include "shell/plugins/DeskPages.h"

class CKivDesk_List_Zixuan3 final : public CKivListCtrl, public DeskWatchList {
 public:
  explicit CKivDesk_List_Zixuan3(const kiv::ListServices& services);
  ~CKivDesk_List_Zixuan3() override;

  // DeskPage
  BOOL CreatePage(LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id) override;
  CWnd& Window() override { return *this; }
  // 0 hides; 1 and 2 move the list to rect with the small or the large list
  // font and show it.
  void PlacePane(int mode, const RECT& rect) override;
  // DeskWatchList
  using CKivListCtrl::SetFontIndirect;
  void SetFontIndirect(const LOGFONT& font) override { CKivListCtrl::SetFontIndirect(&font); }
  StockId StockAtRow(int row) override;

  bool IsShown() const { return shown_.load(); }
  const std::string& StoredRowsPath() const { return stored_.Path(); }
  // The busy bar (null until WM_CREATE).
  CNDProgressCtrl* BusyBar() const { return busyBar_.get(); }
  // Reads of the stored file whose worker has ended (UI thread).
  int StoredReadsDone() const { return storedReadsDone_; }

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnShowWindow(BOOL show, UINT status) override;
  void OnRButtonDown(UINT flags, CPoint point) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnLButtonDblClk(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  // WM_KIV_WATCH_FORWARD.
  LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  // The grid's fit, then the signal and code columns as wide as "利好[0]"
  // and only the columns from the name on widened to fill the width.
  void AutoFitColumns(CDC* dc) override;

 private:
  struct StoredRows;
  void OnFill(std::unique_ptr<KivNetPack> posted);
  // Replaces the rows from the posted pack; false, nothing changed, while
  // nobody is logged in.
  bool UpdateRows(std::unique_ptr<KivNetPack> posted) KIV_REQUIRES(lock_);
  // Reads the stored file on a worker; while one is out, once more after it.
  void ReadStored();
  void OnStoredRows(std::unique_ptr<StoredRows> stored);
  void ShowRowsAndAlerts();
  void DeleteSelected();
  void PlaceBusyBar();

  const kiv::ListServices services_;
  const kiv::ListCacheFile stored_;
  CKivRWLock lock_;
  KivNetPack rows_ KIV_GUARDED_BY(lock_);
  int rowCount_ KIV_GUARDED_BY(lock_) = 0;
  std::atomic<bool> shown_{false};
  // UI thread: placed in the compact window (mode 1); the next release
  // ends a double click.
  bool compact_ = false;
  bool releaseOfDoubleClick_ = false;
  // UI thread: whether a read of the stored file is out, and the fills of
  // posted rows so far (stored rows read since the last one give way).
  bool storedReadOut_ = false;
  bool storedReadAgain_ = false;  // asked again while one was out
  uint64_t postedFills_ = 0;
  int storedReadsDone_ = 0;
  // Until a fill finds new signals, none is shown: the first such fill
  // after the start only arms the alerts.
  bool alertsHeldBack_ = true;
  std::unique_ptr<CNDProgressCtrl> busyBar_;
};
