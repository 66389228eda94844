/*
 * Runs the index ticker: creation restores the last quote pack from Frame.dat and starts the
 * request timer; replies replace the pack under the write lock when they hold four rows,
 * invalidate, and are saved back through the file writer. The paint reads the pack, formats each
 * index with FormatCell and lays out four cells and the clock, or the cursor's one cell, storing
 * the rectangles that clicks are matched against.
 */
#include "shell/chrome/KivDesk_Wnd_Toolbar.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "data/CachePath.h"
#include "net/BindAlive.h"
#include "net/DataTypes.h"
#include "net/FieldIds.h"
#include "net/KivMessages.h"
#include "platform/core/PaintBuffered.h"
#include "platform/gdi/Canvas.h"
#include "platform/post/Posting.h"
#include "platform/sys/AtomicFile.h"
#include "platform/sys/BeijingTime.h"
#include "platform/sys/Clock.h"
#include "platform/sys/DiskFull.h"
#include "platform/sys/FileWriter.h"
#include "platform/sys/Files.h"
#include "requests/RequestProcedures.h"
#include "shell/chrome/ChromeIds.h"
#include "shell/look/KivUiTheme.h"

namespace {

const char* const kTickerIndexNames[CKivDesk_Wnd_Toolbar::kIndexCount] = {"上证", "深证", "300", "中小板"};
// The widest the clock can be: measured once per paint for its rectangle.
const char* const kWidestClock = "2000-00-00  00:00";

// Text ending at x (right-aligned there) on the text row.
void TextEndingAt(CDC& dc, int x, const std::string& text) {
  // The extent is subtracted so the text's right edge lands on x.
  const CSize size = dc.GetTextExtent(text);
  dc.TextOut(x - size.cx, CKivDesk_Wnd_Toolbar::kTextTop, text);
}

}  // namespace

// Names, quote rows, cell positions and click targets are all indexed by this order, so it must
// stay in step with kTickerIndexNames.
CKivDesk_Wnd_Toolbar::CKivDesk_Wnd_Toolbar(CNetService& service)
    : service_(service),
      entries_{MakeStockId(1, kMarketShanghai), MakeStockId(399001, kMarketShenzhen), MakeStockId(300, kMarketShanghai),
               MakeStockId(399005, kMarketShenzhen)} {}

CKivDesk_Wnd_Toolbar::~CKivDesk_Wnd_Toolbar() = default;

PacketHandler CKivDesk_Wnd_Toolbar::ReplyHandler() {
  return kiv::BindAlive(this, &CKivDesk_Wnd_Toolbar::OnQuotePacket);
}

std::list<StockId> CKivDesk_Wnd_Toolbar::IndexIds() const {
  return std::list<StockId>(std::begin(entries_), std::end(entries_));
}

const char* CKivDesk_Wnd_Toolbar::IndexName(int index) {
  return index >= 0 && index < kIndexCount ? kTickerIndexNames[index] : "";
}

void CKivDesk_Wnd_Toolbar::SetWideMode(BOOL wide) {
  wide_ = wide ? TRUE : FALSE;
  // Deleted first because Font() only creates a font when none exists; otherwise the old size
  // would stay.
  font_.DeleteObject();
  font_.CreateFontIndirect(wide_ ? &UiTheme().lfNormal : &UiTheme().lfSmall);
  if (m_hWnd != nullptr) Invalidate(FALSE);
}

CFont& CKivDesk_Wnd_Toolbar::Font() {
  if (!font_.GetSafeHandle()) font_.CreateFontIndirect(wide_ ? &UiTheme().lfNormal : &UiTheme().lfSmall);
  return font_;
}

CRect CKivDesk_Wnd_Toolbar::CellRect(int index) const {
  return index >= 0 && index < kIndexCount ? cellRects_[index] : CRect();
}

// --- Frame.dat --------------------------------------------------------------

std::string CKivDesk_Wnd_Toolbar::FrameFilePath() { return kiv::GetDataFolder() + "/" + kTickerFrameFile; }

bool CKivDesk_Wnd_Toolbar::LoadFrameFile(const std::string& gbkPath, KivNetPack* pack) {
  if (pack == nullptr) return false;
  pack->Clear();
  try {
    const std::string native = kiv::NativePath(gbkPath);
    std::string bytes;
    bool cut = false;
    // The bytes last given to the file writer, while their write waits.
    if (!kiv::FileWriter::Shared().Latest(native, &bytes) &&
        (!kiv::ReadWholeFile(native, &bytes, kMaxFrameFileBytes, &cut) || cut)) {
      // Reached when the writer holds nothing and the file is missing, unreadable or was cut at
      // kMaxFrameFileBytes.
      return false;
    }
    // The writer's bytes are not bounded by the read's limit, so the size is checked again here.
    if (bytes.size() > kMaxFrameFileBytes) return false;
    KivNetPack loaded;
    // The record-set loader checks every length against the bytes present.
    if (!loaded.LoadFromString(std::move(bytes)) || loaded.GetRecordCount() != kIndexCount) return false;
    *pack = KivNetPack(loaded);
    return true;
  } catch (const std::bad_alloc&) {
    pack->Clear();
    return false;
  }
}

void CKivDesk_Wnd_Toolbar::SaveFrameFile(const std::string& gbkPath, std::string packBytes) {
  // Converted to the native path as LoadFrameFile does, so its Latest lookup finds these bytes
  // under the same key.
  kiv::FileWriter::Shared().Write(kiv::NativePath(gbkPath), std::move(packBytes));
}

// --- Asking for the quotes -----------------------------------------------------

int CKivDesk_Wnd_Toolbar::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  kiv::CreateFolders(kiv::NativePath(kiv::GetDataFolder()), 0755);
  {
    KivNetPack stored;
    // A stored pack shows the last known quotes until the first reply; on failure quotePack_ stays
    // empty.
    if (LoadFrameFile(FrameFilePath(), &stored)) {
      ScopedWriteLock write(&quoteLock_);
      quotePack_ = stored;
    }
  }
  RequestQuotes();
  SetTimer(kTickerTimer, kTickerMs);
  return 0;
}

void CKivDesk_Wnd_Toolbar::RequestQuotes() { kiv::RequestToolbarQuotes(this, service_); }

void CKivDesk_Wnd_Toolbar::OnTimer(UINT_PTR id) {
  if (id != kTickerTimer) {
    CWnd::OnTimer(id);
    return;
  }
  cursor_ = (cursor_ + 1) % kIndexCount;
  Invalidate(FALSE);
  // Used one-shot: killed and re-armed below with an interval that depends on whether the last
  // request was answered.
  KillTimer(kTickerTimer);
  // An unanswered request is asked again sooner (the service refuses the
  // same request while it is still out, so only its answer is waited for).
  const int wasPending = pending_.exchange(1);
  RequestQuotes();
  // Example: a tick that finds the flag still 1 re-arms for kTickerUnansweredMs; after an answer
  // cleared it, for kTickerMs.
  SetTimer(kTickerTimer, wasPending ? kTickerUnansweredMs : kTickerMs);
}

LRESULT CKivDesk_Wnd_Toolbar::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  // A failed or ended request clears the pending flag, so the next tick waits the full interval.
  if (msg == WM_KIV_REQUEST_FAILED || msg == WM_KIV_REQUEST_ENDED) {
    pending_ = 0;
    return 0;
  }
  return CWnd::OnMessage(msg, wParam, lParam);
}

// --- Receiving them ------------------------------------------------------------

bool CKivDesk_Wnd_Toolbar::OnQuotePacket(KivNetPack& reply, const uint32_t& type, const uint32_t&) {
  pending_ = 0;
  // Other types are ignored yet return true; only a quote reply lacking the quote group returns
  // false.
  if (type != DT_INDEX_QUOTES) return true;
  KivNetPack rows;
  if (!reply.GetPack(rows, GROUP_INDEX_QUOTES, 0)) return false;
  std::string bytes;
  {
    ScopedWriteLock write(&quoteLock_);
    // Anything but the four rows keeps the values shown.
    if (rows.GetRecordCount() == static_cast<uint32_t>(kIndexCount)) quotePack_ = KivNetPack(rows);
    // The bytes are taken under the same lock, so the saved file matches the pack just stored, or
    // the one kept.
    quotePack_.GetAllPackData(bytes);
  }
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
  // Written on the file writer's thread; one that fails leaves the old file,
  // and the next reply writes it.
  SaveFrameFile(FrameFilePath(), std::move(bytes));
  return true;
}

bool CKivDesk_Wnd_Toolbar::QuoteOf(int index, int32_t* last, int32_t* previousClose) {
  if (index < 0 || index >= kIndexCount) return false;
  // Getters mark the pack read: only one thread at a time may call them,
  // and the reply handler writes in between.
  ScopedWriteLock write(&quoteLock_);
  // Without four rows both outputs read 0 and the result is false.
  const bool held = quotePack_.GetRecordCount() == static_cast<uint32_t>(kIndexCount);
  if (last) *last = held ? quotePack_.GetInt32(FIELD_LAST_PRICE, index) : 0;
  if (previousClose) *previousClose = held ? quotePack_.GetInt32(FIELD_PREV_CLOSE, index) : 0;
  return held;
}

// --- Texts ---------------------------------------------------------------------

CKivDesk_Wnd_Toolbar::CellTexts CKivDesk_Wnd_Toolbar::FormatCell(int32_t last, int32_t previousClose) {
  CellTexts out;
  const double v = last, p = previousClose;
  // No previous close: no ratio, and the change is not marked.
  const double ratio = previousClose != 0 ? (v - p) / p : 0.0;
  // The sign follows the ratio, so with a previous close of 0 the change counts as 0 and draws in
  // the plain colour.
  out.sign = ratio > 0 ? 1 : (ratio < 0 ? -1 : 0);
  char text[64];
  // Prices are held x 10000: a last of 32105000 prints as 3210.50.
  std::snprintf(text, sizeof text, "%.2f", v / 10000.0);
  out.value = text;
  // Rises print v - p after the up arrow, falls p - v after the down arrow; e.g. last 30000000,
  // previous 30500000 gives the down arrow and 50.00.
  if (out.sign > 0) {
    std::snprintf(text, sizeof text, "▲ %.2f", (v - p) / 10000.0);
  } else if (out.sign < 0) {
    std::snprintf(text, sizeof text, "▼ %.2f", (p - v) / 10000.0);
  } else {
    std::snprintf(text, sizeof text, "%.2f", (v - p) / 10000.0);
  }
  out.change = text;
  // A last of 0 or less, as an empty pack gives, shows "--" for the ratio while value and change
  // still print.
  if (last < 1) {
    out.ratio = "--";
  } else {
    // Example: last 30300000, previous close 30000000 gives ratio 0.01, printed +1.00%; falls
    // carry their own minus.
    std::snprintf(text, sizeof text, out.sign > 0 ? "+%.2f%%" : "%.2f%%", ratio * 100.0);
    out.ratio = text;
  }
  return out;
}

std::string CKivDesk_Wnd_Toolbar::FormatClock(const std::tm& local) {
  char text[48];
  // Only the minutes are zero-padded; month, day and hour print with as many digits as they have.
  std::snprintf(text, sizeof text, "%04d-%d-%d  %d:%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                local.tm_hour, local.tm_min);
  return text;
}

// Beijing's clock, as the markets keep it, whatever the machine's zone.
std::string CKivDesk_Wnd_Toolbar::ClockText() { return FormatClock(kiv::BeijingNow()); }

// --- Painting ----------------------------------------------------------------

void CKivDesk_Wnd_Toolbar::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  canvas_.Rebuild(cx, cy);
}

BOOL CKivDesk_Wnd_Toolbar::OnEraseBkgnd(CDC*) { return TRUE; }

void CKivDesk_Wnd_Toolbar::OnPaint() {
  kiv::PaintBuffered(this, canvas_, [this](CDC& dc, const CRect& client) { Draw(dc, client); });
}

void CKivDesk_Wnd_Toolbar::Draw(CDC& dc, const CRect& client) {
  dc.FillSolidRect(&client, kBackground);
  CPen border(PS_SOLID, 1, kBorder);
  kiv::gdi::ScopedSelect pen(dc, &border);
  // A 1-pixel frame on the client's edges; right and bottom at -1 because those edges are
  // exclusive.
  dc.MoveTo(client.left, client.top);
  dc.LineTo(client.left, client.bottom - 1);
  dc.LineTo(client.right - 1, client.bottom - 1);
  dc.LineTo(client.right - 1, client.top);
  dc.LineTo(client.left, client.top);
  kiv::gdi::ScopedSelect font(dc, &Font());
  const COLORREF oldColour = dc.SetTextColor(UiTheme().clrText);
  const int oldMode = dc.SetBkMode(TRANSPARENT);

  diskNoticeShown_ = DiskNoticeDue();
  if (wide_) {
    const CSize widest = dc.GetTextExtent(kWidestClock);
    // The clock takes the widest clock text plus padding at the right; the rest, w, is split into
    // four cells of w / 4.
    clockRect_ = CRect(client.right - (widest.cx + kClockPadding) - 1, client.top, client.right, client.bottom);
    const int w = clockRect_.left - client.left;
    // Dividers at the clock's left edge and the quarter marks; e.g. w = 803 puts them 200, 401 and
    // 602 from the left.
    for (int x : {clockRect_.left, client.left + w / 4, client.left + 2 * w / 4, client.left + 3 * w / 4}) {
      dc.MoveTo(x, client.top);
      dc.LineTo(x, client.bottom);
    }
    CRect clockText = clockRect_;
    clockText.top += kClockTopInset;
    dc.SetTextColor(diskNoticeShown_ ? UiTheme().clrRise : UiTheme().clrText);
    dc.DrawText(diskNoticeShown_ ? kDiskFullNotice : ClockText(), &clockText,
                DT_CENTER | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
    // Cells step by w / 4: the first ends one pixel before the first divider, and each next starts
    // kCellGap past the previous one's end.
    CRect cell(client.left, client.top, client.left + w / 4 - 1, client.bottom);
    for (int i = 0; i < kIndexCount; ++i) {
      cellRects_[i] = cell;
      DrawCell(dc, i, cell);
      cell.left = cell.right + kCellGap;
      cell.right += w / 4;
    }
  } else {
    // Narrow: only the cursor's cell keeps a rectangle, the whole client, so CellRect reads empty
    // for the others.
    clockRect_.SetRectEmpty();
    for (CRect& r : cellRects_) r.SetRectEmpty();
    cellRects_[cursor_] = client;
    // The notice takes the single cell's place; the index is not drawn meanwhile.
    if (diskNoticeShown_) {
      CRect text = client;
      text.top += kClockTopInset;
      dc.SetTextColor(UiTheme().clrRise);
      dc.DrawText(kDiskFullNotice, &text, DT_CENTER | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
    } else {
      DrawCell(dc, cursor_, client);
    }
  }
  dc.SetBkMode(oldMode);
  dc.SetTextColor(oldColour);
}

bool CKivDesk_Wnd_Toolbar::DiskNoticeDue() {
  // With no report there is no notice; once reported, the start time is fixed at the first paint
  // and never reset.
  if (!kiv::DiskFullReported()) return false;
  const uint64_t now = kiv::CurrentClock().MonotonicMs();
  if (!diskNoticeStarted_) {
    diskNoticeStarted_ = true;
    diskNoticeSince_ = now;
  }
  return now - diskNoticeSince_ < kDiskNoticeMs;
}

void CKivDesk_Wnd_Toolbar::DrawCell(CDC& dc, int index, const CRect& cell) {
  int32_t last = 0, previousClose = 0;
  {
    OldReadLock read(&quoteLock_);
    // Without four rows both stay 0, which FormatCell shows as 0.00 and "--".
    if (quotePack_.GetRecordCount() == static_cast<uint32_t>(kIndexCount)) {
      last = quotePack_.GetInt32(FIELD_LAST_PRICE, index);
      previousClose = quotePack_.GetInt32(FIELD_PREV_CLOSE, index);
    }
  }
  const CellTexts texts = FormatCell(last, previousClose);
  const KivUiTheme& theme = UiTheme();
  dc.SetTextColor(theme.clrHighlight);
  const std::string name = IndexName(index);
  dc.TextOut(cell.left + kNameLeft, kTextTop, name);
  // n is the name's right end measured from the cell's left, where the level's column starts.
  const int n = dc.GetTextExtent(name).cx + kNameLeft;
  const int width = cell.Width();
  dc.SetTextColor(texts.sign > 0 ? theme.clrRise : (texts.sign < 0 ? theme.clrFall : theme.clrText));
  // The level ends a third of the way across the space after the name, less 5; e.g. width 200, n
  // 40 gives 40 + 155 / 3 = 91.
  const int valueEnd = cell.left + n + (width - n - 5) / 3;
  TextEndingAt(dc, valueEnd, texts.value);
  // Left-aligned after the level: a change of three digits sits as far from
  // it as one of two.
  dc.TextOut(valueEnd + kChangeGap, kTextTop, texts.change);
  TextEndingAt(dc, cell.right - 5, texts.ratio);
}

// --- Clicks --------------------------------------------------------------------

void CKivDesk_Wnd_Toolbar::OnLButtonDown(UINT flags, CPoint point) {
  int chosen = -1;
  if (wide_) {
    // The first cell containing the point wins; a click on a gap or the clock chooses nothing.
    for (int i = 0; i < kIndexCount && chosen < 0; ++i) {
      if (cellRects_[i].PtInRect(point)) chosen = i;
    }
  } else {
    chosen = cursor_;
  }
  if (chosen >= 0) {
    // The receiver deletes the StockId; a post that fails frees it here.
    kiv::PostOwned(::GetParent(m_hWnd), WM_KIV_OPEN_STOCK, std::make_unique<StockId>(entries_[chosen]),
                   KIV_ORIGIN_NONE);
  }
  CWnd::OnLButtonDown(flags, point);
}
