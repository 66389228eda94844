// CAnalysispersonDlg: the investment proposal ("投资建议书") for one stock, a
// modal dialog (template 449, 978 x 648 pixels) in bands down its left
// column: 投资标的 (name, code, industry), 大盘分析 and 行业分析 (state,
// outlook and strategy of the market and of the stock's industry), 基本面
// (holders, the finance comparison with the industry and the market, the
// two grades), 短线 and 中线 (signal, volume-price trend, comment) and
// 风险控制 (the two fixed risk points). The texts come from CResolve over
// the record the advice reply (20000009) gives; the export picture writes
// the proposal as a document for a named client and opens it.
//
// The stock view's 投顾 runs it for a share through the mask: SetStock, then
// DoModal. The first proposal opens the advice table (Data/Pstock/TG.dat)
// unless it is open; every reply's record is stored there, so it stays for
// the next opening. Every rule text (states, outlooks, strategies, comments) is
// written into a text cleared for it, and a code without a rule shows "--"
// there rather than an empty heading.
//
// Threads: OnPacket runs on the network service's I/O thread, bound to the
// dialog's window (a reply after the dialog went is dropped): it decodes
// the record, stores it in the table and posts an owned copy to the dialog
// (WM_KIV_ADVICE_RECORD), which fills its texts on the UI thread.
#pragma once

#include <string>

#include "advisory/export/ProposalDocument.h"
#include "advisory/reports/AdviceReportIds.h"
#include "advisory/reports/ReportDialogBase.h"
#include "data/MapTables.h"
#include "data/TGRecord.h"
#include "net/BlockingSocket.h"
#include "net/KivNetPack.h"
#include "net/NetService.h"
#include "net/StockId.h"
#include "platform/gdi/GdiObject.h"
#include "requests/RequestWindows.h"

class CAnalysispersonDlg : public kiv::ReportDialogBase, public kiv::StockWindow {
 public:
  static constexpr COLORREF kSectionBackground = kBandBackground;
  static constexpr COLORREF kText = 0xCCCCCC;
  static constexpr COLORREF kLabelText = 0x09E4E4;
  static constexpr COLORREF kMedianText = 0x747474;
  static constexpr COLORREF kRed = 0x0000FF;
  static constexpr COLORREF kHeaderText = 0xFFFFFF;
  static constexpr COLORREF kSeparator = 0x555455;
  static constexpr int kSeparatorRight = 1000;
  // The section labels' column, and each section's band from its top to
  // its bottom (the 机构关注 band stays hidden).
  static constexpr int kSectionRight = 90;
  struct Section {
    UINT id;
    int top, bottom;
  };
  static constexpr Section kSections[] = {{kIdcSectionStock, 22, 70},      {kIdcSectionMarket, 71, 151},
                                          {kIdcSectionIndustry, 152, 232}, {kIdcSectionBasics, 233, 388},
                                          {kIdcSectionShort, 389, 454},    {kIdcSectionMid, 455, 580},
                                          {kIdcSectionRisk, 581, 646},     {kIdcSectionRatings, 647, 705}};

  CAnalysispersonDlg(CNetService& service, KivMapTG& table, CWnd* parent = nullptr);
  ~CAnalysispersonDlg() override;

  // ---- kiv::StockWindow ----
  HWND WindowHandle() const override { return m_hWnd; }
  kiv::CKivBlockingSocket& BlockingSocket() override { return socket_; }
  PacketHandler ReplyHandler() override;
  StockId CurrentStock() const override { return stock_; }

  // The advice reply (I/O thread): true for other types, false when the
  // reply lacks its two groups.
  bool OnPacket(KivNetPack& reply, const uint32_t& type, const uint32_t& extra);

  // The texts shown, as the export writes them (UI thread).
  const kiv::ProposalTexts& Texts() const { return texts_; }
  // The proposal of the texts shown.
  void ExportToWord() override;

 protected:
  BOOL OnInitDialog() override;
  void OnPaint() override;
  HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) override;
  // WM_KIV_ADVICE_RECORD.
  LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  // Fills the texts and controls from a record (UI thread).
  void OnRecordReady(const TGRecord& record);
  void PlaceSections();
  CRect ItemRect(UINT id) const;
  // The band of a section right of a label, from the label's top to the
  // section's bottom.
  CRect TextArea(UINT labelId, int sectionBottom) const;
  // A state text at the value column: all but its state name in the text
  // colour, the state name after it in bold red.
  void DrawState(CDC& dc, UINT labelId, const std::string& state);

  CNetService& service_;
  KivMapTG& table_;
  kiv::CKivBlockingSocket socket_;
  CFont sectionFont_;  // the left column's section labels
  CFont boldFont_;     // the state names
  CFont textFont_;     // labels, values and the painted texts
  CFont headerFont_;   // 1011, name and code

  kiv::ProposalTexts texts_;
};
