// CKiv_RobotPerInfo: the robot detail's account panel: "衡弈机器人N" over
// its total return, start date, capital, total assets and cash, from row 0
// of the 20000014 reply for its robot. It asks for it itself when its robot
// changes (SetStock), and the page hands it its own 20000014 replies, so it
// refreshes with the page's five-second holdings refresh.
//
// Ownership: the robot page. Threads: UI thread; OnPacket on the network
// I/O thread (its own token, or the page's handler), replacing the account
// row under the panel's lock and invalidating.
#pragma once

#include "advisory/model/RobotReplyDecode.h"
#include "advisory/robots/RobotPanel.h"
#include "net/BlockingSocket.h"
#include "net/KivNetPack.h"
#include "net/KivRWLock.h"
#include "net/NetService.h"
#include "platform/sys/ThreadSafety.h"
#include "requests/RequestWindows.h"

class CKiv_RobotPerInfo : public kiv::robots::RobotPanel, public kiv::StockWindow {
 public:
  explicit CKiv_RobotPerInfo(CNetService& net);
  ~CKiv_RobotPerInfo() override;

  void SetStock(StockId stock);
  bool OnPacket(KivNetPack& reply, const uint32_t& type, const uint32_t& extra);

  // StockWindow
  HWND WindowHandle() const override { return m_hWnd; }
  kiv::CKivBlockingSocket& BlockingSocket() override { return socket_; }
  PacketHandler ReplyHandler() override;
  StockId CurrentStock() const override;

  // The account row shown and whether a reply gave one (for tests).
  bool Account(kiv::robots::RobotAccountRow* out);

 protected:
  void Draw(CDC& dc, const CRect& client) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnTimer(UINT_PTR id) override;

 private:
  CNetService& net_;
  kiv::CKivBlockingSocket socket_;
  mutable CKivRWLock lock_;
  StockId id_ KIV_GUARDED_BY(lock_) = 0;
  kiv::robots::RobotAccountRow account_ KIV_GUARDED_BY(lock_);
  bool hasAccount_ KIV_GUARDED_BY(lock_) = false;
  CFont titleFont_;
  CFont rowFont_;
};
