/*
 * Single-thread tests of CKivRWLock, CRWSpinLock and their scoped guards. The fixture sends every
 * trace line into trace_, so a test can tell whether a Lock call waited ("write wait!" or "read
 * wait!") or got in at once. A timeout of 0 fails without blocking, 100 ms makes a measurable
 * bounded wait, and -1 waits with no bound. The spin-lock tests read the raw word through Value():
 * each reader adds 4, and a writer sets bit 0.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "net/KivRWLock.h"
#include "net/RWSpinLock.h"
#include "platform/sys/Trace.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// Reader holds need no particular thread, and the lock's mutex is only held
// while acquiring, so one thread can play several holders.
class KivRWLockTest : public testing::Test {
 protected:
  // The sink captures this; TearDown removes it, so a later trace cannot push into the vector of a
  // destroyed fixture.
  void SetUp() override {
    kiv::SetTraceSinkForTesting([this](const std::string& line) { trace_.push_back(line); });
  }
  void TearDown() override { kiv::SetTraceSinkForTesting({}); }

  CKivRWLock lock_;
  std::vector<std::string> trace_;
};

TEST_F(KivRWLockTest, WriterTimesOutBehindTwoReadersThenGetsInAtOnce) {
  ASSERT_TRUE(lock_.Lock(CKivRWLock::kRead, -1));
  ASSERT_TRUE(lock_.Lock(CKivRWLock::kRead, -1));

  auto start = steady_clock::now();
  // Two readers hold the lock. The write request must fail, and the elapsed-time check shows it
  // waited out the whole bound rather than failing early.
  EXPECT_FALSE(lock_.Lock(CKivRWLock::kWrite, 100));
  EXPECT_GE(steady_clock::now() - start, milliseconds(100));
  // The writer traced its wait exactly once, even though it waited for the full 100 ms.
  EXPECT_EQ(trace_, std::vector<std::string>{"write wait!\n"});

  EXPECT_TRUE(lock_.Unlock());
  EXPECT_FALSE(lock_.Lock(CKivRWLock::kWrite, 0)) << "one reader still holds it";
  EXPECT_TRUE(lock_.Unlock());
  trace_.clear();
  // Clearing trace_ first means the check below sees only this call's lines.
  EXPECT_TRUE(lock_.Lock(CKivRWLock::kWrite, 0));
  EXPECT_TRUE(trace_.empty()) << "a free lock is taken without waiting";
}

TEST_F(KivRWLockTest, ReaderTimesOutBehindAWriter) {
  ASSERT_TRUE(lock_.Lock(CKivRWLock::kWrite, -1));
  auto start = steady_clock::now();
  EXPECT_FALSE(lock_.Lock(CKivRWLock::kRead, 100));
  EXPECT_GE(steady_clock::now() - start, milliseconds(100));
  EXPECT_EQ(trace_, std::vector<std::string>{"read wait!\n"});
  lock_.Unlock();
  EXPECT_TRUE(lock_.Lock(CKivRWLock::kRead, 0));
}

TEST_F(KivRWLockTest, ReadersShareTheLock) {
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(lock_.Lock(CKivRWLock::kRead, 0));
  EXPECT_TRUE(trace_.empty());
}

TEST_F(KivRWLockTest, AWriterAskingAgainWaitsForItself) {
  ASSERT_TRUE(lock_.Lock(CKivRWLock::kWrite, -1));
  // A writer that already holds the lock gets no reentry: its own second write request times out
  // after 20 ms.
  EXPECT_FALSE(lock_.Lock(CKivRWLock::kWrite, 20));
}

TEST_F(KivRWLockTest, UnlockOnAFreeLockChangesNothing) {
  EXPECT_TRUE(lock_.Unlock());
  // Had the reader count gone below zero, one Unlock would free two readers.
  ASSERT_TRUE(lock_.Lock(CKivRWLock::kRead, 0));
  ASSERT_TRUE(lock_.Lock(CKivRWLock::kRead, 0));
  lock_.Unlock();
  EXPECT_FALSE(lock_.Lock(CKivRWLock::kWrite, 0));
  lock_.Unlock();
  // The second Unlock drops the last reader, so the writer gets in with timeout 0.
  EXPECT_TRUE(lock_.Lock(CKivRWLock::kWrite, 0));
}

TEST_F(KivRWLockTest, AnUnknownModeTakesNothingAndSucceeds) {
  // Modes 0 and 3 return true but take no hold, so the write request with timeout 0 still
  // succeeds.
  EXPECT_TRUE(lock_.Lock(0, 0));
  EXPECT_TRUE(lock_.Lock(3, 0));
  EXPECT_TRUE(lock_.Lock(CKivRWLock::kWrite, 0));
}

TEST_F(KivRWLockTest, OldReadLockHoldsForItsScope) {
  {
    // The guard holds a read lock until the end of the block. The write request inside fails, and
    // the one after the destructor succeeds.
    OldReadLock guard(&lock_);
    EXPECT_FALSE(lock_.Lock(CKivRWLock::kWrite, 0));
  }
  EXPECT_TRUE(lock_.Lock(CKivRWLock::kWrite, 0));
}

TEST_F(KivRWLockTest, ScopedWriteLockHoldsForItsScopeAgainstReadersAndWriters) {
  {
    ScopedWriteLock guard(&lock_);
    EXPECT_FALSE(lock_.Lock(CKivRWLock::kRead, 0));
    EXPECT_FALSE(lock_.Lock(CKivRWLock::kWrite, 0));
  }
  EXPECT_TRUE(lock_.Lock(CKivRWLock::kRead, 0));
}

TEST(OldReadLock, DoesNothingWithANullLock) {
  // Both guards accept nullptr; the test passes if constructing and destroying them does not
  // crash.
  OldReadLock guard(nullptr);
  ScopedWriteLock writer(nullptr);
  SUCCEED();
}

// Single-thread walks through the spin lock's word.
TEST(RWSpinLock, WordCountsReadersInFoursAndMarksTheWriterInBitZero) {
  CRWSpinLock lock;
  using Step = std::pair<void (CRWSpinLock::*)(), LONG>;
  // Each step pairs a member to call with the word expected after it: two reads give 4 and then 8,
  // two unlocks bring the word back to 0, and a write sets 1.
  const std::vector<Step> steps = {
      {&CRWSpinLock::LockRead, 4},   {&CRWSpinLock::LockRead, 8},  {&CRWSpinLock::UnlockRead, 4},
      {&CRWSpinLock::UnlockRead, 0}, {&CRWSpinLock::LockWrite, 1}, {&CRWSpinLock::UnlockWrite, 0},
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    (lock.*steps[i].first)();
    EXPECT_EQ(lock.Value(), steps[i].second) << "after step " << i;
  }
}

TEST(RWSpinLock, ScopedGuardsReleaseOnDestruction) {
  CRWSpinLock lock;
  {
    ScopedSpinReadLock reader(&lock);
    // One reader held through the guard: 4.
    EXPECT_EQ(lock.Value(), 4);
  }
  {
    ScopedSpinWriteLock writer(&lock);
    EXPECT_EQ(lock.Value(), 1);
  }
  EXPECT_EQ(lock.Value(), 0);
}

}  // namespace
