/*
 * Implements both trade panels, which differ only by kind_. OnPacket, on the network thread, swaps
 * in decoded trade rows under lock_. Draw, on the UI thread, reads them under the same lock and
 * lists each row that Passes accepts. SetStock reads the Avoidown file on each stock change; the
 * catch-rise kind hands the image to its own window, where OnMessage parses it and keeps it under
 * the lock.
 */
#include "advisory/robots/RobotTradePanels.h"

#include <cstdio>
#include <memory>

#include "advisory/model/AvoidownFile.h"
#include "advisory/model/RobotCellText.h"
#include "advisory/robots/RobotIds.h"
#include "data/CachePath.h"
#include "net/DataTypes.h"
#include "platform/gdi/Canvas.h"
#include "platform/post/Posting.h"
#include "shell/look/KivUiTheme.h"

namespace kiv::robots {

namespace {

constexpr COLORREF kNameColour = 0x40FFFF;
constexpr COLORREF kDateColour = 0xCDCDCD;
constexpr COLORREF kFallValueColour = 0x248F29;
constexpr COLORREF kRiseValueColour = 0x0000FF;

}  // namespace

RobotTradePanel::RobotTradePanel(Kind kind) : kind_(kind) {}

RobotTradePanel::~RobotTradePanel() { DestroyWindow(); }

bool RobotTradePanel::OnPacket(KivNetPack& reply, const uint32_t& type, const uint32_t&) {
  // Other reply types are left alone. A reply that fails to decode keeps the old rows and triggers
  // no repaint.
  if (type != DT_ROBOT_TRADES) return true;
  std::vector<RobotTradeRow> rows;
  if (DecodeRobotTrades(reply, rows)) {
    {
      ScopedWriteLock write(&lock_);
      rows_ = std::move(rows);
    }
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
  }
  return false;
}

std::string RobotTradePanel::AvoidownPath() const { return GetDataFolder() + "/" + kAvoidownFileName; }

void RobotTradePanel::SetStock(StockId stock) {
  if (StockCode(stock) == 0) return;
  std::string image;
  const bool read = ReadAvoidownFile(AvoidownPath(), image);
  if (kind_ == Kind::kAvoidedFall) {
    bool held = false;
    {
      ScopedWriteLock write(&lock_);
      // A failed read drops the kept image. A successful read leaves it as it is, since this
      // kind's OnMessage discards posted images.
      if (!read) fileImage_.clear();
      held = !fileImage_.empty();
    }
    if (!read || held) Invalidate(TRUE);
  } else {
    bool hasRows = false;
    if (read) {
      // PostOwned hands the moved image to the message, and OnMessage adopts it.
      PostOwned(m_hWnd, WM_KIV_ROBOT_AVOID_FILE, std::make_unique<std::string>(std::move(image)), 1);
    } else {
      ScopedWriteLock write(&lock_);
      rows_.clear();
    }
    {
      OldReadLock readRows(&lock_);
      hasRows = !rows_.empty();
    }
    if (!read || hasRows) Invalidate(TRUE);
  }
  stock_ = stock;
}

LRESULT RobotTradePanel::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_KIV_ROBOT_AVOID_FILE) {
    // Adopting first means the posted string is freed even when this panel ignores it.
    std::unique_ptr<std::string> image = AdoptPosted<std::string>(wParam);
    // The avoid-fall panel's road for the file is left dormant: nothing
    // posts the image to it.
    if (!image || kind_ != Kind::kCaughtRise) return 0;
    std::string kept;
    // A parse failure keeps the previous image but still repaints.
    if (ParseAvoidownImage(*image, kept)) {
      ScopedWriteLock write(&lock_);
      fileImage_ = std::move(kept);
    }
    Invalidate(TRUE);
    return 0;
  }
  return RobotPanel::OnMessage(msg, wParam, lParam);
}

bool RobotTradePanel::Passes(const RobotTradeRow& row, double* value) const {
  if (kind_ == Kind::kAvoidedFall) {
    *value = row.avoidedFall / 10.0;
    return IsPanelAvoidedFall(row.avoidedFall);
  }
  *value = row.returnPct2 / 100.0;
  return IsCaughtRise(row.returnPct2);
}

std::vector<std::string> RobotTradePanel::ShownValues() {
  std::vector<std::string> values;
  OldReadLock read(&lock_);
  for (const RobotTradeRow& row : rows_) {
    double v = 0;
    if (Passes(row, &v)) values.push_back(PercentText(v));
  }
  return values;
}

size_t RobotTradePanel::RowCount() {
  OldReadLock read(&lock_);
  return rows_.size();
}

bool RobotTradePanel::HoldsFileImage() {
  OldReadLock read(&lock_);
  return !fileImage_.empty();
}

void RobotTradePanel::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  font_.DeleteObject();
  // The font is rebuilt on every resize, deleting the previous one first.
  font_.CreateFontIndirect(&UiTheme().lfSmall);
  Invalidate(TRUE);
}

void RobotTradePanel::Draw(CDC& dc, const CRect& client) {
  const KivUiTheme& theme = UiTheme();
  const int L = client.left, T = client.top, R = client.right;
  dc.FillSolidRect(&client, theme.clrBack);
  gdi::ScopedSelect font(dc, font_.GetSafeHandle() ? &font_ : nullptr);
  const char* title = kind_ == Kind::kAvoidedFall ? "避免大跌" : "抓住大涨";
  const CSize titleSize = dc.GetTextExtent(title);
  const int w = titleSize.cx, h = titleSize.cy;
  DrawRobotLine(dc, L, T + 23, R, T + 23, 1, theme.clrGrid);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(theme.clrText);
  // The title is centred in the 24-pixel strip above the line at T + 23, so a 12-pixel text sits
  // at T + 7.
  dc.TextOut(L + 9, T + 1 + (24 - h) / 2, title);
  {
    OldReadLock read(&lock_);
    int y = 2 * h;
    for (const RobotTradeRow& row : rows_) {
      double v = 0;
      if (!Passes(row, &v)) continue;
      dc.SetTextColor(kNameColour);
      dc.TextOut(L + 9, y, row.name);
      dc.SetTextColor(kDateColour);
      // Columns are spaced by the title's width w: dates at 1.5w and values at 3.5w past the
      // margin.
      dc.TextOut(L + 9 + static_cast<int>(1.5 * w), y, LocalDateText(row.buyTime));
      dc.SetTextColor(kind_ == Kind::kAvoidedFall ? kFallValueColour : kRiseValueColour);
      dc.TextOut(L + 9 + static_cast<int>(3.5 * w), y, PercentText(v));
      // Rows step by two text heights, starting at 2h. With h 12 they start at 24, 48 and 72.
      y += 2 * h;
      if (y > client.bottom) break;  // nothing below the edge shows
    }
  }
  DrawRobotFrame(dc, client, theme.clrGrid);
}

}  // namespace kiv::robots
