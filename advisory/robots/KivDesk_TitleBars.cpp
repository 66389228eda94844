/*
 * Paints a caption strip in this order: an optional background fill, the caption skin stretched
 * along the top, the caption text centred on the skin's height, and two vertical frame lines whose
 * x positions come from signed offsets.
 */
#include "advisory/robots/KivDesk_TitleBars.h"

#include "advisory/robots/RobotIds.h"
#include "platform/gdi/BitmapBlit.h"
#include "platform/gdi/Canvas.h"
#include "shell/look/KivUiTheme.h"

namespace kiv::robots {

RobotTitleBar::RobotTitleBar(const char* caption, bool fillsBackground, int line1, int line2)
    : caption_(caption), fills_(fillsBackground), line1_(line1), line2_(line2) {}

RobotTitleBar::~RobotTitleBar() { DestroyWindow(); }

void RobotTitleBar::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  font_.DeleteObject();
  font_.CreateFontIndirect(&UiTheme().lfSmall);
  Invalidate(TRUE);
}

void RobotTitleBar::Draw(CDC& dc, const CRect& client) {
  const KivUiTheme& theme = UiTheme();
  if (fills_) dc.FillSolidRect(&client, theme.clrBack);
  // The skin loads on the first draw. If loading fails, the strip draws nothing beyond the fill,
  // and the next draw tries again.
  if (!skin_.GetSafeHandle()) {
    if (!skin_.LoadBitmap(kIdbRobotCaption)) return;
    BITMAP info{};
    skin_.GetBitmap(&info);
    skinHeight_ = info.bmHeight;
  }
  // The skin's first column along the top, as high as the skin only.
  gdi::StretchBitmap(dc, skin_, CRect(client.left, client.top, client.right, client.top + skinHeight_), 1);
  {
    gdi::ScopedSelect font(dc, font_.GetSafeHandle() ? &font_ : nullptr);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(theme.clrText);
    const int th = dc.GetTextExtent(caption_).cy;
    dc.TextOut(client.left + 9, client.top + (skinHeight_ - th) / 2, caption_);
  }
  for (int offset : {line1_, line2_}) {
    // A negative offset counts from the right, so -1 on a client with right 200 gives x 199, the
    // last column. An offset of 0 or 1 counts from the left.
    const int x = offset >= 0 ? client.left + offset : client.right + offset;
    // Lines stop two pixels above the bottom.
    DrawRobotLine(dc, x, client.top, x, client.bottom - 2, 1, theme.clrGrid);
  }
}

}  // namespace kiv::robots
