// CAnalysisallDlg: the current service plan for client advisers, a modal
// dialog (template 448, 600 x 390 pixels) over one index: its market state
// ("目前上证指数处于强牛市", in red; an index beyond the resolver's four by
// the name its reply gives, "目前沪深300处于强牛市"), the outlook (后市预测), the strategy
// (投资策略) and the service plan (服务策略), composed by CResolve from the
// index's AdviceCode that the advice reply (20000009) carries. The export
// picture writes the same as a document ("当前服务计划书") and opens it.
//
// The stock view's 投顾 runs it for an index through the mask: SetStock,
// then DoModal. The request goes out in OnInitDialog; the texts are empty
// until the reply comes and are painted again then. Every lookup writes into
// a text cleared for it, and a state code without a rule shows "--" there
// rather than an empty heading or an earlier text.
//
// Threads: OnPacket runs on the network service's I/O thread, bound to the
// dialog's window (a reply after the dialog went is dropped); it writes the
// texts under the dialog's lock and posts WM_KIV_PLAN_TEXTS, on which the
// UI thread gives the state control its text. Everything else is UI thread.
#pragma once

#include <string>

#include "advisory/reports/ReportDialogBase.h"
#include "net/BlockingSocket.h"
#include "net/KivNetPack.h"
#include "net/KivRWLock.h"
#include "net/NetService.h"
#include "net/StockId.h"
#include "platform/gdi/GdiObject.h"
#include "platform/sys/ThreadSafety.h"
#include "requests/RequestWindows.h"

class CAnalysisallDlg : public kiv::ReportDialogBase, public kiv::StockWindow {
 public:
  static constexpr COLORREF kLabelBackground = kBandBackground;
  static constexpr COLORREF kText = 0xCCCCCC;
  static constexpr COLORREF kStateColour = 0x0000FF;
  static constexpr COLORREF kSeparator = 0x555455;
  static constexpr int kSeparatorRight = 1000;

  explicit CAnalysisallDlg(CNetService& service, CWnd* parent = nullptr);
  ~CAnalysisallDlg() override;

  // ---- kiv::StockWindow ----
  HWND WindowHandle() const override { return m_hWnd; }
  kiv::CKivBlockingSocket& BlockingSocket() override { return socket_; }
  PacketHandler ReplyHandler() override;
  StockId CurrentStock() const override { return stock_; }

  // The advice reply (I/O thread): true for every type but a 20000009
  // reply without its group.
  bool OnPacket(KivNetPack& reply, const uint32_t& type, const uint32_t& extra);

  // What the dialog holds and shows (any thread; copies under the lock).
  struct Texts {
    std::string state, longTrend, midTrend, trendCross, volumeCross, volumePrice;
    std::string forecast, strategy, servicePlan;
  };
  Texts CurrentTexts() const;
  // The document of the texts shown.
  void ExportToWord() override;

 protected:
  BOOL OnInitDialog() override;
  void OnPaint() override;
  HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) override;
  // WM_KIV_PLAN_TEXTS.
  LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  // The band right of a label, between its separator lines.
  CRect TextBand(UINT labelId) const;

  CNetService& service_;
  kiv::CKivBlockingSocket socket_;
  CFont labelFont_;
  CFont stateFont_;
  CFont textFont_;

  mutable CKivRWLock lock_;
  Texts texts_ KIV_GUARDED_BY(lock_);
};
