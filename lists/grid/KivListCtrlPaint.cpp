// The grid's picture: the layout that decides the scroll bars, the kept
// image and how the header, the rows and the bars are drawn into it.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "lists/ListIds.h"
#include "lists/grid/KivListCtrl.h"
#include "platform/core/PaintBuffered.h"

using namespace kiv;  // NOLINT: the layer's and the grid's vocabulary

namespace {

// Integer division truncating towards zero, 0 for a zero divisor.
int TruncatedRatio(int64_t numerator, int64_t denominator) {
  return denominator == 0 ? 0 : static_cast<int>(numerator / denominator);
}

std::string CellTextOf(const KivListCell& cell) {
  return std::string(cell.value, strnlen(cell.value, KivListCell::kValueBytes));
}

}  // namespace

// Recreates the kept image at the new size and marks both the picture and the layout stale. The
// next paint reruns Layout, which may add or drop a scroll bar before anything is drawn.
void CKivListCtrl::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  canvas_.Rebuild(cx, cy);
  dirty_ = true;
  // The bars follow the new size at once, not only after the next fill.
  relayout_ = true;
}

// The guide line is drawn over the finished picture, so it always lies on top of the header, the
// rows and the bars.
void CKivListCtrl::OnPaint() {
  PaintBuffered(this, canvas_, [this](CDC& dc, const CRect& client) {
    if (!DrawPicture(dc, client)) return false;
    if (resizeCol_ >= 0) {
      CPen guide(PS_SOLID, 1, kResizeGuide);
      gdi::ScopedSelect pen(dc, &guide);
      dc.MoveTo(resizePoint_.x, client.top);
      dc.LineTo(resizePoint_.x, client.bottom);
      // The guide is on the kept picture but no part of it: the next paint
      // draws the picture anew, with the guide where the mouse is then.
      dirty_ = true;
    }
    return true;
  });
}

// Draws the picture outside WM_PAINT and hands out the canvas's own DC. Returns null when the
// canvas cannot be prepared or DrawPicture reports no picture (an open fill on a fresh canvas, or
// an arrow image that failed to load).
CDC* CKivListCtrl::RebuildNow() {
  CRect client;
  GetClientRect(&client);
  if (!canvas_.Prepare(client.Width(), client.Height())) return nullptr;
  return DrawPicture(canvas_.Dc(), client) ? &canvas_.Dc() : nullptr;
}

bool CKivListCtrl::DrawPicture(CDC& dc, const CRect& client) {
  // The read lock is held for the whole draw, so no fill can change the rows, the order or the
  // selection halfway through a picture.
  ScopedSpinReadLock read(&rowLock_);
  const bool fresh = canvas_.TakeNew();
  // A fill's rows are half written until it ends: the last picture stays,
  // and the fill's end sets the flag and invalidates. A new canvas holds no
  // picture yet, so it shows nothing until then.
  if (filling_) {
    // Re-set so that the first paint after the fill draws this fresh canvas even if nothing else
    // asks for it.
    if (fresh) dirty_ = true;
    return !fresh;
  }
  // Cleared before the rebuild: whatever changes from here on asks for the
  // next one.
  if (!dirty_.exchange(false) && !fresh) return true;
  if (Rebuild(dc, client)) return true;
  dirty_ = true;  // a missing image: the next paint tries again
  return false;
}

bool CKivListCtrl::Rebuild(CDC& dc, const CRect& client) {
  // The whole client starts in the even-row colour, so space below the last row and right of the
  // last column shows that background.
  dc.FillSolidRect(&client, kEvenRow);
  gdi::ScopedSelect font(dc, &font_);
  dc.SetBkMode(TRANSPARENT);
  // lineH_ is the font's glyph height, used below to centre text vertically in headers and cells.
  lineH_ = dc.GetTextExtent("国").cy;
  if (measureRows_) {
    // Measured once per request: for example, a 12-pixel line gives 17-pixel rows and, below, a
    // 22-pixel header.
    rowH_ = std::max(lineH_, 0) + 5;
    measureRows_ = false;
  }
  headerH_ = rowH_ + 5;
  const int n = static_cast<int>(widths_.size());
  // The short-circuit leaves relayout_ set while there are no columns, so the request waits until
  // columns exist.
  if (n > 0 && relayout_.exchange(false)) Layout(dc, client);

  // Header: the frozen columns, then the visible scrolling ones.
  const int key = sortKey_;
  // The same order that the header hit test walks: the frozen columns first, then the scrolling
  // ones from the first visible one.
  const int firstScroll = FirstScrollColumn(client);
  std::vector<int> shown;
  for (int c = 0; c < frozen_; ++c) shown.push_back(c);
  for (int c = firstScroll; c < n; ++c) shown.push_back(c);
  int x = client.left;
  // Every column starts with an empty caption span, so a column that is not drawn matches no
  // caption click.
  captionSpans_.assign(static_cast<size_t>(n), {0, 0});
  for (int c : shown) {
    const int w = widths_[static_cast<size_t>(c)];
    // A positive key k marks column k-1 with state 1 (the ↓ mark), and a negative key -k marks
    // column k-1 with state -1 (the ↑ mark). For example, key 3 marks column 2 with state 1, key
    // -1 marks column 0 with state -1, and key 0 marks none.
    const int state = c == key - 1 ? 1 : (c == -key - 1 ? -1 : 0);
    const CRect cellRect(x, client.top, x + w, client.top + headerH_);
    DrawHeaderCell(&dc, c, cellRect, header_[static_cast<size_t>(c)], state);
    // Taken with the same DC and font as the drawing, so a click's caption test matches what the
    // user sees.
    captionSpans_[static_cast<size_t>(c)] = CaptionTextSpan(dc, cellRect, header_[static_cast<size_t>(c)], state);
    x += w;
  }

  const int rows = store_.Rows();
  // A snapshot for DrawCell's line numbers, which must agree with the rows and the key this
  // picture uses.
  paintRows_ = rows;
  paintKey_ = key;
  // Refilled below with one entry per drawn line, which PressRow maps a click's height to. With no
  // rows it stays empty, so no press selects anything.
  drawnLines_.clear();
  if (rows == 0) {
    vPos_ = 0.0f;
  } else {
    rowsArea_ = client;
    {
      CPen frame(PS_SOLID, 0, kFrame);
      gdi::ScopedSelect pen(dc, &frame);
      dc.MoveTo(client.left + 1, client.top + 1);
      dc.LineTo(client.left + 1, client.bottom - 1);
      dc.LineTo(client.right - 1, client.bottom - 1);
      dc.LineTo(client.right - 1, client.top + 1);
      dc.LineTo(client.left + 1, client.top + 1);
    }
    rowsArea_.top += headerH_;
    drawnTop_ = rowsArea_.top;
    const int stockCol = StockColumn();
    const bool stocks = stockCol >= 0 && stockCol < store_.Columns();
    const int off = VerticalOffset(client);
    // Only whole rows are drawn, for example with rowH_ 17, offset 40 and a 170-pixel area: first
    // 2 and last min(12, rows), so ten lines.
    const int first = off / rowH_;
    const int last = std::min((rowsArea_.Height() + off) / rowH_, rows);
    const int selected = selected_.load();
    KivListCell cell;
    for (int i = 0; i < last - first; ++i) {
      // A negative key shows the order bottom up.
      const int p = key >= 0 ? first + i : rows - first - 1 - i;
      // Stops drawing if the order holds fewer entries than the store has rows.
      if (p < 0 || p >= static_cast<int>(order_.size())) break;
      const int row = order_[static_cast<size_t>(p)];
      // Without a stock column the line records stock 0, and a press on it then selects by row
      // number.
      drawnLines_.push_back({row, stocks ? store_.At(row, stockCol).stock : StockId{0}});
      const int y = rowsArea_.top + i * rowH_;
      // Cells start two pixels in, inside the frame drawn above; the header starts at the client's
      // edge.
      int cx = client.left + 2;
      for (int c : shown) {
        // shown is ascending, so the first column past the store's count ends the line. Such
        // columns get a header but no cells.
        if (c >= store_.Columns()) break;
        const int w = widths_[static_cast<size_t>(c)];
        store_.Get(row, c, &cell);
        // Stripes follow the order position, not the screen line, so a row keeps its colour as the
        // list scrolls by one.
        DrawCell(&dc, p, c, CRect(cx, y, cx + w, y + rowH_), cell, p % 2 == 0, row == selected);
        cx += w;
      }
    }
  }

  // A missing image ends this rebuild; DrawPicture sets the flag again.
  if (vBar_) {
    // Arrow images are loaded on first need. A failure returns before any bar is drawn.
    if (!up_.loaded && !LoadArrow(up_, kIdbGridArrowUp, true)) return false;
    if (!down_.loaded && !LoadArrow(down_, kIdbGridArrowDown, true)) return false;
  }
  if (hBar_) {
    if (!left_.loaded && !LoadArrow(left_, kIdbGridArrowLeft, false)) return false;
    if (!right_.loaded && !LoadArrow(right_, kIdbGridArrowRight, false)) return false;
    // The horizontal bar is drawn first, so the corner square painted by DrawVerticalBar covers
    // where the two bars meet.
    DrawHorizontalBar(dc, client);
  }
  if (vBar_) DrawVerticalBar(dc, client);
  return true;
}

void CKivListCtrl::Layout(CDC& dc, const CRect& client) {
  if (autoFit_) AutoFitColumns(&dc);
  frozenWidth_ = 0;
  scrollWidth_ = 0;
  for (size_t c = 0; c < widths_.size(); ++c) {
    (static_cast<int>(c) < frozen_ ? frozenWidth_ : scrollWidth_) += widths_[c];
  }
  // The content height counts one row more than the store holds.
  contentH_ = (store_.Rows() + 1) * rowH_;
  const int w = client.Width();
  const int h = client.Height();
  const int total = frozenWidth_ + scrollWidth_;
  // Too wide always needs the horizontal bar, and that bar's height can then force the vertical
  // one. Otherwise a vertical bar for tall content can, by taking kScrollBarSize of width, make
  // the columns overflow and force the horizontal bar too.
  if (w < total) {
    hBar_ = true;
    vBar_ = h - kScrollBarSize < contentH_ + headerH_;
  } else {
    vBar_ = h < contentH_ + headerH_;
    hBar_ = vBar_ && w - kScrollBarSize < total;
  }
  // A bar that disappears takes its position with it, so offsets return to zero.
  if (!hBar_) hPos_ = 0.0f;
  if (!vBar_) vPos_ = 0.0f;
}

bool CKivListCtrl::LoadArrow(ArrowImage& image, UINT id, bool useHeight) {
  if (!image.bitmap.LoadBitmap(id)) return false;
  BITMAP info{};
  image.bitmap.GetBitmap(&info);
  image.size = CSize(info.bmWidth, info.bmHeight);
  // A memory DC compatible with the screen (null DC), holding the bitmap for BitBlt.
  image.dc.CreateCompatibleDC(nullptr);
  // Selected by hand, not by a ScopedSelect: the arrow stays selected in its
  // DC from loading to ReleaseArrow, as the source every paint copies from.
  image.previous = image.dc.SelectObject(&image.bitmap);
  image.loaded = true;
  // Only the first arrow loaded sets arrow_ (the height of a vertical-bar arrow, the width of a
  // horizontal-bar arrow); all later arrows are drawn and hit-tested with that size.
  if (arrow_ < 1) arrow_ = useHeight ? info.bmHeight : info.bmWidth;
  return true;
}

void CKivListCtrl::ReleaseArrow(ArrowImage& image) {
  if (!image.loaded) return;
  // The DC's original bitmap goes back before the DC and the arrow bitmap are deleted. An arrow
  // never loaded is left alone, and arrow_ stays as it was.
  if (image.previous) image.dc.SelectObject(image.previous);
  image.dc.DeleteDC();
  image.bitmap.DeleteObject();
  image.loaded = false;
}

void CKivListCtrl::DrawVerticalBar(CDC& dc, const CRect& c) {
  const int sb = kScrollBarSize;
  const int t = c.Height() - headerH_ - 1 - (hBar_ ? sb : 0);
  const int x = c.right - sb - 1;
  dc.FillSolidRect(x, c.top + headerH_, sb + 2, t, kEvenRow);
  dc.BitBlt(x, c.top + headerH_, sb, arrow_, &up_.dc, 0, 0, SRCCOPY);
  const int downY = c.bottom - arrow_ - 1 - (hBar_ && left_.loaded ? sb : 0);
  dc.BitBlt(x, downY, sb, arrow_, &down_.dc, 0, 0, SRCCOPY);
  const int channel = t - 2 * arrow_;
  // The thumb is channel*t/contentH_, at least 3 pixels; the 64-bit product avoids int overflow.
  // For example, t 300, arrow_ 16 and contentH_ 1700 give channel 268 and a 47-pixel thumb.
  vThumb_ = std::max(3, TruncatedRatio(static_cast<int64_t>(channel) * t, contentH_));
  const int thumbTop =
      static_cast<int>((channel - vThumb_) * vPos_ / 100.0f + static_cast<float>(c.top + headerH_)) + arrow_ + 1;
  dc.FillSolidRect(x, c.top + headerH_ + arrow_, sb, channel, kChannel);
  dc.FillSolidRect(x, thumbTop, sb, vThumb_, kThumb);
  if (hBar_) dc.FillSolidRect(c.right - sb - 2, c.bottom - sb - 1, sb + 1, sb + 1, kChannel);
}

void CKivListCtrl::DrawHorizontalBar(CDC& dc, const CRect& c) {
  const int sb = kScrollBarSize;
  const int t = c.Width() - (vBar_ ? 2 + sb : 0);
  dc.FillSolidRect(c.left, c.bottom - sb - 1, c.Width(), sb + 2, kEvenRow);
  dc.BitBlt(c.left, c.bottom - sb, arrow_, sb, &left_.dc, 0, 0, SRCCOPY);
  const int rightX = c.right - arrow_ - 2 - (vBar_ && up_.loaded ? sb : 0);
  dc.BitBlt(rightX, c.bottom - sb, arrow_, sb, &right_.dc, 0, 0, SRCCOPY);
  const int channel = t - 2 * arrow_;
  // As for the vertical thumb, with the total column width in place of the content height.
  hThumb_ = std::max(3, TruncatedRatio(static_cast<int64_t>(channel) * t, frozenWidth_ + scrollWidth_));
  const int thumbLeft =
      static_cast<int>((channel - hThumb_) * hPos_ / 100.0f + static_cast<float>(c.left)) + arrow_ + 1;
  dc.FillSolidRect(c.left + arrow_, c.bottom - sb, channel, sb, kChannel);
  dc.FillSolidRect(thumbLeft, c.bottom - sb, hThumb_, sb, kThumb);
}

// --- Cells -------------------------------------------------------------------------

std::string CKivListCtrl::HeaderText(const KivListCell& cell) {
  int32_t number;
  // The value's first four bytes are read as a 32-bit number through memcpy, which needs no
  // alignment. Both this number and the text go to FormatValue with the cell's kind.
  std::memcpy(&number, cell.value, sizeof number);
  return GridCellStore::FormatValue(
      std::string_view(cell.format, strnlen(cell.format, KivListCell::kFormatBytes)), cell.kind,
      std::string_view(cell.value, strnlen(cell.value, KivListCell::kValueBytes)), number);
}

int CKivListCtrl::TextInset(CDC* dc, const RECT& rect, const std::string& text) const {
  // With fitsWidth_, the inset is half the spare width, capped at kCellInset: a 60-pixel cell with
  // 50 pixels of text gets 5 when kCellInset allows it, and text wider than its cell gets none.
  if (!fitsWidth_) return kCellInset;
  const int room = rect.right - rect.left - dc->GetTextExtent(text).cx;
  return std::clamp(room / 2, 0, kCellInset);
}

std::pair<int, int> CKivListCtrl::CaptionTextSpan(CDC& dc, const CRect& cellRect, const KivListCell& cell,
                                                  int sortState) const {
  std::string text = CellTextOf(cell);
  if (sortState == -1) text += "↑";
  if (sortState == 1) text += "↓";
  // Measured with the sort mark appended, as it is drawn; an empty caption gets an empty span.
  if (text.empty()) return {0, 0};
  // As DrawHeaderCell places it: inside the insets, by the caption's flags.
  const int width = dc.GetTextExtent(text).cx;
  const int inset = TextInset(&dc, cellRect, text);
  const int left = cellRect.left + inset;
  const int right = cellRect.right - inset;
  int x = left;
  if (cell.flags & DT_CENTER) {
    // Centred, for example, between 10 and 110 with text 40 wide: the span is {40, 80}.
    x = left + (right - left - width) / 2;
  } else if (cell.flags & DT_RIGHT) {
    x = right - width;
  }
  return {x, x + width};
}

std::pair<int, int> CKivListCtrl::CaptionSpan(int col) const {
  // Empty for a column out of range, and for every column before the first rebuild fills the
  // spans.
  if (col < 0 || col >= static_cast<int>(captionSpans_.size())) return {0, 0};
  return captionSpans_[static_cast<size_t>(col)];
}

void CKivListCtrl::DrawHeaderCell(CDC* dc, int, RECT rect, const KivListCell& cell, int sortState) {
  dc->FillSolidRect(&rect, kHeaderBack);
  std::string text = CellTextOf(cell);
  COLORREF colour = cell.colour;
  if (sortState == -1) {
    // A sort mark's colour replaces the caption's own colour.
    colour = kAscendingMark;
    text += "↑";
  } else if (sortState == 1) {
    colour = kDescendingMark;
    text += "↓";
  }
  const int inset = TextInset(dc, rect, text);
  rect.left += inset;
  rect.right -= inset;
  // Centred, one pixel low.
  rect.top = (rect.bottom - lineH_ - rect.top) / 2 + rect.top + 1;
  const COLORREF old = dc->SetTextColor(colour);
  dc->DrawText(text, &rect, cell.flags);
  dc->SetTextColor(old);
}

void CKivListCtrl::DrawCell(CDC* dc, int orderPos, int col, RECT rect, const KivListCell& cell, BOOL evenRow,
                            BOOL selected) {
  dc->FillSolidRect(&rect, selected ? kSelectedRow : (evenRow ? kEvenRow : kOddRow));
  std::string text;
  // Column 0 shows line numbers only when the first header caption is empty.
  if (col == 0 && !header_.empty() && header_[0].value[0] == '\0') {
    // The line's number on the screen: the order shown bottom up (a
    // negative key) still counts from 1 at the top.
    text = std::to_string(paintKey_ < 0 ? paintRows_ - orderPos : orderPos + 1);
  } else {
    text = HeaderText(cell);  // the display text: the cell's own format by kind
  }
  const int inset = TextInset(dc, rect, text);
  rect.left += inset;
  rect.right -= inset;
  rect.top = (rect.bottom - lineH_ - rect.top) / 2 + rect.top + 1;
  const COLORREF old = dc->SetTextColor(cell.colour);
  dc->DrawText(text, &rect, cell.flags);
  dc->SetTextColor(old);
}

int CKivListCtrl::MeasuredWidth(CDC* dc, int row, int col) KIV_NO_THREAD_SAFETY_ANALYSIS {
  // Only the UI thread measures, under the read lock; fills (which change
  // texts and reset the width) hold the write lock.
  int16_t& width = store_.Width(row, col);
  if (width == GridCellStore::kUnmeasured) {
    const int measured = dc->GetTextExtent(store_.DisplayText(row, col)).cx;
    // The width is clamped to fit in int16_t, so a text wider than 32767 pixels is cached as
    // 32767.
    width = static_cast<int16_t>(std::clamp(measured, 0, 32767));
  }
  return width;
}

int CKivListCtrl::WidestText(CDC* dc, int col, int rows) KIV_NO_THREAD_SAFETY_ANALYSIS {
  // Measuring a text takes a layout; a big list has hundreds of thousands
  // of cells, and only the longest texts can be the widest.
  std::vector<int> candidates;
  const int measured = store_.WidthCandidates(col, rows, kFitMeasured, &candidates);
  // The widest width starts from the store's returned value (0 if it is negative), and only the
  // candidate rows are measured.
  int widest = std::max(measured, 0);
  for (int r : candidates) widest = std::max(widest, MeasuredWidth(dc, r, col));
  return widest;
}

void CKivListCtrl::AutoFitColumns(CDC* dc) KIV_NO_THREAD_SAFETY_ANALYSIS {
  const int rows = store_.Rows();
  if (rows == 0) return;
  const int n = static_cast<int>(widths_.size());
  std::vector<int> fitted(static_cast<size_t>(n));
  int64_t sum = 0;
  for (int c = 0; c < n; ++c) {
    // Each column fits the wider of its caption and its widest cell text, both padded by
    // kFitPadding.
    int w = dc->GetTextExtent(HeaderText(header_[static_cast<size_t>(c)])).cx + kFitPadding;
    if (c < store_.Columns()) w = std::max(w, WidestText(dc, c, rows) + kFitPadding);
    fitted[static_cast<size_t>(c)] = w;
    sum += w;
  }
  CRect client;
  GetClientRect(&client);
  // The width of a vertical bar is always kept free, whether or not one is shown.
  const int avail = client.Width() - kScrollBarSize;
  if (sum > 0 && sum < avail) {
    // Narrow content is widened in proportion to fill the width.
    const double ratio = static_cast<double>(sum) / avail;
    // For example, a sum of 300 with 600 available gives ratio 0.5, and every width doubles.
    for (int& w : fitted) w = static_cast<int>(w / ratio);
  } else if (fitsWidth_ && n > 0 && sum > avail && sum - avail <= int64_t{kFitPadding - kFitMinPadding} * n) {
    // A little too wide: the padding gives the overrun back, spread evenly.
    const int over = static_cast<int>(sum - avail);
    // For example, an overrun of 10 over 4 columns takes 3, 3, 2 and 2 pixels. A larger overrun
    // keeps the content widths, and Layout then adds the horizontal bar.
    for (int c = 0; c < n; ++c) fitted[static_cast<size_t>(c)] -= over / n + (c < over % n ? 1 : 0);
  }
  widths_ = std::move(fitted);
}

// --- Geometry ---------------------------------------------------------------------

int CKivListCtrl::Extent(const CRect& client) const {
  // The pixels the rows cannot show at once; zero or less means everything fits.
  return contentH_ + headerH_ - client.Height() + (hBar_ ? kScrollBarSize : 0);
}

int CKivListCtrl::VerticalOffset(const CRect& client) const {
  if (!vBar_) return 0;
  // vPos_ is a percentage of the extent: extent 1000 at 25 gives a 250-pixel offset.
  return std::max(0, static_cast<int>(static_cast<float>(Extent(client)) * vPos_ / 100.0f));
}

int CKivListCtrl::FirstScrollColumn(const CRect& client) const {
  const int n = static_cast<int>(widths_.size());
  if (hPos_ < 1e-4f || !hBar_ || frozen_ >= n) return frozen_;
  const int avail = client.Width() - kScrollBarSize - frozenWidth_;
  // target is the right edge of the visible scrolling content: avail at position 0, the full
  // scrolling width at 100.
  const float target = static_cast<float>(scrollWidth_ - avail) * hPos_ / 100.0f + static_cast<float>(avail);
  int last = n;
  int sum = 0;
  for (int c = frozen_; c < n; ++c) {
    if (static_cast<float>(sum + widths_[static_cast<size_t>(c)]) > target) {
      last = c - 1;
      break;
    }
    sum += widths_[static_cast<size_t>(c)];
  }
  // last is the final column that ends within target. From it the walk goes left while the columns
  // fit in avail. For example, frozen_ 1, five 100-pixel columns 1 to 5, avail 250 and hPos_ 100
  // give last 5 and first 4.
  last = std::max(std::min(last, n - 1), frozen_);
  int first = frozen_ - 1;
  sum = 0;
  for (int c = last; c >= frozen_; --c) {
    if (sum + widths_[static_cast<size_t>(c)] > avail) {
      first = c + 1;
      break;
    }
    sum += widths_[static_cast<size_t>(c)];
  }
  first = std::min(first, n - 1);
  // Never below frozen_, so the frozen columns are not drawn twice.
  return first > frozen_ ? first : frozen_;
}

float CKivListCtrl::RowStep(const CRect& client) const {
  const int extent = Extent(client);
  if (extent <= 0 || rowH_ <= 0) return 0.0f;
  // One row as a percentage of the extent: rowH_ 17 over an extent of 1700 gives 1.0. It is zero
  // when nothing scrolls, so arrow and wheel steps then move nothing.
  return static_cast<float>(rowH_) * 100.0f / static_cast<float>(extent);
}

float CKivListCtrl::ColumnStep() const {
  const int scrolling = static_cast<int>(widths_.size()) - frozen_;
  // One scrolling column's share of the range: four scrolling columns give 25 per step.
  return scrolling > 0 ? 100.0f / static_cast<float>(scrolling) : 0.0f;
}

void CKivListCtrl::ClampPositions() {
  if (!(vPos_ >= 0.0f)) vPos_ = 0.0f;  // NaN too
  if (!(hPos_ >= 0.0f)) hPos_ = 0.0f;
  vPos_ = std::min(vPos_, 100.0f);
  hPos_ = std::min(hPos_, 100.0f);
}

void CKivListCtrl::ScrollVertically(float delta) {
  vPos_ += delta;
  ClampPositions();
}

void CKivListCtrl::ScrollHorizontally(float delta) {
  hPos_ += delta;
  ClampPositions();
}

CRect CKivListCtrl::UpArrowRect(const CRect& c) const {
  // The arrow areas reach one pixel further left than the bar's own rectangle, and the down and
  // right arrows end short of the other bar when it is shown.
  return CRect(c.right - kScrollBarSize - 1, c.top + headerH_, c.right, c.top + headerH_ + arrow_);
}

CRect CKivListCtrl::DownArrowRect(const CRect& c) const {
  const int b = c.bottom - (hBar_ ? 2 + kScrollBarSize : 0);
  return CRect(c.right - kScrollBarSize - 1, b - arrow_, c.right, b);
}

CRect CKivListCtrl::LeftArrowRect(const CRect& c) const {
  return CRect(c.left, c.bottom - kScrollBarSize, c.left + arrow_, c.bottom);
}

CRect CKivListCtrl::RightArrowRect(const CRect& c) const {
  const int r = c.right - (vBar_ ? kScrollBarSize : 0);
  return CRect(r - arrow_, c.bottom - kScrollBarSize, r, c.bottom);
}

CRect CKivListCtrl::VerticalBarRect(const CRect& c) const {
  return CRect(c.right - kScrollBarSize, c.top + headerH_, c.right, c.bottom - (hBar_ ? kScrollBarSize : 0));
}

CRect CKivListCtrl::HorizontalBarRect(const CRect& c) const {
  // Unlike the vertical bar's rectangle, this one leaves out both arrows.
  return CRect(c.left + arrow_, c.bottom - kScrollBarSize, c.right - arrow_ - (vBar_ ? kScrollBarSize : 0), c.bottom);
}

void CKivListCtrl::Redraw() {
  dirty_ = true;
  // Callable before the window exists; the flag alone then makes the first paint rebuild. FALSE
  // leaves the background unerased, as the kept picture covers it.
  if (m_hWnd) Invalidate(FALSE);
}
