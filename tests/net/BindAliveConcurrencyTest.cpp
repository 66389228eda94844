// Reply handlers bound through liveness references, called on another
// thread as the network service's I/O thread calls them: dropped (and
// reported handled) once their object is gone.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "net/BindAlive.h"
#include "net/StockId.h"
#include "platform/post/Lifeline.h"
#include "tests/net/BlockWindowTestSupport.h"

namespace kiv {
namespace {

constexpr uint32_t kType = 1, kExtra = 0;

TEST(BindAliveConcurrency, HandlerOfAnObjectWithALifelineIsDroppedAfterTheObjectIsGone) {
  struct Model {
    int replies = 0;
    bool OnPacket(KivNetPack&, const uint32_t&, const uint32_t&) {
      ++replies;
      return true;
    }
    Lifeline life;
  };
  auto model = std::make_unique<Model>();
  PacketHandler handler = BindAlive(model->life.Ref(), model.get(), &Model::OnPacket);
  KivNetPack pack;
  std::thread([&] { handler(pack, kType, kExtra); }).join();
  EXPECT_EQ(model->replies, 1);
  model.reset();
  std::thread([&] { EXPECT_TRUE(handler(pack, kType, kExtra)); }).join();
}

// What a member with bound values was called with.
struct BoundCall {
  uint32_t type;
  StockId asked;
  std::string market;
};

TEST(BindAliveConcurrency, BoundValuesReachTheMemberAfterThePacketArguments) {
  struct Model {
    std::vector<BoundCall> calls;
    bool OnPacket(KivNetPack&, const uint32_t& type, const uint32_t&, StockId asked, const std::string& market) {
      calls.push_back({type, asked, market});
      return false;  // the member's answer reaches the caller
    }
    Lifeline life;
  };
  Model model;
  StockId shown = MakeStockId(600000, kMarketShanghai);
  std::string market = "sh";
  PacketHandler first = BindAlive(model.life.Ref(), &model, &Model::OnPacket, shown, market);
  // The handler keeps the values it was made with: what the object shows
  // later is not what the first request asked for.
  shown = MakeStockId(1, kMarketShenzhen);
  market = "sz";
  PacketHandler second = BindAlive(model.life.Ref(), &model, &Model::OnPacket, shown, std::string("sz"));
  KivNetPack pack;
  std::thread([&] {
    EXPECT_FALSE(first(pack, kType, kExtra));
    EXPECT_FALSE(second(pack, 2u, kExtra));
  }).join();
  ASSERT_EQ(model.calls.size(), 2u);
  EXPECT_EQ(model.calls[0].type, kType);
  EXPECT_EQ(model.calls[0].asked, MakeStockId(600000, kMarketShanghai));
  EXPECT_EQ(model.calls[0].market, "sh");
  EXPECT_EQ(model.calls[1].type, 2u);
  EXPECT_EQ(model.calls[1].asked, MakeStockId(1, kMarketShenzhen));
  EXPECT_EQ(model.calls[1].market, "sz");

  model.life.Revoke();
  std::thread([&] { EXPECT_TRUE(first(pack, kType, kExtra)); }).join();
  EXPECT_EQ(model.calls.size(), 2u) << "a revoked handler runs nothing";
}

class ReplyWindow final : public test::RecordingWnd {
 public:
  ~ReplyWindow() override { DestroyWindow(); }
  bool OnPacket(KivNetPack&, const uint32_t&, const uint32_t&) {
    ++replies;
    return false;  // the result reaches the caller while the window lives
  }
  bool OnAsked(KivNetPack&, const uint32_t&, const uint32_t&, StockId asked) {
    askedSeen.push_back(asked);
    return false;
  }
  int replies = 0;
  std::vector<StockId> askedSeen;
};

TEST(BindAliveConcurrency, HandlerOfAWindowStopsWhenTheWindowIsDestroyed) {
  ResetWindowSystemForTesting();
  auto window = std::make_unique<ReplyWindow>();
  KivNetPack pack;
  // Bound before the window exists: nothing to stay alive for.
  PacketHandler early = BindAlive(window.get(), &ReplyWindow::OnPacket);
  ASSERT_TRUE(window->Open());
  PacketHandler handler = BindAlive(window.get(), &ReplyWindow::OnPacket);
  std::thread([&] {
    EXPECT_TRUE(early(pack, kType, kExtra));
    EXPECT_FALSE(handler(pack, kType, kExtra));
  }).join();
  EXPECT_EQ(window->replies, 1);

  window->DestroyWindow();
  std::thread([&] { EXPECT_TRUE(handler(pack, kType, kExtra)); }).join();
  EXPECT_EQ(window->replies, 1);
  window.reset();
  std::thread([&] { EXPECT_TRUE(handler(pack, kType, kExtra)); }).join();
  ResetWindowSystemForTesting();
}

TEST(BindAliveConcurrency, AWindowHandlerWithABoundValueStopsWhenTheWindowIsDestroyed) {
  ResetWindowSystemForTesting();
  auto window = std::make_unique<ReplyWindow>();
  ASSERT_TRUE(window->Open());
  const StockId asked = MakeStockId(880001, kMarketFourthBoard);
  PacketHandler handler = BindAlive(window.get(), &ReplyWindow::OnAsked, asked);
  KivNetPack pack;
  std::thread([&] { EXPECT_FALSE(handler(pack, kType, kExtra)); }).join();
  EXPECT_EQ(window->askedSeen, std::vector<StockId>{asked});

  window->DestroyWindow();
  std::thread([&] { EXPECT_TRUE(handler(pack, kType, kExtra)); }).join();
  EXPECT_EQ(window->askedSeen.size(), 1u);
  window.reset();
  ResetWindowSystemForTesting();
}

}  // namespace
}  // namespace kiv
