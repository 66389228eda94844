/*
 * Shows up to kRiskCells index cells of market-risk data, fed by two sources that both pass
 * through ShowRows: the stored file, which a worker reads at creation, and the replies to a
 * request made at creation and on each timer tick. ShowRows swaps the rows under the write lock
 * and marks the picture dirty. Painting keeps an off-screen canvas and redraws it only when dirty
 * or new. Each redraw walks the rows under the read lock and records, per cell, the stock drawn
 * (read by clicks) and the disc drawn (read by LastDisc).
 */
#include "lists/risk/KivDesk_Wnd_MarkRisk.h"

#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <utility>

#include "lists/ListIds.h"
#include "lists/model/ListCacheFile.h"
#include "net/BindAlive.h"
#include "net/DataTypes.h"
#include "net/FieldIds.h"
#include "net/KivMessages.h"
#include "platform/core/PaintBuffered.h"
#include "platform/post/Posting.h"
#include "platform/post/RunOnWorker.h"
#include "platform/sys/BeijingTime.h"
#include "platform/sys/Clock.h"
#include "requests/RequestProcedures.h"
#include "shell/chrome/ChromeIds.h"
#include "shell/look/KivUiTheme.h"

using namespace kiv;

namespace {

// Built fresh on each call and returned by value, so the worker lambda captures its own copy and
// the I/O thread gets another.
ListCacheFile RiskCacheFile(const ListServices& services) {
  return ListCacheFile(services.dataFolder + "/" + kMarkRiskFile, ListCacheLayout::Bare(kMarkRiskFileMinimum));
}

// The layer's clock as Beijing hour x 100 + minute.
int LocalHhmm() { return BeijingHhmmOf(NowSeconds()); }

void Text(CDC& dc, int x, int y, const std::string& text) { dc.TextOut(x, y, text); }

}  // namespace

// markrise.data's rows, decoded on the worker that read them.
struct CKivDesk_Wnd_MarkRisk::StoredRows {
  // True only when Read reports kLoaded; rows are decoded only then, so they stay empty otherwise.
  bool loaded = false;
  std::vector<RiskRow> rows;
};

CKivDesk_Wnd_MarkRisk::CKivDesk_Wnd_MarkRisk(const ListServices& services) : ListPage({}, services) {}

CKivDesk_Wnd_MarkRisk::~CKivDesk_Wnd_MarkRisk() { DestroyWindow(); }

PacketHandler CKivDesk_Wnd_MarkRisk::ReplyHandler() { return BindAlive(this, &CKivDesk_Wnd_MarkRisk::OnPacket); }

// The cache read starts before the request, but the order of arrival does not matter: ShowRows
// drops stored rows once any reply has filled.
bool CKivDesk_Wnd_MarkRisk::CreateContent() {
  LoadCache();
  Request();
  SetTimer(kMarkRiskTimer, kMarkRiskRefreshMs);
  return true;
}

// Without a network service nothing is asked, and the timer still runs.
void CKivDesk_Wnd_MarkRisk::Request() {
  if (Services().net) RequestMarkRiskData(this, *Services().net);
}

void CKivDesk_Wnd_MarkRisk::LoadCache() {
  // Read and decoded on a worker; the rows come back to this thread.
  RunOnWorker(
      this,
      [file = RiskCacheFile(Services())] {
        auto stored = std::make_unique<StoredRows>();
        KivNetPack group;
        stored->loaded = file.Read(group) == ListCacheResult::kLoaded;
        if (stored->loaded) DecodeRiskRows(group, stored->rows);
        return stored;
      },
      &CKivDesk_Wnd_MarkRisk::OnStoredRows);
}

// Set even when the file was missing or unreadable, so a waiter learns the worker ended either
// way; such a result leaves the shown rows alone.
void CKivDesk_Wnd_MarkRisk::OnStoredRows(std::unique_ptr<StoredRows> stored) {
  storedRowsRead_ = true;
  if (stored && stored->loaded) ShowRows(std::move(stored->rows), true);
}

// The swap and replied_ change together under one lock. For example, if a reply lands first and
// the worker finishes later, stored is true and replied_ is true, so the older rows are dropped.
// May run on the I/O thread, which only invalidates; the paint happens on the UI thread.
void CKivDesk_Wnd_MarkRisk::ShowRows(std::vector<RiskRow> rows, bool stored) {
  {
    ScopedWriteLock lock(&lock_);
    if (stored && replied_) return;  // the reply's rows are newer
    rows_ = std::move(rows);
    if (!stored) replied_ = true;
  }
  dirty_ = true;
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

bool CKivDesk_Wnd_MarkRisk::OnPacket(KivNetPack& reply, const uint32_t& type, const uint32_t&) {
  // Other types count as handled. A reply of this type without the group returns false and leaves
  // the rows and the file as they were.
  if (type != DT_MARKET_RISK) return true;
  KivNetPack group;
  if (!reply.GetPack(group, GROUP_MARKET_RISK, 0)) return false;
  // Decoded outside the lock: painting waits only for the swap.
  std::vector<RiskRow> rows;
  DecodeRiskRows(group, rows);
  ShowRows(std::move(rows));
  // Written off this thread, in order, and only when the bytes changed.
  RiskCacheFile(Services()).Store(group);
  return true;
}

void CKivDesk_Wnd_MarkRisk::OnTimer(UINT_PTR id) {
  if (id != kMarkRiskTimer) {
    ListPage::OnTimer(id);
    return;
  }
  // While hidden the tick asks for nothing; the timer runs on.
  if (!IsPageShown()) return;
  // Killing and setting the timer again restarts the full period from this request.
  KillTimer(kMarkRiskTimer);
  Request();
  SetTimer(kMarkRiskTimer, kMarkRiskRefreshMs);
}

CRect CKivDesk_Wnd_MarkRisk::FullArea(const RECT& rect) const {
  CRect area(rect);
  area.top += 1;
  return area;
}

void CKivDesk_Wnd_MarkRisk::PlaceContent(int /*mode*/) {
  // Redrawn at the new size on the next paint.
  canvas_.Release();
  dirty_ = true;
}

int CKivDesk_Wnd_MarkRisk::RowCount() {
  // Read lock: OnPacket may be swapping rows on the I/O thread.
  OldReadLock read(&lock_);
  return static_cast<int>(rows_.size());
}

CRect CKivDesk_Wnd_MarkRisk::CellRect(int index) {
  CRect client;
  GetClientRect(&client);
  return RiskCellRect(client, index);
}

void CKivDesk_Wnd_MarkRisk::OnLButtonDown(UINT flags, CPoint point) {
  CRect client;
  GetClientRect(&client);
  // What the screen shows there: a reply may have swapped the rows since.
  const int cell = RiskCellAt(client, static_cast<int>(drawn_.size()), point);
  if (cell >= 0) {
    const StockId stock = drawn_[static_cast<size_t>(cell)];
    // The StockId goes on the heap through PostOwned; with no parent, nothing is posted.
    if (CWnd* parent = GetParent()) PostOwned(parent->m_hWnd, WM_KIV_OPEN_STOCK, std::make_unique<StockId>(stock), 0);
  }
  CWnd::OnLButtonDown(flags, point);
}

LRESULT CKivDesk_Wnd_MarkRisk::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  // A failed or empty request leaves the last rows shown.
  if (msg == WM_KIV_REQUEST_FAILED || msg == WM_KIV_REQUEST_ENDED) return 0;
  return ListPage::OnMessage(msg, wParam, lParam);
}

// Each font is created once from the theme, and later theme changes do not replace an existing
// handle.
void CKivDesk_Wnd_MarkRisk::MakeFonts() {
  const KivUiTheme& theme = UiTheme();
  if (!nameFont_.GetSafeHandle()) nameFont_.CreateFontIndirect(&theme.lfLarge);
  if (!labelFont_.GetSafeHandle()) labelFont_.CreateFontIndirect(&theme.lfSmall);
  if (!percentFont_.GetSafeHandle()) percentFont_.CreateFontIndirect(&theme.lfNormal);
}

void CKivDesk_Wnd_MarkRisk::OnPaint() {
  PaintBuffered(this, canvas_, [this](CDC& dc, const CRect& client) {
    // A new surface holds nothing yet.
    const bool fresh = canvas_.TakeNew();
    if (dirty_.exchange(false) || fresh) {
      MakeFonts();
      DrawAll(dc, client);
    }
  });
}

CDC* CKivDesk_Wnd_MarkRisk::RedrawNow() {
  CRect client;
  GetClientRect(&client);
  // Fit sizes the kept canvas to the client area; an empty area or a failed Fit yields null and
  // draws nothing.
  if (client.IsRectEmpty() || !canvas_.Fit(client.Width(), client.Height())) return nullptr;
  MakeFonts();
  DrawAll(canvas_.Dc(), client);
  dirty_ = false;
  // Consumes the new flag so the next paint only copies this picture.
  canvas_.TakeNew();  // drawn whole just now
  return &canvas_.Dc();
}

void CKivDesk_Wnd_MarkRisk::DrawAll(CDC& dc, const CRect& client) {
  dc.FillSolidRect(&client, kRiskBackground);
  // Read once so every cell's signal is judged at the same minute.
  const int hhmm = LocalHhmm();
  // Held across the whole loop so a reply cannot swap the rows while cells are drawn; rows past
  // kRiskCells are never drawn.
  OldReadLock read(&lock_);
  const int shown = std::min<int>(static_cast<int>(rows_.size()), kRiskCells);
  // Reset first so a cell without a disc reports a default one. drawn_ is rebuilt in cell order,
  // matching the indexes RiskCellAt returns.
  discs_.fill(RiskDisc());
  drawn_.clear();
  for (int i = 0; i < shown; ++i) {
    DrawCell(dc, RiskCellRect(client, i), rows_[static_cast<size_t>(i)], hhmm, i);
    drawn_.push_back(rows_[static_cast<size_t>(i)].stock);
  }
}

RiskDisc CKivDesk_Wnd_MarkRisk::LastDisc(int index) const {
  // An out-of-range index gives a default disc instead of reading past the array.
  if (index < 0 || index >= kRiskCells) return RiskDisc();
  return discs_[static_cast<size_t>(index)];
}

void CKivDesk_Wnd_MarkRisk::DrawCell(CDC& dc, const CRect& cell, const RiskRow& row, int hhmm, int index) {
  // The border is drawn as lines, not a rectangle, so the background DrawAll filled is not painted
  // over.
  const int L = cell.left, T = cell.top, R = cell.right, B = cell.bottom;
  {
    CPen border(PS_SOLID, 1, kRiskBorder);
    gdi::ScopedSelect pen(dc, &border);
    dc.MoveTo(L, T);
    dc.LineTo(L, B);
    dc.LineTo(R, B);
    dc.LineTo(R, T);
    dc.LineTo(L, T);
  }
  const int oldMode = dc.SetBkMode(TRANSPARENT);
  const COLORREF oldColour = dc.SetTextColor(kRiskText);
  gdi::ScopedSelect nameFont(dc, &nameFont_);

  // An empty name is measured as " " so the offsets still use a real line height. For example,
  // height 20 puts x0 at L+16 and y at T+12.
  const CSize name = dc.GetTextExtent(row.name.empty() ? std::string(" ") : row.name);
  const int x0 = static_cast<int>(L + 0.8 * name.cy);
  const int y = static_cast<int>(T + 0.6 * name.cy);
  Text(dc, x0, y, row.name);

  gdi::ScopedSelect labelFont(dc, &labelFont_);
  // A label height of 12 gives step 22, so the six label lines fall 22 pixels apart, starting one
  // step below the name.
  const int step = dc.GetTextExtent("系统风险:").cy + 10;
  const int y1 = y + name.cy + step;
  const int y2 = y1 + step, y3 = y2 + step, y4 = y3 + step, y5 = y4 + step, y6 = y5 + step;
  Text(dc, x0, y1, "系统风险:");
  Text(dc, x0, y2, "现指:");
  Text(dc, x0, y3, "涨跌幅:");
  Text(dc, x0, y4, "成交量:");
  Text(dc, x0, y5, "成交额:");
  Text(dc, x0, y6, "净流入:");
  // Values start 20 pixels right of the width of "净流入:".
  const int x1 = x0 + dc.GetTextExtent("净流入:").cx + 20;

  const RiskSignal signal = RiskSignalOf(row.signal, hhmm);
  dc.SetTextColor(signal.colour);
  Text(dc, x1, y1, signal.text);

  char text[64];
  dc.SetTextColor(RiskSignColour(row.change));
  // Level and change come in ten-thousandths: 32105000 shows "3210.50" and 12345 shows "1.23%";
  // both take the colour of the change.
  std::snprintf(text, sizeof text, "%.2f", row.value / 10000.0);
  Text(dc, x1, y2, text);
  std::snprintf(text, sizeof text, "%.2f%%", row.change / 10000.0);
  Text(dc, x1, y3, text);

  dc.SetTextColor(kRiskVolume);
  Text(dc, x1, y4, RiskScaledText(row.volume, "股"));
  const std::string amount = RiskScaledText(row.amount, "元");
  Text(dc, x1, y5, amount);
  const int vh = dc.GetTextExtent(amount).cy;

  const RiskNetInflow net = RiskNetInflowOf(row.amount, row.inflow, row.outflow);
  dc.SetTextColor(net.colour);
  Text(dc, x1, y6, net.text);

  // The gauge spans from one step above the bottom of the net-inflow line to the cell's right and
  // bottom edges. DrawFlowGauge narrows it to the disc's box when a disc is drawn.
  CRect gauge(x1, y6 + vh - step, R, B);
  dc.SetTextColor(kRiskText);
  if (RiskDrawsDisc(row.amount, row.inflow, row.outflow)) {
    gdi::ScopedSelect percentFont(dc, &percentFont_);
    DrawFlowGauge(dc, gauge, row, index);
  }

  // The legend, beside the disc's centre (or the area's, without one).
  const int yc = (gauge.top + gauge.bottom) / 2;
  const int yA = yc - 2 * step;
  const int yB = static_cast<int>(yA + 1.8 * step);
  Text(dc, x0, yA, "大单流入:");
  Text(dc, x0, yB, "大单流出:");
  Text(dc, x0, static_cast<int>(yB + 1.8 * step), "其他:");
  const int yI = static_cast<int>(yA + 0.8 * step);
  const int yO = static_cast<int>(yI + 1.8 * step);
  // The rest: far beyond 32 bits when the flows exceed the amount.
  const int64_t other = RiskOtherOf(row.amount, row.inflow, row.outflow);
  dc.SetTextColor(kRiskInflow);
  Text(dc, x0, yI, RiskScaledText(row.inflow, "元"));
  dc.SetTextColor(kRiskOutflow);
  Text(dc, x0, yO, RiskScaledText(row.outflow, "元"));
  dc.SetTextColor(kRiskOtherText);
  Text(dc, x0, static_cast<int>(yO + 1.8 * step), RiskScaledText(other, "元"));

  dc.SetTextColor(oldColour);
  dc.SetBkMode(oldMode);
}

// If RiskDiscIn reports no disc, area and the cell's discs_ slot stay as they were. Otherwise each
// sector is filled with two chords and a four-point polygon in its colour, in the order inflow,
// outflow, other.
void CKivDesk_Wnd_MarkRisk::DrawFlowGauge(CDC& dc, CRect& area, const RiskRow& row, int index) {
  const RiskShares shares = RiskSharesOf(row.amount, row.inflow, row.outflow);
  const RiskDisc disc = RiskDiscIn(area, shares);
  if (!disc.drawn) return;
  static constexpr COLORREF kSectorColours[3] = {kRiskInflow, kRiskOutflow, kRiskOther};
  for (size_t i = 0; i < disc.sectors.size(); ++i) {
    const RiskSector& sector = disc.sectors[i];
    CPen pen(PS_SOLID, 1, kSectorColours[i]);
    CBrush brush(kSectorColours[i]);
    gdi::ScopedSelect selectPen(dc, &pen);
    gdi::ScopedSelect selectBrush(dc, &brush);
    dc.Chord(&disc.box, sector.chord1[0], sector.chord1[1]);
    dc.Chord(&disc.box, sector.chord2[0], sector.chord2[1]);
    dc.Polygon(sector.polygon, 4);
  }
  {
    // The ring, a wide open arc on a box one pixel larger: outside the disc.
    CPen ring(PS_SOLID, 2, kRiskOther);
    gdi::ScopedSelect selectPen(dc, &ring);
    CRect grown(disc.box);
    grown.InflateRect(1, 1);
    dc.Arc(&grown, disc.ringStart, disc.ringEnd);
  }
  // The labels, all centred with the inflow label's half size.
  const std::string labels[3] = {RiskShareText(shares.inflow), RiskShareText(shares.outflow),
                                 RiskShareText(shares.other)};
  const CSize half = dc.GetTextExtent(labels[0]);
  for (size_t i = 0; i < 3; ++i) {
    const POINT at = disc.sectors[i].label;
    dc.TextOut(at.x - half.cx / 2, at.y - half.cy / 2, labels[i]);
  }
  // Recorded for LastDisc, and area becomes the box so the legend centres on the disc.
  area = disc.box;
  discs_[static_cast<size_t>(index)] = disc;
}
