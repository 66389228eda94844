// The chart window once on the SDL display under Xvfb with the stand-in's
// data: 600000's day chart read back from the X server, every clear candle
// in its colour at its computed x, and a crosshair key step warping the
// real pointer onto the last bar's close. The context menu's moving-average
// settings by the real pointer and keys, at the sizes of the stock view's
// chart and of the side dialog's. Skipped where Xvfb is missing.
#include <gtest/gtest.h>

#include <string>

#include "data/IpConfigTable.h"
#include "net/NetService.h"
#include "tests/chart/engine/window/KLineBlockTestSupport.h"
#include "tests/support/FakeXInput.h"
#include "tests/support/StandinLink.h"
#include "tests/support/XvfbScreen.h"
#include "tools/standin/serve/StandinServer.h"

namespace kiv::test {
namespace {

class KLineBlockScreenTest : public KLineBlockTest {
 protected:
  void TearDown() override {
    if (chart_) chart_->DestroyWindow();
    chart_.reset();
    ResetWindowSystemForTesting();
    screen_.Close();
    if (connected_) DisconnectFromStandin(server_, service_);
    KLineBlockTest::TearDown();
  }

  XvfbScreen screen_;
  standin::StandinServer server_{StandinAt(standin::BeijingTime(2026, 3, 16, 10, 32, 0))};  // a Monday morning
  CNetService service_{NetTimings::Fast()};
  CIpConfigTable hosts_;
  bool connected_ = false;
};

TEST_F(KLineBlockScreenTest, ShowsTheServedDayChartOnTheSdlDisplay) {
  if (!XvfbScreen::Available()) GTEST_SKIP() << XvfbScreen::kMissing;
  clock_.SetUnixTimeMs(standin::BeijingTime(2026, 3, 16, 10, 32, 0) * 1000);
  ASSERT_TRUE(screen_.Open(900, 600));
  ASSERT_NO_FATAL_FAILURE(ConnectToStandin(server_, service_));
  connected_ = true;
  OpenHost(700, 450);
  chart_ = std::make_unique<CKIVKLineBlock>(ChartServices{&service_, nullptr, &hosts_}, nullptr, &dialogs_);
  ASSERT_TRUE(chart_->Create(nullptr, "StockBlock", WS_CHILD | WS_VISIBLE, CRect(0, 0, 700, 450), host_, 501));
  chart_->ShowWindow(SW_HIDE);
  chart_->ShowWindow(SW_SHOW);
  g_data.zoomLevel = 0;  // bodies wide enough that the averages never cover one
  StockId stock = kShare;
  chart_->SetStock(&stock, kDataTypeDay);
  ASSERT_TRUE(PumpUntil([&] { return chart_->Model().Series() && !chart_->Model().IsReplaceMode(); }, 60000));
  chart_->Model().RequestRedraw();
  chart_->InvalidateChart();

  const CKLineSeries* series = chart_->Model().Series();
  const std::vector<CandleProbe> probes = ClearCandleProbes();
  ASSERT_GT(probes.size(), 5u);
  Screenshot shot;
  const ::testing::AssertionResult shown = screen_.ShootUntil(
      [&](const Screenshot& s) { return ShowsCandles(probes, [&](int x, int y) { return s.Pixel(x, y); }); }, &shot);
  EXPECT_TRUE(shown) << "every clear candle in its colour";

  // A crosshair step puts the real pointer on the last bar's close.
  chart_->SendMessage(WM_KIV_KLINE_KEY_LEFT, 0, 0);
  const int last = series->GetCount() - 1;
  const CPoint target(kLeft + chart_->BarCenterX(last - g_data.m_StartIndex),
                      kTop + chart_->PriceToY(series->Bar(last).close));
  EXPECT_TRUE(PumpUntil([&] {
    POINT p;
    return GetCursorPos(&p) && CPoint(p) == target;
  }));
}

// The context menu on the screen: a right click over a plot, then
// "均线参数设置" chosen by a click on it or by Down Down Enter. The menu is a
// window of its own, gone by the time the command runs; the command edits
// the half of the plot under the pointer, wherever the pointer was last
// reported. Each choice makes one settings dialog, whose answer lands in
// the half under the pointer.
class KLineBlockMenuScreenTest : public KLineBlockTest {
 protected:
  void TearDown() override {
    ui::SetPopupMenuAnswererForTesting(nullptr);
    if (chart_) chart_->DestroyWindow();
    chart_.reset();
    ResetWindowSystemForTesting();
    screen_.Close();
    KLineBlockTest::TearDown();
  }
  XvfbScreen screen_;
};

TEST_F(KLineBlockMenuScreenTest, TheSettingsItemOpensItsDialogForThePlotUnderThePointer) {
  if (!XvfbScreen::Available()) GTEST_SKIP() << XvfbScreen::kMissing;
  ASSERT_TRUE(screen_.Open(900, 600));
  FakeXInput input;
  if (!input.Open(screen_.Display())) GTEST_SKIP() << "no XTEST on " << screen_.Display();
  struct ChartSize {
    const char* name;
    int width;
    int height;
  };
  // The stock view's chart, and the side dialog's 势 page.
  for (const ChartSize size : {ChartSize{"chart", 700, 450}, ChartSize{"side chart", 300, 250}}) {
    Open(size.width, size.height);
    chart_->GetParent()->SetActiveWindow();
    Show(Zigzag(300));
    for (const bool volumePlot : {false, true}) {
      for (const bool byKey : {false, true}) {
        SCOPED_TRACE(std::string(size.name) + (volumePlot ? ", volume plot" : ", price plot") +
                     (byKey ? ", Down Down Enter" : ", a click"));
        const CRect plot = volumePlot ? chart_->Plots().volume : chart_->Plots().price;
        const CPoint press = ToScreen(plot.left + 20, plot.top + 4);
        input.Move(press.x, press.y);
        ASSERT_TRUE(PumpUntil([&] {
          POINT p;
          return GetCursorPos(&p) && CPoint(p) == press;
        }));
        // Once the menu shows, the user's hand: onto the item and a click,
        // or the keys. The menu's loop takes them from the screen.
        CPoint chosenAt = press;
        bool shown = false;
        ui::SetPopupMenuAnswererForTesting([&](const ui::PopupMenuRequest& request) {
          shown = true;
          if (byKey) {
            input.Key(0xFF54);  // Down: 区间统计
            input.Key(0xFF54);  // Down, past the separator: 均线参数设置
            input.Key(0xFF0D);  // Enter
          } else {
            CRect menu;
            ::GetWindowRect(request.popup, &menu);
            chosenAt = CPoint(menu.left + 30, menu.top + 1 + 22 + 7 + 11);  // the third row
            input.Move(chosenAt.x, chosenAt.y);
            input.Click(1);
          }
          return 0;
        });
        // The half the pointer is over as the command runs.
        CPoint client = chosenAt;
        chart_->ScreenToClient(&client);
        const bool volumeEdited = chart_->Plots().volume.PtInRect(client);
        ASSERT_TRUE(volumeEdited || chart_->Plots().price.PtInRect(client));
        const int made = dialogs_.settingsMade;
        const int period = 40 + dialogs_.settingsMade;
        for (int i = 0; i < ChartLineSet::kAverages; ++i) {
          dialogs_.answer[i] = RGB(10 * i, 20, 30);
          dialogs_.answer[6 + i] = static_cast<uint32_t>(period + i);
        }
        input.Click(3);
        EXPECT_TRUE(PumpUntil([&] { return dialogs_.settingsMade == made + 1; }, 20000))
            << "menu shown " << shown << ", chosen at " << chosenAt.x << "," << chosenAt.y;
        ui::SetPopupMenuAnswererForTesting(nullptr);
        if (dialogs_.settingsMade != made + 1) continue;
        const ChartLineSet& lines = chart_->Model().Lines();
        EXPECT_EQ(volumeEdited ? lines.volumeMAPeriod[0] : lines.priceMAPeriod[0], period);
        EXPECT_NE(volumeEdited ? lines.priceMAPeriod[0] : lines.volumeMAPeriod[0], period);
      }
    }
    chart_->DestroyWindow();
    chart_.reset();
    host_->DestroyWindow();
    PumpPendingMessages();
  }
}

}  // namespace
}  // namespace kiv::test
