/*
 * Keeps a private copy of one stock's tick record, taken from the shared tick table at every
 * paint, and draws it in two layers. TakeRecord compares the table's bytes with held_ and, when
 * the record or the stock has changed, copies the entries out and marks the kept base invalid.
 * Draw then rebuilds the base (layout, grid, scales, curves) into base_ and copies it to the
 * screen under the overlay. The layout that DrawBase computes (chart_, third_, closeLine_,
 * border_, band_) is read by PriceY, the overlay, the info box and StepCrosshair. Replies and
 * fetches only fill the table and invalidate.
 */
#include "panes/quote/KIVDesk_Tick.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "chart/engine/ChartIds.h"
#include "net/DataTypes.h"
#include "panes/common/PaneDrawing.h"
#include "panes/common/PaneIds.h"
#include "panes/model/QuoteDecoders.h"
#include "requests/RequestProcedures.h"
#include "shell/look/KivUiTheme.h"
#include "shell/plugins/DeskPageCommands.h"

using namespace kiv;  // NOLINT: the panes' vocabulary

namespace {

constexpr const char* kTimeLabel = "时    间";
constexpr COLORREF kTagFrame = 0x999999;
constexpr COLORREF kTagBack = 0xC00000;
constexpr COLORREF kCrossPen = 0x888888;

// Market-50 prices use four decimals; other prices use the three or two that PriceDecimals gives
// for the code.
const char* AxisFormat(StockId stock) {
  if (IsMarketFifty(stock)) return "%.04f";
  return PriceDecimals(static_cast<int32_t>(StockCode(stock))) == 3 ? "%.03f" : "%.02f";
}

// The tag box is the text's extent plus 4 px in width and 2 px in height, and the text is inset 2
// px from the left and 1 px from the top. So x and y are the box's corner, not the text's.
void BoxedText(CDC& dc, int x, int y, const std::string& text) {
  const CSize size = dc.GetTextExtent(text);
  CRect box(x, y, x + size.cx + 4, y + size.cy + 2);
  dc.FillSolidRect(&box, kTagBack);
  CPen pen(PS_SOLID, 1, kTagFrame);
  gdi::ScopedSelect select(dc, &pen);
  DrawPaneFrame(dc, box, kTagFrame);
  dc.SetTextColor(0xFFFFFF);
  dc.TextOut(x + 2, y + 1, text);
}

}  // namespace

CKIVDesk_Tick::CKIVDesk_Tick(const QuotePaneServices& services, BOOL wide)
    : StockPane(services, {kTickRequestTimer, TimerForm::kPlain, kPaneRequestMs}, FALSE, false), wide_(wide) {}

CKIVDesk_Tick::~CKIVDesk_Tick() { DestroyWindow(); }

int CKIVDesk_Tick::OnCreate(LPCREATESTRUCT cs) {
  if (StockPane::OnCreate(cs) == -1) return -1;
  font_.CreateFontIndirect(&UiTheme().lfSmall);
  return 0;
}

void CKIVDesk_Tick::SetStock(StockId stock) {
  // A code of zero is ignored, so the current stock, table and timer are left as they are.
  if (StockCode(stock) == 0) return;
  if (stock != CurrentStock()) {
    // The tags and the crosshair stood where the pointer was over the last
    // stock: they wait for the pointer over this one.
    mouseSeen_ = false;
    crosshair_ = false;
    mouse_ = CPoint(-1, -1);
    Invalidate(TRUE);
  }
  SetRequestPending(FALSE);
  TakeStock(stock);
  // fastPoll_ holds the new code until TakeRecord first finds a record for it. Until then the
  // timer keeps the first-request interval armed below.
  fastPoll_ = StockCode(stock);
  OpenTable(Services().ticks, kTickFile, kTickMapping);
  SetRequestPending(TRUE);
  // The first request goes out at once rather than on a timer tick. The timer is restarted so that
  // its next tick comes kPaneFirstRequestMs after this request.
  StopRequestTimer();
  Request();
  ArmRequestTimer(kPaneFirstRequestMs);
}

void CKIVDesk_Tick::Request() {
  if (IsMarketFifty(CurrentStock())) {
    StartFetch(FiftyUrl(8193, ""));
  } else if (Services().net) {
    RequestTickData(this, *Services().net);
  }
}

bool CKIVDesk_Tick::OnReply(KivNetPack& reply, const uint32_t& type, const uint32_t&, StockId) {
  // Replies of other types are passed over and reported as handled; only a DT_TICKS reply that
  // fails to decode returns false. The block is stored under the stock it names, and a paint picks
  // up only its own stock's record.
  if (type != DT_TICKS) return true;
  TickBlock block;
  if (!DecodeTickReply(reply, block)) return false;
  const std::vector<unsigned char> bytes = block.Bytes();
  if (Services().ticks) Services().ticks->Put(bytes.data(), bytes.size());
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
  return true;
}

void CKIVDesk_Tick::OnFetched(const std::string& body) {
  TickBlock block;
  if (!ParseTickJson(body, block)) return;
  const std::vector<unsigned char> bytes = block.Bytes();
  if (Services().ticks) Services().ticks->Put(bytes.data(), bytes.size());
  Invalidate(TRUE);
}

void CKIVDesk_Tick::OnSize(UINT type, int cx, int cy) {
  // Resizing discards the kept base, so the next Draw lays it out and paints it again at the new
  // size.
  base_.Rebuild(cx, cy);
  baseValid_ = false;
  StockPane::OnSize(type, cx, cy);
}

void CKIVDesk_Tick::OnShowWindow(BOOL show, UINT status) {
  StockPane::OnShowWindow(show, status);
  // Showing or hiding always drops the crosshair, while mouseSeen_ is left as it is.
  crosshair_ = false;
}

void CKIVDesk_Tick::OnMouseMove(UINT flags, CPoint point) {
  mouse_ = point;
  // Leave tracking is requested again on every move, because Windows ends it once it has sent
  // WM_MOUSELEAVE. That message is what hides the tags in OnMessage.
  TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0};
  ::TrackMouseEvent(&track);
  mouseSeen_ = true;
  Invalidate(TRUE);
  StockPane::OnMouseMove(flags, point);
}

void CKIVDesk_Tick::OnLButtonDown(UINT flags, CPoint point) {
  // Only a click inside the chart toggles the crosshair. Clicks on the axes, the caption or the
  // info box leave it as it is.
  if (chart_.PtInRect(point)) {
    crosshair_ = !crosshair_;
    Invalidate(TRUE);
  }
  StockPane::OnLButtonDown(flags, point);
}

LRESULT CKIVDesk_Tick::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_KIV_KLINE_KEY_LEFT || msg == WM_KIV_KLINE_KEY_RIGHT) return StepCrosshair(msg == WM_KIV_KLINE_KEY_LEFT);
  if (msg == WM_MOUSELEAVE) {
    // The pointer went off the pane: its tags go with it, unless the
    // crosshair holds them (it goes with a click or with the page).
    if (!crosshair_ && mouseSeen_) {
      mouseSeen_ = false;
      Invalidate(TRUE);
    }
    return 0;
  }
  return StockPane::OnMessage(msg, wParam, lParam);
}

int CKIVDesk_Tick::Count() const {
  // Gives the number of entries the head announces, capped at the entries actually copied out. A
  // head that claims 10 entries over bytes for 3 gives 3, and a record shorter than its head gives
  // 0.
  if (held_.size() < sizeof(TickHead)) return 0;
  TickHead head;
  std::memcpy(&head, held_.data(), sizeof head);
  return std::clamp<int>(head.count, 0, static_cast<int>(entries_.size()));
}

const TickEntry* CKIVDesk_Tick::Entries() const { return entries_.empty() ? nullptr : entries_.data(); }

int32_t CKIVDesk_Tick::PreviousClose() const {
  // Returns zero when no record is held. Every caller that divides by it checks for zero first.
  if (held_.size() < sizeof(TickHead)) return 0;
  TickHead head;
  std::memcpy(&head, held_.data(), sizeof head);
  return head.previousClose;
}

// Maps a price, held in ten-thousandths like the record, to a row: span pixels stand for
// band_.halfRange above or below the close line. With close 100000, halfRange 2000 and span 99, a
// price of 101000 gives an offset of 49, so the row is 49 px above closeLine_. The product is
// widened to 64 bits before the division.
int CKIVDesk_Tick::PriceY(int32_t price, int span) const {
  if (band_.halfRange == 0) return closeLine_;
  const int64_t offset = (static_cast<int64_t>(price) - PreviousClose()) * span / band_.halfRange;
  return closeLine_ - static_cast<int>(offset);
}

void CKIVDesk_Tick::TakeRecord() {
  // The base is drawn again only when the record, the size or the stock
  // changed.
  const StockId stock = CurrentStock();
  EntryListCopy copy;
  if (Services().ticks && stock != 0) copy = Services().ticks->GetCopy(stock);
  std::vector<unsigned char> latest;
  if (copy) latest.assign(copy.bytes.get(), copy.bytes.get() + copy.size);
  // A change of stock rebuilds the base even when the bytes match, for example when neither stock
  // has a record yet. So the base never keeps the last stock's layout or caption.
  if (latest != held_ || baseStock_ != stock) {
    held_ = std::move(latest);
    // The entries are copied out of the record's bytes, not read in place
    // through a cast.
    const size_t count = held_.size() > sizeof(TickHead) ? (held_.size() - sizeof(TickHead)) / sizeof(TickEntry) : 0;
    entries_.resize(count);
    if (count != 0) std::memcpy(entries_.data(), held_.data() + sizeof(TickHead), count * sizeof(TickEntry));
    baseValid_ = false;
  }
  // The first time a record is held for a newly set stock, polling moves from the first-request
  // interval to kPaneRequestMs. This happens only once, because fastPoll_ is cleared.
  if (!held_.empty() && fastPoll_ != 0) {
    StopRequestTimer();
    ArmRequestTimer(kPaneRequestMs);
    fastPoll_ = 0;
  }
}

bool CKIVDesk_Tick::Draw(CDC& dc, const CRect& client) {
  TakeRecord();
  // painted_ marks that a paint has run, and it is set even when the fit below fails.
  // StepCrosshair does nothing until it is set.
  painted_ = true;
  if (!base_.Fit(client.Width(), client.Height())) return true;
  if (!baseValid_) {
    DrawBase(base_.Dc(), client);
    baseValid_ = true;
    // baseStock_ records which stock the base shows, and TakeRecord compares it to force a rebuild
    // after a stock change.
    baseStock_ = CurrentStock();
    ++baseDraws_;
  }
  // The overlay goes over a copy of the base, so pointer moves repaint the tags and the crosshair
  // without drawing the grid or the curves again.
  base_.CopyTo(dc);
  gdi::ScopedSelect font(dc, &font_);
  dc.SetBkMode(TRANSPARENT);
  if (!held_.empty()) DrawOverlay(dc, client);
  return true;
}

void CKIVDesk_Tick::DrawBase(CDC& dc, const CRect& client) {
  const KivUiTheme& theme = UiTheme();
  dc.FillSolidRect(&client, theme.clrBack);
  gdi::ScopedSelect font(dc, &font_);
  dc.SetBkMode(TRANSPARENT);
  const CSize margin = dc.GetTextExtent(kTimeLabel);
  const int textHeight = margin.cy;
  const bool hasRecord = !held_.empty();
  // The chart leaves the time label's width plus 10 px on the left for the price and volume
  // labels, one and a half text rows on top for the caption, and one row plus 3 px at the bottom
  // for the time labels. On the right it leaves room for a "-00.00%" label.
  chart_.left = client.left + margin.cx + 10;
  chart_.top = client.top + textHeight * 3 / 2 + 1;
  chart_.bottom = client.bottom - 3 - textHeight;
  chart_.right = client.right - dc.GetTextExtent("-00.00%").cx - (wide_ ? 10 : 5);
  // The caption's row reaches down to the right axis's top label: the
  // caption ends where that label's column begins.
  if (hasRecord) DrawCaption(dc, margin.cx + 15, std::min<int>(client.right - 1, chart_.right + 3));
  // The chart height is cut in three: the close line sits at one third and the price/volume border
  // at two thirds. A chart from 20 to 320 gives third_ 100, closeLine_ 120 and border_ 220.
  third_ = (chart_.bottom - chart_.top) / 3;
  closeLine_ = chart_.top + third_;
  border_ = chart_.top + 2 * third_;
  // The wide pane splits each third into 5 dotted bands and the narrow pane into 3; DrawScales
  // labels the same divisions.
  const int parts = wide_ ? 5 : 3;
  DrawGrid(dc, parts);
  if (hasRecord) {
    // band_ is scaled only when a record is held. The overlay that reads it is drawn only with a
    // record.
    band_ = ScaleTickBand(PreviousClose(), Entries(), Count(), !IsQuoteIndex(CurrentStock()));
    DrawScales(dc, parts, textHeight);
    DrawCurves(dc);
  }
  DrawPaneFrame(dc, client, theme.clrGrid);
}

// The caption line: code and name, then the two curves' legends. Where the
// pane is too narrow for it as written, the legends keep two of their
// leading spaces, then the line takes a smaller font; what still does not
// fit is cut at `right`, never drawn on the frame or the right axis's labels.
void CKIVDesk_Tick::DrawCaption(CDC& dc, int x, int right) {
  const KivUiTheme& theme = UiTheme();
  TickHead head;
  std::memcpy(&head, held_.data(), sizeof head);
  // The buffer is one byte longer than the head's name field and zero-filled, so the name ends in
  // a terminator even when it fills the field.
  char name[sizeof head.name + 1] = {};
  std::memcpy(name, head.name, sizeof head.name);
  const std::string caption = CodeText(CurrentStock()) + "  " + name;
  const bool average = !IsQuoteIndex(CurrentStock());
  struct Legends {
    const char* price;
    const char* average;
  };
  const Legends written = {"     --最新价", "   --均价"};
  const Legends close = {"  --最新价", "  --均价"};
  auto widthOf = [&](const Legends& legends) {
    return dc.GetTextExtent(caption + legends.price + (average ? legends.average : "")).cx;
  };
  // The written spacing is kept only if the whole line fits. Otherwise the tighter legends are
  // used, and only if those still overflow is the smaller font taken, without measuring again.
  const Legends& legends = widthOf(written) <= right - x ? written : close;
  CFont small;
  std::optional<gdi::ScopedSelect> smallFont;
  if (widthOf(legends) > right - x) {
    LOGFONT font = theme.lfSmall;
    font.lfHeight = std::max<LONG>(9, font.lfHeight - 3);
    small.CreateFontIndirect(&font);
    smallFont.emplace(dc, &small);
  }
  // RestoreDC removes the clip again, so nothing drawn after the caption is cut to its row.
  const int saved = dc.SaveDC();
  dc.IntersectClipRect(x, 0, right, chart_.top);
  dc.SetTextColor(theme.clrText);
  dc.TextOut(x, 4, caption);
  x += dc.GetTextExtent(caption).cx;
  dc.TextOut(x, 4, legends.price);
  x += dc.GetTextExtent(legends.price).cx;
  if (average) {
    dc.SetTextColor(theme.clrHighlight);
    dc.TextOut(x, 4, legends.average);
  }
  dc.RestoreDC(saved);
}

void CKIVDesk_Tick::DrawGrid(CDC& dc, int parts) {
  const KivUiTheme& theme = UiTheme();
  const int width = chart_.right - chart_.left;
  CPen solid(PS_SOLID, 1, theme.clrTickPen1);
  CPen dotted(PS_DOT, 1, theme.clrTickPen2);
  {
    gdi::ScopedSelect select(dc, &solid);
    DrawLine(dc, chart_.left, chart_.top, chart_.right, chart_.top);
    DrawLine(dc, chart_.left, chart_.bottom, chart_.right, chart_.bottom);
    // The close line and the border are each drawn two pixels thick.
    for (int line : {closeLine_, border_}) {
      DrawLine(dc, chart_.left, line, chart_.right, line);
      DrawLine(dc, chart_.left, line + 1, chart_.right, line + 1);
    }
  }
  if (third_ > 0) {
    gdi::ScopedSelect select(dc, &dotted);
    for (int part = 0; part < 3; ++part) {
      for (int i = 1; i < parts; ++i) {
        // With third_ 100 and 5 parts, the dotted lines fall 20, 40, 60 and 80 px into each third.
        const int y = chart_.top + part * third_ + i * third_ / parts;
        DrawLine(dc, chart_.left, y, chart_.right, y);
      }
    }
  }
  const int columns = wide_ ? 8 : 4;
  dc.SetTextColor(theme.clrText);
  for (int i = 0; i <= columns; ++i) {
    const int x = chart_.left + i * width / columns;
    const bool strong = i % (columns / 2) == 0;
    gdi::ScopedSelect select(dc, strong ? &solid : &dotted);
    DrawLine(dc, x, chart_.top, x, chart_.bottom);
    // The last label is looked up one pixel inside the right edge, so its slot comes from within
    // the chart rather than from the edge itself.
    const int labelX = i == columns ? x - 1 : x;
    TextCentredAt(dc, x, chart_.bottom + 2, TickSlotLabel(TickSlotOfX(labelX, chart_.left, chart_.right)));
  }
}

void CKIVDesk_Tick::DrawScales(CDC& dc, int parts, int textHeight) {
  const KivUiTheme& theme = UiTheme();
  const int32_t close = PreviousClose();
  const char* format = AxisFormat(CurrentStock());
  // share is computed from the rounded row, so each label names the price of the row its line
  // really sits on. With close 100000, halfRange 2000 and k equal to parts, share is 1, so the
  // price label reads 10.20 and the percent label 2.00%. The percent carries no sign; its colour
  // shows the side.
  for (int k = -parts; k <= parts && third_ > 0; ++k) {
    const int y = closeLine_ - k * third_ / parts;
    const double share = static_cast<double>(closeLine_ - y) / third_;
    dc.SetTextColor(k > 0 ? theme.clrRise : k < 0 ? theme.clrFall : theme.clrLevel);
    const int labelY = k == -parts ? y - textHeight : y - textHeight / 2;
    const double percent = close != 0 ? std::fabs(share * band_.halfRange / close * 100.0) : 0.0;
    dc.TextOut(chart_.right + 4, labelY, FormatNumber("%.2f%%", percent));
    TextRightAt(dc, chart_.left - 4, labelY, FormatNumber(format, (share * band_.halfRange + close) / 10000.0));
  }
  dc.SetTextColor(theme.clrHighlight);
  // The lowest price label stands above the price/volume border: the
  // largest volume's label, on the same line, goes below it.
  const std::array<int, 8> tops = TickVolumeLabelTops(chart_.bottom, third_, parts, textHeight);
  // Volume labels go up from the chart bottom in parts steps, each one the share of
  // band_.maxVolume at its row. The loop never reads past the eight tops.
  for (int k = 1; k <= parts && k <= static_cast<int>(tops.size()) && third_ > 0; ++k) {
    const int y = chart_.bottom - k * third_ / parts;
    const double volume = static_cast<double>(chart_.bottom - y) / third_ * band_.maxVolume;
    TextRightAt(dc, chart_.left - 4, tops[static_cast<size_t>(k - 1)], std::to_string(static_cast<int64_t>(volume)));
  }
}

void CKIVDesk_Tick::DrawCurves(CDC& dc) {
  const KivUiTheme& theme = UiTheme();
  const int count = Count();
  const TickEntry* entries = Entries();
  const int width = chart_.right - chart_.left;
  // walk draws one polyline through the slots. A price of zero or less repeats the previous row,
  // starting from the close line, so gaps stay flat instead of dropping.
  auto walk = [&](bool average) {
    int lastY = closeLine_;
    for (int i = 0; i < count; ++i) {
      const int32_t value = average ? entries[i].averagePrice : entries[i].price;
      const int span = average && i == 0 ? third_ : third_ - 1;
      const int y = value > 0 ? PriceY(value, span) : lastY;
      const int x = TickSlotX(i, chart_.left, chart_.right);
      if (i == 0) {
        dc.MoveTo(x, y);
      } else {
        dc.LineTo(x, y);
      }
      lastY = y;
    }
  };
  {
    CPen pen(PS_SOLID, 1, theme.clrText);
    gdi::ScopedSelect select(dc, &pen);
    walk(false);
  }
  CPen averagePen(PS_SOLID, 1, theme.clrHighlight);
  gdi::ScopedSelect select(dc, &averagePen);
  if (DrawsAverageLine(CurrentStock())) walk(true);
  for (int i = 0; i < count && third_ > 1; ++i) {
    // Record volumes are cumulative, so each bar is the difference from the previous entry. Bars
    // use the average pen that is still selected, whether or not the average line was drawn, and
    // their height is clamped between 1 px and third_.
    const int64_t volume = i == 0 ? entries[0].volume : static_cast<int64_t>(entries[i].volume) - entries[i - 1].volume;
    const int x = chart_.left + static_cast<int>((i + 1) * static_cast<double>(width) / 242.0);
    const int64_t height = std::max<int64_t>(volume * (third_ - 1) / band_.maxVolume, 1);
    DrawLine(dc, x, chart_.bottom - 1, x, chart_.bottom - 1 - static_cast<int>(std::min<int64_t>(height, third_)));
  }
}

void CKIVDesk_Tick::DrawOverlay(CDC& dc, const CRect& client) {
  const int count = Count();
  if (count <= 0 || chart_.Width() <= 0 || !mouseSeen_) return;
  // The slot is clamped to the minutes held, so a pointer right of the last entry tags the last
  // one.
  const int slot = std::clamp(TickSlotOfX(mouse_.x, chart_.left, chart_.right), 0, count - 1);
  const int x = TickSlotX(slot, chart_.left, chart_.right);
  const std::string label = TickSlotLabel(slot);
  BoxedText(dc, x - dc.GetTextExtent(label).cx / 2, chart_.bottom + 1, label);
  const int y = mouse_.y;
  // In the price area the row is read back linearly between band_.top and band_.bottom. With top
  // 102000, bottom 98000, chart_.top 0, border_ 200 and the pointer at 50, the price is 101000.
  // The left tag then shows 10.10 and, over a close of 100000, the right tag shows 1.00%.
  if (y > chart_.top && y < border_ && border_ > chart_.top) {
    const double price =
        band_.top - static_cast<double>(band_.top - band_.bottom) * (y - chart_.top) / (border_ - chart_.top);
    const std::string text = FormatNumber(AxisFormat(CurrentStock()), price / 10000.0);
    BoxedText(dc, chart_.left - dc.GetTextExtent(text).cx - 6, y, text);
    const int32_t close = PreviousClose();
    BoxedText(dc, chart_.right + 2, y, FormatNumber("%.2f%%", close != 0 ? (price - close) / close * 100.0 : 0.0));
  } else if (y > border_ && y < chart_.bottom) {
    const int64_t volume =
        band_.maxVolume - static_cast<int64_t>(y - border_) * band_.maxVolume / (chart_.bottom - border_);
    const std::string text = std::to_string(volume);
    BoxedText(dc, chart_.left - dc.GetTextExtent(text).cx - 6, y, text);
  }
  if (!crosshair_) return;
  CPen pen(PS_SOLID, 1, kCrossPen);
  {
    gdi::ScopedSelect select(dc, &pen);
    if (y > chart_.top && y < chart_.bottom) DrawLine(dc, chart_.left, y, chart_.right, y);
    DrawLine(dc, x, chart_.top, x, chart_.bottom);
  }
  DrawInfoBox(dc, client, slot);
}

void CKIVDesk_Tick::DrawInfoBox(CDC& dc, const CRect& client, int slot) {
  const KivUiTheme& theme = UiTheme();
  const int lineHeight = dc.GetTextExtent(kTimeLabel).cy;
  // The box covers the left label margin for twelve text rows from the chart top. A margin with no
  // width leaves the box out.
  CRect box(client.left + 2, chart_.top, chart_.left - 2, chart_.top + 12 * lineHeight);
  if (box.Width() <= 0) return;
  dc.FillSolidRect(&box, theme.clrBack);
  DrawPaneFrame(dc, box, theme.clrGrid);
  const TickEntry* entries = Entries();
  const int count = Count();
  const int32_t close = PreviousClose();
  // Without an entry for the slot the box is still drawn: it shows the previous close as the price
  // and "--" for the other values.
  const bool has = count > 0 && slot >= 0 && slot < count;
  const TickEntry entry = has ? entries[slot] : TickEntry{};
  const int decimals = PriceDecimalsOf(CurrentStock());
  const char* digits = decimals == 4 ? "%.4f" : decimals == 3 ? "%.3f" : "%.2f";
  struct Row {
    const char* label;
    std::string value;
    COLORREF color;
  };
  const int32_t price = has ? entry.price : close;
  // change is in price units, and the percentage multiplies it back by 10000. With close 100000
  // and price 99500 the rows read "▼ 0.05" and "-0.50%".
  const double change = (static_cast<double>(price) - close) / 10000.0;
  const int sign = price > close ? 1 : price < close ? -1 : 0;
  const COLORREF signColor = sign > 0 ? theme.clrRise : sign < 0 ? theme.clrFall : theme.clrLevel;
  const std::string arrow = sign > 0 ? "▲ " : sign < 0 ? "▼ " : "";
  const int64_t volume = !has        ? 0
                         : slot == 0 ? entry.volume
                                     : static_cast<int64_t>(entry.volume) - entries[slot - 1].volume;
  const bool noAverage = StockCode(CurrentStock()) / 1000 == 131 || StockCode(CurrentStock()) / 1000 == 204;
  Row rows[6] = {
      {kTimeLabel, TickSlotLabel(slot), theme.clrText},
      {"最 新 价", PriceText(price, decimals), PriceColor(price, close)},
      {"涨    跌", has ? arrow + FormatNumber(digits, std::fabs(change)) : "--", signColor},
      {"涨 跌 幅",
       has && close != 0 ? FormatNumber(sign > 0   ? "+%.2f%%"
                                        : sign < 0 ? "-%.2f%%"
                                                   : "%.2f%%",
                                        std::fabs(change * 10000.0 / close * 100.0))
                         : "--",
       signColor},
      {"成 交 量", has ? std::to_string(volume) : "--", theme.clrHighlight},
      {"均    价", has && !noAverage ? PriceText(entry.averagePrice, decimals) : "--",
       PriceColor(entry.averagePrice, close)},
  };
  for (int i = 0; i < 6; ++i) {
    // Each row takes two text lines: the label on the left, and its value right-aligned one line
    // lower.
    const int y = box.top + 4 + i * 2 * lineHeight;
    dc.SetTextColor(theme.clrText);
    dc.TextOut(box.left + 3, y, rows[i].label);
    dc.SetTextColor(rows[i].color);
    TextRightAt(dc, box.right - 3, y + lineHeight, rows[i].value);
  }
}

LRESULT CKIVDesk_Tick::StepCrosshair(bool left) {
  const int count = Count();
  // Before the first paint or without entries, the call does nothing and returns 0. The first step
  // turns the crosshair on at the last minute for left or the first minute for right. Later steps
  // move one slot from the pointer's slot, with 242 taken as 241, clamped to the minutes held.
  if (!painted_ || count <= 0 || chart_.Width() <= 0) return 0;
  int slot;
  if (!crosshair_) {
    slot = left ? count - 1 : 0;
    crosshair_ = true;
  } else {
    slot = TickSlotOfX(mouse_.x, chart_.left, chart_.right);
    if (slot == 242) slot = 241;
    slot = std::clamp(slot + (left ? -1 : 1), 0, count - 1);
  }
  const TickEntry* entries = Entries();
  int32_t price = PreviousClose();
  // The crosshair row takes the latest positive price at or before the slot, or the previous close
  // if there is none.
  for (int i = slot; i >= 0; --i) {
    if (entries[i].price > 0) {
      price = entries[i].price;
      break;
    }
  }
  mouse_ = CPoint(TickSlotX(slot, chart_.left, chart_.right), PriceY(price, third_ - 1));
  mouseSeen_ = true;
  // The system cursor is moved to the same point, so the next real mouse move goes on from the
  // crosshair instead of jumping back.
  CPoint screen = mouse_;
  ClientToScreen(&screen);
  ::SetCursorPos(screen.x, screen.y);
  Invalidate(TRUE);
  return 1;
}
