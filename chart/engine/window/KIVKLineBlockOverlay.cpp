// CKIVKLineBlock's overlay, drawn on a fresh copy of the chart layer at
// every paint: time and value labels, the crosshair with its information
// panel, the moving-average legends, the right-button selection, and the
// tips (insider notes, ex-rights days, the pending signal, holding changes
// with the run of bars they belong to).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

#include "chart/engine/ChartIds.h"
#include "chart/engine/HoldingRunHighlight.h"
#include "chart/engine/KLineViewState.h"
#include "chart/engine/window/KIVKLineBlock.h"
#include "chart/engine/window/MeasureTextBlock.h"
#include "data/CachePath.h"
#include "platform/sys/BeijingTime.h"
#include "shell/look/KivUiTheme.h"

namespace kiv {

namespace {

constexpr COLORREF kLabelBack = 0xC00000;
constexpr COLORREF kLabelBox = 0x999999;
constexpr COLORREF kLineColour = 0x555555;
constexpr COLORREF kTipBack = 0x555555;
constexpr COLORREF kTipText = 0xEEEEEE;
constexpr COLORREF kExRightsCaption = 0x43CACA;
constexpr COLORREF kExRightsBody = 0xDEDEDE;
constexpr COLORREF kFigureColour = 0x40FFFF;

const char* const kPanelLabels[8] = {"时    间", "开    盘", "最    高", "最    低",
                                     "收    盘", "成 交 量", "成 交 额", "涨跌幅度"};

bool IsIntraday(DataType type) {
  return type == kDataTypeHour || type == kDataTypeMin30 || type == kDataTypeMin15 || type == kDataTypeMin5 ||
         type == kDataTypeMin1;
}

// A bar's time on the market's clock (Beijing), whatever the machine's zone.
struct tm LocalTm(int64_t time) {
  return BeijingTm(time);
}

// A float figure as an int, truncated; 0 where it has none.
long long Whole(double value) {
  if (!std::isfinite(value) || std::fabs(value) >= 9.0e18) return 0;
  return static_cast<long long>(value);
}

std::string PanelPrice(double value, uint32_t market, int decimals) {
  char text[64];
  if (value > 10000) std::snprintf(text, sizeof(text), "%.2f万", value / 10000);
  else if (market == kHttpMarket) std::snprintf(text, sizeof(text), "%.4f", value);
  else if (decimals == 3) std::snprintf(text, sizeof(text), "%.3f", value);
  else std::snprintf(text, sizeof(text), "%.2f", value);
  return text;
}

COLORREF AgainstPrevious(double value, double previous, const KivUiTheme& theme) {
  const double d = value - previous;
  return d > 0.0001 ? theme.clrRise : d < -0.0001 ? theme.clrFall : theme.clrLevel;
}

void Outline(CDC* dc, int left, int top, int right, int bottom) {
  dc->MoveTo(left, top);
  dc->LineTo(right, top);
  dc->LineTo(right, bottom);
  dc->LineTo(left, bottom);
  dc->LineTo(left, top);
}

// A label on 0xC00000 with a one-pixel 0x999999 box around it.
void BoxedLabel(CDC* dc, int x, int top, const std::string& text) {
  const CSize size = dc->GetTextExtent(text);
  dc->SetBkMode(OPAQUE);
  dc->SetBkColor(kLabelBack);
  dc->TextOut(x, top, text);
  {
    CPen box(PS_SOLID, 1, kLabelBox);
    gdi::ScopedSelect pen(*dc, &box);
    Outline(dc, x - 1, top - 1, x + size.cx, top + size.cy);
  }
  dc->SetBkMode(TRANSPARENT);
}

}  // namespace

// Returns an empty string for a null pointer or a mark list with no entries. Otherwise the header
// date comes from the first mark alone, and each mark adds one line below it.
std::string CKIVKLineBlock::FormatHoldingMarks(const KLineHolderMarks* marks) {
  if (!marks || marks->Marks().empty()) return std::string();
  const struct tm date = LocalTm(marks->Marks().front().time);
  char line[128];
  std::snprintf(line, sizeof(line), "%04d年%02d月%02d日", date.tm_year + 1900, date.tm_mon + 1, date.tm_mday);
  std::string text = line;
  for (const TradeMark& mark : marks->Marks()) {
    // Kind 1 is written as a buy (买入) and any other kind as a sell (卖出), with the price to three
    // decimals and the share count.
    std::snprintf(line, sizeof(line), mark.kind == 1 ? "\n以%.3f的价格买入%lld股." : "\n以%.3f的价格卖出%lld股.",
                  static_cast<double>(mark.price), static_cast<long long>(mark.shares));
    text += line;
  }
  return text;
}

void CKIVKLineBlock::DrawExRightsTip(CDC* dc, int bar, int barX, int cursorY) {
  const CKLineSeries* series = model_.Series();
  // Ex-rights tips exist only for day bars, and only when the bar has an ex-rights row and the
  // cursor is in the strip near the bottom of the price plot.
  if (!dc || !series || bar < 0 || bar >= series->GetCount()) return;
  if (model_.GetDataType() != kDataTypeDay) return;
  const ExRightsRecord* row = ExRightsRowOf(series->Bar(bar).time);
  if (!row) return;
  const int y0 = plots_.price.bottom - g_data.labelHeight;
  // The band is open at both ends: with labelHeight 16 and price.bottom 400, only cursor rows 385
  // to 403 show the tip.
  if (!(cursorY > y0 && cursorY < y0 + 20)) return;
  const struct tm date = LocalTm(row->date);
  char line[128];
  std::snprintf(line, sizeof(line), "除权,除息:%d/%02d/%02d", date.tm_year + 1900, date.tm_mon + 1, date.tm_mday);
  std::string text = line;
  if (row->cash > 0) {
    // Cash, bonus ratio and rights ratio are stored per share and shown per 10 shares. For
    // example, cash 0.25 is printed as 每10股派现金2.500元. The rights price stays per share.
    std::snprintf(line, sizeof(line), "\n每10股派现金%.3f元", row->cash * 10.0);
    text += line;
  }
  if (row->bonusRatio > 0) {
    std::snprintf(line, sizeof(line), "\n每10股送转股比例%.3f股", row->bonusRatio * 10.0);
    text += line;
  }
  if (row->rightsPrice > 0) {
    std::snprintf(line, sizeof(line), "\n每股配股价%.3f元", static_cast<double>(row->rightsPrice));
    text += line;
  }
  if (row->rightsRatio > 0) {
    std::snprintf(line, sizeof(line), "\n每10股配股比例%.3f股", row->rightsRatio * 10.0);
    text += line;
  }
  const CSize size = MeasureTextBlock(dc, text.c_str());
  int left = barX + 5, right = barX + 15 + size.cx;
  // The tip flips to the left of the bar when its width plus 10 would pass the price plot's right
  // edge.
  if (barX + size.cx + 10 > plots_.price.right) {
    left = barX - size.cx - 10;
    right = barX;
  }
  // The layout is an 18-pixel caption band starting 18 px below the cursor, then the body, filled
  // to the measured text height, directly below it.
  dc->FillSolidRect(left, cursorY + 18, right - left, 18, kExRightsCaption);
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(0x000000);
  dc->TextOut(left + 1, cursorY + 21, "权息资料变动");
  dc->FillSolidRect(left, cursorY + 36, right - left, size.cy, kExRightsBody);
  CRect body(left, cursorY + 37, right, cursorY + 37 + size.cy);
  dc->DrawText(text, &body, DT_LEFT | DT_NOPREFIX);
}

// The bar the overlay speaks of: the one under the crosshair, held inside
// the series.
struct CKIVKLineBlock::HoveredBar {
  int bar = 0;
  int barX = 0;         // its centre
  KLineBar shown{};     // as drawn (adjusted where the adjusted copy is shown)
  double previous = 0;  // the close before it; its own open for the first bar
  struct tm when {};    // local time of the bar
};

void CKIVKLineBlock::DrawInfoPanel(CDC* dc) {
  const CKLineSeries* main = model_.Series();
  if (!dc || !main || main->GetCount() < 1) return;
  CRect client;
  GetClientRect(&client);
  const CPoint cursor = CrosshairClientPoint();
  gdi::ScopedSelect font(*dc, &axisFont_);
  // Text colour, background colour and mode are saved here and restored at the end, so the overlay
  // leaves them as it found them.
  const COLORREF oldText = dc->GetTextColor(), oldBack = dc->GetBkColor();
  const int oldMode = dc->GetBkMode();
  // The overlay's lines (panel frame, selection, crosshair) are drawn in it.
  CPen linePen(PS_SOLID, 1, kLineColour);
  gdi::ScopedSelect pen(*dc, &linePen);
  // The height of a digit string in the axis font sets the padding of the cursor labels and the
  // tips.
  const int textHeight = dc->GetTextExtent("20000000").cy;
  const HoveredBar hovered = BarUnder(*main, cursor);
  // The panel is 16 label heights tall plus 4 pixels, because each of the 8 rows uses two label
  // heights: the caption, and the value under it.
  const CRect panel(client.left + 1, client.top, client.left + g_data.leftMargin + 8,
                    client.top + 4 + 16 * g_data.labelHeight);
  if (m_bCrosshair) {
    dc->FillSolidRect(&panel, 0x000000);
    Outline(dc, panel.left, panel.top, panel.right - 1, panel.bottom - 1);
  }
  dc->SetTextColor(UiTheme().clrText);
  dc->SetBkColor(0x111111);
  dc->SetBkMode(TRANSPARENT);
  // The selection and the crosshair share linePen, which is still selected while they draw.
  DrawRightSelection(dc, cursor);
  // Cursor labels appear with the crosshair on, or simply while the pointer is in the window. The
  // panel values and crosshair lines need the crosshair.
  if (m_bCrosshair || pointerIn_) DrawCursorLabels(dc, hovered, cursor, textHeight);
  if (m_bCrosshair) DrawPanelValues(dc, hovered, panel);
  // Without the crosshair, the legends show the values at the last bar of the series.
  DrawLegends(dc, m_bCrosshair ? hovered.bar : main->GetCount() - 1);
  if (m_bCrosshair) DrawCrosshairLines(dc, hovered.barX, cursor, client);
  // All tips are skipped while dragging. Note, ex-rights and pending-signal tips are also skipped
  // for the fourth-board market, but holding tips are not.
  if (!m_bDragging) {
    if (StockMarket(model_.GetStockId()) != kMarketFourthBoard) {
      DrawNoteTip(dc, *main, hovered.bar, hovered.barX, cursor, textHeight);
      DrawExRightsTip(dc, hovered.bar, hovered.barX, cursor.y);
      DrawPendingSignalTip(dc, *main, hovered.bar, hovered.barX, textHeight);
    }
    DrawHoldingTips(dc, hovered.bar, hovered.barX, cursor, textHeight);
  }
  dc->SetTextColor(oldText);
  dc->SetBkColor(oldBack);
  dc->SetBkMode(oldMode);
}

CKIVKLineBlock::HoveredBar CKIVKLineBlock::BarUnder(const CKLineSeries& main, CPoint cursor) const {
  HoveredBar hovered;
  const int count = main.GetCount();
  const int start = StartIndex();
  const CKLineSeries* drawn = PaintSeries(start);
  // The slot under the cursor is relative to the first drawn bar and is clamped to the series
  // length. The absolute index is then clamped again to whichever of the main and painted series
  // is shorter, so drawn->Bar never goes out of range.
  const int slotUnder = ClampBarIndex(BarSlotAtX(cursor.x, plots_.price.left, g_data.zoomLevel), count);
  hovered.bar = ClampBarIndex(slotUnder + start, std::min(count, drawn->GetCount()));
  hovered.barX = BarCenterX(hovered.bar - start);
  hovered.shown = drawn->Bar(hovered.bar);
  // The previous close is read from the painted series, so adjusted bars are compared with
  // adjusted closes.
  hovered.previous = hovered.bar > 0 ? drawn->Bar(hovered.bar - 1).close : hovered.shown.open;
  hovered.when = LocalTm(hovered.shown.time);
  return hovered;
}

// The right-button selection.
void CKIVKLineBlock::DrawRightSelection(CDC* dc, CPoint cursor) {
  // This draws only while the right button is held and has been dragged. The rectangle from the
  // press point to the cursor is drawn as two L-shaped paths meeting at the cursor.
  if (!rightDown_ || !rightDrag_) return;
  dc->MoveTo(rightPoint_);
  dc->LineTo(cursor.x, rightPoint_.y);
  dc->LineTo(cursor);
  dc->MoveTo(rightPoint_);
  dc->LineTo(rightPoint_.x, cursor.y);
  dc->LineTo(cursor);
}

// Time label under the bar, value label at the cursor's height.
void CKIVKLineBlock::DrawCursorLabels(CDC* dc, const HoveredBar& hovered, CPoint cursor, int textHeight) {
  const CRect& price = plots_.price;
  const CRect& vol = plots_.volume;
  const struct tm& when = hovered.when;
  char text[96];
  // Intraday data adds hour and minute. The weekday number in parentheses is tm_wday, where 0 is
  // Sunday.
  if (IsIntraday(model_.GetDataType())) {
    std::snprintf(text, sizeof(text), "%d/%02d/%02d/%02d:%02d/(%d)", when.tm_year + 1900, when.tm_mon + 1, when.tm_mday,
                  when.tm_hour, when.tm_min, when.tm_wday);
  } else {
    std::snprintf(text, sizeof(text), "%d/%02d/%02d(%d)", when.tm_year + 1900, when.tm_mon + 1, when.tm_mday,
                  when.tm_wday);
  }
  const std::string timeText = text;
  const CSize timeSize = dc->GetTextExtent(timeText);
  const int barX = hovered.barX;
  // The label goes right of the bar when its width plus 2 fits before the price plot's right edge
  // measured from the cursor's x; otherwise it ends 2 px left of the bar.
  const int timeX = timeSize.cx + 2 + cursor.x < price.right ? barX + 2 : barX - timeSize.cx - 2;
  BoxedLabel(dc, timeX, price.bottom - textHeight - 2, timeText);
  const StockId stock = model_.GetStockId();
  const uint32_t market = StockMarket(stock);
  const int decimals = PriceDecimals(static_cast<int32_t>(StockCode(stock)));
  std::string value;
  // Above the price plot's bottom the label is a price, and inside the volume plot it is a volume.
  // Rows between the plots get no value label.
  if (cursor.y < price.bottom) {
    const double at = scale_.PriceAtY(cursor.y);
    // Prices use 4 decimals for kHttpMarket, otherwise 3 or 2 as PriceDecimals gives for the stock
    // code.
    std::snprintf(text, sizeof(text), market == kHttpMarket ? "%.4f" : decimals == 3 ? "%.03f" : "%.02f", at);
    value = text;
  } else if (cursor.y >= vol.top && cursor.y <= vol.bottom) {
    value = VolumeLabel(scale_.VolumeAtY(cursor.y));
  }
  if (!value.empty()) {
    const CSize size = dc->GetTextExtent(value);
    // With the crosshair, the value label ends 5 px inside the price plot's right edge. Without
    // it, the label ends 3 px left of the plot's left edge.
    const int right = m_bCrosshair ? price.right - 5 : price.left - 3;
    BoxedLabel(dc, right - size.cx, cursor.y - size.cy, value);
  }
}

// The information panel: time, prices, volume, amount and change of the
// hovered bar.
void CKIVKLineBlock::DrawPanelValues(CDC* dc, const HoveredBar& hovered, const CRect& panel) {
  const KivUiTheme& theme = UiTheme();
  const StockId stock = model_.GetStockId();
  const uint32_t market = StockMarket(stock);
  const int decimals = PriceDecimals(static_cast<int32_t>(StockCode(stock)));
  const KLineBar& shown = hovered.shown;
  const double previous = hovered.previous;
  const struct tm& when = hovered.when;
  std::string values[8];
  COLORREF colours[8];
  char text[96];
  if (IsIntraday(model_.GetDataType())) {
    // The intraday time packs month and day into one 4-digit field, followed by hour and minute.
    // For example, 5 March at 10:30 gives 0305, 10, 30, which prints as 03051030, with no year.
    std::snprintf(text, sizeof(text), "%04d%02d%02d", (when.tm_mon + 1) * 100 + when.tm_mday, when.tm_hour,
                  when.tm_min);
  } else {
    std::snprintf(text, sizeof(text), "%d%02d%02d", when.tm_year + 1900, when.tm_mon + 1, when.tm_mday);
  }
  values[0] = text;
  colours[0] = theme.clrText;
  const float prices[4] = {shown.open, shown.high, shown.low, shown.close};
  for (int i = 0; i < 4; ++i) {
    values[1 + i] = PanelPrice(prices[i], market, decimals);
    // Each of open, high, low and close is coloured against the previous close, using a 0.0001
    // dead band for the level colour.
    colours[1 + i] = AgainstPrevious(prices[i], previous, theme);
  }
  // Volume switches to units of 万 only above 100,000,000. For example, 250,000,000 prints as
  // 25000万, while 100,000,000 itself prints in full.
  if (shown.volume - 100000000.0 > 0.0001) std::snprintf(text, sizeof(text), "%lld万", Whole(shown.volume / 10000.0));
  else std::snprintf(text, sizeof(text), "%lld", Whole(shown.volume));
  values[5] = text;
  // Amount uses 亿 above 10,000,000,000 (for example, 2.5e10 gives 250亿), 万 from 100,000 up
  // (350,000 gives 35万), and plain units below. Whole truncates each figure.
  if (shown.amount > 10000000000.0) std::snprintf(text, sizeof(text), "%lld亿", Whole(shown.amount / 100000000.0));
  else if (shown.amount >= 100000) std::snprintf(text, sizeof(text), "%lld万", Whole(shown.amount / 10000.0));
  else std::snprintf(text, sizeof(text), "%lld", Whole(shown.amount));
  values[6] = text;
  colours[5] = colours[6] = kFigureColour;
  // Over a zero previous close there is no change to show.
  const double change = previous != 0 ? shown.close / previous * 100 - 100 : 0;
  std::snprintf(text, sizeof(text), "%.2f%%", std::isfinite(change) ? change : 0.0);
  values[7] = text;
  colours[7] = AgainstPrevious(shown.close, previous, theme);
  const int labelHeight = g_data.labelHeight;
  for (int i = 0; i < 8; ++i) {
    // Row i's caption sits at top+4+2*i*labelHeight, and its value sits one label height lower,
    // right-aligned 3 px inside the panel.
    const int y = panel.top + 4 + 2 * i * labelHeight;
    dc->SetTextColor(theme.clrText);
    dc->TextOut(panel.left + 5, y, kPanelLabels[i]);
    dc->SetTextColor(colours[i]);
    dc->TextOut(panel.right - 3 - dc->GetTextExtent(values[i]).cx, y + labelHeight, values[i]);
  }
}

// Legends of the lines at `legendBar` (the hovered bar, or the last one
// without crosshair).
//
// Each plot's legends stand on one row of its label strip, above its grid,
// and never on the plot: where the row is wider than the room (a narrow
// chart, as in the side dialog) it takes the smaller legend font and then
// leaves out the last lines; a single legend that still does not fit is cut
// at the plot's right edge (FitLegendRow).
void CKIVKLineBlock::DrawLegends(CDC* dc, int legendBar) {
  const ChartLineSet& lines = model_.Lines();
  constexpr int kGap = 5;
  struct Legend {
    std::string text;
    COLORREF colour;
  };
  char text[96];
  // Pass 0 writes the price plot's legends and pass 1 the volume plot's. Each pass builds, fits
  // and draws its own row.
  for (int pass = 0; pass < 2; ++pass) {
    const bool volume = pass == 1;
    const CRect& plot = volume ? plots_.volume : plots_.price;
    std::vector<Legend> legends;
    // In mid-term mode only the two named lines are listed; otherwise all kAverages moving
    // averages are listed.
    const int shownLines = m_MidTermMarks ? 2 : ChartLineSet::kAverages;
    for (int k = 0; k < shownLines; ++k) {
      const CMovingAverageLine& line = m_MidTermMarks ? (volume ? lines.m_VolumeLines[k] : lines.m_PriceLines[k])
                                                      : (volume ? lines.m_VolumeMA[k] : lines.m_PriceMA[k]);
      // A line with no value at legendBar is skipped, so the row can hold fewer legends than
      // lines.
      if (line.GetCount() <= legendBar) continue;
      // Price averages whose period is zero or less are not shown. Volume averages have no such
      // check.
      if (!m_MidTermMarks && !volume && lines.priceMAPeriod[k] <= 0) continue;
      if (m_MidTermMarks) {
        static const char* const kNames[2][2] = {{"机会线", "趋势线"}, {"短均量线", "长均量线"}};
        std::snprintf(text, sizeof(text), "%s: %.2f", kNames[pass][k], line.Values()[legendBar]);
      } else {
        std::snprintf(text, sizeof(text), "MA%d: %.2f", volume ? lines.volumeMAPeriod[k] : lines.priceMAPeriod[k],
                      line.Values()[legendBar]);
      }
      legends.push_back({text, line.GetColor()});
    }
    if (legends.empty()) continue;
    // The price row starts at titleRight_, after the title text. The volume row starts 3 px inside
    // its plot.
    const int left = volume ? plot.left + 3 : titleRight_;
    const int right = plot.right - 1;
    std::vector<int> widths, smallWidths;
    for (const Legend& legend : legends) widths.push_back(dc->GetTextExtent(legend.text).cx);
    {
      gdi::ScopedSelect small(*dc, &legendFont_);
      for (const Legend& legend : legends) smallWidths.push_back(dc->GetTextExtent(legend.text).cx);
    }
    const LegendRowFit fit = FitLegendRow(widths, smallWidths, right - left, kGap);
    // If not even one legend fits, that plot gets no row.
    if (fit.count == 0) continue;
    gdi::ScopedSelect font(*dc, fit.smallFont ? &legendFont_ : &axisFont_);
    // Within the strip: a cut legend ends at the plot's edge.
    const int saved = dc->SaveDC();
    // The clip spans one label height from the plot top. SaveDC and RestoreDC remove it again, so
    // later drawing is unclipped.
    dc->IntersectClipRect(left, plot.top, right, plot.top + g_data.labelHeight);
    int x = left;
    for (int k = 0; k < fit.count; ++k) {
      dc->SetTextColor(legends[static_cast<size_t>(k)].colour);
      dc->TextOut(x, plot.top + 3, legends[static_cast<size_t>(k)].text);
      // Legends advance by their width in the font actually selected, plus the 5-pixel gap.
      x += (fit.smallFont ? smallWidths : widths)[static_cast<size_t>(k)] + kGap;
    }
    dc->RestoreDC(saved);
  }
}

// The crosshair lines, in the overlay's line pen.
void CKIVKLineBlock::DrawCrosshairLines(CDC* dc, int barX, CPoint cursor, const CRect& client) {
  const CRect& price = plots_.price;
  const CRect& vol = plots_.volume;
  // The horizontal line is drawn only while the cursor is above the client's bottom. The vertical
  // lines go through both plots at the bar's centre, starting one pixel below each plot's top.
  if (cursor.y < client.bottom) {
    dc->MoveTo(price.left, cursor.y);
    dc->LineTo(price.right, cursor.y);
  }
  dc->MoveTo(barX, price.top + 1);
  dc->LineTo(barX, price.bottom);
  dc->MoveTo(barX, vol.top + 1);
  dc->LineTo(barX, vol.bottom);
}

// The insider note of the bar, when the cursor is over its diamond.
void CKIVKLineBlock::DrawNoteTip(CDC* dc, const CKLineSeries& main, int bar, int barX, CPoint cursor, int textHeight) {
  const CRect& price = plots_.price;
  const int labelHeight = g_data.labelHeight;
  const char* note = main.HolderText(bar);
  // The note shows only when the bar has holder text and the cursor is within label height plus 5
  // pixels of the price plot's top, where the diamond sits.
  if (!note || cursor.y < price.top || cursor.y > price.top + labelHeight + 5) return;
  const CSize size = MeasureTextBlock(dc, note);
  int left = barX + 1, right = barX + 17 + size.cx;
  // When the tip would come within 10 px of the price plot's right edge, it is placed to the left
  // of the bar instead.
  if (right > price.right - 10) {
    left = barX - size.cx - 16;
    right = barX;
  }
  const int top = price.top + labelHeight;
  dc->FillSolidRect(left, top, right - left, textHeight + size.cy, kTipBack);
  dc->SetTextColor(kTipText);
  dc->SetBkMode(TRANSPARENT);
  CRect box(left + 7, top + 6, right, top + 6 + size.cy);
  dc->DrawText(note, -1, &box, DT_LEFT | DT_NOPREFIX);
}

// The last day bar's signal before it is final (until 14:30).
void CKIVKLineBlock::DrawPendingSignalTip(CDC* dc, const CKLineSeries& main, int bar, int barX, int textHeight) {
  const CRect& price = plots_.price;
  if (model_.GetDataType() != kDataTypeDay || bar != main.GetCount() - 1) return;
  const struct tm last = LocalTm(main.Bar(bar).time);
  // The signal counts as pending for a last-bar time from 01:00 through 14:30 inclusive. A bar
  // stamped at hour 0, or later than 14:30, is not pending.
  const bool pending = (last.tm_hour >= 1 && last.tm_hour <= 13) || (last.tm_hour == 14 && last.tm_min <= 30);
  // Only the low four bits of the bar's flags are read. Values 1 and 3 have captions; any other
  // value draws nothing.
  const uint32_t signal = main.Flags(bar) & 0xF;
  const char* caption = signal == 1   ? "短线做多点 (14:30 最终确认)"
                        : signal == 3 ? "短线做空点 (14:30 最终确认)"
                                      : nullptr;
  if (!pending || !caption) return;
  const CSize size = dc->GetTextExtent(caption);
  // The box is half the caption's one-line width plus 26 px. Word breaking then wraps the caption,
  // and the box is given room for two lines.
  const int width = size.cx / 2 + 26;
  int left = barX + 1;
  if (size.cx + barX + 10 > price.right) left = barX - width;
  // The vertical position comes from lastLowY_, offset from the price plot's top.
  const int top = price.top + lastLowY_;
  dc->FillSolidRect(left, top, width, textHeight + 2 * size.cy, kTipBack);
  dc->SetTextColor(kTipText);
  dc->SetBkMode(TRANSPARENT);
  CRect box(left + 7, top + 6, left + width, top + 6 + 2 * size.cy);
  dc->DrawText(caption, -1, &box, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
}

void CKIVKLineBlock::DrawHoldingTips(CDC* dc, int bar, int barX, CPoint cursor, int textHeight) {
  (void)cursor;
  CKLineSeries* main = model_.MutableSeries();
  if (!main) return;
  const int count = main->GetCount();
  // Holding tips need the holding-view bit in m_MenuOptions and a bar inside the series. A holder
  // object of another type gives null from the cast and is treated as no holder.
  const auto* holder = (m_MenuOptions & kHoldingViewBit) && bar < count
                           ? dynamic_cast<const KLineHolderMarks*>(main->HolderMarks(bar))
                           : nullptr;
  if (!holder) {
    // When the cursor leaves a holder bar, the run marks left by the last highlight are cleared
    // and a redraw is requested once. holdingRunShown_ then stops later paints from repeating
    // this.
    if (holdingRunShown_) {
      ClearHoldingRun(&main->SpareWord(0), count);
      model_.RequestRedraw();
      InvalidateChart();
    }
    holdingRunShown_ = false;
    return;
  }
  const std::string text = FormatHoldingMarks(holder);
  const CSize size = MeasureTextBlock(dc, text.c_str());
  int left = barX + 1, right = barX + 17 + size.cx;
  if (right > plots_.price.right - 10) {
    left = barX - size.cx - 16;
    right = barX;
  }
  const int height = textHeight + size.cy;
  // The tip is drawn above the price plot's bottom with 6 px to spare.
  const int top = plots_.price.bottom - 6 - height;
  dc->FillSolidRect(left, top, right - left, height, kTipBack);
  dc->SetTextColor(kTipText);
  dc->SetBkMode(TRANSPARENT);
  CRect box(left + 7, top + 6, right, top + 6 + size.cy);
  dc->DrawText(text, &box, DT_LEFT | DT_NOPREFIX);

  // This records whether the same bar was already highlighted before the state is reset below.
  const bool alreadyShown = holdingRunShown_ && holdingRunBar_ == bar;
  uint32_t* confirm = &main->SpareWord(0);
  // The previous run's marks are cleared before a new highlight, so two runs never stay marked at
  // once.
  if (holdingRunShown_) ClearHoldingRun(confirm, count);
  HighlightHoldingRun(&main->Flags(0), confirm, count, bar, holder->GetState());
  holdingRunShown_ = true;
  holdingRunBar_ = bar;
  // The chart is invalidated only when the highlighted bar changes, not at every paint that shows
  // the same bar again.
  if (!alreadyShown) {
    model_.RequestRedraw();
    InvalidateChart();
  }
}

}  // namespace kiv
