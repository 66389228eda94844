// The rich tooltip's window for the tool about to be shown: its size,
// placement, shape, background and painting.
#include <algorithm>

#include "platform/core/PaintBuffered.h"
#include "platform/gdi/BitmapBlit.h"
#include "platform/gdi/Canvas.h"
#include "platform/gdi/GdiObject.h"
#include "shell/tooltip/PPToolTip.h"

namespace {

// Bit 1 of a direction selects below (2, 3) versus above (0, 1), and bit 0 selects right (1, 3)
// versus left (0, 2). This is why Place flips sides with XOR 1 and XOR 2.
bool OpensAbove(UINT direction) { return direction == kPPToolTipAboveLeft || direction == kPPToolTipAboveRight; }
bool ExtendsLeft(UINT direction) { return direction == kPPToolTipAboveLeft || direction == kPPToolTipBelowLeft; }

}  // namespace

// The size is twice the hot spot's offset, so a centred hot spot at (16, 16) gives 32×32.
// GetIconInfo returns bitmaps the caller must delete, hence the two DeleteObject calls. A null
// icon or a failed query gives 0×0, which adds no width to the window.
CSize CPPToolTip::IconSizeOf(HICON icon) {
  if (!icon) return CSize(0, 0);
  ICONINFO info;
  if (!::GetIconInfo(icon, &info)) return CSize(0, 0);
  if (info.hbmColor) ::DeleteObject(info.hbmColor);
  if (info.hbmMask) ::DeleteObject(info.hbmMask);
  return CSize(static_cast<LONG>(info.xHotspot * 2), static_cast<LONG>(info.yHotspot * 2));
}

// Order matters here. The tool's fields are completed and the display notification is sent before
// anything is measured, since the receiver may change the tool. The screen is captured before the
// window moves there, and the region is set before the window is shown. For example, 100×20 text,
// a 32×32 icon, margins 4 and 3, an anchor height of 10 and no shadow give content of 136×32 and a
// window of 144×48.
void CPPToolTip::PrepareAndShow(CPoint point) {
  shown_ = Completed(shown_);
  SendDisplayNotice(point);
  if (!shown_.icon && shown_.text.empty()) return;  // nothing to show

  const int marginX = sizes_[kPPToolTipSizeMarginX];
  const int marginY = sizes_[kPPToolTipSizeMarginY];
  const bool shadow = (shown_.styles & kPPToolTipStyleShadow) != 0;
  const int shadowX = shadow ? sizes_[kPPToolTipSizeShadowX] : 0;
  const int shadowY = shadow ? sizes_[kPPToolTipSizeShadowY] : 0;
  textSize_ = MeasureText(shown_.text);
  iconSize_ = IconSizeOf(shown_.icon);
  CSize content = textSize_;
  if (shown_.icon) {
    // The gap between icon and text counts only when there is text.
    content.cx += iconSize_.cx + (textSize_.cx != 0 ? marginX : 0);
    content.cy = std::max(textSize_.cy, iconSize_.cy);
  }
  const CSize window(content.cx + 2 * marginX + shadowX,
                     content.cy + 2 * marginY + sizes_[kPPToolTipSizeAnchorHeight] + shadowY);
  // These effects paint from a prebuilt 8-bit pattern (see FillBackground), so it is built once at
  // the window's size before painting.
  if (shown_.effect >= 7 && shown_.effect <= 15) {
    BuildPattern(window, shown_.effect, shown_.granularity, 5, shown_.beginColor);
  }

  // Where it goes, and what lies there now: the window never erases, so
  // its paint starts from this picture.
  HDC screenHandle = ::GetDC(nullptr);
  CDC* screen = CDC::FromHandle(screenHandle);
  UINT direction = shown_.direction;
  // Place may flip the direction to keep the window on screen. Storing it back makes the anchor
  // region and DrawTooltip's anchor strip face the side actually chosen.
  const CRect rect = Place(point, window, &direction, screen);
  shown_.direction = direction;
  under_.DeleteObject();
  // Two pixels larger than the placed rectangle, matching the window size given to SetWindowPos,
  // so the snapshot covers the whole client area OnPaint copies from.
  under_.CreateCompatibleBitmap(screen, rect.Width() + 2, rect.Height() + 2);
  {
    CDC copy;
    copy.CreateCompatibleDC(screen);
    kiv::gdi::ScopedSelect select(copy, &under_);
    copy.BitBlt(0, 0, rect.Width() + 2, rect.Height() + 2, screen, rect.left, rect.top, SRCCOPY);
  }
  ::ReleaseDC(nullptr, screenHandle);

  // The shape: the body (without the shadow's strip) with its anchor, and
  // the shadow, a copy of it moved by the shadow's offset.
  const CSize body(rect.Width() - shadowX, rect.Height() - shadowY);
  // Subtracting the top-left corner turns the screen cursor into window coordinates, which become
  // the anchor's tip.
  BuildBodyRegion(bodyRgn_, body, point - rect.TopLeft(), direction, shown_.styles);
  // Emptied on each show, so a tool without a shadow does not keep the previous tool's shadow
  // region.
  shadowRgn_.DeleteObject();
  CRgn shape;
  // A separate copy is handed to the window, because the system takes ownership of a region given
  // to SetWindowRgn. bodyRgn_ stays with the object for clipping and framing in DrawTooltip.
  shape.CopyRgn(&bodyRgn_);
  if (shadow) {
    shadowRgn_.CopyRgn(&bodyRgn_);
    shadowRgn_.OffsetRgn(shadowX, shadowY);
    shape.CombineRgn(&bodyRgn_, &shadowRgn_, RGN_OR);
  }
  // Shaped before it shows, so the screen never shows it square.
  SetWindowRgn(static_cast<HRGN>(shape.Detach()), FALSE);
  SetWindowPos(nullptr, rect.left, rect.top, rect.Width() + 2, rect.Height() + 2,
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS | SWP_SHOWWINDOW);
  // Since OnEraseBkgnd does nothing, this paint is what draws the snapshot and the tooltip over
  // the new area.
  Invalidate(FALSE);
}

// Each axis tries the requested side, then its mirror, and finally pins the window at 0. For
// example, on a 1024 px screen with the point at x 1000, an anchor margin of 12 and a width of
// 200: below-right gives 988 to 1188 and fails, so it flips to below-left, giving 812 to 1012,
// which fits.
CRect CPPToolTip::Place(CPoint point, CSize size, UINT* direction, CDC* screen) const {
  // Without a DC both limits are 0, so a window of any nonzero size fails every check and ends at
  // the top-left corner.
  const long screenWidth = screen ? screen->GetDeviceCaps(HORZRES) : 0;
  const long screenHeight = screen ? screen->GetDeviceCaps(VERTRES) : 0;
  const long anchorMargin = sizes_[kPPToolTipSizeAnchorMargin];
  // Values above 3 are treated as below-right.
  UINT d = *direction > kPPToolTipBelowRight ? kPPToolTipBelowRight : *direction;
  CRect r;
  auto horizontal = [&](UINT dir) {
    if (ExtendsLeft(dir)) {
      r.right = std::min<long>(point.x + anchorMargin, screenWidth);
      r.left = r.right - size.cx;
    } else {
      r.left = point.x >= anchorMargin ? point.x - anchorMargin : 0;
      r.right = r.left + size.cx;
    }
    return r.left >= 0 && r.right <= screenWidth;
  };
  if (!horizontal(d)) {
    d ^= 1u;  // 0 <-> 1, 2 <-> 3
    if (!horizontal(d)) {
      r.left = 0;
      r.right = size.cx;
    }
  }
  auto vertical = [&](UINT dir) {
    if (OpensAbove(dir)) {
      r.bottom = point.y;
      r.top = point.y - size.cy;
    } else {
      r.top = point.y;
      r.bottom = point.y + size.cy;
    }
    return r.top >= 0 && r.bottom <= screenHeight;
  };
  if (!vertical(d)) {
    d ^= 2u;  // 0 <-> 2, 1 <-> 3
    if (!vertical(d)) {
      r.top = 0;
      r.bottom = size.cy;
    }
  }
  // The body lies shadowX inside the window's right side. Shifting moves the body's right edge
  // back to anchorMargin past the cursor, where BuildBodyRegion places a left-extending anchor.
  if ((shown_.styles & kPPToolTipStyleShadow) && ExtendsLeft(d)) {
    r.OffsetRect(sizes_[kPPToolTipSizeShadowX], sizes_[kPPToolTipSizeShadowY]);
  }
  *direction = d;
  return r;
}

// The body rectangle loses the anchor's height on the side facing the cursor. The triangle's tip
// is the cursor point, and its base lies on that edge, margin to margin+width in from the near
// side. For example, with a 144 px body, a margin of 12 and a width of 10, a left-extending anchor
// spans 132 to 122. The +1 on right and bottom includes the last column and row, since region
// edges there are exclusive.
void CPPToolTip::BuildBodyRegion(CRgn& region, CSize body, CPoint point, UINT direction, UINT styles) const {
  CRect r(0, 0, body.cx, body.cy);
  const int anchorHeight = sizes_[kPPToolTipSizeAnchorHeight];
  if (OpensAbove(direction)) {
    r.bottom -= anchorHeight;
  } else {
    r.top += anchorHeight;
  }
  // Releases the previous show's region before a new one is created into the same object.
  region.DeleteObject();
  if (styles & kPPToolTipStyleRounded) {
    region.CreateRoundRectRgn(r.left, r.top, r.right + 1, r.bottom + 1, sizes_[kPPToolTipSizeCornerX],
                              sizes_[kPPToolTipSizeCornerY]);
  } else {
    region.CreateRectRgn(r.left, r.top, r.right + 1, r.bottom + 1);
  }
  if (styles & kPPToolTipStyleAnchor) {
    const int margin = sizes_[kPPToolTipSizeAnchorMargin];
    const int width = sizes_[kPPToolTipSizeAnchorWidth];
    const LONG edge = OpensAbove(direction) ? r.bottom : r.top;
    POINT triangle[3] = {point, {0, edge}, {0, edge}};
    if (ExtendsLeft(direction)) {
      triangle[1].x = r.right - margin;
      triangle[2].x = r.right - margin - width;
    } else {
      triangle[1].x = r.left + margin;
      triangle[2].x = r.left + margin + width;
    }
    CRgn anchor;
    anchor.CreatePolygonRgn(triangle, 3, ALTERNATE);
    region.CombineRgn(&region, &anchor, RGN_OR);
  }
}

void CPPToolTip::BuildPattern(CSize size, UINT effect, BYTE granularity, int blendPercent, COLORREF blendColor) {
  // Each side is at least 1, so an empty size still yields a bitmap. If creation fails, nothing is
  // filled and the earlier pattern_ is kept.
  if (!pattern_.Create(std::max<LONG>(size.cx, 1), std::max<LONG>(size.cy, 1), 8)) return;
  PPToolTipPattern::FillPalette(pattern_, shown_.beginColor, shown_.middleColor, shown_.endColor);
  // The palette is built from the three colours, then blended toward blendColor by blendPercent,
  // before the pixels are chosen by effect.
  pattern_.BlendPalette(blendColor, blendPercent);
  PPToolTipPattern::FillPixels(pattern_, effect, granularity, random_);
}

void CPPToolTip::FillGradient(CDC* dc, CRect rect, COLORREF from, COLORREF to, BOOL horizontal) {
  if (dc) PPToolTipPattern::FillGradient(*dc, rect, from, to, horizontal != FALSE);
}

// Effects 3 and 4 mirror begin to end and back across the halves, while 5 and 6 run begin to
// middle to end. Values outside 1 to 15 fill with the begin colour. With an odd width such as 101,
// midX is left + 50, so the right half is one column wider.
void CPPToolTip::FillBackground(CDC& dc, const CRect& r) {
  const COLORREF c0 = shown_.beginColor;
  const COLORREF c1 = shown_.middleColor;
  const COLORREF c2 = shown_.endColor;
  const LONG midX = r.left + r.Width() / 2;
  const LONG midY = r.top + r.Height() / 2;
  const CRect leftHalf(r.left, r.top, midX, r.bottom);
  const CRect rightHalf(midX, r.top, r.right, r.bottom);
  const CRect topHalf(r.left, r.top, r.right, midY);
  const CRect bottomHalf(r.left, midY, r.right, r.bottom);
  switch (shown_.effect) {
    case 1: FillGradient(&dc, r, c0, c2, TRUE); break;
    case 2: FillGradient(&dc, r, c0, c2, FALSE); break;
    case 3:
      FillGradient(&dc, leftHalf, c0, c2, TRUE);
      FillGradient(&dc, rightHalf, c2, c0, TRUE);
      break;
    case 4:
      FillGradient(&dc, topHalf, c0, c2, FALSE);
      FillGradient(&dc, bottomHalf, c2, c0, FALSE);
      break;
    case 5:
      FillGradient(&dc, leftHalf, c0, c1, TRUE);
      FillGradient(&dc, rightHalf, c1, c2, TRUE);
      break;
    case 6:
      FillGradient(&dc, topHalf, c0, c1, FALSE);
      FillGradient(&dc, bottomHalf, c1, c2, FALSE);
      break;
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 15: pattern_.Draw(dc.GetSafeHdc(), 0, 0); break;
    default: dc.FillSolidRect(&r, c0); break;
  }
}

// The shadow is drawn before clipping to the body, since it lies outside it. The rectangle is then
// cut by the shadow offsets so the background covers only the body.
void CPPToolTip::DrawTooltip(CDC* dc, CRect rect) {
  if (!dc) return;
  dc->SetBkMode(TRANSPARENT);
  const UINT styles = shown_.styles;
  if (styles & kPPToolTipStyleShadow) {
    // The shadow darkens what lies under the window.
    CBrush shade(colors_[kPPToolTipColorShadow]);
    // R2_MASKPEN ANDs the brush colour with the pixels already there, which are the blitted
    // snapshot, so the shadow darkens them rather than covering them.
    const int oldMix = dc->SetROP2(R2_MASKPEN);
    dc->FillRgn(&shadowRgn_, &shade);
    dc->SetROP2(oldMix);
    rect.right -= sizes_[kPPToolTipSizeShadowX];
    rect.bottom -= sizes_[kPPToolTipSizeShadowY];
  }
  dc->SelectClipRgn(&bodyRgn_);
  FillBackground(*dc, rect);
  CBrush border(colors_[kPPToolTipColorBorder]);
  dc->FrameRgn(&bodyRgn_, &border, sizes_[kPPToolTipSizeBorderX], sizes_[kPPToolTipSizeBorderY]);

  const int marginX = sizes_[kPPToolTipSizeMarginX];
  rect.DeflateRect(marginX, sizes_[kPPToolTipSizeMarginY]);
  // The same anchor strip that BuildBodyRegion leaves off the body, on the side facing the cursor.
  if (OpensAbove(shown_.direction)) {
    rect.bottom -= sizes_[kPPToolTipSizeAnchorHeight];
  } else {
    rect.top += sizes_[kPPToolTipSizeAnchorHeight];
  }
  if (shown_.icon) {
    LONG top = rect.top;
    if (styles & kPPToolTipStyleIconVCenter) {
      top = rect.top + (rect.Height() - iconSize_.cy) / 2;
    } else if (styles & kPPToolTipStyleIconBottom) {
      top = rect.bottom - iconSize_.cy;
    }
    dc->DrawState(CPoint(marginX, top), iconSize_, shown_.icon, DST_ICON | DSS_NORMAL);
    // The text starts past the icon plus one horizontal margin, the same gap PrepareAndShow
    // counted in the content width.
    rect.left += iconSize_.cx + marginX;
  }
  // Bottom is tested first, so when both text bits are set, bottom wins.
  if (styles & kPPToolTipStyleTextBottom) {
    rect.top = rect.bottom - textSize_.cy;
  } else if (styles & kPPToolTipStyleTextVCenter) {
    rect.top += (rect.Height() - textSize_.cy) / 2;
  }
  DrawMarkup(dc, shown_.text, rect, FALSE);
  // Removes the clip so later drawing on this DC is not limited to the body.
  dc->SelectClipRgn(nullptr);
}

// Returning without erasing leaves the previous pixels until OnPaint copies the snapshot over
// them.
BOOL CPPToolTip::OnEraseBkgnd(CDC*) { return FALSE; }  // the paint starts from what lay under it

void CPPToolTip::OnPaint() {
  kiv::PaintBuffered(this, [this](CDC& dc, const CRect& client) {
    if (!IsExistTool(pendingTool_)) return false;  // painted already; the picture stays
    shownTool_ = pendingTool_;
    pendingTool_ = -1;
    // The tooltip's rectangle, a column and a row short of the client, over
    // what lay under the window: it never erases.
    const CRect rect(0, 0, client.Width() - 1, client.Height() - 1);
    if (rect.IsRectEmpty()) return false;
    kiv::gdi::DrawBitmap(dc, under_, 0, 0, client.Width(), client.Height());
    DrawTooltip(&dc, rect);
    return true;
  });
}
