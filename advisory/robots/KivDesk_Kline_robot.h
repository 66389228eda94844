// CKivDesk_Kline_robot: the robot page's return chart. Day by day from a
// start row, the robots' cumulative return against the market's and the
// funds', on a percent scale, with month labels, a legend of the values
// under the mouse, a date box and a cross-hair a click toggles. The period
// tabs move the start row to December 2006, October 2007 or October 2008;
// the period chosen holds for every curve that arrives after the choice, so
// a tab clicked while the curve is still on its way takes effect with it.
//
// Its data is the curve reply (20000039), asked for when the page shows the
// overview (a zero stock) and every five minutes while shown, kept under the
// panel's lock and cached whole in RobotKline.data, which a zero stock
// shows at once. A flat curve, or a series starting at zero, draws at the
// zero level (RobotCurveScale.h): nothing divides by zero.
//
// Ownership: the robot page. Threads: UI thread; OnPacket on the network
// I/O thread (bound to the panel's token), which replaces the curve under
// the lock, writes the cache and invalidates.
#pragma once

#include <vector>

#include "advisory/model/RobotCurveScale.h"
#include "advisory/model/RobotReplyDecode.h"
#include "advisory/robots/RobotPanel.h"
#include "net/BlockingSocket.h"
#include "net/KivNetPack.h"
#include "net/KivRWLock.h"
#include "net/NetService.h"
#include "platform/sys/ThreadSafety.h"
#include "requests/RequestWindows.h"

class CKivDesk_Kline_robot : public kiv::robots::RobotPanel, public kiv::RequestWindow {
 public:
  explicit CKivDesk_Kline_robot(CNetService& net);
  ~CKivDesk_Kline_robot() override;

  // Keeps the stock; a zero code shows the cached curve and asks for the
  // curve of all robots (the per-stock road has no server: a robot's
  // number changes nothing more).
  void SetStock(StockId stock);
  StockId Stock() const { return stock_; }
  bool OnPacket(KivNetPack& reply, const uint32_t& type, const uint32_t& extra);

  // RequestWindow
  HWND WindowHandle() const override { return m_hWnd; }
  kiv::CKivBlockingSocket& BlockingSocket() override { return socket_; }
  PacketHandler ReplyHandler() override;

  // Seen from tests.
  size_t RowCount();
  size_t StartRow() const { return start_; }
  bool CrossHair() const { return crossHair_; }
  kiv::robots::RobotCurveScale Scale();
  kiv::robots::RobotCurveChanges Legend() const { return legend_; }

 protected:
  void Draw(CDC& dc, const CRect& client) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnTimer(UINT_PTR id) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  // Takes a curve reply; store: rewrite the cache when it holds rows.
  bool Take(KivNetPack& reply, bool store);
  // The start row within the curve held (the lock held).
  size_t StartWithin(size_t rows) const { return start_ < rows ? start_ : 0; }

  CNetService& net_;
  kiv::CKivBlockingSocket socket_;
  StockId stock_ = 0;
  CKivRWLock lock_;
  std::vector<kiv::robots::RobotCurvePoint> curve_ KIV_GUARDED_BY(lock_);
  CFont font_;
  // UI thread only.
  size_t start_ = 0;
  int period_ = 0;  // the tab chosen (1, 2, 3), 0 before any choice
  bool crossHair_ = false;
  int crossX_ = 0;
  float columnWidth_ = 0;
  kiv::robots::RobotCurveChanges legend_;
  int64_t cursorDay_ = 0;
  bool cursorSeen_ = false;
};
