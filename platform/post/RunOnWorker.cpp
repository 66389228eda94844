// The posting and the delivery of a worker's result (RunOnWorker.h).
#include "platform/post/RunOnWorker.h"

namespace kiv::post {

bool PostWorkerReply(HWND hwnd, std::unique_ptr<WorkerReply> reply) {
  return PostOwned(hwnd, WM_KIV_WORKER_REPLY, std::move(reply)) != FALSE;
}

void DeliverWorkerReply(WPARAM wParam, bool alive) {
  const std::unique_ptr<WorkerReply> reply = AdoptPosted<WorkerReply>(wParam);
  if (reply && alive) reply->Deliver();
}

}  // namespace kiv::post
