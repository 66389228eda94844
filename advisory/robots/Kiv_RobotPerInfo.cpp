/*
 * Shows one robot's account. SetStock records the robot under lock_ and asks the server for its
 * data. OnPacket, which may run on a network thread, decodes the holdings reply's account row into
 * account_ and hasAccount_ and invalidates the window. Draw, on the UI thread, reads the same
 * fields under the same lock to paint a title and four label/value rows.
 */
#include "advisory/robots/Kiv_RobotPerInfo.h"

#include <string>

#include "advisory/model/RobotCellText.h"
#include "advisory/robots/RobotIds.h"
#include "net/BindAlive.h"
#include "net/DataTypes.h"
#include "platform/gdi/Canvas.h"
#include "requests/RequestProcedures.h"
#include "shell/look/KivUiTheme.h"

using namespace kiv;
using namespace kiv::robots;

CKiv_RobotPerInfo::CKiv_RobotPerInfo(CNetService& net) : net_(net) {}

CKiv_RobotPerInfo::~CKiv_RobotPerInfo() { DestroyWindow(); }

PacketHandler CKiv_RobotPerInfo::ReplyHandler() { return BindAlive(this, &CKiv_RobotPerInfo::OnPacket); }

StockId CKiv_RobotPerInfo::CurrentStock() const {
  OldReadLock read(&lock_);
  return id_;
}

void CKiv_RobotPerInfo::SetStock(StockId stock) {
  // A stock whose code is 0 is ignored, keeping the current robot and account.
  if (StockCode(stock) == 0) return;
  {
    ScopedWriteLock write(&lock_);
    id_ = stock;
  }
  // The account timer is stopped before the request goes out, so a pending tick cannot ask a
  // second time.
  KillTimer(kRobotAccountTimer);
  RequestRobotPerInfoData(this, net_);
}

bool CKiv_RobotPerInfo::OnPacket(KivNetPack& reply, const uint32_t& type, const uint32_t&) {
  if (type != DT_ROBOT_HOLDINGS) return true;
  RobotAccountRow account;
  // A reply that fails to decode returns false and leaves the previous account and hasAccount_
  // unchanged.
  if (!DecodeRobotAccount(reply, account)) return false;
  {
    ScopedWriteLock write(&lock_);
    account_ = account;
    hasAccount_ = true;
  }
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
  return true;
}

bool CKiv_RobotPerInfo::Account(RobotAccountRow* out) {
  OldReadLock read(&lock_);
  // A null out only asks whether a reply has filled the row yet.
  if (out) *out = account_;
  return hasAccount_;
}

void CKiv_RobotPerInfo::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  // The fonts are made once, on the first resize; later resizes only repaint.
  if (!titleFont_.GetSafeHandle()) {
    titleFont_.CreateFontIndirect(&UiTheme().lfLarger);
    rowFont_.CreateFontIndirect(&UiTheme().lfSmall);
  }
  Invalidate(TRUE);
}

void CKiv_RobotPerInfo::OnTimer(UINT_PTR id) {
  // Nothing arms its timer: the page's refresh hands the panel its replies.
  if (id == kRobotAccountTimer) {
    KillTimer(id);
    // A hidden panel drops the tick without asking.
    if (shown_) RequestRobotPerInfoData(this, net_);
    return;
  }
  CWnd::OnTimer(id);
}

void CKiv_RobotPerInfo::Draw(CDC& dc, const CRect& client) {
  const KivUiTheme& theme = UiTheme();
  const int L = client.left, T = client.top, R = client.right, B = client.bottom;
  dc.FillSolidRect(&client, theme.clrBack);
  DrawRobotFrame(dc, client, theme.clrGrid);
  OldReadLock read(&lock_);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(theme.clrText);
  const int x0 = L + 5, xm = (L + R) / 2;
  int th = 0;
  {
    gdi::ScopedSelect font(dc, titleFont_.GetSafeHandle() ? &titleFont_ : nullptr);
    const std::string title = AccountRobotTitle(id_);
    dc.TextOut(x0, T + 10, title);
    th = dc.GetTextExtent(title).cy;
  }
  gdi::ScopedSelect font(dc, rowFont_.GetSafeHandle() ? &rowFont_ : nullptr);
  const int top0 = T + 10 + th;
  // Four rows share the height below the title, less 24 pixels. With T 0, B 200 and a 20-pixel
  // title, top0 is 30 and rs is 36, so the rows sit at 48, 84, 120 and 156.
  const int rs = (B - top0 - 24) / 4;
  // X sits 2.5 row heights left of the middle. Each value's right edge is X plus its own d (60, 80
  // or 40).
  const int X = xm - 5 * rs / 2;
  auto row = [&](int r) { return top0 + rs / 2 + r * rs; };
  // A value ending at X + d, or after its label when that would start left
  // of the labels.
  auto ending = [&](int r, const char* label, const std::string& value, int d, COLORREF colour) {
    dc.SetTextColor(theme.clrText);
    dc.TextOut(x0, row(r), label);
    int x = X + d - dc.GetTextExtent(value).cx;
    if (x < x0) x = x0 + dc.GetTextExtent(label).cx + 10;
    dc.SetTextColor(colour);
    dc.TextOut(x, row(r), value);
  };
  // totalPct2 is in hundredths of a percent: 1234 shows as 12.34.
  ending(0, "总收益率:", PercentText(account_.totalPct2 / 100.0), 60, theme.clrRise);
  ending(1, "起始时间:", "2007-01-01", 80, theme.clrText);
  ending(2, "初始资金:", "50万", 40, theme.clrText);
  auto after = [&](int x, int r, const char* label, const std::string& value) {
    dc.SetTextColor(theme.clrText);
    dc.TextOut(x, row(r), label);
    dc.SetTextColor(theme.clrHighlight);
    dc.TextOut(x + dc.GetTextExtent(label).cx, row(r), value);
  };
  after(x0, 3, "总资产:", AssetsText(account_.assets));
  after(xm, 3, "可用余额:", CashText(account_.cash));
}
