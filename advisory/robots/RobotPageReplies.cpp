// The robot page's reply handler: each robot reply into the page's grids
// and on to the panels that show it (CKivDesk_Wnd_Robot, network I/O
// thread). The grids are filled through KivListFill (the grids' fills take
// turns; the page keeps nothing beside them to lock); panels take their replies themselves; what the UI thread must do after a
// reply (hiding the trade lists) is posted to the page.
#include <array>
#include <string>
#include <vector>

#include "advisory/robotdata/RobotCellText.h"
#include "advisory/robotdata/RobotReplyDecode.h"
#include "advisory/robots/KivDesk_Wnd_Robot.h"
#include "advisory/robots/RobotIds.h"
#include "lists/common/ListRowCells.h"
#include "net/DataTypes.h"
#include "shell/look/KivUiTheme.h"

using namespace kiv;
using namespace kiv::robots;

namespace {

constexpr COLORREF kFirstColumn = 0x54FCFC;
constexpr COLORREF kNeutral = 0xCCCCCC;

COLORREF RiseElseFall(double v) { return v > 0 ? UiTheme().clrRise : UiTheme().clrFall; }
COLORREF BySign(double v) { return v > 0 ? UiTheme().clrRise : (v < 0 ? UiTheme().clrFall : kNeutral); }

KivListCell Price(int32_t price, bool zeroMissing, COLORREF colour, StockId stock) {
  if (price < 0 || (zeroMissing && price == 0)) return ListTextCell("--", colour, stock);
  return ListFloatCell(static_cast<float>(price / 10000.0), "%.2f", colour, stock);
}

KivListCell Integer(int32_t value, COLORREF colour, StockId stock) {
  KivListCell cell = ListNumberCell(value, stock);
  cell.colour = colour;
  cell.flags = DT_CENTER;
  return cell;
}

KivListCell Percent(double percent, COLORREF colour, StockId stock) {
  return ListFloatCell(static_cast<float>(percent), "%.2f%%", colour, stock);
}

// An avoided fall of a trade (percent x 10): "--" below -99 %.
KivListCell TradeFall(int32_t fallPct1, StockId stock) {
  const double v = fallPct1 / 10.0;
  if (v < -99.0) return ListTextCell("--", BySign(v), stock);
  return Percent(v, BySign(v), stock);
}

}  // namespace

bool CKivDesk_Wnd_Robot::OnPacket(KivNetPack& reply, const uint32_t& type, const uint32_t& extra) {
  switch (type) {
    case DT_ROBOT_RANKING:
      FillRanking(reply, type, extra);
      break;
    case DT_ROBOT_SHOWCASE:
      FillShowcase(reply);
      break;
    case DT_ROBOT_HOLDINGS:
      FillHoldings(reply, type, extra);
      break;
    case DT_ROBOT_TRADES:
      FillTrades(reply, type, extra);
      break;
    case DT_ROBOT_POSITION:
      FillPosition(reply);
      break;
    default:
      break;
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
      const RobotRankRow& row = ranking.rows[i];
      const StockId robot = static_cast<StockId>(row.number);
      const double total = row.totalPct3 / 1000.0;
      const std::array<KivListCell, 4> cells = {
          ListNumberCell(static_cast<int>(i) + 1, robot),
          ListTextCell(RankingRobotName(row.number), kFirstColumn, robot),
          Percent(total, RiseElseFall(total), robot),
          ListTextCell("", kFirstColumn, robot),
      };
      fill.SetRow(static_cast<int>(i), cells);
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
        const RobotTradeRow& t = *sides[side][i];
        const StockId s = t.stock;
        std::array<KivListCell, 5> cells;
        cells[0] = ListNameCell(t.name, kRobotNameBytes, s, kFirstColumn);
        if (side == 0) {
          const double ret = t.returnPct2 / 100.0;
          cells[1] = ListTextCell(LocalDateText(t.buyTime), kNeutral, s);
          cells[2] = Price(t.buyPrice, false, kNeutral, s);
          cells[3] = Price(t.sellPrice, false, kNeutral, s);
          cells[4] = Percent(ret, RiseElseFall(ret), s);
        } else {
          const double fall = t.avoidedFall / 100.0;
          cells[1] = ListTextCell(LocalDateText(t.sellTime), kNeutral, s);
          cells[2] = Price(t.sellPrice, false, kNeutral, s);
          cells[3] = Price(t.shownBuyPrice, false, kNeutral, s);
          cells[4] = Percent(fall, RiseElseFall(fall), s);
        }
        fill.SetRow(static_cast<int>(i), cells);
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
      const StockId s = h.stock;
      const double buy = h.buyPrice / 10000.0, price = h.price / 10000.0;
      const double change = h.changePct2 / 100.0;
      const double value = h.shares * price / 10000.0;
      const double profit = (price - buy) * h.shares;
      std::array<KivListCell, 7> cells = {
          ListNameCell(h.name, kRobotNameBytes, s, kFirstColumn),
          Integer(h.shares, kFirstColumn, s),
          Price(h.buyPrice, true, kFirstColumn, s),
          ListFloatCell(static_cast<float>(price), "%.2f", kFirstColumn, s),
          Percent(change, BySign(change), s),
          value == 0 ? ListTextCell("--", kNeutral, s)
                     : ListFloatCell(static_cast<float>(value), "%.2f万", kNeutral, s),
          profit == 0 ? ListTextCell("--", kNeutral, s)
                      : ListFloatCell(static_cast<float>(profit), "%.2f", BySign(profit), s),
      };
      fill.SetRow(i, cells);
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
      const StockId s = t.stock;
      const double ret = t.returnPct2 / 100.0;
      const std::array<KivListCell, 9> cells = {
          ListNumberCell(static_cast<int>(i) + 1, s),
          ListCodeCell(s, kFirstColumn),
          ListNameCell(t.name, kRobotNameBytes, s, kFirstColumn),
          ListTextCell(LocalDateText(t.buyTime), kFirstColumn, s),
          Price(t.buyPrice, false, kFirstColumn, s),
          t.sellTime < 1 ? ListTextCell("--", kFirstColumn, s) : Price(t.sellPrice, false, kFirstColumn, s),
          Integer(t.shares, kFirstColumn, s),
          Percent(ret, BySign(ret), s),
          TradeFall(t.avoidedFall, s),
      };
      fill.SetRow(static_cast<int>(i), cells);
    }
    fill.Resort();
  }
  if (!falls.empty()) {
    KivListFill fill(trades_[1].get());
    fill.SetRowCount(static_cast<int>(falls.size()));
    for (size_t i = 0; i < falls.size(); ++i) {
      const RobotTradeRow& t = *falls[i];
      const StockId s = t.stock;
      const std::array<KivListCell, 8> cells = {
          ListNumberCell(static_cast<int>(i) + 1, s),
          ListCodeCell(s, kFirstColumn),
          ListNameCell(t.name, kRobotNameBytes, s, kFirstColumn),
          ListTextCell(LocalDateText(t.sellTime), kFirstColumn, s),
          Price(t.sellPrice, false, kFirstColumn, s),
          Price(t.buyPrice, false, kFirstColumn, s),
          Integer(t.shares, kFirstColumn, s),
          TradeFall(t.avoidedFall, s),
      };
      fill.SetRow(static_cast<int>(i), cells);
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
      const RobotTradeRow& t = *rises[i];
      const StockId s = t.stock;
      const double ret = t.returnPct2 / 100.0;
      // The raw sell price, open positions included.
      const std::array<KivListCell, 8> cells = {
          ListNumberCell(static_cast<int>(i) + 1, s),
          ListCodeCell(s, kFirstColumn),
          ListNameCell(t.name, kRobotNameBytes, s, kFirstColumn),
          ListTextCell(LocalDateText(t.buyTime), kFirstColumn, s),
          Price(t.buyPrice, false, kFirstColumn, s),
          Price(t.sellPrice, false, kFirstColumn, s),
          Integer(t.shares, kFirstColumn, s),
          Percent(ret, BySign(ret), s),
      };
      fill.SetRow(static_cast<int>(i), cells);
    }
    fill.Resort();
  } else if (trades_[0]) {
    KivListFill fill(trades_[0].get());
    fill.SetRowCount(0);
  }
  // The user shows one of the three with its button; hiding is the UI
  // thread's.
  ::PostMessage(m_hWnd, WM_ROBOT_TRADES_FILLED, 0, 0);
}

void CKivDesk_Wnd_Robot::FillPosition(KivNetPack& reply) {
  int32_t count = 0;
  if (!DecodeRobotPosition(reply, count) || !position_) return;
  position_->SetPositionCount(count);
  ::InvalidateRect(position_->m_hWnd, nullptr, TRUE);
}
