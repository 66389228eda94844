// The two advice report dialogs once each on the SDL display under Xvfb,
// against the stand-in started in this process, read back from the X
// server: the served texts (the states in red), the grey label bands and
// the lines under them, then closed by a click on the close picture as a
// user closes them. Skipped where Xvfb is missing.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "advisory/reports/AdviceReportIds.h"
#include "advisory/reports/AnalysisallDlg.h"
#include "advisory/reports/AnalysispersonDlg.h"
#include "data/MapTables.h"
#include "net/NetService.h"
#include "net/NetTimings.h"
#include "platform/gdi/Resources.h"
#include "res/ResourceTables.h"
#include "shell/look/KivUiTheme.h"
#include "tests/data/DataScratchFolder.h"
#include "tests/platform/core/WindowTestSupport.h"
#include "tests/shell/ModalDriver.h"
#include "tests/support/FakeXInput.h"
#include "tests/support/StandinLink.h"
#include "tests/support/XvfbScreen.h"
#include "tools/standin/market/MarketTime.h"
#include "tools/standin/serve/StandinServer.h"

namespace kiv::test {
namespace {

const StockId kAdviceIndex = MakeStockId(1, kMarketShanghai);
const StockId kShare = MakeStockId(600000, kMarketShanghai);

int Count(const Screenshot& s, const CRect& box, COLORREF colour) {
  int n = 0;
  for (int y = box.top; y < box.bottom; ++y)
    for (int x = box.left; x < box.right; ++x) n += s.Pixel(x, y) == colour ? 1 : 0;
  return n;
}

// A control's rectangle on the screen.
CRect ItemOnScreen(CWnd& dialog, UINT id) {
  CRect r;
  if (CWnd* item = dialog.GetDlgItem(static_cast<int>(id))) item->GetWindowRect(&r);
  return r;
}

class AdviceDialogsScreenTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    if (!XvfbScreen::Available()) GTEST_SKIP() << XvfbScreen::kMissing;
    res::UseDeskResources();
    InitUiFontsForScreen(UiTheme().Fonts(), 1366, 768);
    ASSERT_TRUE(screen_.Open(1366, 768));
    input_ = std::make_unique<FakeXInput>();
    if (!input_->Open(screen_.Display())) GTEST_SKIP() << "the X server offers no XTEST: nothing can click the dialogs";
    ASSERT_NO_FATAL_FAILURE(ConnectToStandin(server_, service_));
    connected_ = true;
  }
  void TearDown() override {
    // As the program ends: the network stops before any window goes.
    if (connected_) service_.Shutdown();
    ResetWindowSystemForTesting();
    input_.reset();   // its connection goes before the X server
    screen_.Close();  // the SDL display goes before its X server
    if (connected_) server_.Stop();
    table_.Close();
    gdi::SetResourceTable(nullptr);
    WindowTest::TearDown();
  }

  // Runs the dialog modally, as the mask does, until a screenshot shows
  // what `shows` looks for (given the dialog's window on the screen), then
  // clicks its close picture: the dialog must end cancelled.
  void ShowThenClose(CDialog& dialog, UINT closeId, const std::string& name,
                     const std::function<bool(const Screenshot&, const CRect&)>& shows) {
    ::testing::AssertionResult shown = ::testing::AssertionFailure() << "the dialog never showed";
    HWND window = nullptr;
    ModalDriver driver;
    const INT_PTR result = driver.Run(dialog, [&](ModalDriver& d) {
      ASSERT_TRUE(d.WaitOnUi([&] { return dialog.m_hWnd != nullptr && ::IsWindowVisible(dialog.m_hWnd); }));
      CPoint close;
      d.OnUi([&] {
        window = dialog.m_hWnd;
        CRect place;
        dialog.GetWindowRect(&place);
        Screenshot shot;
        shown = screen_.ShootUntil([&](const Screenshot& s) { return shows(s, place); }, &shot, name);
        close = ItemOnScreen(dialog, closeId).CenterPoint();
      });
      input_->Move(close.x, close.y);
      input_->Click(1);
      EXPECT_TRUE(d.WaitOnUi([&] { return !::IsWindow(window); }, std::chrono::seconds(60)))
          << "the close picture did not end the dialog";
    });
    EXPECT_TRUE(shown) << name;
    EXPECT_EQ(result, IDCANCEL);
  }

  DataScratchFolder data_;  // the advice table's folder; it outlives the table
  KivMapTG table_;
  XvfbScreen screen_;
  std::unique_ptr<FakeXInput> input_;
  standin::StandinServer server_{StandinAt(standin::BeijingTime(2026, 3, 19, 14, 5, 0))};  // Thursday 14:05
  CNetService service_{NetTimings::Fast()};
  bool connected_ = false;
};

TEST_F(AdviceDialogsScreenTest, TheServicePlanShowsTheMarketsStateInRedAndClosesByItsPicture) {
  CAnalysisallDlg plan(service_);
  plan.SetStock(kAdviceIndex);
  ASSERT_NO_FATAL_FAILURE(ShowThenClose(plan, kIdcPlanClose, "advice-plan", [&](const Screenshot& s, const CRect&) {
    const CRect state = ItemOnScreen(plan, kIdcPlanState);
    const CRect label = ItemOnScreen(plan, kIdcPlanStateLabel);
    const CRect forecast = ItemOnScreen(plan, kIdcPlanForecastLabel);
    // The state's text in red, the label on its grey band, the lines under
    // the bands across the text's side, and the outlook's text painted
    // (when the market's state has one).
    return Count(s, state, CAnalysisallDlg::kStateColour) > 30 &&
           s.Pixel(label.left + 2, label.top + 2) == CAnalysisallDlg::kLabelBackground &&
           s.Pixel(forecast.left + 2, forecast.bottom - 3) == CAnalysisallDlg::kLabelBackground &&
           s.Pixel(label.right + 20, label.bottom) == CAnalysisallDlg::kSeparator &&
           s.Pixel(forecast.right + 20, forecast.bottom) == CAnalysisallDlg::kSeparator &&
           (plan.CurrentTexts().forecast.empty() ||
            Count(s, CRect(forecast.right, forecast.top, forecast.right + 500, forecast.bottom),
                  CAnalysisallDlg::kText) > 30);
  }));
}

TEST_F(AdviceDialogsScreenTest, TheProposalShowsItsBandsAndStatesInRedAndClosesByItsPicture) {
  CAnalysispersonDlg proposal(service_, table_);
  proposal.SetStock(kShare);
  const auto& market = CAnalysispersonDlg::kSections[1];
  ASSERT_EQ(market.id, kIdcSectionMarket);
  ASSERT_NO_FATAL_FAILURE(
      ShowThenClose(proposal, kIdcProposalClose, "advice-proposal", [&](const Screenshot& s, const CRect& w) {
        const CRect band(w.left + CAnalysispersonDlg::kSectionRight, w.top + market.top, w.right,
                         w.top + market.bottom);
        const CRect header = ItemOnScreen(proposal, kIdcProposalHeader);
        const CRect midState = ItemOnScreen(proposal, kIdcMidState);
        // The market's state name in red in its band, the header's white name,
        // the mid-term state in red, the section column's grey and the line
        // under the band.
        return Count(s, band, CAnalysispersonDlg::kRed) > 10 &&
               Count(s, header, CAnalysispersonDlg::kHeaderText) > 30 &&
               Count(s, midState, CAnalysispersonDlg::kRed) > 10 &&
               s.Pixel(w.left + 3, band.top + 3) == CAnalysispersonDlg::kSectionBackground &&
               s.Pixel(band.left + 20, band.bottom) == CAnalysispersonDlg::kSeparator;
      }));
}

}  // namespace
}  // namespace kiv::test
