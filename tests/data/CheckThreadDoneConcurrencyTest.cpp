/*
 * Tests how CheckThreadDone judges a thread slot. An empty slot, or a thread object without a
 * handle, counts as done (1). A running thread gives 0 and stays in the slot, while an ended one
 * gives 1 and empties the slot, even when its exit code equals STILL_ACTIVE.
 */
#include <gtest/gtest.h>

#include "data/CheckThreadDone.h"
#include "platform/sys/KernelObjects.h"

namespace {

UINT WaitForGate(void* gate) {
  WaitForSingleObject(static_cast<HANDLE>(gate), INFINITE);
  return 0;
}

UINT ReturnStillActive(void*) { return STILL_ACTIVE; }

TEST(CheckThreadDone, AnEmptySlotIsDone) {
  CWinThreadPtr slot;
  EXPECT_EQ(CheckThreadDone(slot), 1);
  EXPECT_FALSE(slot);
}

TEST(CheckThreadDone, AThreadObjectWithoutHandleIsDone) {
  CWinThreadPtr slot = std::make_shared<CWinThread>();
  EXPECT_EQ(CheckThreadDone(slot), 1);
}

TEST(CheckThreadDone, KeepsARunningThreadAndDropsItOnceEnded) {
  // A manual-reset event, created unsignalled, holds the worker inside WaitForGate until SetEvent.
  HANDLE gate = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  CWinThreadPtr slot = AfxBeginThread(WaitForGate, gate);
  ASSERT_TRUE(slot);
  CWinThread* running = slot.get();

  EXPECT_EQ(CheckThreadDone(slot), 0);
  EXPECT_EQ(slot.get(), running);

  SetEvent(gate);
  // Waiting on the thread handle first makes the next check deterministic.
  ASSERT_EQ(WaitForSingleObject(slot->m_hThread, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(CheckThreadDone(slot), 1);
  EXPECT_FALSE(slot);
  CloseHandle(gate);
}

TEST(CheckThreadDone, AThreadThatReturnedTheStillActiveCodeIsDone) {
  CWinThreadPtr slot = AfxBeginThread(ReturnStillActive, nullptr);
  ASSERT_TRUE(slot);
  ASSERT_EQ(WaitForSingleObject(slot->m_hThread, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(CheckThreadDone(slot), 1);
  EXPECT_FALSE(slot);
}

}  // namespace
