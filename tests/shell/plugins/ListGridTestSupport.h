// A grid for the tests of list fills: a headless window that implements
// KivListGrid, keeps the rows it is given and records each call in order
// ("begin" and "end" for the fill's), with whether a fill was open and,
// when told which, whether its list window's lock was held at the time. As
// the program's grid does, the fill's end invalidates it; it counts its
// paints, so a test sees that invalidate.
//
// Its calls may come from any thread (a reply handler's); read what it
// recorded once the fill is over.
#pragma once

#include <array>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "net/KivRWLock.h"
#include "platform/core/Wnd.h"
#include "shell/plugins/KivListFill.h"

namespace kiv::test {

class RecordingGrid : public CWnd, public KivListGrid {
 public:
  static constexpr int kColumns = 4;

  struct Call {
    std::string what;  // "begin", "clear", "rows 3", "cell 1 2", "resort", "end"
    bool inFill;       // between the fill's beginning and its end
    bool locked;       // the watched lock was held (false without one)
  };

  ~RecordingGrid() override { DestroyWindow(); }
  bool Open() {
    return CreateEx(0, "RecordingGrid", "grid", WS_POPUP | WS_VISIBLE, CRect(0, 0, 160, 120), nullptr, 0) != FALSE;
  }
  // The lock of the list window that fills this grid.
  void WatchLock(CKivRWLock* lock) { watched_ = lock; }

  CWnd& Window() override { return *this; }
  void BeginFill() override {
    Record("begin");
    filling_ = true;
  }
  void EndFill() override {
    filling_ = false;
    Record("end");
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
  }
  void DeleteAllRows(BOOL) override {
    Record("clear");
    std::lock_guard<std::mutex> hold(mutex_);
    rows_.clear();
  }
  void SetRowCount(int count) override {
    Record("rows " + std::to_string(count));
    std::lock_guard<std::mutex> hold(mutex_);
    rows_.assign(static_cast<size_t>(count > 0 ? count : 0), {});
  }
  void SetCell(int row, int column, const KivListCell* cell) override {
    Record("cell " + std::to_string(row) + " " + std::to_string(column));
    std::lock_guard<std::mutex> hold(mutex_);
    if (row >= 0 && static_cast<size_t>(row) < rows_.size() && column >= 0 && column < kColumns) {
      rows_[static_cast<size_t>(row)][static_cast<size_t>(column)] = *cell;
    }
  }
  void Resort() override { Record("resort"); }

  std::vector<Call> Calls() {
    std::lock_guard<std::mutex> hold(mutex_);
    return calls_;
  }
  // The calls' names alone, in order.
  std::vector<std::string> CallNames() {
    std::vector<std::string> names;
    for (const Call& call : Calls()) names.push_back(call.what);
    return names;
  }
  std::vector<std::array<KivListCell, kColumns>> Rows() {
    std::lock_guard<std::mutex> hold(mutex_);
    return rows_;
  }
  int Paints() const { return paints_; }

 protected:
  void OnPaint() override {
    CPaintDC dc(this);
    ++paints_;
  }

 private:
  void Record(std::string what) {
    // The lock is not re-entrant: asking for it without waiting fails while
    // this thread (the filler) or another holds it for writing.
    bool locked = false;
    if (watched_) {
      locked = !watched_->Lock(CKivRWLock::kRead, 0);
      if (!locked) watched_->Unlock();
    }
    std::lock_guard<std::mutex> hold(mutex_);
    calls_.push_back({std::move(what), filling_.load(), locked});
  }

  CKivRWLock* watched_ = nullptr;
  std::atomic<bool> filling_{false};
  int paints_ = 0;  // UI thread
  std::mutex mutex_;
  std::vector<Call> calls_;
  std::vector<std::array<KivListCell, kColumns>> rows_;
};

}  // namespace kiv::test
