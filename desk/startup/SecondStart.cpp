/*
 * Decides what a start does when another copy holds the lock. It first asks that copy to come
 * forward, then polls for the lock until a deadline.
 */
#include "desk/startup/SecondStart.h"

#include <chrono>
#include <thread>

namespace kiv {

SecondStartOutcome StartBesideAnotherCopy(kiv::SingleInstance& instance, const std::string& name,
                                          const std::string& folder, DWORD waitMs) {
  // A delivered request ends this start without waiting for the lock.
  if (kiv::SendRaiseToInstance(name, folder) == kiv::InstanceSendResult::kDelivered) {
    return SecondStartOutcome::kRaisedTheFirst;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  for (;;) {
    if (instance.Acquire() == kiv::SingleInstance::Role::kFirst) return SecondStartOutcome::kTookOver;
    // The lock is tried at least once, even when waitMs is 0. With waitMs 2000 there are about 40
    // tries, 50 ms apart.
    if (std::chrono::steady_clock::now() >= deadline) return SecondStartOutcome::kRefused;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

}  // namespace kiv
