// CKivDesk_RobotHold: the position panel at the top of the robot page's
// right column: the share of the hundred robots' 400 position slots that
// hold a stock and the share in cash, as two percentages and a bar, under
// "今日RZV机器人持仓", with the ranking's caption "RZV机器人排行（共100个）"
// in its bottom band (as high as the overview tabs beside it).
//
// The count comes from the page's 20000053 replies (SetPositionCount, a
// plain atomic store from the I/O thread); the texts show it as it came,
// the bar clamps its share to 0..1, so a count outside 0..400 never draws
// beyond the bar or backwards.
//
// Ownership: the robot page. Threads: UI thread, but SetPositionCount.
#pragma once

#include <atomic>
#include <cstdint>

#include "advisory/robots/RobotPanel.h"
#include "platform/gdi/Bitmap.h"

class CKivDesk_RobotHold : public kiv::robots::RobotPanel {
 public:
  static constexpr int kSlots = 400;  // a hundred robots, four positions each

  CKivDesk_RobotHold() = default;
  ~CKivDesk_RobotHold() override;

  // Any thread; the caller invalidates the panel.
  void SetPositionCount(int32_t count) { count_.store(count); }
  int32_t PositionCount() const { return count_.load(); }

  // Where the last drawing put the bar's fill (empty without one).
  CRect LastFill() const { return lastFill_; }

 protected:
  void Draw(CDC& dc, const CRect& client) override;
  void OnSize(UINT type, int cx, int cy) override;

 private:
  std::atomic<int32_t> count_{0};
  CFont font_;
  CBitmap fill_;
  CRect lastFill_;
};
