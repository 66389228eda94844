// CKivDesk_RobotIncome: the robot page's income table: four rows (the share
// of robots with a gain, their average return, the funds' and the market's)
// by three periods, from the income block of the ranking reply (20000012).
// It shows the last table at once from RobotIncome.data, which every
// ranking reply it takes rewrites, and asks again every five minutes while
// shown.
//
// Ownership: the robot page. Threads: UI thread; OnPacket on the network
// I/O thread (bound to the panel's token, and called by the page's own
// handler), which replaces the table under the panel's lock, writes the
// cache and invalidates.
#pragma once

#include "advisory/model/RobotReplyDecode.h"
#include "advisory/robots/RobotPanel.h"
#include "net/BlockingSocket.h"
#include "net/KivNetPack.h"
#include "net/KivRWLock.h"
#include "net/NetService.h"
#include "platform/sys/ThreadSafety.h"
#include "requests/RequestWindows.h"

class CKivDesk_RobotIncome : public kiv::robots::RobotPanel, public kiv::RequestWindow {
 public:
  explicit CKivDesk_RobotIncome(CNetService& net);
  ~CKivDesk_RobotIncome() override;

  // Shows the cached table and arms the five-minute refresh; once, after
  // creation.
  void LoadCacheAndArm();
  bool OnPacket(KivNetPack& reply, const uint32_t& type, const uint32_t& extra);

  // RequestWindow
  HWND WindowHandle() const override { return m_hWnd; }
  kiv::CKivBlockingSocket& BlockingSocket() override { return socket_; }
  PacketHandler ReplyHandler() override;

  // The table shown, and whether one is (for tests).
  bool Table(kiv::robots::RobotIncomeTable* out);

 protected:
  void Draw(CDC& dc, const CRect& client) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnTimer(UINT_PTR id) override;

 private:
  // Takes the income block of a ranking reply; store: rewrite the cache.
  bool Take(KivNetPack& reply, bool store);

  CNetService& net_;
  kiv::CKivBlockingSocket socket_;
  CKivRWLock lock_;
  kiv::robots::RobotIncomeTable table_ KIV_GUARDED_BY(lock_){};
  bool hasTable_ KIV_GUARDED_BY(lock_) = false;
  CFont font_;
};
