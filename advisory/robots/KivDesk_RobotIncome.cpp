/*
 * Shows a table of four income rows by three periods, taken from the ranking reply's income block,
 * and keeps it up to date. LoadCacheAndArm shows the cached table and starts the timer. Each tick
 * while shown sends a request, and the reply reaches OnPacket, which hands ranking replies to
 * Take. Take decodes into a local table, swaps it in under lock_ and rewrites the cache. Draw
 * reads table_ under the same lock, so a reply never changes the numbers partway through a paint.
 */
#include "advisory/robots/KivDesk_RobotIncome.h"

#include <cstdio>

#include "advisory/model/RobotCacheFiles.h"
#include "advisory/robots/RobotIds.h"
#include "net/BindAlive.h"
#include "net/DataTypes.h"
#include "platform/gdi/Canvas.h"
#include "requests/RequestProcedures.h"
#include "shell/look/KivUiTheme.h"

using namespace kiv;
using namespace kiv::robots;

namespace {

// The table's lines, top to bottom: the pack row each shows, its label, the
// divisor and format of its values, and whether a value takes the fall
// colour at or below 0 (else always the rise colour).
struct IncomeLine {
  int packRow;
  const char* label;
  // Each raw value is divided by this before formatting: a raw 1234 in a row with divisor 1000
  // prints as "1.23%".
  double divisor;
  const char* format;
  bool signColoured;
};
// Rows are drawn in array order, so the pack rows are read in the order 2, 1, 3, 0.
constexpr IncomeLine kIncomeLines[] = {
    {2, "盈利机器人比例:", 100000.0, "%.0f%%", false},
    {1, "机器人平均收益:", 1000.0, "%.2f%%", false},
    {3, "基金同期均收益:", 1000.0, "%.2f%%", true},
    {0, "大盘同期涨跌幅:", 1000.0, "%.2f%%", true},
};

}  // namespace

CKivDesk_RobotIncome::CKivDesk_RobotIncome(CNetService& net) : net_(net) {}

CKivDesk_RobotIncome::~CKivDesk_RobotIncome() { DestroyWindow(); }

PacketHandler CKivDesk_RobotIncome::ReplyHandler() { return BindAlive(this, &CKivDesk_RobotIncome::OnPacket); }

void CKivDesk_RobotIncome::LoadCacheAndArm() {
  KivNetPack cached;
  // The cached reply is taken without storing, so reading the cache never rewrites it. A missing
  // or unreadable cache leaves the table empty.
  if (RobotIncomeCache().Read(cached) == ListCacheResult::kLoaded) Take(cached, false);
  Invalidate(TRUE);
  // Killing first restarts the full interval even when the timer was already running.
  KillTimer(kRobotIncomeTimer);
  SetTimer(kRobotIncomeTimer, kRobotIncomeMs);
}

bool CKivDesk_RobotIncome::OnPacket(KivNetPack& reply, const uint32_t& type, const uint32_t&) {
  // Other reply types are left untouched and reported as handled. For a ranking reply, the result
  // says whether its income block decoded.
  if (type != DT_ROBOT_RANKING) return true;
  return Take(reply, true);
}

bool CKivDesk_RobotIncome::Take(KivNetPack& reply, bool store) {
  // Decoding into a local first means a failed decode leaves table_ and hasTable_ as they were.
  // The lock is held only for the copy.
  RobotIncomeTable table{};
  if (!DecodeRobotIncome(reply, table)) return false;
  {
    ScopedWriteLock write(&lock_);
    table_ = table;
    hasTable_ = true;
  }
  // The next start shows this table before its first reply.
  if (store) RobotIncomeCache().Store(reply);
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
  return true;
}

bool CKivDesk_RobotIncome::Table(RobotIncomeTable* out) {
  OldReadLock read(&lock_);
  // A null out only asks whether a table is shown.
  if (out) *out = table_;
  return hasTable_;
}

void CKivDesk_RobotIncome::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  font_.DeleteObject();
  font_.CreateFontIndirect(&UiTheme().lfNormal);
  Invalidate(TRUE);
}

void CKivDesk_RobotIncome::OnTimer(UINT_PTR id) {
  if (id != kRobotIncomeTimer) {
    CWnd::OnTimer(id);
    return;
  }
  if (!shown_) return;  // a hidden table asks for nothing
  // Re-arming after the request restarts the interval from the moment of asking. While hidden, the
  // early return leaves the timer running, so the first tick after showing asks again.
  KillTimer(kRobotIncomeTimer);
  RequestRobotIncomeData(this, net_);
  SetTimer(kRobotIncomeTimer, kRobotIncomeMs);
}

void CKivDesk_RobotIncome::Draw(CDC& dc, const CRect& client) {
  const KivUiTheme& theme = UiTheme();
  dc.FillSolidRect(&client, theme.clrBack);
  const int w = client.Width() / 3;
  const int x1 = client.left + w, x2 = x1 + w;
  {
    OldReadLock read(&lock_);
    gdi::ScopedSelect font(dc, font_.GetSafeHandle() ? &font_ : nullptr);
    dc.SetBkMode(TRANSPARENT);
    dc.SetBkColor(theme.clrBack);
    const int t = dc.GetTextExtent("mark").cy;
    // Rows split the client height less 24 pixels. With bottom 184 and a 16-pixel text height, h
    // is 40, row 0's text sits at top + 22 and row 1's at top + 62.
    const int h = (client.bottom - 24) / 4;
    const int rights[3] = {w, 2 * w, client.Width()};
    for (int r = 0; r < 4; ++r) {
      const IncomeLine& line = kIncomeLines[r];
      const int y = client.top + 10 + (h - t) / 2 + r * h;
      dc.SetTextColor(theme.clrText);
      // Each of the three column blocks repeats the row's label at its left. The value is
      // right-aligned 8 pixels inside the block's right edge.
      for (int c = 0; c < 3; ++c) dc.TextOut(client.left + 13 + c * w, y, line.label);
      for (int p = 0; p < 3; ++p) {
        const double value = table_[line.packRow][p] / line.divisor;
        char text[64];
        std::snprintf(text, sizeof text, line.format, value);
        // Sign-coloured rows take the fall colour at exactly zero too, because only a strictly
        // positive value counts as a rise.
        const bool rise = !line.signColoured || value > 0;
        dc.SetTextColor(rise ? theme.clrRise : theme.clrFall);
        dc.TextOut(rights[p] - dc.GetTextExtent(text).cx - 8, y, text);
      }
    }
  }
  CPen pen(PS_SOLID, 1, theme.clrGrid);
  gdi::ScopedSelect select(dc, &pen);
  // The last edge is right - 1 and boxes end at bottom - 1, so the one-pixel frame lies inside the
  // client. Neighbouring boxes share their edge line.
  const int edges[4] = {client.left, x1, x2, client.right - 1};
  for (int b = 0; b < 3; ++b) {
    const POINT box[] = {{edges[b], client.top},
                         {edges[b], client.bottom - 1},
                         {edges[b + 1], client.bottom - 1},
                         {edges[b + 1], client.top},
                         {edges[b], client.top}};
    dc.Polyline(box, 5);
  }
}
