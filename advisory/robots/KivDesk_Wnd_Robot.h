// CKivDesk_Wnd_Robot: the robot page (page 12 of the main dialog). It shows
// the hundred simulated robots in two layouts:
//   - the overview: the income table, the position panel, the return curve
//     with its period tabs, the ranking and two showcase lists under their
//     captions;
//   - a robot's detail, entered by double-clicking it in the ranking: its
//     holdings, account, catch-rise and avoid-fall panels, its curve and
//     three buttons that show its caught rises, avoided falls or all trades.
// Esc and every selection of the page bring the overview back (the main
// dialog posts WM_KIV_PAGE_OVERVIEW and stops the detail's 5-second
// refresh, timer 10139).
//
// It owns every child (by pointer: two pairs of children share an id),
// asks for the robot data through its request procedures (the overview's
// at creation, a robot's detail on entering it and every 5 s after) with
// its own reply handler (OnPacket, on the network I/O thread), fills its grids through KivListFill (it keeps
// nothing beside them, so it holds no lock for that) and hands each reply
// on to the panels that show it; anything else a reply changes on a
// window is posted back to the UI thread. A trade double-clicked in a list
// opens in the stock view (WM_KIV_ROBOT_ROW_OPEN re-posted to the main
// dialog as WM_KIV_OPEN_STOCK, the heap StockId passed along).
//
// Ownership: the main dialog; its destructor destroys the window first.
// Threads: UI thread, but OnPacket.
#pragma once

#include <memory>
#include <vector>

#include "advisory/model/RobotLayout.h"
#include "advisory/robots/KivDesk_Kline_robot.h"
#include "advisory/robots/KivDesk_List_Robot.h"
#include "advisory/robots/KivDesk_RobotHold.h"
#include "advisory/robots/KivDesk_RobotIncome.h"
#include "advisory/robots/KivDesk_TitleBars.h"
#include "advisory/robots/Kiv_RobotPerInfo.h"
#include "advisory/robots/RobotTradePanels.h"
#include "lists/common/ListPage.h"
#include "lists/grid/KivDesk_List_Grade.h"
#include "net/BlockingSocket.h"
#include "net/KivNetPack.h"
#include "net/NetService.h"
#include "requests/RequestWindows.h"
#include "shell/controls/KivDesk_Button.h"
#include "shell/controls/KivDesk_Wnd_Tab.h"
#include "shell/plugins/DeskPages.h"

class CKivDesk_Wnd_Robot : public kiv::ListPage, public DeskRobotPage, public kiv::StockWindow {
 public:
  // The seven bitmap ids: tab background, tab item, selected tab item,
  // button normal, button active, and two kept unused.
  CKivDesk_Wnd_Robot(const std::vector<UINT>& resources, CNetService& net);
  ~CKivDesk_Wnd_Robot() override;

  // DeskPage (ListPage's placement: both forms in the rectangle given,
  // the panes laid out by the robot layout)
  BOOL CreatePage(LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id) override {
    return ListPage::CreatePage(windowName, style, rect, parent, id);
  }
  CWnd& Window() override { return *this; }
  // DeskRobotPage
  void InitPanes() override;
  void SetOverview() override;
  void RefreshCurve() override;

  // StockWindow: the robot shown in the detail.
  HWND WindowHandle() const override { return m_hWnd; }
  kiv::CKivBlockingSocket& BlockingSocket() override { return socket_; }
  PacketHandler ReplyHandler() override;
  StockId CurrentStock() const override { return currentRobot_; }

  bool OnPacket(KivNetPack& reply, const uint32_t& type, const uint32_t& extra);

  // Seen from tests.
  bool InDetail() const { return detail_; }
  int TabHeight() const { return tabHeight_; }
  CKivDesk_List_Grade* Ranking() { return ranking_.get(); }
  CKivDesk_List_Robot* Showcase(bool fallSide) { return (fallSide ? fallShowcase_ : riseShowcase_).get(); }
  CKivDesk_List_Robot* Holdings() { return holdings_.get(); }
  CKivDesk_List_Robot* TradeList(int which) { return trades_[which].get(); }  // 0: 907, 1: 908, 2: 909
  // How many trades fills the page has seen through (each hides the lists).
  int TradeFillsSeen() const { return tradeFillsSeen_; }
  CKivDesk_RobotIncome* Income() { return income_.get(); }
  CKivDesk_RobotHold* Position() { return position_.get(); }
  CKivDesk_Kline_robot* Curve() { return curve_.get(); }
  CKiv_AvoidDown* FallPanel() { return fallPanel_.get(); }
  CKiv_HoldUP* RisePanel() { return risePanel_.get(); }
  CKiv_RobotPerInfo* Account() { return account_.get(); }
  CKivDesk_Button* Button(int which) { return buttons_[which].get(); }  // 0: 585, 1: 586, 2: 587
  CKivDesk_Wnd_Tab* Tabs(bool detail) { return (detail ? detailTabs_ : overviewTabs_).get(); }
  CKivDesk_TitleUP* RiseCaption() { return riseCaption_.get(); }

 protected:
  bool CreateContent() override;
  void PlaceContent(int mode) override;
  CRect FullArea(const RECT& rect) const override { return CRect(rect); }
  std::vector<CWnd*> WheelTargets() override {
    return {ranking_.get(), trades_[2].get(), riseShowcase_.get(), fallShowcase_.get()};
  }
  void DrawOver(CDC& dc, const CRect& client) override;
  void OnTimer(UINT_PTR id) override;
  LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  void CreateChildren(const CRect& client);
  std::unique_ptr<CKivDesk_Wnd_Tab> MakeTabs(UINT id, int inset);
  std::unique_ptr<CKivDesk_List_Robot> MakeRobotList(UINT id, const CRect& rect, const char* const* captions,
                                                     int columns, int frozen);
  void LayoutPanes(kiv::robots::RobotLayoutMode mode);
  CWnd* PaneWindow(kiv::robots::RobotPane pane);
  void OnOpenStock(StockId robot);
  void OnSelect(UINT id, int item);
  void OnRobotOverview();
  void ShowTradeList(int which);

  // Reply fills (network I/O thread).
  void FillRanking(KivNetPack& reply, const uint32_t& type, const uint32_t& extra);
  void FillShowcase(KivNetPack& reply);
  void FillHoldings(KivNetPack& reply, const uint32_t& type, const uint32_t& extra);
  void FillTrades(KivNetPack& reply, const uint32_t& type, const uint32_t& extra);
  void FillPosition(KivNetPack& reply);

  CNetService& net_;
  kiv::CKivBlockingSocket socket_;

  std::unique_ptr<CKivDesk_List_Grade> ranking_;
  std::unique_ptr<CKivDesk_Kline_robot> curve_;
  std::unique_ptr<CKivDesk_Wnd_Tab> overviewTabs_;
  std::unique_ptr<CKivDesk_List_Robot> riseShowcase_;
  std::unique_ptr<CKivDesk_List_Robot> fallShowcase_;
  std::unique_ptr<CKivDesk_RobotIncome> income_;
  std::unique_ptr<CKivDesk_List_Robot> holdings_;
  std::unique_ptr<CKivDesk_List_Robot> trades_[3];
  std::unique_ptr<CKivDesk_TitleDown> fallCaption_;
  std::unique_ptr<CKivDesk_TitleUP> riseCaption_;
  std::unique_ptr<CKivDesk_RobotHold> position_;
  std::unique_ptr<CKiv_AvoidDown> fallPanel_;
  std::unique_ptr<CKiv_HoldUP> risePanel_;
  std::unique_ptr<CKiv_RobotPerInfo> account_;
  std::unique_ptr<CKivDesk_Wnd_Tab> detailTabs_;
  std::unique_ptr<CKivDesk_Button> buttons_[3];

  int tabHeight_ = 0;     // S: the tab background bitmap's height
  int layoutMode_ = 0;    // 0 at first, 1 once a robot was opened
  int overviewFlag_ = 0;  // set by the main dialog before RefreshCurve
  bool detail_ = false;   // which layout shows now
  StockId currentRobot_ = 0;
  int tradeFillsSeen_ = 0;
};
