// CKIVKLineBlock's chart layer: frames, grid, axis labels, candles and
// volume bars with their marks, the projected volume, the lines and the
// title. Redrawn only when the view or the data changed.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "chart/engine/ChartIds.h"
#include "chart/engine/KLineViewState.h"
#include "chart/engine/window/KIVKLineBlock.h"
#include "data/CachePath.h"
#include "platform/sys/BeijingTime.h"
#include "shell/look/KivUiTheme.h"

namespace kiv {

namespace {

constexpr COLORREF kGridColour = 0x000039;
constexpr COLORREF kAxisTextColour = 0x0000A0;
constexpr COLORREF kProjectionColour = 0x40FFFF;
constexpr COLORREF kHoldViewRise = 0x000078;
constexpr COLORREF kHoldViewFall = 0x0E5011;
constexpr COLORREF kHoldViewFlat = 0x000078;
constexpr COLORREF kHoldBuy = 0x00C8FF;
constexpr COLORREF kHoldSell = 0xFEFB00;
constexpr COLORREF kExRightsMark = 0x0000FF;
constexpr float kFlatBand = 0.0001f;

const double kGridLevels[7] = {0, 0.191, 0.382, 0.5, 0.618, 0.809, 1};

// The candles' pens (CandleInks).
enum { kRisePen, kFallPen, kFlatPen, kBuyPen, kSellPen, kPenCount };

struct LocalClock {
  int hour = 0;
  int minute = 0;
  int date = 0;  // yyyymmdd
};

LocalClock LocalClockOf(int64_t time) {
  LocalClock c;
  struct tm local;
  if (!BeijingTimeOf(time, &local)) return c;
  c.hour = local.tm_hour;
  c.minute = local.tm_min;
  c.date = (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
  return c;
}

// Before 14:30 (from 01:00) the last bar's signal is still pending.
bool IsPendingTime(int64_t time) {
  const LocalClock c = LocalClockOf(time);
  return (c.hour >= 1 && c.hour <= 13) || (c.hour == 14 && c.minute <= 30);
}

bool IsSignalPeriod(DataType type) {
  return type == kDataTypeDay || type == kDataTypeHour || type == kDataTypeMin1 || type == kDataTypeMin5;
}

// A price as the axis writes it; `extra` decimals more than usual where
// the usual labels would repeat one another.
std::string PriceLabel(double value, uint32_t market, int decimals, int extra) {
  char text[64];
  if (value > 10000) {
    std::snprintf(text, sizeof(text), "%.*f万", 2 + extra, value / 10000);
  } else if (market == kHttpMarket) {
    std::snprintf(text, sizeof(text), "%.*f", 4 + extra, value);
  } else {
    std::snprintf(text, sizeof(text), "%.*f", (decimals == 3 ? 3 : 2) + extra, value);
  }
  return text;
}

// The price levels' labels in the order they are wanted: the top and the
// foot, the middle, then the rest.
const int kPriceLabelOrder[7] = {0, 6, 3, 1, 5, 2, 4};

void FillBox(CDC* dc, int left, int top, int right, int bottom, COLORREF colour) {
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  dc->FillSolidRect(left, top, right - left, bottom - top, colour);
}

// Copies the part `from` of a loaded bitmap onto `to` of dc, stretched where
// the sizes differ. The bitmap is selected into a DC of its own for the one
// copy, so the copy's source is the bitmap itself.
void CopyBitmapPart(CDC* dc, CBitmap& bitmap, const CRect& to, const CRect& from) {
  CDC source;
  source.CreateCompatibleDC(dc);
  gdi::ScopedSelect select(source, &bitmap);
  dc->StretchBlt(to.left, to.top, to.Width(), to.Height(), &source, from.left, from.top, from.Width(), from.Height(),
                 SRCCOPY);
}

}  // namespace

void CKIVKLineBlock::CollectExRightsDates() {
  exRightsDates_.clear();
  if (model_.ExRightsStock() != model_.GetStockId()) return;
  for (const ExRightsRecord& row : model_.ExRightsRows()) exRightsDates_.push_back(LocalDateOf(row.date));
  std::sort(exRightsDates_.begin(), exRightsDates_.end());
}

bool CKIVKLineBlock::IsExRightsDay(int64_t barTime) const {
  if (exRightsDates_.empty()) return false;
  return std::binary_search(exRightsDates_.begin(), exRightsDates_.end(), LocalDateOf(barTime));
}

const ExRightsRecord* CKIVKLineBlock::ExRightsRowOf(int64_t barTime) const {
  if (model_.ExRightsStock() != model_.GetStockId()) return nullptr;
  const int date = LocalDateOf(barTime);
  for (const ExRightsRecord& row : model_.ExRightsRows()) {
    if (LocalDateOf(row.date) == date) return &row;
  }
  return nullptr;
}

void CKIVKLineBlock::DrawDragBand(CDC* dc, int textHeight) {
  if (!dc || !m_bDragging) return;
  const CPoint cursor = CrosshairClientPoint();
  const int left = std::min<int>(m_DragStart.x, cursor.x), right = std::max<int>(m_DragStart.x, cursor.x);
  if (right - left <= 5) return;
  FillBox(dc, left, plots_.price.top + g_data.labelHeight, right, plots_.price.bottom - textHeight, 0x555555);
}

void CKIVKLineBlock::DrawExRightsDayMark(CDC* dc, int bar, int centreX) {
  const CKLineSeries* series = model_.Series();
  if (!dc || !series || bar < 0 || bar >= series->GetCount()) return;
  if (model_.GetDataType() != kDataTypeDay || !IsExRightsDay(series->Bar(bar).time)) return;
  const int y0 = plots_.price.bottom - g_data.labelHeight;
  dc->SetBkMode(OPAQUE);
  dc->SetBkColor(0x000000);
  dc->SetTextColor(kExRightsMark);
  dc->TextOut(centreX - 3, y0 + 6, "s");
  {
    CPen pen(PS_SOLID, 1, kExRightsMark);
    CBrush brush(kExRightsMark);
    gdi::ScopedSelect selectPen(*dc, &pen);
    gdi::ScopedSelect selectBrush(*dc, &brush);
    const POINT corners[3] = {{centreX, y0 + 5}, {centreX + 4, y0 + 10}, {centreX - 4, y0 + 10}};
    dc->Polygon(corners, 3);
  }
  dc->SetBkMode(TRANSPARENT);
}

void CKIVKLineBlock::DrawSignalMark(CDC* dc, bool buy, bool lastBar, int xc, int yH, int yL, int sHeight,
                                    bool pendingAllowed) {
  const CKLineSeries* series = model_.Series();
  const bool pending = pendingAllowed && lastBar && series && IsPendingTime(series->Bar(series->GetCount() - 1).time);
  const int top = buy ? yL + 10 : yH - sHeight - 10;
  if (pending) {
    if (!pendingTried_) {
      pendingTried_ = true;
      if (pendingBitmap_.LoadBitmap(IDB_SIGNAL_MARK_PENDING)) ++markBitmapLoads_;
    }
    if (!pendingBitmap_.GetSafeHandle()) return;  // a bitmap that cannot be loaded draws nothing
    const CSize size = pendingBitmap_.GetSize();
    const CSize half(size.cx / 2, size.cy);
    CopyBitmapPart(dc, pendingBitmap_, CRect(CPoint(xc - size.cx / 4 + 1, top), half),
                   CRect(CPoint(buy ? 0 : size.cx / 2, 0), half));
    return;
  }
  if (!markBitmap_.GetSafeHandle()) return;
  const CSize size = markBitmap_.GetSize();
  CopyBitmapPart(dc, markBitmap_, CRect(CPoint(xc - size.cx / 2 + 3, top), CSize(size.cx - 4, size.cy / 2)),
                 CRect(CPoint(0, buy ? 0 : size.cy / 2), CSize(size.cx, size.cy / 2)));
}

// ---------------------------------------------------------------- one redraw

// What one redraw of the chart layer shows: the visible bars and the options
// that shape them. Read under the model's paint lock.
struct CKIVKLineBlock::ChartView {
  const CKLineSeries* main = nullptr;   // flags, marks and notes
  const CKLineSeries* drawn = nullptr;  // prices: the adjusted copy where it is shown
  int count = 0;                        // bars of main
  int start = 0;                        // first visible bar
  int visible = 0;
  float projected = 0;  // the volume today's day bar will reach; 0 when not shown
  int sHeight = 0;      // of an "s": a sell mark stands this much higher
  uint32_t market = 0;
  DataType type = 0;
  bool holdingView = false;
  bool stockSignals = false;
  bool indexSignals = false;
};

// The grid's rows: seven price levels (the last at the foot of the price
// plot) and the volume plot's two lines.
struct CKIVKLineBlock::ChartGrid {
  int levelY[7] = {};
  int volumeTop = 0;
  int volumeMid = 0;
};

// One visible bar on the plots.
struct CKIVKLineBlock::BarPlace {
  int k = 0;             // in the series
  bool first = false;    // the first visible bar
  bool last = false;     // the series' last bar
  uint32_t flags = 0;    // its signal flags
  uint32_t confirm = 0;  // its confirmation word (the holding run in nibble 1)
  int x0 = 0, xc = 0, x1 = 0;
  int yH = 0, yL = 0, yO = 0, yC = 0, yV = 0;
  bool rising = false, falling = false;
  float close = 0, previousClose = 0;
  const KLineHolderMarks* holder = nullptr;  // in the holding-change view
};

// The candles' pens of one redraw, with their colours.
struct CKIVKLineBlock::CandleInks {
  COLORREF colours[kPenCount];
  CPen pens[kPenCount];
};

void CKIVKLineBlock::DrawChart(CDC* dc) {
  if (!dc) return;
  CRect client;
  GetClientRect(&client);
  dc->FillSolidRect(&client, UiTheme().clrBack);
  gdi::ScopedSelect font(*dc, &axisFont_);
  const int textHeight = dc->GetTextExtent("20000000").cy;
  const int sHeight = dc->GetTextExtent("s").cy;

  dc->SetBkMode(OPAQUE);
  DrawDragBand(dc, textHeight);
  DrawFrames(dc, client);
  scale_ = MakeKLineScale(plots_, textHeight, g_data.labelHeight);
  ReadMenuOptionWords();
  const ChartGrid grid = DrawGrid(dc, textHeight);

  const CKLineSeries* main = model_.Series();
  if (!main || main->GetCount() < 1) {
    visibleCount_ = 0;
    model_.ClearRedraw();
    return;
  }

  ChartView view = ScaleToVisibleBars(*main);
  view.sHeight = sHeight;
  DrawAxisLabels(dc, grid, textHeight);
  const BarPlace last = DrawBars(dc, view);
  if (view.projected > kFlatBand && view.visible > 0) DrawProjectedVolume(dc, last, view.projected);
  if (!view.holdingView) DrawLines(dc, *main, view.start, view.visible);
  DrawTitle(dc, *main);
  model_.ClearRedraw();
}

// Frames of both plots and their label boxes.
void CKIVKLineBlock::DrawFrames(CDC* dc, const CRect& client) {
  const CRect& price = plots_.price;
  const CRect& vol = plots_.volume;
  CPen framePen(PS_SOLID, 1, UiTheme().clrGrid);
  gdi::ScopedSelect pen(*dc, &framePen);
  for (const CRect* plot : {&price, &vol}) {
    dc->MoveTo(plot->left - 1, plot->top);
    dc->LineTo(plot->left - 1, plot->bottom);
    dc->LineTo(plot->right, plot->bottom);
    dc->LineTo(plot->right, plot->top);
    dc->LineTo(plot->left - 1, plot->top);
    dc->MoveTo(client.left, plot == &price ? client.top : plot->top);
    dc->LineTo(client.left, plot->bottom);
    dc->LineTo(plot->left - 2, plot->bottom);
    dc->LineTo(plot->left - 2, plot->top);
    dc->LineTo(client.left, plot == &price ? client.top : plot->top);
  }
}

// Grid: the price levels unless switched off, the two volume lines always.
CKIVKLineBlock::ChartGrid CKIVKLineBlock::DrawGrid(CDC* dc, int textHeight) {
  const CRect& price = plots_.price;
  const CRect& vol = plots_.volume;
  CPen gridPen(PS_SOLID, 1, kGridColour);
  gdi::ScopedSelect pen(*dc, &gridPen);
  ChartGrid grid;
  const int gridTop = price.top + g_data.labelHeight, gridBottom = price.bottom - textHeight;
  for (int i = 0; i < 7; ++i) {
    grid.levelY[i] = i == 6 ? gridBottom : gridTop + static_cast<int>((gridBottom - gridTop) * kGridLevels[i]);
  }
  if (!(m_MenuOptions & kGridOffBit)) {
    for (int y : grid.levelY) {
      dc->MoveTo(price.left, y);
      dc->LineTo(price.right, y);
    }
  }
  grid.volumeTop = vol.top + g_data.labelHeight;
  grid.volumeMid = grid.volumeTop + static_cast<int>((vol.bottom - grid.volumeTop) * 0.5);
  for (int y : {grid.volumeTop, grid.volumeMid}) {
    dc->MoveTo(vol.left, y);
    dc->LineTo(vol.right, y);
  }
  return grid;
}

// The visible bars and the extremes the scales take from them.
CKIVKLineBlock::ChartView CKIVKLineBlock::ScaleToVisibleBars(const CKLineSeries& main) {
  ChartView view;
  view.main = &main;
  view.count = main.GetCount();
  view.start = StartIndex();
  view.drawn = PaintSeries(view.start);
  const int drawnCount = std::min(view.count, view.drawn->GetCount());
  view.visible =
      std::max(0, std::min(ZoomVisibleBars(plots_.price.Width(), g_data.zoomLevel), drawnCount - view.start));
  visibleCount_ = view.visible;
  float highest = 0, lowest = 100000000.0f, maxVolume = 1.0f;
  for (int i = view.start; i < view.start + view.visible; ++i) {
    const KLineBar& bar = view.drawn->Bar(i);
    highest = std::max(highest, bar.high);
    lowest = std::min(lowest, bar.low);
    maxVolume = std::max(maxVolume, bar.volume);
  }
  view.type = model_.GetDataType();
  // The last day bar of today grows into the volume the day will reach.
  if (view.type == kDataTypeDay && view.visible > 0 && view.start + view.visible == view.count) {
    const KLineBar& last = view.drawn->Bar(view.count - 1);
    const LocalClock now = LocalClockOf(Now());
    if (LocalClockOf(last.time).date == now.date)
      view.projected = ProjectedDayVolume(last.volume, now.hour, now.minute);
    maxVolume = std::max(maxVolume, view.projected);
  }
  scale_.highest = highest;
  scale_.lowest = lowest;
  scale_.maxVolume = maxVolume;
  scale_.range = highest - lowest;

  view.market = StockMarket(model_.GetStockId());
  view.holdingView = (m_MenuOptions & kHoldingViewBit) != 0;
  const uint8_t options = model_.DisplayOptions();
  view.stockSignals = (options & kShortMarksBit) && IsSignalPeriod(view.type);
  view.indexSignals = (options & kIndexMarksBit) && IsSignalPeriod(view.type);
  return view;
}

// Axis labels: the price at each level, the volume at the two lines and the
// foot. Labels never touch one another: where the plot is too short for
// all, the least wanted are left out (PickAxisLabels), and prices that
// round to the same text take one more decimal, or are written once when
// that does not part them either.
void CKIVKLineBlock::DrawAxisLabels(CDC* dc, const ChartGrid& grid, int textHeight) {
  const StockId stock = model_.GetStockId();
  const uint32_t market = StockMarket(stock);
  const int decimals = PriceDecimals(static_cast<int32_t>(StockCode(stock)));
  const CRect& vol = plots_.volume;
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(kAxisTextColour);
  auto priceTexts = [&](int extra) {
    std::vector<std::string> texts;
    for (int i : kPriceLabelOrder) {
      texts.push_back(PriceLabel(scale_.lowest + scale_.range * (1 - kGridLevels[i]), market, decimals, extra));
    }
    return texts;
  };
  std::vector<std::string> texts = priceTexts(0);
  if (HasRepeatedText(texts)) {
    std::vector<std::string> finer = priceTexts(1);
    if (!HasRepeatedText(finer)) texts = std::move(finer);
  }
  std::vector<int> tops;
  for (int i : kPriceLabelOrder) tops.push_back(grid.levelY[i] - textHeight / 2);
  for (int k : PickAxisLabels(texts, tops, textHeight)) {
    const std::string& text = texts[static_cast<size_t>(k)];
    dc->TextOut(plots_.price.left - dc->GetTextExtent(text).cx - 2, tops[static_cast<size_t>(k)], text);
  }
  // Written as the crosshair writes a volume: the top line, the middle
  // line, the foot.
  const std::vector<std::string> volumeTexts = {VolumeLabel(scale_.maxVolume), VolumeLabel(scale_.maxVolume * 0.5),
                                                VolumeLabel(0)};
  const std::vector<int> volumeTops = {grid.volumeTop - textHeight / 2, grid.volumeMid - textHeight / 2,
                                       vol.bottom - textHeight};
  for (int k : PickAxisLabels(volumeTexts, volumeTops, textHeight)) {
    const std::string& text = volumeTexts[static_cast<size_t>(k)];
    dc->TextOut(vol.left - dc->GetTextExtent(text).cx - 2, volumeTops[static_cast<size_t>(k)], text);
  }
}

// ---------------------------------------------------------------- bars

// Candles, volume bars and their marks; returns the last visible bar's
// place (where the projected volume stands).
CKIVKLineBlock::BarPlace CKIVKLineBlock::DrawBars(CDC* dc, const ChartView& view) {
  const KivUiTheme& theme = UiTheme();
  CandleInks inks;
  inks.colours[kRisePen] = view.holdingView ? kHoldViewRise : theme.clrRise;
  inks.colours[kFallPen] = view.holdingView ? kHoldViewFall : theme.clrFall;
  inks.colours[kFlatPen] = view.holdingView ? kHoldViewFlat : theme.clrLevel;
  inks.colours[kBuyPen] = kHoldBuy;
  inks.colours[kSellPen] = kHoldSell;
  for (int p = 0; p < kPenCount; ++p) inks.pens[p].CreatePen(PS_SOLID, 1, inks.colours[p]);
  int runningState = 0;  // 1 up, 2 down: the signal colouring's state in this redraw
  BarPlace b;
  for (int i = 0; i < view.visible; ++i) {
    b = PlaceBar(view, i);
    const int pen = CandlePen(view, b, &runningState);
    gdi::ScopedSelect candlePen(*dc, &inks.pens[pen]);
    DrawCandle(dc, view, b, inks.colours[pen]);
    if (view.holdingView && view.type == kDataTypeDay) DrawHoldingChange(dc, view, b, inks);
    DrawVolumeBar(dc, b, inks, pen);
    DrawBarMarks(dc, view, b);
    if (view.market != kMarketFourthBoard) DrawBarNotes(dc, view, b);
    if (b.last) {
      lastHighY_ = b.yH;
      lastLowY_ = b.yL;
    }
  }
  return b;
}

CKIVKLineBlock::BarPlace CKIVKLineBlock::PlaceBar(const ChartView& view, int slot) const {
  BarPlace b;
  b.k = view.start + slot;
  b.first = slot == 0;
  b.last = b.k == view.count - 1;
  const KLineBar& bar = view.drawn->Bar(b.k);
  b.flags = view.main->Flags(b.k);
  b.confirm = view.main->SpareWordAt(b.k);
  const KLineBarEdges edges = BarEdgesAt(plots_.price.left, slot, g_data.zoomLevel);
  b.x0 = edges.x0;
  b.xc = edges.xc;
  b.x1 = edges.x1;
  b.yH = scale_.PriceToY(bar.high);
  b.yL = scale_.PriceToY(bar.low);
  b.yO = scale_.PriceToY(bar.open);
  b.yC = scale_.PriceToY(bar.close);
  b.yV = scale_.VolumeToY(bar.volume);
  const float d = bar.close - bar.open;
  b.rising = d > kFlatBand;
  b.falling = d < -kFlatBand;
  b.close = bar.close;
  b.previousClose = slot > 0 ? view.drawn->Bar(b.k - 1).close : bar.close;
  if (view.holdingView) b.holder = dynamic_cast<const KLineHolderMarks*>(view.main->HolderMarks(b.k));
  return b;
}

// 1. Colour: by the bar's move, by the signals where they colour the bars,
// by the holding change in that view.
int CKIVKLineBlock::CandlePen(const ChartView& view, const BarPlace& b, int* runningState) const {
  const bool signalColouring = view.stockSignals || view.indexSignals;
  int pen;
  if (b.rising) pen = kRisePen;
  else if (b.falling) pen = kFallPen;
  else if (b.first) pen = kFlatPen;
  else pen = b.previousClose <= b.close ? kRisePen : kFallPen;
  if (signalColouring) {
    const uint32_t signal = b.flags & 0xF;
    if (signal == 1 || signal == 4) {
      pen = kRisePen;
      *runningState = 1;
    } else if (signal == 2 || signal == 3) {
      pen = kFallPen;
      *runningState = 2;
    } else if (*runningState != 0) {
      pen = *runningState == 1 ? kRisePen : kFallPen;
    } else {
      pen = b.rising ? kRisePen : b.falling ? kFallPen : kFlatPen;
    }
  }
  const bool keepsOwnColour = (!b.rising && !b.falling && !signalColouring) || view.indexSignals;
  if (b.holder && !keepsOwnColour) pen = b.holder->GetState() == KLineHolderMarks::kBuyOnly ? kBuyPen : kSellPen;
  return pen;
}

// 2. Candle (3. with the index marks before its body), in the selected pen.
void CKIVKLineBlock::DrawCandle(CDC* dc, const ChartView& view, const BarPlace& b, COLORREF fill) {
  if (((b.confirm >> 4) & 0xF) != 0) return;
  if (view.indexSignals && ((b.flags >> 4) & 0xF) == 0 && (!b.rising || (b.confirm & 0xF) == 0)) {
    if ((b.flags & 0xF) == 1) DrawSignalMark(dc, true, b.last, b.xc, b.yH, b.yL, view.sHeight, true);
    if ((b.flags & 0xF) == 3) DrawSignalMark(dc, false, b.last, b.xc, b.yH, b.yL, view.sHeight, true);
  }
  if (b.rising) {
    if (m_MenuOptions & kHollowCandlesBit) {
      dc->MoveTo(b.x0, b.yC);
      dc->LineTo(b.x0, b.yO);
      dc->LineTo(b.x1, b.yO);
      dc->LineTo(b.x1, b.yC);
      dc->LineTo(b.x0, b.yC);
    } else {
      FillBox(dc, b.x0, std::min(b.yO, b.yC), b.x1 + 1, std::max(b.yO, b.yC) + 1, fill);
    }
    dc->MoveTo(b.xc, b.yC);
    dc->LineTo(b.xc, b.yH);
    dc->MoveTo(b.xc, b.yO);
    dc->LineTo(b.xc, b.yL);
  } else if (b.falling) {
    FillBox(dc, b.x0, std::min(b.yO, b.yC), b.x1 + 1, std::max(b.yO, b.yC) + 1, fill);
    dc->MoveTo(b.xc, b.yH);
    dc->LineTo(b.xc, b.yL);
  } else {
    dc->MoveTo(b.xc, b.yH);
    dc->LineTo(b.xc, b.yL);
    dc->MoveTo(b.x0, b.yC);
    dc->LineTo(b.x1, b.yC);
  }
}

// 4. The holding-change view of day bars.
void CKIVKLineBlock::DrawHoldingChange(CDC* dc, const ChartView& view, const BarPlace& b, CandleInks& inks) {
  const int bodyTop = std::min(b.yO, b.yC), bodyHeight = std::abs(b.yO - b.yC);
  if (b.holder && b.holder->GetState() == KLineHolderMarks::kBoth && ((b.confirm >> 4) & 0xF) == 0) {
    FillBox(dc, b.x0, bodyTop, b.x1 + 1, bodyTop + bodyHeight / 2, kHoldBuy);
    dc->SelectObject(&inks.pens[kBuyPen]);
    dc->MoveTo(b.xc, bodyTop);
    dc->LineTo(b.xc, b.yH - 1);
  }
  if ((b.confirm & 0xF) != 0) {
    if ((b.flags & 0xF) == 1) DrawSignalMark(dc, true, b.last, b.xc, b.yH, b.yL, view.sHeight, false);
    if ((b.flags & 0xF) == 3) DrawSignalMark(dc, false, b.last, b.xc, b.yH, b.yL, view.sHeight, false);
  }
  const uint32_t run = (b.confirm >> 4) & 0xF;
  if (holdingRunShown_ && run != 0) {
    FillBox(dc, b.x0, bodyTop, b.x1 + 1, bodyTop + bodyHeight, run == 1 ? kHoldBuy : kHoldSell);
    dc->SelectObject(&inks.pens[run == 1 ? kBuyPen : kSellPen]);
    dc->MoveTo(b.xc, b.yL);
    dc->LineTo(b.xc, b.yH - 1);
  }
}

// 5. Volume bar.
void CKIVKLineBlock::DrawVolumeBar(CDC* dc, const BarPlace& b, CandleInks& inks, int pen) {
  const int bottom = plots_.volume.bottom;
  dc->SelectObject(&inks.pens[pen]);
  if (b.rising) {
    if (m_MenuOptions & kHollowCandlesBit) {
      dc->SelectObject(&inks.pens[kRisePen]);
      dc->MoveTo(b.x0, b.yV);
      dc->LineTo(b.x0, bottom - 1);
      dc->LineTo(b.x1, bottom - 1);
      dc->LineTo(b.x1, b.yV);
      dc->LineTo(b.x0, b.yV);
    } else {
      FillBox(dc, b.x0, b.yV, b.x1 + 1, bottom, inks.colours[kRisePen]);
    }
  } else if (b.falling) {
    FillBox(dc, b.x0, b.yV, b.x1 + 1, bottom, inks.colours[pen]);
  } else {
    const KivUiTheme& theme = UiTheme();
    const COLORREF flatVolume = b.first ? theme.clrLevel : b.close < b.previousClose ? theme.clrFall : theme.clrRise;
    FillBox(dc, b.x0, b.yV, b.x1 + 1, bottom, flatVolume);
  }
}

// 6. Stock signal marks; 7. mid-term marks, 1:1 halves of the mark bitmap.
void CKIVKLineBlock::DrawBarMarks(CDC* dc, const ChartView& view, const BarPlace& b) {
  if (view.stockSignals && ((b.flags >> 4) & 0xF) == 0) {
    if ((b.flags & 0xF) == 1) DrawSignalMark(dc, true, b.last, b.xc, b.yH, b.yL, view.sHeight, true);
    if ((b.flags & 0xF) == 3) DrawSignalMark(dc, false, b.last, b.xc, b.yH, b.yL, view.sHeight, true);
  }
  if (!m_MidTermMarks || !markBitmap_.GetSafeHandle()) return;
  const CSize size = markBitmap_.GetSize();
  const CSize half(size.cx, size.cy / 2);
  const uint32_t midTerm = (b.flags >> 8) & 0xF;
  if (midTerm == 1) {
    CopyBitmapPart(dc, markBitmap_, CRect(CPoint(b.xc - size.cx / 4 + 1, b.yL + 5), half), CRect(CPoint(0, 0), half));
  } else if (midTerm == 3) {
    CopyBitmapPart(dc, markBitmap_, CRect(CPoint(b.xc - size.cx / 4, b.yH - size.cy - 5), half),
                   CRect(CPoint(0, size.cy / 2), half));
  }
}

// 8. Insider notes and ex-rights days.
void CKIVKLineBlock::DrawBarNotes(CDC* dc, const ChartView& view, const BarPlace& b) {
  if (view.type == kDataTypeDay && view.main->HolderText(b.k)) {
    CPen notePen(PS_SOLID, 1, 0xCC8800);
    gdi::ScopedSelect pen(*dc, &notePen);
    gdi::ScopedSelect brush(*dc, &noteBrush_);
    const int cy = plots_.price.top + g_data.labelHeight + 4;
    const POINT diamond[4] = {{b.xc, cy - 3}, {b.xc + 3, cy}, {b.xc, cy + 3}, {b.xc - 3, cy}};
    dc->Polygon(diamond, 4);
  }
  DrawExRightsDayMark(dc, b.k, b.xc);
  dc->SetBkMode(TRANSPARENT);
}

// The projected volume of today, dotted above the real one of the last bar.
void CKIVKLineBlock::DrawProjectedVolume(CDC* dc, const BarPlace& last, float projected) {
  CPen dotted(PS_DOT, 1, kProjectionColour);
  gdi::ScopedSelect pen(*dc, &dotted);
  dc->SetBkMode(OPAQUE);
  dc->SetBkColor(0x000000);
  const int yP = scale_.VolumeToY(projected);
  dc->MoveTo(last.x0, last.yV);
  dc->LineTo(last.x0, yP);
  dc->LineTo(last.x1, yP);
  dc->LineTo(last.x1, last.yV);
  dc->SetBkMode(TRANSPARENT);
}

// Title: code and name at the price plot's top left.
void CKIVKLineBlock::DrawTitle(CDC* dc, const CKLineSeries& main) {
  const CRect& price = plots_.price;
  dc->SetTextColor(UiTheme().clrText);
  dc->SetBkMode(TRANSPARENT);
  char title[64];
  const char* name = reinterpret_cast<const char*>(main.Reserved());
  const std::string shownName(name, strnlen(name, CKLineSeries::kReservedBytes));
  if (StockMarket(main.GetStock()) == kHttpMarket) {
    std::snprintf(title, sizeof(title), "%u %s", StockCode(main.GetStock()) + kHttpCodeOffset, shownName.c_str());
  } else {
    std::snprintf(title, sizeof(title), "%06u %s", StockCode(main.GetStock()), shownName.c_str());
  }
  dc->TextOut(price.left + 3, price.top + 3, title);
  titleRight_ = price.left + 10 + dc->GetTextExtent(title).cx;
}

void CKIVKLineBlock::DrawPolyline(CDC* dc, const CMovingAverageLine& line, int start, int visible, bool volume) {
  const float* values = line.Values();
  const int count = line.GetCount();
  const int level = g_data.zoomLevel;
  const CRect& price = plots_.price;
  int first = start;
  while (first < start + visible && first < count && values[first] < 0.0001f) ++first;
  if (first >= start + visible || first >= count) return;
  const int step = ZoomStep(level), half = ZoomCandleWidth(level) / 2;
  auto xOf = [&](int j) { return price.left + (j - start) * step + half; };
  const int textHeight = scale_.textHeight;
  if (volume) {
    dc->MoveTo(xOf(first), scale_.VolumeToY(values[first]));
    for (int j = first; j < start + visible && j < count; ++j) {
      const int y = scale_.VolumeToY(values[j]);
      if (y < plots_.volume.bottom - 3) dc->LineTo(xOf(j), y);
      else dc->MoveTo(xOf(j), y);
    }
    return;
  }
  const int y0 = scale_.PriceToY(values[first]);
  dc->MoveTo(xOf(first), y0);
  bool penDown = y0 > price.top + textHeight && y0 < price.bottom - 5;
  for (int j = first; j < start + visible && j < count; ++j) {
    const int y = scale_.PriceToY(values[j]);
    const bool inside = y > price.top + textHeight && y < price.bottom - 3;
    if (inside && penDown) {
      dc->LineTo(xOf(j), y);
    } else if (inside) {
      dc->MoveTo(xOf(j), y);
      penDown = true;
    } else {
      dc->MoveTo(xOf(j), y);
    }
  }
}

void CKIVKLineBlock::DrawLines(CDC* dc, const CKLineSeries& main, int start, int visible) {
  const int count = main.GetCount();
  ChartLineSet& lines = model_.Lines();
  if (!m_MidTermMarks) {
    ReloadAverageSettings();
    for (int k = 0; k < ChartLineSet::kAverages; ++k) {
      const CMovingAverageLine& line = lines.m_PriceMA[k];
      if (lines.priceMAPeriod[k] <= 0 || line.GetCount() != count) continue;
      CPen pen(PS_SOLID, 1, line.GetColor());
      gdi::ScopedSelect select(*dc, &pen);
      DrawPolyline(dc, line, start, visible, false);
    }
    for (int k = 0; k < ChartLineSet::kAverages; ++k) {
      const CMovingAverageLine& line = lines.m_VolumeMA[k];
      if (line.GetCount() < 1 || line.GetCount() != count) continue;
      CPen pen(PS_SOLID, 1, line.GetColor());
      gdi::ScopedSelect select(*dc, &pen);
      DrawPolyline(dc, line, start, visible, true);
    }
    return;
  }
  for (int volume = 0; volume < 2; ++volume) {
    for (int k = 0; k < 2; ++k) {
      const CMovingAverageLine& line = volume ? lines.m_VolumeLines[k] : lines.m_PriceLines[k];
      if (line.GetCount() != count) continue;
      CPen pen(PS_SOLID, k + 1, line.GetColor());
      gdi::ScopedSelect select(*dc, &pen);
      DrawPolyline(dc, line, start, visible, volume != 0);
    }
  }
}

}  // namespace kiv
