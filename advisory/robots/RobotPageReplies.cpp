// The robot page's reply handler: each robot reply into the page's grids and
// on to the panels that show it (CKivDesk_Wnd_Robot, network I/O thread). The
// grids are filled through KivListFill (the grids' fills take turns; the page
// keeps nothing beside them to lock); panels take their replies themselves;
// what the UI thread must do after a reply (hiding the trade lists) is posted
// to the page.
#include <vector>

#include "advisory/model/RobotCellText.h"
#include "advisory/model/RobotReplyDecode.h"
#include "advisory/robots/KivDesk_Wnd_Robot.h"
#include "advisory/robots/RobotIds.h"
#include "advisory/robots/RobotRowCells.h"
#include "net/DataTypes.h"

using namespace kiv;
using namespace kiv::robots;

bool CKivDesk_Wnd_Robot::OnPacket(KivNetPack& reply, const uint32_t& type, const uint32_t& extra) {
  switch (type) {
    case DT_ROBOT_RANKING: FillRanking(reply, type, extra); break;
    case DT_ROBOT_SHOWCASE: FillShowcase(reply); break;
    case DT_ROBOT_HOLDINGS: FillHoldings(reply, type, extra); break;
    case DT_ROBOT_TRADES: FillTrades(reply, type, extra); break;
    case DT_ROBOT_POSITION: FillPosition(reply); break;
    default: break;
  }
  return true;
}

void CKivDesk_Wnd_Robot::FillRanking(KivNetPack& reply, const uint32_t& type, const uint32_t& extra) {
  RobotRanking ranking;
  if (!DecodeRobotRanking(reply, ranking)) return;
  if (ranking_) {
    KivListFill fill(ranking_.get());
    fill.SetRowCount(static_cast<int>(ranking.rows.size()));
    for (size_t i = 0; i < ranking.rows.size(); ++i) {
      fill.SetRow(static_cast<int>(i), RankingCells(ranking.rows[i], static_cast<int>(i)));
    }
    fill.Resort();
  }
  if (income_) income_->OnPacket(reply, type, extra);
}

void CKivDesk_Wnd_Robot::FillShowcase(KivNetPack& reply) {
  std::vector<RobotTradeRow> rows;
  if (!DecodeRobotShowcase(reply, rows)) return;
  std::vector<const RobotTradeRow*> sides[2];
  for (const RobotTradeRow& row : rows) {
    if (row.side == 1) sides[0].push_back(&row);
    if (row.side == 2) sides[1].push_back(&row);
  }
  CKivDesk_List_Robot* lists[2] = {riseShowcase_.get(), fallShowcase_.get()};
  for (int side = 0; side < 2; ++side) {
    CKivDesk_List_Robot* list = lists[side];
    if (!list) continue;
    // Measured again at the paint the fill's end asks for.
    list->SetAutoFitColumns(TRUE);
    {
      KivListFill fill(list);
      fill.SetRowCount(static_cast<int>(sides[side].size()));
      for (size_t i = 0; i < sides[side].size(); ++i) {
        fill.SetRow(static_cast<int>(i), ShowcaseCells(*sides[side][i], side));
      }
      fill.Resort();
    }
  }
}

void CKivDesk_Wnd_Robot::FillHoldings(KivNetPack& reply, const uint32_t& type, const uint32_t& extra) {
  RobotAccountRow account;
  std::vector<RobotHoldingRow> held;
  if (!DecodeRobotHoldings(reply, account, held)) return;
  if (holdings_) {
    KivListFill fill(holdings_.get());
    // Always four rows: the robot's four slots, empty ones with zeros.
    constexpr int kRows = 4;
    fill.SetRowCount(kRows);
    for (int i = 0; i < kRows; ++i) {
      const RobotHoldingRow h = i < static_cast<int>(held.size()) ? held[static_cast<size_t>(i)] : RobotHoldingRow();
      fill.SetRow(i, HoldingCells(h));
    }
    fill.Resort();
  }
  if (account_) account_->OnPacket(reply, type, extra);
}

void CKivDesk_Wnd_Robot::FillTrades(KivNetPack& reply, const uint32_t& type, const uint32_t& extra) {
  if (fallPanel_) fallPanel_->OnPacket(reply, type, extra);
  if (risePanel_) risePanel_->OnPacket(reply, type, extra);
  std::vector<RobotTradeRow> rows;
  if (!DecodeRobotTrades(reply, rows)) return;
  std::vector<const RobotTradeRow*> rises, falls;
  {
    KivListFill fill(trades_[2].get());
    fill.SetRowCount(static_cast<int>(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
      const RobotTradeRow& t = rows[i];
      if (IsCaughtRise(t.returnPct2)) rises.push_back(&t);
      if (IsListedAvoidedFall(t.avoidedFall)) falls.push_back(&t);
      fill.SetRow(static_cast<int>(i), TradeCells(t, static_cast<int>(i)));
    }
    fill.Resort();
  }
  if (!falls.empty()) {
    KivListFill fill(trades_[1].get());
    fill.SetRowCount(static_cast<int>(falls.size()));
    for (size_t i = 0; i < falls.size(); ++i) {
      fill.SetRow(static_cast<int>(i), AvoidedFallCells(*falls[i], static_cast<int>(i)));
    }
    fill.Resort();
  } else if (trades_[1]) {
    KivListFill fill(trades_[1].get());
    fill.SetRowCount(0);
  }
  if (!rises.empty()) {
    KivListFill fill(trades_[0].get());
    fill.SetRowCount(static_cast<int>(rises.size()));
    for (size_t i = 0; i < rises.size(); ++i) {
      fill.SetRow(static_cast<int>(i), CaughtRiseCells(*rises[i], static_cast<int>(i)));
    }
    fill.Resort();
  } else if (trades_[0]) {
    KivListFill fill(trades_[0].get());
    fill.SetRowCount(0);
  }
  // The user shows one of the three with its button; hiding is the UI
  // thread's.
  ::PostMessage(m_hWnd, WM_KIV_ROBOT_TRADES_FILLED, 0, 0);
}

void CKivDesk_Wnd_Robot::FillPosition(KivNetPack& reply) {
  int32_t count = 0;
  if (!DecodeRobotPosition(reply, count) || !position_) return;
  position_->SetPositionCount(count);
  ::InvalidateRect(position_->m_hWnd, nullptr, TRUE);
}
