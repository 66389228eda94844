/*
 * Holds the latest big-volume reply for one stock. SetStock clears it and restarts the timer
 * around a refresh, Refresh starts a worker only once the last has finished, and OnPacket keeps
 * matching replies under the write lock and repaints the host.
 */
#include "panes/analysis/KIVDesk_BigVolume.h"

#include <memory>

#include "data/CheckThreadDone.h"
#include "net/BindAlive.h"
#include "net/DataTypes.h"
#include "panes/analysis/AnalysisIds.h"
#include "platform/core/WinUser.h"
#include "requests/RequestProcedures.h"

using namespace kiv;  // NOLINT: the panes' vocabulary

CKIVDesk_BigVolume::CKIVDesk_BigVolume(CNetService* service, HWND host) : service_(service), host_(host) {}

CKIVDesk_BigVolume::~CKIVDesk_BigVolume() { life_.Revoke(); }

void CKIVDesk_BigVolume::SetStock(const StockId* id) {
  // A null pointer or a zero code leaves the stock, the kept reply and the timer unchanged.
  if (id == nullptr || StockCode(*id) == 0) return;
  stock_.store(*id);
  {
    ScopedWriteLock write(&lock_);
    reply_ = KivNetPack();
  }
  // The timer is killed before the immediate refresh and set again after it, so the next tick
  // comes a full period later.
  if (host_) ::KillTimer(host_, kBigVolumeTimer);
  Refresh();
  if (host_) ::SetTimer(host_, kBigVolumeTimer, kBigVolumePeriodMs, nullptr);
}

void CKIVDesk_BigVolume::Refresh() {
  if (CheckThreadDone(worker_)) StartWorker();
}

void CKIVDesk_BigVolume::StartWorker() {
  if (service_ == nullptr) return;
  auto job = std::make_unique<StockWindowJob>();
  job->window = this;
  job->life = life_.Ref();
  job->service = service_;
  CWinThreadPtr thread = AfxBeginThread(RequestBigVolumeThread, job.get());
  // When the thread fails to start, job still owns the request and frees it on return.
  if (!thread) return;
  job.release();  // the worker frees it
  worker_ = std::move(thread);
  ++workersStarted_;
}

bool CKIVDesk_BigVolume::WorkerRunning() { return !CheckThreadDone(worker_); }

PacketHandler CKIVDesk_BigVolume::ReplyHandler() { return BindAlive(life_.Ref(), this, &CKIVDesk_BigVolume::OnPacket); }

bool CKIVDesk_BigVolume::OnPacket(KivNetPack& reply, const uint32_t& type, const uint32_t&) {
  // Replies of other types are acknowledged with true but not kept.
  if (type != DT_BIG_VOLUME) return true;
  {
    ScopedWriteLock write(&lock_);
    reply_ = reply;
  }
  if (host_) ::InvalidateRect(host_, nullptr, FALSE);
  return true;
}

std::string CKIVDesk_BigVolume::KeptReply() {
  OldReadLock read(&lock_);
  std::string bytes;
  if (reply_.GetFieldCount() > 0) reply_.GetAllPackData(bytes);
  return bytes;
}
