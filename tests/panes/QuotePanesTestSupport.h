// The quote panes headless against the stand-in on loopback at a fixed
// trading-day clock: the panes' own tables in the test's data folder, the
// market-50 host pointing at the stand-in's HTTP port, and a host window
// that takes (and frees) the order book's snapshots as the view does,
// counting them.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "data/BS5Record.h"
#include "data/CachePath.h"
#include "data/MapTableEntryLists.h"
#include "data/MapTables.h"
#include "net/DataTypes.h"
#include "net/KivMessages.h"
#include "net/NetService.h"
#include "net/NetTimings.h"
#include "panes/common/PaneIds.h"
#include "panes/common/QuotePaneServices.h"
#include "platform/gdi/DrawingLog.h"
#include "platform/gdi/Surface.h"
#include "platform/post/Posting.h"
#include "res/ResourceTables.h"
#include "shell/look/KivUiTheme.h"
#include "tests/platform/core/WindowTestSupport.h"
#include "tests/support/StandinLink.h"
#include "tests/support/TestSupport.h"
#include "tools/standin/serve/HttpServer.h"
#include "tools/standin/serve/StandinServer.h"

namespace kiv::test {

// Thursday 2026-03-19, 14:05 Beijing: a trading day in the afternoon.
inline const int64_t kQuotePanesNow = standin::BeijingTime(2026, 3, 19, 14, 5, 0);
constexpr StockId kSh600000 = (kMarketShanghai << 24) | 600000;
constexpr StockId kShanghaiIndex = (kMarketShanghai << 24) | 1;
constexpr StockId kOption1 = (50u << 24) | 1;
// The theme's colours the panes paint in.
constexpr COLORREF kRise = 0x0000E2, kFall = 0x2BA631, kFrame = 0x555555, kText = 0xCCCCCC, kHighlight = 0x40FFFF;

class QuotePaneTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    res::UseDeskResources();
    InitUiFontsForScreen(UiTheme().Fonts(), 1366, 768);
    SetDataFolder(scratch_.File("Data"));
    clock_.SetUnixTimeMs(kQuotePanesNow * 1000);
    // The market's first build costs seconds, far more on a busy machine:
    // paid here, before any case's bounded wait for a reply.
    server_.PrepareMarket();
    ASSERT_NO_FATAL_FAILURE(ConnectToStandin(server_, service_));
    ticks_.Load(MapTablePath(kTickFile), kTickMapping);
    trades_.Load(MapTablePath(kTradeinfoFile), kTradeinfoMapping);
    books_.Load(MapTablePath(kShortFairyFile), kShortFairyMapping);
    services_.net = &service_;
    services_.ticks = &ticks_;
    services_.trades = &trades_;
    services_.books = &books_;
    const std::string optionHost = "127.0.0.1:" + std::to_string(server_.HttpPort());
    services_.optionHost = [optionHost] { return optionHost; };
  }
  void TearDown() override {
    service_.Shutdown();  // as the program ends: the network first
    if (pane_) pane_->DestroyWindow();
    pane_.reset();
    server_.Stop();
    SetDataFolder("");
    WindowTest::TearDown();
  }

  // The host the pane reports to: it adopts every snapshot, as the view does.
  TestWnd* OpenHost(int width, int height) {
    host_ = Top("host", CRect(0, 0, width, height));
    host_->hook = [this](UINT msg, WPARAM wParam, LPARAM, LRESULT* result) {
      if (msg == WM_KIV_BS5_UPDATED || msg == WM_KIV_QUOTE_SNAPSHOT) {
        std::unique_ptr<BS5Record> record = AdoptPosted<BS5Record>(wParam);
        if (record && msg == WM_KIV_QUOTE_SNAPSHOT) {
          ++snapshots_;
          lastSnapshot_ = *record;
        }
        if (record && msg == WM_KIV_BS5_UPDATED) ++updates_;
        *result = 0;
        return true;
      }
      return false;
    };
    return host_;
  }
  // A pane of class P over the whole host.
  template <class P, class... Args>
  P& OpenPane(const char* name, int width, int height, Args... args) {
    OpenHost(width, height);
    auto pane = std::make_unique<P>(services_, args...);
    EXPECT_TRUE(pane->CreatePane(name, WS_CHILD | WS_VISIBLE, CRect(0, 0, width, height), host_, 100));
    P& made = *pane;
    pane_ = std::move(pane);
    Pump();
    return made;
  }

  // Closes the pane, so that the next case of a loop opens its own.
  void ClosePane() {
    pane_->DestroyWindow();
    pane_.reset();
  }
  // Shows the stock in a pane that keeps its ticks in the tick table and
  // waits until they are stored there (false: they never came).
  template <class P>
  bool ShowTicksOf(P& pane, StockId stock) {
    pane.SetStock(stock);
    return PumpUntil([&] { return static_cast<bool>(ticks_.GetCopy(stock)); }, 60000);
  }

  size_t Logged(DataType type) const { return server_.RequestsOfType(type).size(); }
  size_t Fetched(const std::string& prefix) {
    size_t n = 0;
    for (const std::string& path : server_.Http().RequestedPaths()) n += path.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
  }
  // Waits until a request of another type of its own was answered: the link
  // keeps order, so every request sent before it has been logged.
  void Probe() {
    auto answered = std::make_shared<std::atomic<bool>>(false);
    ASSERT_TRUE(service_.RequestMarketRisk([answered](KivNetPack&, const uint32_t&, const uint32_t&) {
      *answered = true;
      return true;
    }));
    ASSERT_TRUE(PumpUntil([&] { return answered->load(); }, 60000));
  }
  // What a stock change does to a pane that shows kSh600000's figures (shows()
  // true once the first reply came): a code that names no instrument changes
  // nothing; another stock clears the figures before its first reply, which
  // here never comes (the link is shut first, as for a code the server does
  // not know), so they stay cleared however long the pane runs.
  template <class P, class Shows>
  void ExpectAStockChangeClearsThePane(P& pane, Shows shows) {
    pane.SetStock(kSh600000);
    ASSERT_TRUE(PumpUntil([&] { return shows(); }, 60000));
    for (StockId none : {MakeStockId(1000000, kMarketShanghai), MakeStockId(1234567, kMarketShenzhen),
                         MakeStockId(16777215, kMarketNone)}) {
      SCOPED_TRACE(none);
      pane.SetStock(none);
      Pump();
      EXPECT_EQ(pane.CurrentStock(), kSh600000);
      EXPECT_TRUE(shows()) << "the figures of the stock shown stay";
    }
    pane.SetStock(kSh600000);  // the same stock again keeps them
    EXPECT_TRUE(shows());
    service_.Shutdown();
    const StockId other = MakeStockId(600036, kMarketShanghai);
    pane.SetStock(other);
    EXPECT_EQ(pane.CurrentStock(), other);
    EXPECT_FALSE(shows());
    for (int i = 0; i < 3; ++i) Advance(kPaneRequestMs);
    EXPECT_FALSE(shows());
  }

  // Paints the pane now: a record stored by the I/O thread is in the table
  // before that thread's invalidation is.
  void Repaint() {
    pane_->Invalidate(TRUE);
    Pump();
  }
  // The texts the pane draws when painted now.
  std::vector<gdi::LoggedText> RepaintedTexts() {
    gdi::ScopedDrawingLog log;
    Repaint();
    return gdi::DrawingLog::Texts();
  }
  void Advance(int ms) {
    clock_.Advance(ms);
    Pump();
  }

  // The headless screen's pixel at a client point of the pane.
  COLORREF PanePixel(int x, int y) {
    CPoint p(x, y);
    pane_->ClientToScreen(&p);
    return Screen().ScreenPixel(p.x, p.y);
  }
  // How many pixels of the colour a client rectangle of the pane holds.
  int CountColour(const CRect& area, COLORREF colour) {
    int n = 0;
    for (COLORREF pixel : PanePicture(area)) n += pixel == colour ? 1 : 0;
    return n;
  }
  // The pixels of a client rectangle of the pane, row by row, from one
  // composition of the screen.
  std::vector<COLORREF> PanePicture(const CRect& area) {
    const std::unique_ptr<gdi::Surface> screen = Screen().ComposeScreen();
    CPoint origin(0, 0);
    pane_->ClientToScreen(&origin);
    std::vector<COLORREF> pixels;
    for (int y = area.top; y < area.bottom; ++y) {
      for (int x = area.left; x < area.right; ++x) pixels.push_back(screen->PixelAt(origin.x + x, origin.y + y));
    }
    return pixels;
  }

  ScratchFolder scratch_{"quotepanes"};
  standin::StandinServer server_{StandinAt(kQuotePanesNow)};
  CNetService service_{NetTimings::Fast()};
  KivMapTick ticks_;
  KivTradeinfo trades_;
  KivMapShortFairy books_;
  QuotePaneServices services_;
  TestWnd* host_ = nullptr;
  std::unique_ptr<CWnd> pane_;
  int snapshots_ = 0;
  int updates_ = 0;
  BS5Record lastSnapshot_{};
};

}  // namespace kiv::test
