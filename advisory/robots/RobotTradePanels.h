// CKiv_AvoidDown and CKiv_HoldUP: the robot detail's two small text panels,
// "避免大跌" (the shown robot's trades whose later fall lay between -99 %
// and -30 %) and "抓住大涨" (those that returned more than 30 %): name,
// buy date and the value, one row per trade that passes, 2 text heights
// apart, under a title and a line.
//
// Neither asks for data: the page hands each its 20000015 replies
// (OnPacket, on the I/O thread: the rows replaced under the panel's lock,
// then an invalidation) and its stock (SetStock). A new stock reads
// Avoidown.data: without the file the catch-rise panel empties its rows,
// the avoid-fall panel drops its kept file image and keeps its rows; with
// it the catch-rise panel posts the image to itself (WM_KIV_ROBOT_AVOID_FILE,
// owned, adopted first thing) and keeps a copy. The image is never drawn.
//
// Ownership: the robot page. Threads: UI thread, but OnPacket.
#pragma once

#include <string>
#include <vector>

#include "advisory/model/RobotReplyDecode.h"
#include "advisory/robots/RobotPanel.h"
#include "net/KivNetPack.h"
#include "net/KivRWLock.h"
#include "net/StockId.h"
#include "platform/sys/ThreadSafety.h"

namespace kiv::robots {

class RobotTradePanel : public RobotPanel {
 public:
  enum class Kind { kAvoidedFall, kCaughtRise };
  explicit RobotTradePanel(Kind kind);
  ~RobotTradePanel() override;

  bool OnPacket(KivNetPack& reply, const uint32_t& type, const uint32_t& extra);
  void SetStock(StockId stock);
  StockId Stock() const { return stock_; }

  // The value texts of the rows the panel shows, in order (for tests).
  std::vector<std::string> ShownValues();
  size_t RowCount();
  bool HoldsFileImage();

 protected:
  void Draw(CDC& dc, const CRect& client) override;
  void OnSize(UINT type, int cx, int cy) override;
  LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  // Whether a row passes, and its value in percent.
  bool Passes(const RobotTradeRow& row, double* value) const;
  std::string AvoidownPath() const;

  const Kind kind_;
  StockId stock_ = 0;
  CKivRWLock lock_;
  std::vector<RobotTradeRow> rows_ KIV_GUARDED_BY(lock_);
  std::string fileImage_ KIV_GUARDED_BY(lock_);  // empty: none
  CFont font_;
};

}  // namespace kiv::robots

class CKiv_AvoidDown : public kiv::robots::RobotTradePanel {
 public:
  CKiv_AvoidDown() : RobotTradePanel(Kind::kAvoidedFall) {}
};

class CKiv_HoldUP : public kiv::robots::RobotTradePanel {
 public:
  CKiv_HoldUP() : RobotTradePanel(Kind::kCaughtRise) {}
};
