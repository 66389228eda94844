// CKIVDesk_BigVolume: the data side of a big-volume pane: it keeps the
// latest reply of 20000042 (the large trades of one stock) for a pane that
// has no window of its own. SetStock clears the kept reply, asks from a
// short worker (never a second one while one runs) and re-arms the host's
// one-minute timer; the host's timer handler calls Refresh. The program never
// creates it: the stock view's layout has no slot for a big-volume pane,
// so only its tests make one.
//
// It is called back through its Lifeline (its last member), so a reply or
// a worker that comes after it is gone runs nothing. The host window, when
// given, is the one whose timer it arms and which it invalidates.
// Threads: SetStock and Refresh on the UI thread; OnPacket on the network
// I/O thread; the worker reads CurrentStock and ReplyHandler under the
// lifeline.
#pragma once

#include <atomic>

#include "net/KivNetPack.h"
#include "net/KivRWLock.h"
#include "net/NetService.h"
#include "platform/post/Lifeline.h"
#include "platform/sys/Thread.h"
#include "requests/RequestWindows.h"

class CKIVDesk_BigVolume : public kiv::StockWindow {
 public:
  // host: the window that runs the refresh timer (may be null).
  CKIVDesk_BigVolume(CNetService* service, HWND host);
  ~CKIVDesk_BigVolume() override;

  void SetStock(const StockId* id);
  // Asks again unless a worker still runs; the host's timer calls it.
  void Refresh();
  bool OnPacket(KivNetPack& reply, const uint32_t& type, const uint32_t& extra);

  // StockWindow
  HWND WindowHandle() const override { return host_; }
  kiv::CKivBlockingSocket& BlockingSocket() override { return socket_; }
  PacketHandler ReplyHandler() override;
  StockId CurrentStock() const override { return stock_.load(); }

  // The kept reply's serialised bytes (empty when none), and the workers started.
  std::string KeptReply();
  int WorkersStarted() const { return workersStarted_; }
  bool WorkerRunning();

 private:
  void StartWorker();

  CNetService* const service_;
  const HWND host_;
  kiv::CKivBlockingSocket socket_;
  std::atomic<StockId> stock_{0};
  CKivRWLock lock_;
  KivNetPack reply_ KIV_GUARDED_BY(lock_);
  CWinThreadPtr worker_;  // UI thread
  int workersStarted_ = 0;
  kiv::Lifeline life_;  // last: revoked before the members above
};
