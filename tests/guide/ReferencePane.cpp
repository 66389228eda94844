/*
 * Keeps the last price of the pane's stock under lock_. SetStock clears it on a change of stock
 * and asks at once. OnReply stores it from a decoded book reply unless that reply was for an
 * earlier stock. Draw paints it, and the base's timer asks again every kReferencePanePeriodMs.
 */
#include "tests/guide/ReferencePane.h"

#include "data/BS5Record.h"
#include "net/DataTypes.h"
#include "panes/common/PaneDrawing.h"
#include "panes/model/QuoteDecoders.h"
#include "panes/model/QuoteTexts.h"
#include "requests/RequestProcedures.h"
#include "shell/look/KivUiTheme.h"
#include "tests/guide/ReferenceIds.h"

namespace kiv {

ReferencePane::ReferencePane(const QuotePaneServices& services)
    : StockPane(services, {kReferencePaneTimer, TimerForm::kPlain, kReferencePanePeriodMs}, FALSE, true) {}

ReferencePane::~ReferencePane() { DestroyWindow(); }

void ReferencePane::SetStock(StockId stock) {
  const bool another = ChangesStock(stock);
  if (!TakeStock(stock)) return;
  if (another) {
    {
      ScopedWriteLock write(&lock_);
      price_ = 0;
    }
    Invalidate(TRUE);
  }
  // The timer is re-armed after the immediate request, so the next one comes a full period later.
  StopRequestTimer();
  Request();
  ArmRequestTimer(kReferencePanePeriodMs);
}

void ReferencePane::Request() {
  if (Services().net) RequestBS5Quote(this, *Services().net);
}

bool ReferencePane::OnReply(KivNetPack& reply, const uint32_t& type, const uint32_t&, StockId asked) {
  // Replies of other types are accepted and ignored; only an undecodable quote returns false.
  if (type != DT_QUOTE) return true;
  BS5Record record;
  if (!DecodeBookReply(reply, record)) return false;
  {
    ScopedWriteLock write(&lock_);
    if (Late(asked)) return true;  // the pane has moved on
    price_ = record.last;
  }
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
  return true;
}

int32_t ReferencePane::ShownPrice() {
  OldReadLock read(&lock_);
  return price_;
}

bool ReferencePane::Draw(CDC& dc, const CRect& client) {
  const KivUiTheme& theme = UiTheme();
  dc.FillSolidRect(&client, theme.clrBack);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(theme.clrText);
  {
    OldReadLock read(&lock_);
    // A price of 0 means no reply yet and shows kReferencePaneNoPrice.
    dc.TextOut(client.left + 9, client.top + 5, price_ == 0 ? kReferencePaneNoPrice : PriceText(price_, 2));
  }
  DrawPaneFrame(dc, client, theme.clrGrid);
  return true;
}

}  // namespace kiv
