// CKIVDesk_Tick: the intraday time-share chart of one stock: the price
// line and (for shares) the average line of every minute against the
// previous close, the minute volume bars, price, percentage and time axes,
// value tags that follow the mouse, and on a click or the view's arrow
// keys a cross-hair with an information box. The view makes it wide as
// "BlockTick"; the side dialog narrow as "TickData_Small".
//
// Replies (20000010, or the market-50 text fetched on a worker) go into the
// tick table under the stock they name; the painter copies its stock's
// record at every paint. The base layer (grid, axes, lines) is kept and
// drawn again only when the record, the size or the stock changed; the
// overlay (tags, cross-hair) goes over a copy of it. It asks at SetStock,
// half a second later, then every five seconds, shown or not.
//
// Threads: UI thread; OnReply on the network I/O thread, touching only
// the table and the invalidation. Mouse input is its own (no HTTRANSPARENT).
#pragma once

#include <vector>

#include "panes/common/StockPane.h"
#include "panes/model/QuoteTexts.h"

class CKIVDesk_Tick : public kiv::StockPane {
 public:
  CKIVDesk_Tick(const kiv::QuotePaneServices& services, BOOL wide);
  ~CKIVDesk_Tick() override;

  void SetStock(StockId stock) override;

  // For tests: the chart rectangle, the cross-hair, how many times the
  // base layer was drawn and the entries of the record last painted.
  CRect ChartRect() const { return chart_; }
  int ShownEntries() const { return Count(); }
  bool CrosshairOn() const { return crosshair_; }
  int BaseDraws() const { return baseDraws_; }

 protected:
  bool OnReply(KivNetPack& reply, const uint32_t& type, const uint32_t& extra, StockId asked) override;
  void Request() override;
  void OnFetched(const std::string& body) override;
  // The base (drawn again when it changed) with the overlay over it.
  bool Draw(CDC& dc, const CRect& client) override;
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnShowWindow(BOOL show, UINT status) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  // A paint's fresh copy of the stock's record.
  void TakeRecord();
  // The picture kept between paints, in its sections: the caption (only
  // with a record), the grid and time labels, the price and volume scales
  // and the curves with the volume bars (with a record, band_ scaled).
  void DrawBase(CDC& dc, const CRect& client);
  void DrawCaption(CDC& dc, int x, int right);
  void DrawGrid(CDC& dc, int parts);
  void DrawScales(CDC& dc, int parts, int textHeight);
  void DrawCurves(CDC& dc);
  void DrawOverlay(CDC& dc, const CRect& client);
  void DrawInfoBox(CDC& dc, const CRect& client, int slot);
  LRESULT StepCrosshair(bool left);
  int Count() const;
  const TickEntry* Entries() const;
  int32_t PreviousClose() const;
  int PriceY(int32_t price, int span) const;

  const BOOL wide_;
  CFont font_;
  std::vector<unsigned char> held_;  // the last painted record (head and entries)
  std::vector<TickEntry> entries_;   // its entries, copied out of held_
  kiv::gdi::KeptCanvas base_;
  bool baseValid_ = false;
  StockId baseStock_ = 0;
  int baseDraws_ = 0;
  uint32_t fastPoll_ = 0;
  bool painted_ = false;
  CRect chart_;
  int third_ = 0;
  int closeLine_ = 0;
  int border_ = 0;
  kiv::TickBand band_;
  CPoint mouse_{-1, -1};
  // The tags follow a pointer seen over this stock's chart (or the keys'
  // crosshair): a newly opened stock shows none from where the pointer was.
  bool mouseSeen_ = false;
  bool crosshair_ = false;
};
