/*
 * Runs the emulated events, mutexes, semaphores, critical sections and interlocked calls on real
 * std::thread workers and checks what those threads observe. Tests that need parked waiters first
 * use WaitersReach, which polls kiv::WaitingThreadsForTesting, so the signal does not race the
 * start of the waits. A parameterised suite drives four guards through one
 * create/enter/leave/destroy table against an unprotected counter. The remaining tests count the
 * threads inside a semaphore, probe TryEnterCriticalSection from a second thread and total the
 * interlocked updates.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "platform/sys/KernelObjects.h"
#include "tests/support/TestSupport.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

using kiv::test::WaitUntil;

// WaitUntil keeps checking whether exactly count threads are blocked on handle, and its result
// tells whether that state was reached. Callers assert this before signalling, so that each waiter
// is already blocked when the signal arrives.
bool WaitersReach(HANDLE handle, int count) {
  return WaitUntil([&] { return kiv::WaitingThreadsForTesting(handle) == count; });
}

// One SetEvent on a manual-reset event must release all four parked waiters, because the event
// stays signalled. through counts the waits that returned WAIT_OBJECT_0.
TEST(EventAcrossThreads, ManualResetReleasesEveryWaiter) {
  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::atomic<int> through{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 4; ++i) {
    waiters.emplace_back([&] {
      if (WaitForSingleObject(event, INFINITE) == WAIT_OBJECT_0) ++through;
    });
  }
  // If the signal came before all four were parked, late arrivals would pass the still-set event
  // anyway, and a failure to wake the blocked waiters would go unseen.
  ASSERT_TRUE(WaitersReach(event, 4));
  SetEvent(event);
  for (auto& t : waiters) t.join();
  EXPECT_EQ(through.load(), 4);
  CloseHandle(event);
}

// An auto-reset event releases one waiter per SetEvent and clears itself. After signal n, n
// threads are through and 3 - n still block; for example, after the second signal through is 2 and
// one waiter remains.
TEST(EventAcrossThreads, AutoResetReleasesOneWaiterPerSignal) {
  HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  std::atomic<int> through{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 3; ++i) {
    waiters.emplace_back([&] {
      if (WaitForSingleObject(event, INFINITE) == WAIT_OBJECT_0) ++through;
    });
  }
  ASSERT_TRUE(WaitersReach(event, 3));
  for (int signals = 1; signals <= 3; ++signals) {
    SetEvent(event);
    // Checking after every signal shows that exactly one waiter left per SetEvent, not several at
    // once.
    ASSERT_TRUE(WaitUntil([&] { return through.load() == signals; }));
    EXPECT_EQ(kiv::WaitingThreadsForTesting(event), 3 - signals);
  }
  for (auto& t : waiters) t.join();
  CloseHandle(event);
}

// The waiter has a 200 ms limit because, once the creator's handle is closed, nobody is left to
// signal. The wait must still end normally with WAIT_TIMEOUT rather than WAIT_FAILED.
TEST(EventAcrossThreads, ClosingTheHandleDuringAWaitLeavesTheWaitIntact) {
  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  DWORD result = WAIT_FAILED;
  std::thread waiter([&] { result = WaitForSingleObject(event, 200); });
  ASSERT_TRUE(WaitersReach(event, 1));
  CloseHandle(event);  // the waiter's own reference keeps the event alive
  waiter.join();
  EXPECT_EQ(result, WAIT_TIMEOUT);
}

// A helper thread owns the mutex until release is set. Meanwhile the main thread's timed wait must
// run its full 100 ms and time out, and its ReleaseMutex must fail because ownership belongs to
// one thread.
TEST(MutexAcrossThreads, OthersTimeOutAndCannotReleaseWhileItIsOwned) {
  HANDLE mutex = CreateMutexA(nullptr, FALSE, nullptr);
  HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::atomic<bool> owned{false};
  std::thread owner([&] {
    WaitForSingleObject(mutex, INFINITE);
    owned = true;
    WaitForSingleObject(release, INFINITE);
    ReleaseMutex(mutex);
  });
  // owned is set only after the owner's wait has returned, so the checks below run while the mutex
  // is certainly held.
  ASSERT_TRUE(WaitUntil([&] { return owned.load(); }));

  auto start = steady_clock::now();
  EXPECT_EQ(WaitForSingleObject(mutex, 100), WAIT_TIMEOUT);
  EXPECT_GE(steady_clock::now() - start, milliseconds(100));
  EXPECT_FALSE(ReleaseMutex(mutex)) << "not the owner";

  // This lets the owner release the mutex. The main thread's INFINITE wait can then succeed, which
  // makes this thread the owner that may release it.
  SetEvent(release);
  EXPECT_EQ(WaitForSingleObject(mutex, INFINITE), WAIT_OBJECT_0);
  EXPECT_TRUE(ReleaseMutex(mutex));
  owner.join();
  CloseHandle(release);
  CloseHandle(mutex);
}

// Each guard keeps a plain counter consistent among several threads; a
// failure shows as a wrong total (and as a race under ThreadSanitizer).
struct ExclusionCase {
  const char* name;
  // create returns the guard as an opaque pointer, enter and leave bracket the counter update, and
  // destroy frees what create made. This lets handles and a heap CRITICAL_SECTION share one table.
  std::function<void*()> create;
  std::function<void(void*)> enter;
  std::function<void(void*)> leave;
  std::function<void(void*)> destroy;
};

class MutualExclusion : public testing::TestWithParam<ExclusionCase> {};

// Four threads each make 2000 guarded read-add-write steps. With exclusion the total is exactly 4
// x 2000 = 8000, while any overlap loses increments.
TEST_P(MutualExclusion, KeepsAPlainCounterExact) {
  const ExclusionCase& c = GetParam();
  void* guard = c.create();
  long counter = 0;
  const int kThreads = 4, kRounds = 2000;
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&] {
      for (int n = 0; n < kRounds; ++n) {
        c.enter(guard);
        // This is a plain long, not an atomic, so only the guard keeps this read and write from
        // interleaving with another thread's.
        counter = counter + 1;
        c.leave(guard);
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(counter, long{kThreads} * kRounds);
  c.destroy(guard);
}

// Each case is named after its guard. The auto-reset event starts signalled and works as a lock: a
// wait takes the signal and SetEvent gives it back. The semaphore with count 1 of 1 works the same
// way.
INSTANTIATE_TEST_SUITE_P(
    Guards, MutualExclusion,
    testing::Values(ExclusionCase{"Mutex", [] { return CreateMutexA(nullptr, FALSE, nullptr); },
                                  [](void* h) { WaitForSingleObject(h, INFINITE); }, [](void* h) { ReleaseMutex(h); },
                                  [](void* h) { CloseHandle(h); }},
                    ExclusionCase{"AutoResetEvent", [] { return CreateEventA(nullptr, FALSE, TRUE, nullptr); },
                                  [](void* h) { WaitForSingleObject(h, INFINITE); }, [](void* h) { SetEvent(h); },
                                  [](void* h) { CloseHandle(h); }},
                    ExclusionCase{"BinarySemaphore", [] { return CreateSemaphoreA(nullptr, 1, 1, nullptr); },
                                  [](void* h) { WaitForSingleObject(h, INFINITE); },
                                  [](void* h) { ReleaseSemaphore(h, 1, nullptr); }, [](void* h) { CloseHandle(h); }},
                    ExclusionCase{"CriticalSection",
                                  [] {
                                    // The section goes on the heap because the table passes only
                                    // void*. Its destroy must call DeleteCriticalSection before
                                    // delete frees the memory.
                                    auto* section = new CRITICAL_SECTION;
                                    InitializeCriticalSection(section);
                                    return static_cast<void*>(section);
                                  },
                                  [](void* s) { EnterCriticalSection(static_cast<CRITICAL_SECTION*>(s)); },
                                  [](void* s) { LeaveCriticalSection(static_cast<CRITICAL_SECTION*>(s)); },
                                  [](void* s) {
                                    DeleteCriticalSection(static_cast<CRITICAL_SECTION*>(s));
                                    delete static_cast<CRITICAL_SECTION*>(s);
                                  }}),
    [](const testing::TestParamInfo<ExclusionCase>& info) { return std::string(info.param.name); });

// Six threads pass 300 times each through a semaphore of count 2. inside tracks the current
// occupants and most the highest count ever seen, which must not exceed 2.
TEST(SemaphoreAcrossThreads, NeverLetsMoreThreadsInThanItsCount) {
  HANDLE semaphore = CreateSemaphoreA(nullptr, 2, 2, nullptr);
  std::atomic<int> inside{0}, most{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 6; ++i) {
    threads.emplace_back([&] {
      for (int n = 0; n < 300; ++n) {
        WaitForSingleObject(semaphore, INFINITE);
        int now = ++inside;
        int seen = most.load();
        // This raises most to now unless another thread has already recorded more.
        // compare_exchange_weak reloads seen when it fails, so the loop ends once most is at least
        // now.
        while (now > seen && !most.compare_exchange_weak(seen, now)) {
        }
        // Yielding while inside gives other threads the chance to enter as well, so an overlap
        // beyond two would show up.
        SwitchToThread();
        --inside;
        ReleaseSemaphore(semaphore, 1, nullptr);
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_LE(most.load(), 2);
  LONG previous = -1;
  // Every thread gave its count back, so the semaphore is at its maximum of 2 and one more release
  // is refused.
  EXPECT_FALSE(ReleaseSemaphore(semaphore, 1, &previous)) << "all counts returned";
  CloseHandle(semaphore);
}

// TryEnter must fail from a second thread while the main thread is inside, and succeed once it has
// left. The second helper leaves again, so the section is unowned when it is deleted.
TEST(CriticalSectionAcrossThreads, TryEnterFailsWhileAnotherThreadIsInside) {
  CRITICAL_SECTION section;
  InitializeCriticalSection(&section);
  EnterCriticalSection(&section);
  BOOL entered = TRUE;
  // This needs a separate thread: the owner itself would re-enter recursively and succeed.
  std::thread([&] { entered = TryEnterCriticalSection(&section); }).join();
  EXPECT_FALSE(entered);
  LeaveCriticalSection(&section);
  std::thread([&] {
    entered = TryEnterCriticalSection(&section);
    if (entered) LeaveCriticalSection(&section);
  }).join();
  EXPECT_TRUE(entered);
  DeleteCriticalSection(&section);
}

// Even-numbered threads add 1 per round, and odd-numbered threads add 2 and then take 1, which is
// a net 1. Four threads x 10000 rounds give 40000 only if no interlocked step is lost.
TEST(InterlockedAcrossThreads, IncrementsAndDecrementsAreNeverLost) {
  volatile LONG value = 0;
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([&, i] {
      for (int n = 0; n < 10000; ++n) {
        if (i % 2 == 0) {
          InterlockedIncrement(&value);
        } else {
          InterlockedExchangeAdd(&value, 2);
          InterlockedDecrement(&value);
        }
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(value, 40000);
}

}  // namespace
