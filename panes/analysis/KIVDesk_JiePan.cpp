/*
 * Shows one stock's commentary text, word-wrapped under a title band. Each SetStock sends a
 * request and re-arms the plain request timer. A change to a different stock first clears the kept
 * text, so the left stock's words never show under the new one. A reply is decoded off the lock,
 * then stored together with the reply flag under the write lock, unless it is late.
 */
#include "panes/analysis/KIVDesk_JiePan.h"

#include "net/DataTypes.h"
#include "panes/analysis/AnalysisIds.h"
#include "panes/common/PaneDrawing.h"
#include "panes/common/PaneIds.h"
#include "panes/model/AnalysisDecoders.h"
#include "platform/gdi/BitmapBlit.h"
#include "requests/RequestProcedures.h"
#include "shell/look/KivUiTheme.h"

using namespace kiv;  // NOLINT: the panes' vocabulary

namespace {
constexpr char kCommentaryTitle[] = "个股解盘";
}  // namespace

CKIVDesk_JiePan::CKIVDesk_JiePan(const QuotePaneServices& services, UINT titleBitmapId)
    : TitledPane(services, {kCommentaryRequestTimer, TimerForm::kPlain, kPaneRequestMs}, FALSE, titleBitmapId) {}

CKIVDesk_JiePan::~CKIVDesk_JiePan() { DestroyWindow(); }

void CKIVDesk_JiePan::SetStock(StockId stock) {
  // Taken before TakeStock, so it compares the new stock with the one being left.
  const bool another = ChangesStock(stock);
  if (!TakeStock(stock)) return;
  // For the same stock the old text stays on screen while the new request goes out.
  if (another) {
    {
      ScopedWriteLock write(&lock_);
      hasReply_ = false;
      text_.clear();
    }
    Invalidate(TRUE);
  }
  StopRequestTimer();
  Request();
  ArmRequestTimer(kPaneRequestMs);
}

void CKIVDesk_JiePan::Request() {
  if (Services().net) RequestJiePanData(this, *Services().net);
}

bool CKIVDesk_JiePan::OnReply(KivNetPack& reply, const uint32_t& type, const uint32_t&, StockId asked) {
  if (type != DT_JIEPAN) return true;
  KivNetPack group;
  // A DT_JIEPAN reply without its commentary group is the only one refused.
  if (!reply.GetPack(group, kGroupCommentary, 0)) return false;
  std::string text;
  const bool decoded = DecodeCommentaryText(group, text);
  {
    ScopedWriteLock write(&lock_);
    if (Late(asked)) return true;  // the pane has moved on
    // A reply that fails to decode still replaces the text: it leaves an empty string and the
    // no-data text, never the previous commentary.
    hasReply_ = decoded;
    text_ = decoded ? std::move(text) : std::string();
  }
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
  return true;
}

bool CKIVDesk_JiePan::HasCommentary() {
  OldReadLock read(&lock_);
  return hasReply_;
}

std::string CKIVDesk_JiePan::CommentaryText() {
  OldReadLock read(&lock_);
  return text_;
}

bool CKIVDesk_JiePan::Draw(CDC& dc, const CRect& client) {
  const KivUiTheme& theme = UiTheme();
  dc.FillSolidRect(&client, theme.clrBack);
  // Without the title bitmap only the background is painted.
  if (!LoadTitle()) return true;
  const int H = DrawTitleBand(dc, Title(), client);
  gdi::ScopedSelect font(dc, &Font());
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(theme.clrText);
  const int L = client.left, T = client.top, R = client.right, B = client.bottom;
  const int titleY = T + (H - dc.GetTextExtent(kCommentaryTitle).cy) / 2;
  dc.TextOut(L + 9, titleY, kCommentaryTitle);
  {
    OldReadLock read(&lock_);
    if (!hasReply_) {
      dc.TextOut(L + 9, titleY + H, kNoDataText);
    } else {
      // The text box runs from one band below the title to 5 pixels above the bottom, 9 pixels in
      // from each side.
      CRect text(L + 9, titleY + H, R - 9, B - 5);
      dc.DrawText(text_, &text, DT_WORDBREAK);
    }
  }
  DrawPaneFrame(dc, client, theme.clrGrid);
  return true;
}
