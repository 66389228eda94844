// The stock view opened as the main dialog opens it, with this room's panes
// from the program's maker, against the stand-in: the fixture of the tests
// that check the panes inside the view rather than alone.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chart/engine/KLineViewState.h"
#include "chart/view/KivDesk_Wnd_KLine.h"
#include "panes/maker/QuotePaneMaker.h"
#include "platform/ui/MessageBox.h"
#include "tests/panes/QuotePanesTestSupport.h"

namespace kiv::test {

// The program's pane maker, as desk/program hands it to the view: with the
// view's bitmaps (the quote and the analysis panes), or the quote panes
// alone.
class StockViewRoomPanes : public StockViewPaneMaker {
 public:
  StockViewRoomPanes(const QuotePaneServices& services, bool analysisPanes)
      : maker_(services), analysisPanes_(analysisPanes) {}
  std::unique_ptr<StockViewPane> MakePane(StockViewPaneKind kind,
                                          const UINT (&bitmaps)[kStockViewBitmapCount]) override {
    return analysisPanes_ ? maker_.MakePane(kind, bitmaps) : maker_.MakePane(kind);
  }
  std::unique_ptr<StockViewIndustryList> MakeIndustryList() override { return nullptr; }

 private:
  QuotePaneMaker maker_;
  const bool analysisPanes_;
};

inline const std::vector<UINT> kStockViewTestBitmaps = {165, 163, 164, 182, 181, 229, 228, 230, 215, 214};

class StockViewPanesTest : public QuotePaneTest {
 protected:
  void SetUp() override {
    QuotePaneTest::SetUp();
    g_data = KLineViewState();
    g_bFirstKLineLoad = false;
    ui::SetMessageBoxAnswererForTesting([](const ui::MessageBoxRequest&) { return IDOK; });
  }
  void TearDown() override {
    service_.Shutdown();
    if (view_) view_->DestroyWindow();
    view_.reset();
    ui::SetMessageBoxAnswererForTesting(nullptr);
    QuotePaneTest::TearDown();
  }
  // The view in a desk window, shown as the main dialog shows a page, its
  // panes made from services_ as they are now.
  CKivDesk_Wnd_KLine& OpenView() {
    maker_ = std::make_unique<StockViewRoomPanes>(services_, analysisPanes_);
    TestWnd* desk = Top("desk", CRect(0, 0, 1200, 700));
    StockViewServices services;
    services.chart = ChartServices{&service_, nullptr, nullptr};
    services.panes = maker_.get();
    view_ = std::make_unique<CKivDesk_Wnd_KLine>(kStockViewTestBitmaps, services);
    EXPECT_TRUE(view_->CreatePage("CKivDesk_Wnd_KLine", WS_CHILD | WS_VISIBLE, CRect(0, 0, 1200, 700), desk, 162));
    view_->ShowWindow(SW_HIDE);
    view_->ShowWindow(SW_SHOW);
    Pump();
    return *view_;
  }
  // The open view on a stock.
  void Open(StockId stock) {
    view_->SetStock(&stock);
    Pump();
  }
  // A pane the view should hold: its kind, window name and control id.
  struct PanePlace {
    StockViewPaneKind kind;
    const char* name;
    UINT id;
  };
  static void ExpectPanesInPlace(CKivDesk_Wnd_KLine& view, const std::vector<PanePlace>& places) {
    for (const PanePlace& place : places) {
      StockViewPane* pane = view.Pane(place.kind);
      ASSERT_NE(pane, nullptr) << place.name;
      std::string name;
      pane->Window().GetWindowText(name);
      EXPECT_EQ(name, place.name);
      EXPECT_EQ(static_cast<UINT>(pane->Window().GetDlgCtrlID()), place.id) << place.name;
    }
  }

  bool analysisPanes_ = false;  // set before OpenView
  std::unique_ptr<StockViewRoomPanes> maker_;
  std::unique_ptr<CKivDesk_Wnd_KLine> view_;
};

}  // namespace kiv::test
