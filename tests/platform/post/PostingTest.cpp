// The posting seam on its own: handles with generations, posts and sends to
// entries of the handle table, owned payloads that are freed whatever
// happens to their window, the queue's count of one kind of post, and
// liveness references.
#include "platform/post/Posting.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "platform/post/Lifeline.h"
#include "platform/sys/Thread.h"
#include "tests/platform/post/PostingTestSupport.h"

namespace kiv::test {
namespace {

constexpr UINT kMsg = 0x0400 + 7;
// The kind of post the queue is asked to count in the count test below.
constexpr UINT kCountedMsg = kMsg + 1;

bool IsCountedMsg(UINT message) { return message == kCountedMsg; }

// The counted posts waiting in q: by its count, and by a walk of the queue.
std::pair<size_t, size_t> CountedPosts(post::ThreadQueue& q) {
  // The count and the walk are read under the same lock, so they describe the same moment; they
  // differ only if some way out of the queue left the count wrong.
  MutexLock lock(q.mutex);
  size_t walked = 0;
  for (const post::PostedMessage& p : q.posted) walked += IsCountedMsg(p.msg.message) ? 1 : 0;
  return {q.countedPosts, walked};
}

class PostingTest : public ::testing::Test {
 protected:
  void SetUp() override { post::CurrentQueue()->ClearPostedForTesting(); }
  // Clearing the queue frees any owned payloads still in it, so the leak check that follows sees
  // only payloads that escaped the queue.
  void TearDown() override {
    post::CurrentQueue()->ClearPostedForTesting();
    EXPECT_EQ(Counted::alive.load(), 0) << "a payload leaked";
  }
};

TEST_F(PostingTest, AHandleNamesItsWindowUntilUnregisteredAndNeverAgain) {
  auto a = RegisterFakeWindow();
  auto b = RegisterFakeWindow();
  EXPECT_TRUE(IsWindow(a->hwnd));
  EXPECT_NE(a->hwnd, b->hwnd);
  EXPECT_EQ(post::LookupWindow(b->hwnd), b);
  EXPECT_EQ(GetWindowThreadProcessId(b->hwnd, nullptr), GetCurrentThreadId());

  // A copy of the handle, kept to check that it stays invalid.
  const HWND old = a->hwnd;
  post::UnregisterWindow(old);
  EXPECT_FALSE(IsWindow(old));
  EXPECT_EQ(GetWindowThreadProcessId(old, nullptr), 0u);
  auto c = RegisterFakeWindow();
  // A new registration never reuses the old value, so a stale copy cannot come to name the new
  // window.
  EXPECT_NE(c->hwnd, old);
  EXPECT_FALSE(IsWindow(old));  // a stale copy stays invalid

  // The special values of SetWindowPos never name a window.
  for (intptr_t special : {0, 1, -1, -2}) EXPECT_FALSE(IsWindow(reinterpret_cast<HWND>(special)));
  post::UnregisterWindow(b->hwnd);
  post::UnregisterWindow(c->hwnd);
}

TEST_F(PostingTest, PostsQueueInOrderAndFailForADeadHandle) {
  auto w = RegisterFakeWindow();
  EXPECT_TRUE(PostMessage(w->hwnd, kMsg, 1, 10));
  // A null handle posts to the calling thread's queue; the message then carries no window.
  EXPECT_TRUE(PostMessage(nullptr, kMsg, 2, 20));  // the thread's own queue
  EXPECT_TRUE(PostThreadMessage(GetCurrentThreadId(), kMsg, 3, 30));
  MSG msg;
  // Messages come out in the order they were posted, and only the first names a window.
  for (WPARAM expected : {1u, 2u, 3u}) {
    ASSERT_TRUE(TakeNext(&msg));
    EXPECT_EQ(msg.wParam, expected);
    EXPECT_EQ(msg.hwnd, expected == 1 ? w->hwnd : nullptr);
  }
  EXPECT_FALSE(TakeNext(&msg));
  post::UnregisterWindow(w->hwnd);
  // A post to an unregistered handle fails and queues nothing.
  EXPECT_FALSE(PostMessage(w->hwnd, kMsg, 0, 0));
  EXPECT_FALSE(TakeNext(&msg));
}

TEST_F(PostingTest, OwnedPayloadGoesToTheReceiverWhoAdoptsIt) {
  auto w = RegisterFakeWindow();
  ASSERT_TRUE(PostOwned(w->hwnd, kMsg, std::make_unique<Counted>()));
  // The element count of an array payload travels in lParam.
  ASSERT_TRUE(PostOwned(w->hwnd, kMsg, std::unique_ptr<Counted[]>(new Counted[3]), 3));
  // One single payload plus an array of three: four alive.
  EXPECT_EQ(Counted::alive.load(), 4);
  MSG msg;
  ASSERT_TRUE(TakeNext(&msg));
  AdoptPosted<Counted>(msg.wParam);
  EXPECT_EQ(Counted::alive.load(), 3);
  ASSERT_TRUE(TakeNext(&msg));
  EXPECT_EQ(msg.lParam, 3);
  AdoptPosted<Counted[]>(msg.wParam);
  EXPECT_EQ(Counted::alive.load(), 0);
  // A zero wParam adopts nothing.
  EXPECT_EQ(AdoptPosted<Counted>(0), nullptr);
  post::UnregisterWindow(w->hwnd);
}

TEST_F(PostingTest, OwnedPayloadIsFreedWhenItCannotBeDelivered) {
  struct Case {
    const char* what;
    // Posts one owned payload (or fails to) and lets its window come to an end.
    std::function<void(FakeWindow&)> run;
  };
  // Each case must end with every Counted freed, whatever path it took.
  const Case cases[] = {
      {"the window was already gone",
       [](FakeWindow& w) {
         post::UnregisterWindow(w.hwnd);
         EXPECT_FALSE(PostOwned(w.hwnd, kMsg, std::make_unique<Counted>()));
       }},
      {"no window was named",
       [](FakeWindow&) { EXPECT_FALSE(PostOwned(nullptr, kMsg, std::unique_ptr<Counted[]>(new Counted[2]), 2)); }},
      {"the window is destroyed while the message waits",
       [](FakeWindow& w) {
         EXPECT_TRUE(PostOwned(w.hwnd, kMsg, std::make_unique<Counted>()));
         post::UnregisterWindow(w.hwnd);
         // The owner discards its owned posts to the window, as on window destruction.
         w.queue->DiscardOwnedPostsTo(w.hwnd);
       }},
      {"the window went without discarding: the retrieval skips it",
       [](FakeWindow& w) {
         EXPECT_TRUE(PostOwned(w.hwnd, kMsg, std::make_unique<Counted>()));
         post::UnregisterWindow(w.hwnd);
         MSG msg;
         // The only message is skipped because its window is gone, and its payload is freed on the
         // way.
         EXPECT_FALSE(TakeNext(&msg));
       }},
      {"the queue is emptied",
       [](FakeWindow& w) {
         EXPECT_TRUE(PostOwned(w.hwnd, kMsg, std::unique_ptr<Counted[]>(new Counted[4]), 4));
         // Clearing the queue frees the four-element array still waiting in it.
         w.queue->ClearPostedForTesting();
       }},
  };
  for (const Case& c : cases) {
    auto w = RegisterFakeWindow();
    c.run(*w);
    EXPECT_EQ(Counted::alive.load(), 0) << c.what;
    post::UnregisterWindow(w->hwnd);
  }
}

TEST_F(PostingTest, DiscardingAWindowsPostsKeepsItsPlainMessagesAndOtherWindowsPayloads) {
  auto gone = RegisterFakeWindow();
  auto other = RegisterFakeWindow();
  ASSERT_TRUE(PostOwned(gone->hwnd, kMsg, std::make_unique<Counted>()));
  ASSERT_TRUE(PostMessage(gone->hwnd, kMsg, 5, 0));
  ASSERT_TRUE(PostOwned(other->hwnd, kMsg, std::make_unique<Counted>()));
  post::UnregisterWindow(gone->hwnd);
  gone->queue->DiscardOwnedPostsTo(gone->hwnd);
  // Two payloads were posted; only the other window's survives the discard.
  EXPECT_EQ(Counted::alive.load(), 1);
  MSG msg;
  ASSERT_TRUE(TakeNext(&msg));  // the plain message stays, as on Windows
  EXPECT_EQ(msg.wParam, 5u);
  ASSERT_TRUE(TakeNext(&msg));
  EXPECT_EQ(msg.hwnd, other->hwnd);
  // Adopted so that it is freed before TearDown checks for leaks.
  AdoptPosted<Counted>(msg.wParam);
  post::UnregisterWindow(other->hwnd);
}

// The window system asks whether a press waits among the posts by the
// queue's count, never walking it: every way a message leaves the queue
// leaves the count right.
TEST_F(PostingTest, TheCountOfAKindOfPostFollowsEveryWayOutOfTheQueue) {
  struct Case {
    const char* what;
    // Posts counted messages (and others), then takes some out.
    std::function<void(FakeWindow&)> run;
    size_t left;  // counted messages still waiting
  };
  const Case cases[] = {
      {"posted to a window and to the thread, and taken",
       [](FakeWindow& w) {
         ASSERT_TRUE(PostMessage(w.hwnd, kCountedMsg, 0, 0));
         ASSERT_TRUE(PostMessage(w.hwnd, kMsg, 0, 0));
         ASSERT_TRUE(PostMessage(nullptr, kCountedMsg, 0, 0));
         MSG msg;
         while (TakeNext(&msg)) {
         }
       },
       0},
      {"looked at and left",
       [](FakeWindow& w) {
         ASSERT_TRUE(PostMessage(w.hwnd, kCountedMsg, 0, 0));
         ASSERT_TRUE(PostMessage(w.hwnd, kCountedMsg, 0, 0));
         MSG msg;
         // With the remove flag false the message is only looked at, so both counted posts stay.
         ASSERT_TRUE(w.queue->TakePosted([](const MSG&) { return true; }, false, &msg));
       },
       2},
      {"taken from behind another kind",
       [](FakeWindow& w) {
         ASSERT_TRUE(PostMessage(w.hwnd, kMsg, 0, 0));
         ASSERT_TRUE(PostMessage(w.hwnd, kCountedMsg, 0, 0));
         MSG msg;
         // The counted post is taken from behind the plain one; the plain one stays but is not
         // counted, so zero remain.
         ASSERT_TRUE(w.queue->TakePosted([](const MSG& m) { return IsCountedMsg(m.message); }, true, &msg));
       },
       0},
      {"the window destroyed while they wait: its owned one goes, its plain one stays",
       [](FakeWindow& w) {
         ASSERT_TRUE(PostOwned(w.hwnd, kCountedMsg, std::make_unique<Counted>()));
         ASSERT_TRUE(PostMessage(w.hwnd, kCountedMsg, 0, 0));
         post::UnregisterWindow(w.hwnd);
         // The owned counted post is discarded and the plain counted post stays: one left.
         w.queue->DiscardOwnedPostsTo(w.hwnd);
       },
       1},
      {"the window went without discarding: the retrieval skips its owned one",
       [](FakeWindow& w) {
         ASSERT_TRUE(PostOwned(w.hwnd, kCountedMsg, std::make_unique<Counted>()));
         post::UnregisterWindow(w.hwnd);
         MSG msg;
         // The owned post is skipped because its window is gone, and nothing else waits.
         EXPECT_FALSE(TakeNext(&msg));
       },
       0},
      {"the queue emptied",
       [](FakeWindow& w) {
         ASSERT_TRUE(PostMessage(w.hwnd, kCountedMsg, 0, 0));
         ASSERT_TRUE(PostOwned(w.hwnd, kCountedMsg, std::make_unique<Counted>()));
         w.queue->ClearPostedForTesting();
       },
       0},
  };
  post::ThreadQueue& q = *post::CurrentQueue();
  // From here the queue counts the posts for which IsCountedMsg is true.
  q.CountPostsOf(&IsCountedMsg);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto w = RegisterFakeWindow();
    c.run(*w);
    // Both the maintained count and the walk must equal the expected number.
    EXPECT_EQ(CountedPosts(q), std::make_pair(c.left, c.left));
    post::UnregisterWindow(w->hwnd);
    // Cleared so each case starts from an empty queue.
    q.ClearPostedForTesting();
  }
  // Counting stops; a later counted post is seen by the walk but not by the count.
  q.CountPostsOf(nullptr);
  ASSERT_TRUE(PostMessage(nullptr, kCountedMsg, 0, 0));
  EXPECT_EQ(CountedPosts(q), std::make_pair(size_t{0}, size_t{1})) << "counted only while asked for";
}

TEST_F(PostingTest, SendOnTheOwnerThreadCallsTheWindowDirectly) {
  auto w = RegisterFakeWindow();
  // On the owner thread the window is called directly and answers 41 + 1.
  EXPECT_EQ(SendMessage(w->hwnd, kMsg, 41, 0), 42);
  EXPECT_EQ(w->delivered, std::vector<UINT>{kMsg});
  // A direct call is not a send from another thread, so InSendMessage stays false.
  EXPECT_FALSE(InSendMessage());
  post::UnregisterWindow(w->hwnd);
  // A send to an unregistered handle answers zero.
  EXPECT_EQ(SendMessage(w->hwnd, kMsg, 41, 0), 0);
}

TEST_F(PostingTest, AWindowsReferenceLivesUntilRevokedOrTheWindowChangesHands) {
  auto w = RegisterFakeWindow();
  const WindowRef first = WindowRef::Of(w->hwnd);
  EXPECT_TRUE(first.IsAlive());
  // Renewal ends every reference taken before it.
  w->RenewLiveness();  // another object took the window over
  EXPECT_FALSE(first.IsAlive());
  // A reference taken after the renewal is alive.
  const WindowRef second = WindowRef::Of(w->hwnd);
  int ran = 0;
  EXPECT_TRUE(second.RunIfAlive([&] { ++ran; }));
  w->RevokeLiveness();
  EXPECT_FALSE(second.RunIfAlive([&] { ++ran; }));
  EXPECT_EQ(ran, 1);
  post::UnregisterWindow(w->hwnd);
  // After unregistering, a null handle, and a default reference: none is alive.
  EXPECT_FALSE(WindowRef::Of(w->hwnd).IsAlive());
  EXPECT_FALSE(WindowRef::Of(nullptr).IsAlive());
  EXPECT_FALSE(WindowRef().IsAlive());
}

TEST_F(PostingTest, ALifelineIsAliveUntilRevokedOrDestroyed) {
  WindowRef ref;
  // A default reference refers to nothing, so it is gone from the start.
  EXPECT_TRUE(ref.Gone()) << "a reference to nothing";
  {
    Lifeline life;
    ref = life.Ref();
    EXPECT_TRUE(ref.IsAlive());
    EXPECT_FALSE(ref.Gone());
  }
  // Destroying the lifeline ends its references, just as Revoke does.
  EXPECT_FALSE(ref.IsAlive());
  EXPECT_TRUE(ref.Gone());
  Lifeline life;
  ref = life.Ref();
  life.Revoke();
  // A second Revoke is allowed and changes nothing.
  life.Revoke();
  EXPECT_TRUE(ref.Gone());
  EXPECT_FALSE(ref.RunIfAlive([] { ADD_FAILURE() << "ran after Revoke"; }));
}

}  // namespace
}  // namespace kiv::test
