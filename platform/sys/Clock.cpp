/*
 * Provides the process clock: steady and system time by default, swapped through an atomic pointer
 * by tests, plus VirtualClock, whose Advance moves both of its times and then runs its listeners.
 */
#include "platform/sys/Clock.h"

#include <chrono>
#include <thread>

namespace kiv {
namespace {

class SystemClock : public Clock {
 public:
  uint64_t MonotonicMs() override {
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
  }
  int64_t UnixTimeMs() override {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  }
};

SystemClock g_systemClock;
std::atomic<Clock*> g_clock{&g_systemClock};

}  // namespace

Clock& CurrentClock() { return *g_clock.load(); }

void SetClockForTesting(Clock* clock) { g_clock.store(clock ? clock : &g_systemClock); }

VirtualClock::VirtualClock(uint64_t startMs, int64_t unixTimeMs) : monotonicMs_(startMs), unixTimeMs_(unixTimeMs) {}

void VirtualClock::Advance(uint64_t ms) {
  monotonicMs_.fetch_add(ms);
  // Both times move by the same amount; only SetUnixTimeMs moves the wall time alone.
  unixTimeMs_.fetch_add(static_cast<int64_t>(ms));
  std::vector<std::function<void()>> listeners;
  {
    MutexLock lock(listenersMutex_);
    // The listeners are copied and run after the lock is released, so a listener may call
    // AddListener without waiting on it; one added during the run is first called on the next
    // Advance.
    listeners = listeners_;
  }
  for (auto& listener : listeners) listener();
}

void VirtualClock::AddListener(std::function<void()> listener) {
  MutexLock lock(listenersMutex_);
  listeners_.push_back(std::move(listener));
}

}  // namespace kiv

// DWORD keeps the low 32 bits, so this count wraps about every 49.7 days.
DWORD GetTickCount() { return static_cast<DWORD>(kiv::CurrentClock().MonotonicMs()); }

ULONGLONG GetTickCount64() { return kiv::CurrentClock().MonotonicMs(); }

void Sleep(DWORD milliseconds) {
  // sleep_for with zero may return at once; yielding gives other ready threads the processor.
  if (milliseconds == 0) {
    std::this_thread::yield();
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
