// CoalescedPost: however many texts are offered before the window takes
// one, one message waits and the window takes the newest.
#include "platform/post/CoalescedPost.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/platform/post/PostingTestSupport.h"

namespace kiv::test {
namespace {

constexpr UINT kCoalescedMsg = 0x0400 + 9;

class CoalescedPostTest : public ::testing::Test {
 protected:
  void SetUp() override { post::CurrentQueue()->ClearPostedForTesting(); }
  void TearDown() override { post::CurrentQueue()->ClearPostedForTesting(); }
  // The messages waiting for the calling thread.
  int Waiting() {
    int count = 0;
    MSG msg;
    while (TakeNext(&msg)) {
      EXPECT_EQ(msg.message, kCoalescedMsg);
      ++count;
    }
    return count;
  }
};

TEST_F(CoalescedPostTest, OffersBeforeATakeWaitAsOneMessageWithTheNewestText) {
  auto window = RegisterFakeWindow();
  CoalescedPost post(window->hwnd, kCoalescedMsg);
  EXPECT_FALSE(post.Take().has_value());
  for (int i = 1; i <= 1000; ++i) EXPECT_TRUE(post.Offer(std::to_string(i)));
  EXPECT_EQ(Waiting(), 1);
  EXPECT_EQ(post.Take(), std::optional<std::string>("1000"));
  EXPECT_FALSE(post.Take().has_value());  // taken once
  // After a take, the next offer posts again.
  EXPECT_TRUE(post.Offer(""));
  EXPECT_EQ(Waiting(), 1);
  EXPECT_EQ(post.Take(), std::optional<std::string>(""));
  post::UnregisterWindow(window->hwnd);
}

TEST_F(CoalescedPostTest, AnOfferToAWindowThatIsGoneFailsAndLeavesNothing) {
  auto window = RegisterFakeWindow();
  const HWND gone = window->hwnd;
  post::UnregisterWindow(gone);
  CoalescedPost post(gone, kCoalescedMsg);
  EXPECT_FALSE(post.Offer("600000"));
  EXPECT_FALSE(post.Take().has_value());
  EXPECT_EQ(Waiting(), 0);
}

TEST_F(CoalescedPostTest, OffersFromOtherThreadsNeverLeaveATextWithoutItsMessage) {
  auto window = RegisterFakeWindow();
  CoalescedPost post(window->hwnd, kCoalescedMsg);
  std::vector<std::thread> senders;
  for (int t = 0; t < 4; ++t) {
    senders.emplace_back([&post, t] {
      for (int i = 0; i < 2000; ++i) post.Offer(std::to_string(t * 10000 + i));
    });
  }
  // Take as the window does, on each message, while the offers go on.
  int taken = 0;
  auto takeWaiting = [&] {
    MSG msg;
    while (TakeNext(&msg)) {
      if (post.Take()) ++taken;
    }
  };
  for (int round = 0; round < 200; ++round) takeWaiting();
  for (std::thread& sender : senders) sender.join();
  takeWaiting();
  // Every text offered was either taken or replaced; none is left behind.
  EXPECT_FALSE(post.Take().has_value());
  EXPECT_GE(taken, 1);
  post::UnregisterWindow(window->hwnd);
}

}  // namespace
}  // namespace kiv::test
