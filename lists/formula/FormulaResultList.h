// FormulaResultList: the result list of formula picking, the grid beside
// the formula-picking page's pictures. StartFormulaPicking asks the block
// data server which stocks meet a condition mask; the rows it gets (" ",
// "代码", "名称": the row number, the code, the name) replace the shown
// ones. A double-click opens the row's stock (WM_KIV_OPEN_STOCK to the
// page, origin this list).
//
// A scan runs on a worker thread, never on the UI thread, which keeps
// painting and handling timers while the server takes its time. The worker
// holds the list's blocking socket jointly with the list (the link stays
// open between scans) and reports only by posting to the list's handle:
//   WM_KIV_FORMULA_RESULT   the decoded body (the list adopts it): count
//                           and keys in host order, names GBK; the rows
//                           are replaced and the wait cursor goes;
//   WM_KIV_REQUEST_FAILED,  the wait cursor goes, the rows stay.
//   WM_KIV_REQUEST_ENDED
// A list destroyed meanwhile makes the post fail, which frees the body; no
// handler of it runs. One scan at a time: a start while one runs does
// nothing.
//
// Ownership: the page creates and destroys the window before deleting the
// object; the scan services outlive every scan (the program's globals).
// Threads: the UI thread, except the worker, which touches only its job.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lists/grid/KivListCtrl.h"
#include "net/BlockingSocket.h"
#include "net/KivRWLock.h"
#include "platform/sys/ThreadSafety.h"

namespace kiv {

// Where a scan asks: the data servers (the configuration store's, on the
// block port), the label the server strip shows, and the waits.
struct FormulaScanServices {
  DataServerSource* servers = nullptr;
  DataServerLabel* label = nullptr;  // may be null
  BlockTimings timings;
};

// One row of a result.
struct FormulaRow {
  StockId stock = 0;
  std::string name;  // GBK
};

// The rows of a decoded body: `count` at byte 16, then 20-byte records of a
// key and a 16-byte name, all in host order as the block request leaves
// them (it has checked the count against the bytes present).
std::vector<FormulaRow> FormulaRowsOf(const char* body);

class FormulaResultList : public CKivListCtrl {
 public:
  explicit FormulaResultList(const FormulaScanServices& services);
  ~FormulaResultList() override;

  // A child of parent, visible, with the three columns.
  BOOL CreateList(CWnd* parent, const RECT& rect, UINT id);

  // Stores the mask under the list's lock, stops the list's refresh timers,
  // shows the wait cursor and starts the scan on a worker. False (nothing
  // done) while a scan runs or without a window.
  bool StartFormulaPicking(uint32_t mask);
  bool Scanning() const { return scanning_; }
  uint32_t ConditionMask();
  // The rows shown, in the order received.
  std::vector<FormulaRow> Rows();

  // Scan workers of the process still running (a worker outlives its list
  // until its request has ended), so that the program's exit and the tests
  // can wait for them.
  static int RunningScans();
  // Waits up to timeoutMs for them to end (at exit, once the network has
  // stopped); false when one still runs.
  static bool WaitForScans(int timeoutMs);

 protected:
  int StockColumn() const override { return 1; }
  void OnLButtonDblClk(UINT flags, CPoint point) override;
  BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;
  void OnDestroy() override;
  LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  void SetUpColumns();
  void OnFormulaResult(std::unique_ptr<char[]> body);
  void EndScan();

  const FormulaScanServices services_;
  // Shared with the worker of a scan; one of them uses it at a time.
  std::shared_ptr<CKivBlockingSocket> socket_;
  CKivRWLock lock_;
  uint32_t conditionMask_ KIV_GUARDED_BY(lock_) = 0;
  std::vector<FormulaRow> rows_ KIV_GUARDED_BY(lock_);
  bool scanning_ = false;
};

}  // namespace kiv
