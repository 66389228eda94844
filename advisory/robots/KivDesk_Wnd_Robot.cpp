/*
 * Builds the robot page's children and switches them between the first, overview and detail
 * layouts. CreateContent makes every child once, most hidden or with an empty rectangle, then asks
 * for the overview data. LayoutPanes gets each pane's rectangle and visibility from the robot
 * layout and applies them through PaneWindow. Opening a robot sets layoutMode_ to 1 for good,
 * points the detail panels and the curve at that robot, asks for its detail and arms the page
 * timer. Tab and button selections arrive as WM_KIV_SELECT and either change the curve's period or
 * swap which trade list shows in the curve's place.
 */
#include "advisory/robots/KivDesk_Wnd_Robot.h"

#include <array>

#include "advisory/robots/RobotIds.h"
#include "lists/common/ListPage.h"
#include "lists/common/ListRowCells.h"
#include "net/BindAlive.h"
#include "platform/gdi/Bitmap.h"
#include "platform/post/Posting.h"
#include "requests/RequestProcedures.h"
#include "shell/chrome/ChromeIds.h"
#include "shell/look/KivUiTheme.h"
#include "shell/look/ShellIds.h"
#include "shell/plugins/DeskPageCommands.h"

using namespace kiv;
using namespace kiv::robots;

namespace {

const char* const kPeriodTabs[] = {"2007-01-01 牛市至今", "2007-10-16 熊市至今", "2008-10-28 震荡至今"};
const char* const kButtonCaptions[] = {"抓住大涨", "避免大跌", "所有交易"};
constexpr UINT kButtonIds[] = {kIdcRobotRiseButton, kIdcRobotFallButton, kIdcRobotAllButton};

const char* const kRiseShowcaseColumns[] = {"股票名称", "买入时间", "买入价格", "卖出价格", "每笔收益"};
const char* const kFallShowcaseColumns[] = {"股票名称", "卖出时间", "卖出价格", "买入价格", "规避风险"};
const char* const kHoldingColumns[] = {"跟踪股票", "持股数量", "买入价", "现价", "当日涨幅", "市值", "浮动盈亏"};
const char* const kRiseTradeColumns[] = {" ",        "股票代码", "股票名称", "买入时间",
                                         "买入价格", "卖出价格", "持股",     "每笔收益"};
const char* const kFallTradeColumns[] = {" ",        "股票代码", "股票名称", "卖出时间",
                                         "卖出价格", "买入价格", "持股",     "规避风险"};
const char* const kAllTradeColumns[] = {" ",        "股票代码", "股票名称", "买入时间", "买入价格",
                                        "卖出价格", "持股",     "每笔收益", "规避风险"};
const char* const kRankingColumns[] = {"排名", "衡弈高手", "总收益率", " "};

// Every grid gets the theme's normal font, one header cell per caption, auto-fit columns and the
// given frozen count. captions must hold at least columns entries.
void SetUpGrid(CKivListCtrl& grid, const char* const* captions, int columns, int frozen) {
  grid.SetFontIndirect(&UiTheme().lfNormal);
  grid.SetColumnCount(columns);
  for (int c = 0; c < columns; ++c) grid.SetColumn(c, ListHeaderCell(captions[c]));
  grid.SetAutoFitColumns(TRUE);
  grid.SetFrozenColumnCount(frozen);
}

// The seven ids, missing ones 0.
std::vector<UINT> SevenIds(std::vector<UINT> resources) {
  // Pads a short list with zeros and cuts a long one, so ListPage always gets exactly seven ids.
  resources.resize(7, 0);
  return resources;
}

// Only the network service is filled in; the other services keep their defaults.
ListServices NetOnly(CNetService& net) {
  ListServices services;
  services.net = &net;
  return services;
}

// Converts the layout's origin-and-size rectangle into corners: {10, 20, 100, 50} gives CRect(10,
// 20, 110, 70).
CRect RectOf(const RobotRect& r) { return CRect(r.x, r.y, r.x + r.width, r.y + r.height); }

}  // namespace

CKivDesk_Wnd_Robot::CKivDesk_Wnd_Robot(const std::vector<UINT>& resources, CNetService& net)
    : ListPage(SevenIds(resources), NetOnly(net)), net_(net) {}

CKivDesk_Wnd_Robot::~CKivDesk_Wnd_Robot() {
  // The page first: its token goes before any child, so no reply handler
  // reaches a child being destroyed.
  DestroyWindow();
}

PacketHandler CKivDesk_Wnd_Robot::ReplyHandler() { return BindAlive(this, &CKivDesk_Wnd_Robot::OnPacket); }

bool CKivDesk_Wnd_Robot::CreateContent() {
  // Children are made before the overview request goes out, so the reply handled on the I/O thread
  // has its windows to fill.
  CreateChildren(Client());
  RequestRobotOverviewData(this, net_);
  return true;
}

std::unique_ptr<CKivDesk_Wnd_Tab> CKivDesk_Wnd_Robot::MakeTabs(UINT id, int inset) {
  StripItems items;
  items.windowName = "StockTab";
  items.id = id;
  items.captions.assign(std::begin(kPeriodTabs), std::end(kPeriodTabs));
  items.items = 4;
  items.textSized = true;
  items.textInset = inset;
  auto tabs = MakeStrip(items, CRect(0, 0, 0, 0));
  // tabHeight_ keeps its last value when the strip fails or the skin height is negative. It is the
  // s passed to every layout call.
  if (tabs && StripSkinHeight() >= 0) tabHeight_ = StripSkinHeight();
  return tabs;
}

std::unique_ptr<CKivDesk_List_Robot> CKivDesk_Wnd_Robot::MakeRobotList(UINT id, const CRect& rect,
                                                                       const char* const* captions, int columns,
                                                                       int frozen) {
  auto list = std::make_unique<CKivDesk_List_Robot>();
  // A failed create returns null, and every later use of the list checks for that.
  if (!list->Create(nullptr, "KIV_LIST_Idus", WS_CHILD | WS_VISIBLE, rect, this, id)) return nullptr;
  SetUpGrid(*list, captions, columns, frozen);
  // Lists start hidden; LayoutPanes shows the ones its layout wants.
  list->ShowWindow(SW_HIDE);
  return list;
}

void CKivDesk_Wnd_Robot::CreateChildren(const CRect& client) {
  const CRect none(0, 0, 0, 0);
  const int screenWidth = ::GetSystemMetrics(SM_CXSCREEN);
  // Each child is made only while its pointer is null, so a second call only retries the ones that
  // failed.
  if (!overviewTabs_) overviewTabs_ = MakeTabs(kIdcRobotOverviewTabs, RobotOverviewTabInset(screenWidth));
  // s is read after the overview tabs exist, because MakeTabs is what sets tabHeight_.
  const int w = client.Width(), h = client.Height(), s = tabHeight_;
  if (!ranking_) {
    auto list = std::make_unique<CKivDesk_List_Grade>();
    if (list->CreateList("KIV_LIST_Idus", WS_CHILD | WS_VISIBLE, none, this, kIdcRobotRanking)) {
      SetUpGrid(*list, kRankingColumns, 4, 4);
      list->ShowWindow(SW_HIDE);
      ranking_ = std::move(list);
    }
  }
  if (!curve_) {
    auto curve = std::make_unique<CKivDesk_Kline_robot>(net_);
    if (curve->Create(nullptr, "robotindex", WS_CHILD | WS_VISIBLE, none, this, kIdcRobotCurve))
      curve_ = std::move(curve);
  }
  if (!riseShowcase_) {
    // The showcases get their rectangles at creation. Most other children start empty and are
    // placed by LayoutPanes.
    riseShowcase_ =
        MakeRobotList(kIdcRobotRiseShowcase, RectOf(RobotShowcaseRect(false, w, h, s)), kRiseShowcaseColumns, 5, 5);
  }
  if (!fallShowcase_) {
    fallShowcase_ =
        MakeRobotList(kIdcRobotFallShowcase, RectOf(RobotShowcaseRect(true, w, h, s)), kFallShowcaseColumns, 5, 5);
  }
  if (!income_) {
    auto income = std::make_unique<CKivDesk_RobotIncome>(net_);
    if (income->Create(nullptr, "robotincome", WS_CHILD | WS_VISIBLE, none, this, kIdcRobotIncome)) {
      income_ = std::move(income);
    }
  }
  if (!fallPanel_) {
    auto panel = std::make_unique<CKiv_AvoidDown>();
    if (panel->Create(nullptr, "avoidown", WS_CHILD | WS_VISIBLE, none, this, kIdcRobotFallPanel)) {
      fallPanel_ = std::move(panel);
    }
  }
  if (!risePanel_) {
    auto panel = std::make_unique<CKiv_HoldUP>();
    if (panel->Create(nullptr, "holdup", WS_CHILD | WS_VISIBLE, none, this, kIdcRobotRisePanel)) {
      risePanel_ = std::move(panel);
    }
  }
  if (!account_) {
    auto panel = std::make_unique<CKiv_RobotPerInfo>(net_);
    if (panel->Create(nullptr, "robotinfo", WS_CHILD | WS_VISIBLE, none, this, kIdcRobotAccount)) {
      account_ = std::move(panel);
    }
  }
  if (!detailTabs_) detailTabs_ = MakeTabs(kIdcRobotDetailTabs, kRobotDetailTabInset);
  if (!holdings_) holdings_ = MakeRobotList(kIdcRobotHoldings, none, kHoldingColumns, 7, 7);
  for (int b = 0; b < 3; ++b) {
    if (buttons_[b]) continue;
    // Every button uses bitmaps 3 and 4 of the seven ids, so all three share one pair.
    auto button = std::make_unique<CKivDesk_Button>(Resources()[3], Resources()[4], kButtonCaptions[b]);
    if (button->Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, none, this, kButtonIds[b])) {
      button->EnableHover(TRUE);
      button->ShowWindow(SW_HIDE);
      buttons_[b] = std::move(button);
    }
  }
  // Trade lists freeze all but their last column: 7 of 8, or 8 of 9 for the all-trades list.
  if (!trades_[0]) trades_[0] = MakeRobotList(kIdcRobotRiseTrades, none, kRiseTradeColumns, 8, 7);
  if (!trades_[1]) trades_[1] = MakeRobotList(kIdcRobotFallTrades, none, kFallTradeColumns, 8, 7);
  if (!trades_[2]) trades_[2] = MakeRobotList(kIdcRobotAllTrades, none, kAllTradeColumns, 9, 8);
  if (!fallCaption_) {
    auto caption = std::make_unique<CKivDesk_TitleDown>();
    if (caption->Create(nullptr, "titledown", WS_CHILD | WS_VISIBLE, none, this, kIdcRobotFallCaption)) {
      caption->ShowWindow(SW_HIDE);
      fallCaption_ = std::move(caption);
    }
  }
  if (!riseCaption_) {
    auto caption = std::make_unique<CKivDesk_TitleUP>();
    if (caption->Create(nullptr, "titleup", WS_CHILD | WS_VISIBLE, none, this, kIdcRobotRiseCaption)) {
      caption->ShowWindow(SW_HIDE);
      riseCaption_ = std::move(caption);
    }
  }
  if (!position_) {
    // The position panel starts at its rectangle in the first layout.
    const RobotLayout layout = LayOutRobotPage(RobotLayoutMode::kFirst, w, h, s);
    const RobotPanePlace& first = PlaceOf(layout, RobotPane::kPosition);
    auto panel = std::make_unique<CKivDesk_RobotHold>();
    if (panel->Create(nullptr, "robothold", WS_CHILD | WS_VISIBLE, RectOf(first.rect), this, kIdcRobotPosition)) {
      position_ = std::move(panel);
    }
  }
}

// Maps each pane to its child, returning null where the child was never made. LayoutPanes indexes
// its layout by the same enum, so pane order and layout order must match.
CWnd* CKivDesk_Wnd_Robot::PaneWindow(RobotPane pane) {
  switch (pane) {
    case RobotPane::kIncome: return income_.get();
    case RobotPane::kPosition: return position_.get();
    case RobotPane::kOverviewTabs: return overviewTabs_.get();
    case RobotPane::kRanking: return ranking_.get();
    case RobotPane::kCurve: return curve_.get();
    case RobotPane::kRiseCaption: return riseCaption_.get();
    case RobotPane::kFallCaption: return fallCaption_.get();
    case RobotPane::kRiseShowcase: return riseShowcase_.get();
    case RobotPane::kFallShowcase: return fallShowcase_.get();
    case RobotPane::kAccount: return account_.get();
    case RobotPane::kRisePanel: return risePanel_.get();
    case RobotPane::kFallPanel: return fallPanel_.get();
    case RobotPane::kHoldings: return holdings_.get();
    case RobotPane::kDetailTabs: return detailTabs_.get();
    case RobotPane::kRiseButton: return buttons_[0].get();
    case RobotPane::kFallButton: return buttons_[1].get();
    case RobotPane::kAllButton: return buttons_[2].get();
    case RobotPane::kRiseTrades: return trades_[0].get();
    case RobotPane::kFallTrades: return trades_[1].get();
    case RobotPane::kAllTrades: return trades_[2].get();
    case RobotPane::kCount: break;
  }
  return nullptr;
}

void CKivDesk_Wnd_Robot::LayoutPanes(RobotLayoutMode mode) {
  // Before the page window exists there is nothing to place.
  if (!m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  const RobotLayout layout = LayOutRobotPage(mode, client.Width(), client.Height(), tabHeight_);
  // Hidden first, then placed and shown, so no pane of the other layout
  // shows over one of this.
  for (size_t p = 0; p < layout.size(); ++p) {
    CWnd* pane = PaneWindow(static_cast<RobotPane>(p));
    if (pane && pane->m_hWnd && !layout[p].shown) pane->ShowWindow(SW_HIDE);
  }
  for (size_t p = 0; p < layout.size(); ++p) {
    CWnd* pane = PaneWindow(static_cast<RobotPane>(p));
    if (!pane || !pane->m_hWnd) continue;
    // Only panes the layout marks as moved are resized; the others keep their place.
    if (layout[p].moved) pane->MoveWindow(RectOf(layout[p].rect), TRUE);
    if (layout[p].shown) pane->ShowWindow(SW_SHOW);
  }
  // Leaving the detail layout turns auto-fit back on for the ranking's columns.
  if (ranking_ && mode != RobotLayoutMode::kDetail) ranking_->SetAutoFitColumns(TRUE);
  detail_ = mode == RobotLayoutMode::kDetail;
  Invalidate(TRUE);
}

void CKivDesk_Wnd_Robot::PlaceContent(int /*mode*/) {
  // The layout shown now: a resize never brings the detail's panes over the
  // overview (the layout mode stays 1 once a robot was opened).
  if (layoutMode_ == 0) {
    LayoutPanes(RobotLayoutMode::kFirst);
  } else {
    LayoutPanes(detail_ ? RobotLayoutMode::kDetail : RobotLayoutMode::kOverview);
  }
}

void CKivDesk_Wnd_Robot::InitPanes() {
  // Once a robot has been opened, initialisation brings back its detail rather than the first
  // layout.
  LayoutPanes(layoutMode_ == 0 ? RobotLayoutMode::kFirst : RobotLayoutMode::kDetail);
  // The income table shows its cache and starts refreshing here. The curve is pointed at the
  // current robot, which is 0 until one is opened.
  if (income_) income_->LoadCacheAndArm();
  if (curve_) curve_->SetStock(currentRobot_);
}

void CKivDesk_Wnd_Robot::SetOverview() { overviewFlag_ = 1; }

void CKivDesk_Wnd_Robot::RefreshCurve() {
  // Once SetOverview has been called, every refresh sends the curve back to robot 0. Nothing here
  // clears the flag.
  if (overviewFlag_ == 1) currentRobot_ = 0;
  if (curve_) curve_->SetStock(currentRobot_);
}

void CKivDesk_Wnd_Robot::DrawOver(CDC& dc, const CRect& client) { dc.FillSolidRect(&client, UiTheme().clrBack); }

void CKivDesk_Wnd_Robot::OnTimer(UINT_PTR id) {
  if (id != kRobotPageTimer) {
    ListPage::OnTimer(id);
    return;
  }
  // Only opening a robot arms the page timer. Each tick asks for the page data again and restarts
  // the interval after the request.
  KillTimer(kRobotPageTimer);
  RequestRobotWindowData(this, net_);
  SetTimer(kRobotPageTimer, kRobotPageMs);
}

LRESULT CKivDesk_Wnd_Robot::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_KIV_OPEN_STOCK: {
      // AdoptPosted takes the heap StockId the poster handed over, and the unique_ptr frees it
      // when this case returns.
      std::unique_ptr<StockId> robot = AdoptPosted<StockId>(wParam);
      if (robot) OnOpenStock(*robot);
      return 0;
    }
    case WM_KIV_ROBOT_ROW_OPEN: {
      // The stock opens in the stock view; the main dialog frees the key.
      std::unique_ptr<StockId> stock = AdoptPosted<StockId>(wParam);
      CWnd* parent = GetParent();
      // Ownership moves on with the post. Without a parent window, the key is freed here instead.
      if (stock && parent && parent->m_hWnd) PostOwned(parent->m_hWnd, WM_KIV_OPEN_STOCK, std::move(stock), lParam);
      return 0;
    }
    case WM_KIV_SELECT: OnSelect(static_cast<UINT>(wParam), static_cast<int>(lParam)); return 0;
    case WM_KIV_PAGE_OVERVIEW: OnRobotOverview(); return 0;
    // A trades fill hides all three trade lists and is counted, so a list shows only after a
    // button picks it.
    case WM_KIV_ROBOT_TRADES_FILLED:
      for (auto& list : trades_) {
        if (list && list->m_hWnd) list->ShowWindow(SW_HIDE);
      }
      ++tradeFillsSeen_;
      return 0;
    default: return ListPage::OnMessage(msg, wParam, lParam);
  }
}

void CKivDesk_Wnd_Robot::OnOpenStock(StockId robot) {
  currentRobot_ = robot;
  // layoutMode_ never returns to 0, so later resizes and InitPanes keep the detail layout
  // reachable.
  layoutMode_ = 1;
  // The trade panels forget the last robot's trades before the new robot's
  // are asked for: its reply, handled on the I/O thread, may come in before
  // this function ends, and must not be cleared away.
  if (fallPanel_) fallPanel_->SetStock(currentRobot_);
  if (risePanel_) risePanel_->SetStock(currentRobot_);
  // The detail request goes out before the timer is armed, so the first refresh comes a full
  // interval later.
  RequestRobotDetailData(this, net_);
  SetTimer(kRobotPageTimer, kRobotPageMs);
  if (curve_) curve_->SetStock(currentRobot_);
  if (account_) account_->SetStock(currentRobot_);
  LayoutPanes(RobotLayoutMode::kDetail);
}

void CKivDesk_Wnd_Robot::OnSelect(UINT id, int item) {
  if (id == kIdcRobotOverviewTabs) {
    // Tabs 0..2 post periods 1..3 to the curve; any other item is ignored.
    if (overviewTabs_ && curve_ && item >= 0 && item <= 2) curve_->PostMessage(WM_KIV_ROBOT_PERIOD, item + 1, 0);
  } else if (id == kIdcRobotDetailTabs) {
    // A detail tab puts the curve back in place of whichever trade list was shown.
    for (int t : {2, 0, 1}) {
      if (trades_[t] && trades_[t]->m_hWnd) trades_[t]->ShowWindow(SW_HIDE);
    }
    if (detailTabs_ && curve_ && item >= 0 && item <= 2) curve_->PostMessage(WM_KIV_ROBOT_PERIOD, item + 1, 0);
    if (curve_) curve_->ShowWindow(SW_SHOW);
  } else if (id == kIdcRobotRiseButton) {
    ShowTradeList(0);
  } else if (id == kIdcRobotFallButton) {
    // Also the ranking's id: a selection with it is always the button's.
    ShowTradeList(1);
  } else if (id == kIdcRobotAllButton) {
    ShowTradeList(2);
  }
}

void CKivDesk_Wnd_Robot::ShowTradeList(int which) {
  // The curve and the trade list share one place, so the curve hides while a list shows.
  if (curve_) curve_->ShowWindow(SW_HIDE);
  for (int t = 0; t < 3; ++t) {
    if (t != which && trades_[t] && trades_[t]->m_hWnd) trades_[t]->ShowWindow(SW_HIDE);
  }
  CKivDesk_List_Robot* list = trades_[which].get();
  if (!list || !list->m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  // The list is moved each time using the current client size, because it was created with an
  // empty rectangle.
  list->MoveWindow(RectOf(RobotTradeListRect(client.Width(), client.Height(), tabHeight_)), TRUE);
  list->ShowWindow(SW_SHOW);
  list->Invalidate(TRUE);
}

// Only the layout changes here. The detail's panels keep their robot, and the page timer is left
// as it is.
void CKivDesk_Wnd_Robot::OnRobotOverview() { LayoutPanes(RobotLayoutMode::kOverview); }
