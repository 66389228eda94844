/*
 * Checks the single-thread behaviour of the emulated kernel objects: events in both reset modes,
 * mutex ownership and recursion, semaphore counts and limits, rejection of null handles and
 * handles of the wrong kind, critical-section recursion, and the return values of the interlocked
 * calls. Most checks use zero-timeout waits, which report WAIT_OBJECT_0 or WAIT_TIMEOUT at once.
 * Only the timed-wait test measures elapsed time, using steady_clock.
 */
#include "platform/sys/KernelObjects.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// Each row describes one event setup: the reset mode and initial state given to CreateEventA,
// whether SetEvent is called twice afterwards, and the results expected from two zero-timeout
// waits in a row.
struct EventCase {
  const char* name;
  BOOL manualReset;
  BOOL initialState;
  bool setAfterCreation;
  DWORD firstWait;
  DWORD secondWait;
};

class EventBehaviour : public testing::TestWithParam<EventCase> {};

// The second wait shows whether the first one consumed the signal. An auto-reset event lets the
// first wait through and times out the second, while a manual-reset event lets both through.
TEST_P(EventBehaviour, LetsWaitersThroughAsItsResetModeSays) {
  const EventCase& c = GetParam();
  HANDLE event = CreateEventA(nullptr, c.manualReset, c.initialState, "name is ignored");
  ASSERT_NE(event, nullptr);
  if (c.setAfterCreation) {
    EXPECT_TRUE(SetEvent(event));
    EXPECT_TRUE(SetEvent(event));  // signals do not add up
  }
  EXPECT_EQ(WaitForSingleObject(event, 0), c.firstWait);
  EXPECT_EQ(WaitForSingleObject(event, 0), c.secondWait);
  EXPECT_TRUE(CloseHandle(event));
}

// AutoSetTwiceLetsOneThrough pairs with the double SetEvent in the test: two sets still give one
// WAIT_OBJECT_0 and then WAIT_TIMEOUT. UnsignalledLetsNoneThrough has no set at all, so both waits
// time out.
INSTANTIATE_TEST_SUITE_P(
    Events, EventBehaviour,
    testing::Values(EventCase{"ManualStaysSignalled", TRUE, TRUE, false, WAIT_OBJECT_0, WAIT_OBJECT_0},
                    EventCase{"ManualSetStaysSignalled", TRUE, FALSE, true, WAIT_OBJECT_0, WAIT_OBJECT_0},
                    EventCase{"AutoLetsOneThrough", FALSE, TRUE, false, WAIT_OBJECT_0, WAIT_TIMEOUT},
                    EventCase{"AutoSetTwiceLetsOneThrough", FALSE, FALSE, true, WAIT_OBJECT_0, WAIT_TIMEOUT},
                    EventCase{"UnsignalledLetsNoneThrough", TRUE, FALSE, false, WAIT_TIMEOUT, WAIT_TIMEOUT}),
    [](const testing::TestParamInfo<EventCase>& info) { return std::string(info.param.name); });

// ResetEvent clears a manual event that was created signalled, so a zero-timeout wait fails at
// once.
TEST(Event, ResetStopsWaitersOfAManualEvent) {
  HANDLE event = CreateEventA(nullptr, TRUE, TRUE, nullptr);
  EXPECT_TRUE(ResetEvent(event));
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
  CloseHandle(event);
}

// The event is auto-reset and never signalled, so the 100 ms wait can only end by timing out, and
// not before 100 ms have passed on a monotonic clock.
TEST(Event, TimedWaitReturnsTimeoutAfterTheTimeHasPassed) {
  HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  auto start = steady_clock::now();
  EXPECT_EQ(WaitForSingleObject(event, 100), WAIT_TIMEOUT);
  EXPECT_GE(steady_clock::now() - start, milliseconds(100));
  CloseHandle(event);
}

// The mutex is created owned by this thread and then acquired once more. Two acquisitions need two
// releases, and a third release has nothing left to give back.
TEST(Mutex, IsRecursiveForItsOwnerAndReleasedOncePerAcquisition) {
  HANDLE mutex = CreateMutexA(nullptr, TRUE, nullptr);
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_FALSE(ReleaseMutex(mutex)) << "released more often than acquired";
  CloseHandle(mutex);
}

// The mutex is unowned at creation, so the first release fails. A zero-timeout wait takes
// ownership, after which one release succeeds.
TEST(Mutex, CreatedUnownedCannotBeReleased) {
  HANDLE mutex = CreateMutexA(nullptr, FALSE, nullptr);
  EXPECT_FALSE(ReleaseMutex(mutex));
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(ReleaseMutex(mutex));
  CloseHandle(mutex);
}

// Trace: the semaphore starts at 2 of a maximum of 3. Two waits bring it to 0, and a third times
// out. Releasing 1 reports previous 0 and leaves 1. Adding 3 would make 4, above 3, so it is
// refused, and a release of 0 is refused as well. Adding 2 reports previous 1 and reaches the
// maximum of 3, so one more is refused. Three waits then drain it to 0.
TEST(Semaphore, EachWaitTakesOneCountAndReleasesRespectTheMaximum) {
  HANDLE semaphore = CreateSemaphoreA(nullptr, 2, 3, nullptr);
  ASSERT_NE(semaphore, nullptr);
  EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_TIMEOUT);

  LONG previous = -1;
  EXPECT_TRUE(ReleaseSemaphore(semaphore, 1, &previous));
  EXPECT_EQ(previous, 0);
  EXPECT_FALSE(ReleaseSemaphore(semaphore, 3, &previous)) << "1 + 3 passes the maximum";
  EXPECT_FALSE(ReleaseSemaphore(semaphore, 0, nullptr));
  EXPECT_TRUE(ReleaseSemaphore(semaphore, 2, &previous));
  EXPECT_EQ(previous, 1);
  EXPECT_FALSE(ReleaseSemaphore(semaphore, 1, nullptr)) << "already at the maximum";

  for (int i = 0; i < 3; ++i) EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_TIMEOUT);
  CloseHandle(semaphore);
}

// Creation fails for a negative initial count, for an initial count above the maximum, and for a
// maximum of 0.
TEST(Semaphore, RefusesCountsOutOfRange) {
  struct Counts {
    LONG initial;
    LONG maximum;
  };
  for (Counts c : {Counts{-1, 1}, Counts{2, 1}, Counts{0, 0}}) {
    EXPECT_EQ(CreateSemaphoreA(nullptr, c.initial, c.maximum, nullptr), nullptr) << c.initial << " of " << c.maximum;
  }
}

// Null handles fail every call. Each call also refuses a handle of the wrong kind: event calls on
// a mutex, and mutex or semaphore releases on an event.
TEST(Handles, CallsFailOnNullAndOnObjectsOfAnotherKind) {
  EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED);
  EXPECT_FALSE(CloseHandle(nullptr));
  EXPECT_FALSE(SetEvent(nullptr));

  HANDLE mutex = CreateMutexA(nullptr, FALSE, nullptr);
  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  EXPECT_FALSE(SetEvent(mutex));
  EXPECT_FALSE(ResetEvent(mutex));
  EXPECT_FALSE(ReleaseMutex(event));
  EXPECT_FALSE(ReleaseSemaphore(event, 1, nullptr));
  CloseHandle(mutex);
  CloseHandle(event);
}

// TryEnter by the thread already inside succeeds because the section is recursive. Each entry
// needs its own Leave before the delete.
TEST(CriticalSection, IsRecursiveForTheThreadInside) {
  CRITICAL_SECTION section;
  InitializeCriticalSection(&section);
  EnterCriticalSection(&section);
  EXPECT_TRUE(TryEnterCriticalSection(&section));
  LeaveCriticalSection(&section);
  LeaveCriticalSection(&section);
  DeleteCriticalSection(&section);
}

// Increment and decrement return the new value, while ExchangeAdd, Exchange, CompareExchange, Or
// and And return the old one. Trace: 5, 6, 5, then -3, then 12. A compare against 99 fails and
// keeps 12; a compare against 12 stores 7. Then 7 | 8 = 15, and 15 & ~3 = 12.
TEST(Interlocked, ReturnNewValueForStepsAndOldValueOtherwise) {
  volatile LONG value = 5;
  EXPECT_EQ(InterlockedIncrement(&value), 6);
  EXPECT_EQ(InterlockedDecrement(&value), 5);
  EXPECT_EQ(InterlockedExchangeAdd(&value, -8), 5);
  EXPECT_EQ(value, -3);
  EXPECT_EQ(InterlockedExchange(&value, 12), -3);
  EXPECT_EQ(InterlockedCompareExchange(&value, 7, 99), 12) << "no match: unchanged";
  EXPECT_EQ(value, 12);
  EXPECT_EQ(InterlockedCompareExchange(&value, 7, 12), 12);
  EXPECT_EQ(value, 7);
  EXPECT_EQ(InterlockedOr(&value, 8), 7);
  EXPECT_EQ(InterlockedAnd(&value, ~3), 15);
  EXPECT_EQ(value, 12);
}

}  // namespace
