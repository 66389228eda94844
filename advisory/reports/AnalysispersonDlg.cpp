/*
 * Builds the investment proposal dialog from one stock's advice record. OnInitDialog sizes the
 * controls and sets their fonts, hides the ratings band, opens the shared advice table if needed
 * and sends the request. OnPacket runs on the I/O thread: it decodes a TGRecord, stores it in the
 * table and posts an owned copy, which OnMessage adopts and OnRecordReady turns into texts_ and
 * control texts. OnPaint draws the separators, three wrapped texts and two state lines from
 * texts_, and ExportToWord writes the same texts with the current Beijing time. texts_ is touched
 * only on the UI thread, so it needs no lock.
 */
#include "advisory/reports/AnalysispersonDlg.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <memory>

#include "advisory/export/ReportTexts.h"
#include "advisory/model/AdviceReply.h"
#include "advisory/model/GenreFinan.h"
#include "advisory/model/Resolve.h"
#include "advisory/reports/AdviceReportIds.h"
#include "advisory/reports/ReportDialogs.h"
#include "advisory/reports/WrappedText.h"
#include "net/BindAlive.h"
#include "net/DataTypes.h"
#include "platform/core/PaintBuffered.h"
#include "platform/gdi/Canvas.h"
#include "platform/post/Posting.h"
#include "platform/sys/BeijingTime.h"
#include "requests/RequestProcedures.h"

namespace {

// The painted texts: a gap of 3 between lines and no margins.
constexpr kiv::WrappedTextLayout kProposalTextLayout{3, 0, 0};

// Where each finance row's three values sit among the record's 28 values:
// the stock's, the industry column's and the market column's.
struct FinanceSource {
  // Indices into r.industry.finance; percent is passed to FinanceFigureText for all three values
  // of the row.
  int stock, industry, market;
  bool percent;
};
// Rows follow the dialog's order, not the record's: row 0 reads the stock from 10, the industry
// from 12 and the market from 11, and the last two rows take 25 to 27, then 22 to 24. Only the
// first four rows are percentages.
constexpr FinanceSource kFinanceSources[kiv::kFinanceRows] = {
    {10, 12, 11, true},   // 毛利率
    {13, 14, 15, true},   // 净利率
    {16, 17, 18, true},   // 主营收入增长率
    {19, 20, 21, true},   // 净利润增长率
    {25, 26, 27, false},  // 市盈率
    {22, 23, 24, false},  // 市净率
};

std::string Decimal(long long value) { return std::to_string(value); }

// A record's text field, NUL-terminated within its bytes.
template <size_t N>
std::string TextOf(const char (&field)[N]) {
  // strnlen stops at N, so a field filling all its bytes without a terminator yields exactly N
  // characters.
  return std::string(field, strnlen(field, N));
}

// A linear scan; the lists are short and are consulted only when a control is coloured.
bool IsOneOf(UINT id, std::initializer_list<UINT> ids) {
  for (UINT candidate : ids) {
    if (candidate == id) return true;
  }
  return false;
}

// The same scan over one of the six-entry finance id arrays.
bool InArray(UINT id, const UINT (&ids)[6]) {
  for (UINT candidate : ids) {
    if (candidate == id) return true;
  }
  return false;
}

}  // namespace

// The advice table is held by reference, not owned.
CAnalysispersonDlg::CAnalysispersonDlg(CNetService& service, KivMapTG& table, CWnd* parent)
    : ReportDialogBase(
          {kIddProposal, kIdbProposalBackground, kIdcProposalClose, kIdcProposalExport, kIdbReportExportReport},
          parent),
      service_(service),
      table_(table) {}

CAnalysispersonDlg::~CAnalysispersonDlg() = default;

PacketHandler CAnalysispersonDlg::ReplyHandler() { return kiv::BindAlive(this, &CAnalysispersonDlg::OnPacket); }

BOOL CAnalysispersonDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (!InitReport()) return FALSE;
  // Moves the dialog to 200,100 without resizing, then centres it.
  SetWindowPos(nullptr, 200, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  CenterWindow();
  // The advice table keeps every record served, for the next opening.
  if (!table_.IsOpen()) table_.Load(MapTablePath(kTGFile), kTGMapping);

  sectionFont_.CreateFont(15, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, FF_SWISS, "宋体");
  boldFont_.CreateFont(13, 0, 0, 0, FW_EXTRABOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, FF_SWISS, "宋体");
  textFont_.CreateFont(13, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, FF_SWISS, "宋体");
  headerFont_.CreateFont(18, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, FF_SWISS, "宋体");
  // Every child gets the text font first. The header and, in PlaceSections, the section labels are
  // switched afterwards, so this loop must stay before them or it would undo their fonts.
  for (CWnd* child = GetWindow(GW_CHILD); child != nullptr; child = child->GetWindow(GW_HWNDNEXT)) {
    kiv::SetItemFont(child, textFont_);
  }
  if (CWnd* header = GetDlgItem(kIdcProposalHeader)) kiv::SetItemFont(header, headerFont_);
  PlaceSections();

  // The institutions' ratings are not served: their band stays hidden.
  for (UINT id : {kIdcSectionRatings, kIdcRatingsCaption}) {
    if (CWnd* item = GetDlgItem(static_cast<int>(id))) item->ShowWindow(SW_HIDE);
  }
  // Hides the five rating labels and five counts, ids 5465 through 5474, one id at a time; ids
  // missing from the template are skipped.
  for (UINT id = kIdcRatingFirst; id <= kIdcRatingLast; ++id) {
    if (CWnd* item = GetDlgItem(static_cast<int>(id))) item->ShowWindow(SW_HIDE);
  }
  // The two risk points are fixed texts, set once here; no reply changes them.
  SetDlgItemText(kIdcShortRisk, kiv::kShortRiskText);
  SetDlgItemText(kIdcMidRisk, kiv::kMidRiskText);
  Invalidate();
  // The request is sent last so the reply's post finds a window whose controls are ready.
  kiv::RequestAnalysisPerson(this, service_);
  return TRUE;
}

void CAnalysispersonDlg::PlaceSections() {
  for (const Section& section : kSections) {
    if (CWnd* label = GetDlgItem(static_cast<int>(section.id))) {
      // Heights include both ends: the 投资标的 band from 22 to 70 gives a label 49 pixels high,
      // placed at x 0 and 90 wide.
      label->MoveWindow(0, section.top, kSectionRight, section.bottom - section.top + 1);
      kiv::SetItemFont(label, sectionFont_);
    }
  }
}

bool CAnalysispersonDlg::OnPacket(KivNetPack& reply, const uint32_t& type, const uint32_t&) {
  // Other reply types are ignored and reported as handled.
  if (type != DT_STOCK_ANALYSIS) return true;
  auto record = std::make_unique<TGRecord>();
  // A reply that fails to decode returns false and stores nothing.
  if (!kiv::DecodeAdviceRecord(reply, record.get())) return false;
  // The record is stored under its stock key before posting, so it reaches the table even if the
  // dialog is gone by the time the message would arrive.
  TGTableRecord stored{};
  stored.key = record->stock;
  stored.record = *record;
  table_.Put(stored);
  // The dialog fills itself on its own thread; the copy is freed if it has
  // gone meanwhile.
  kiv::PostOwned(m_hWnd, WM_KIV_ADVICE_RECORD, std::move(record), 0);
  return true;
}

LRESULT CAnalysispersonDlg::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_KIV_ADVICE_RECORD) {
    // Takes back ownership of the posted record; the unique_ptr frees it once the texts are
    // filled.
    std::unique_ptr<TGRecord> record = kiv::AdoptPosted<TGRecord>(wParam);
    if (record) OnRecordReady(*record);
    return 0;
  }
  return ReportDialogBase::OnMessage(msg, wParam, lParam);
}

void CAnalysispersonDlg::OnRecordReady(const TGRecord& r) {
  const CResolve resolve;
  kiv::ProposalTexts t;
  const AdviceCode market = static_cast<AdviceCode>(r.marketAdvice);
  const AdviceCode industry = static_cast<AdviceCode>(r.industry.industryAdvice);
  const AdviceCode stock = static_cast<AdviceCode>(r.stockAdvice);
  t.name = TextOf(r.name);
  char code[16];
  // The code is zero-padded to six digits, so a StockCode of 600 gives "000600"; the 16-byte
  // buffer holds any unsigned value.
  std::snprintf(code, sizeof code, "%06u", static_cast<unsigned>(StockCode(r.stock)));
  t.code = code;
  t.header = kiv::ProposalHeader(t.name, static_cast<int>(StockCode(r.stock)));
  t.industryName = TextOf(r.industry.industryName);
  // Every rule text into a fresh text: a code without a rule shows a dash.
  kiv::TextOrDash(t.indexState, [&](std::string& out) { return resolve.GetIndexState(out, market, r.marketIndex); });
  kiv::TextOrDash(t.marketForecast, [&](std::string& out) { return resolve.GetMarketForecast(out, market); });
  kiv::TextOrDash(t.marketStrategy, [&](std::string& out) { return resolve.GetMarketStrategy(out, market); });
  kiv::TextOrDash(t.industryState,
                  [&](std::string& out) { return resolve.GetIndustryState(out, industry, t.industryName); });
  kiv::TextOrDash(t.industryForecast, [&](std::string& out) { return resolve.GetIndustryForecast(out, industry); });
  kiv::TextOrDash(t.industryStrategy, [&](std::string& out) { return resolve.GetIndustryStrategy(out, industry); });
  t.changeText = TextOf(r.changeText);
  t.concentrationText = TextOf(r.concentrationText);
  t.accounts = Decimal(r.accounts);
  t.averageShares = Decimal(r.averageShares);
  // Grades, signals and volume-price texts are written directly rather than through TextOrDash, so
  // they get no dash fallback.
  resolve.GetStockGrade(t.stockGrade, r.grade);
  GradeCode industryGrade = 0;
  // The industry grade code starts at 0 and is computed from the industry's finance values before
  // it is resolved to text.
  CResolve::ComputeGradeCode(kiv::GenreFinanOf(r.industry), industryGrade);
  resolve.GetIndustryGrade(t.industryGrade, industryGrade);
  // Each row reads three values chosen by kFinanceSources; row 0, for example, reads finance[10]
  // for the stock, [12] for the industry and [11] for the market, all as percentages.
  for (int row = 0; row < kiv::kFinanceRows; ++row) {
    const FinanceSource& source = kFinanceSources[row];
    t.stockFinance[row] = kiv::FinanceFigureText(r.industry.finance[source.stock], source.percent);
    t.industryFinance[row] = kiv::FinanceFigureText(r.industry.finance[source.industry], source.percent);
    t.marketFinance[row] = kiv::FinanceFigureText(r.industry.finance[source.market], source.percent);
  }
  // The short-line texts stay local: they reach only the controls below and are not kept in
  // texts_.
  std::string shortState, shortTrend, shortComment;
  resolve.GetShortSignalText(shortState, stock);
  resolve.GetShortVolumePrice(shortTrend, stock);
  kiv::TextOrDash(shortComment, [&](std::string& out) { return resolve.GetShortComment(out, stock); });
  resolve.GetMidSignalText(t.midSignal, stock);
  resolve.GetMidVolumePrice(t.midVolumePrice, stock);
  kiv::TextOrDash(t.midComment, [&](std::string& out) { return resolve.GetMidComment(out, stock); });
  // texts_ is replaced as a whole and every control below reads from it, so the controls, the
  // painted texts and a later export agree.
  texts_ = std::move(t);

  SetDlgItemText(kIdcProposalHeader, texts_.header.c_str());
  SetDlgItemText(kIdcMarketForecast, texts_.marketForecast.c_str());
  SetDlgItemText(kIdcIndustryForecast, texts_.industryForecast.c_str());
  SetDlgItemText(kIdcStockGrade, texts_.stockGrade.c_str());
  SetDlgItemText(kIdcIndustryName, texts_.industryName.c_str());
  SetDlgItemText(kIdcIndustryGrade, texts_.industryGrade.c_str());
  SetDlgItemText(kIdcAccounts, texts_.accounts.c_str());
  SetDlgItemText(kIdcAverageShares, texts_.averageShares.c_str());
  SetDlgItemText(kIdcChangeText, texts_.changeText.c_str());
  SetDlgItemText(kIdcConcentration, texts_.concentrationText.c_str());
  for (int row = 0; row < kiv::kFinanceRows; ++row) {
    SetDlgItemText(kIdcFinanceStock[row], texts_.stockFinance[row].c_str());
    SetDlgItemText(kIdcFinanceIndustry[row], texts_.industryFinance[row].c_str());
    SetDlgItemText(kIdcFinanceMarket[row], texts_.marketFinance[row].c_str());
  }
  SetDlgItemText(kIdcShortState, shortState.c_str());
  SetDlgItemText(kIdcShortTrend, shortTrend.c_str());
  SetDlgItemText(kIdcShortComment, shortComment.c_str());
  SetDlgItemText(kIdcMidState, texts_.midSignal.c_str());
  SetDlgItemText(kIdcMidTrend, texts_.midVolumePrice.c_str());
  // The five rating counts go to ids 5470 to 5474 even though those controls stay hidden.
  for (int i = 0; i < 5; ++i) {
    SetDlgItemText(static_cast<int>(kIdcRatingCountFirst) + i, Decimal(r.ratings[i]).c_str());
  }
  // Repaints the strategies, the mid comment and the state lines, which are drawn rather than held
  // in controls.
  Invalidate();
}

CRect CAnalysispersonDlg::ItemRect(UINT id) const {
  CRect rect;
  if (CWnd* item = GetDlgItem(static_cast<int>(id))) {
    item->GetWindowRect(&rect);
    ScreenToClient(&rect);
  }
  return rect;
}

CRect CAnalysispersonDlg::TextArea(UINT labelId, int sectionBottom) const {
  const CRect label = ItemRect(labelId);
  // Every painted area takes the horizontal extent of the market forecast control, so all wrapped
  // texts line up in one value column.
  const CRect values = ItemRect(kIdcMarketForecast);
  return CRect(values.left, label.top, values.right, sectionBottom);
}

void CAnalysispersonDlg::DrawState(CDC& dc, UINT labelId, const std::string& state) {
  const CRect label = ItemRect(labelId);
  const int x = ItemRect(kIdcMarketForecast).left;
  // Only a text that ends in a state name has one to set apart.
  const size_t plain = kiv::EndsInStateName(state) ? state.size() - kiv::kStateNameBytes : state.size();
  dc.SetTextColor(kText);
  dc.TextOut(x, label.top, state.data(), static_cast<int>(plain));
  // Without a state name, plain equals the size, so the whole text is already drawn and the
  // function returns.
  if (plain == state.size()) return;
  // The lead is measured in the font the caller selected (textFont_ in OnPaint), so the bold name
  // starts right after it; ScopedSelect restores the font on return.
  const CSize lead = dc.GetTextExtent(state.data(), static_cast<int>(plain));
  kiv::gdi::ScopedSelect bold(dc, &boldFont_);
  dc.SetTextColor(kRed);
  dc.TextOut(x + static_cast<int>(lead.cx), label.top, state.data() + plain, static_cast<int>(kiv::kStateNameBytes));
}

void CAnalysispersonDlg::OnPaint() {
  // Reads texts_ directly: replies reach it only through the UI-thread message, so painting and
  // filling never overlap.
  kiv::PaintBuffered(this, [&](CDC& dc, const CRect& client) {
    DrawBackdrop(dc, client);
    dc.SetBkMode(TRANSPARENT);
    {
      CPen separator(PS_SOLID, 1, kSeparator);
      kiv::gdi::ScopedSelect pen(dc, &separator);
      for (const Section& section : kSections) {
        if (section.id == kIdcSectionRatings) continue;  // hidden
        dc.MoveTo(0, section.bottom);
        dc.LineTo(kSeparatorRight, section.bottom);
      }
    }
    kiv::gdi::ScopedSelect font(dc, &textFont_);
    dc.SetTextColor(kText);
    // Each wrapped text fills from its label's top to its section's bottom: 151 for the market,
    // 232 for the industry and 580 for the mid band.
    kiv::DrawWrappedText(kProposalTextLayout, TextArea(kIdcMarketStrategyLabel, kSections[1].bottom),
                         texts_.marketStrategy, dc, kiv::WrappedTextPlacement::kTop);
    kiv::DrawWrappedText(kProposalTextLayout, TextArea(kIdcIndustryStrategyLabel, kSections[2].bottom),
                         texts_.industryStrategy, dc, kiv::WrappedTextPlacement::kTop);
    kiv::DrawWrappedText(kProposalTextLayout, TextArea(kIdcMidCommentLabel, kSections[5].bottom), texts_.midComment, dc,
                         kiv::WrappedTextPlacement::kTop);
    // The state lines are drawn last, over the backdrop, at their labels' tops.
    DrawState(dc, kIdcMarketStateLabel, texts_.indexState);
    DrawState(dc, kIdcIndustryStateLabel, texts_.industryState);
  });
}

HBRUSH CAnalysispersonDlg::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
  const UINT id = wnd != nullptr ? static_cast<UINT>(wnd->GetDlgCtrlID()) : 0;
  // Order matters: section labels are checked first and take the band brush; every other control
  // gets the dialog brush, with its text colour chosen below.
  for (const Section& section : kSections) {
    if (id == section.id) {
      dc->SetTextColor(kText);
      dc->SetBkColor(kSectionBackground);
      return bandBackground_;
    }
  }
  // The hidden rating ids share the band look, should they be shown.
  if (id >= kIdcRatingFirst && id <= kIdcRatingLast) {
    dc->SetTextColor(kText);
    dc->SetBkColor(kSectionBackground);
    return bandBackground_;
  }
  dc->SetBkColor(kBackground);
  if (id == kIdcProposalHeader) {
    dc->SetTextColor(kHeaderText);
  } else if (id == kIdcMidState || id == kIdcShortState) {
    dc->SetTextColor(kRed);
  } else if (InArray(id, kIdcFinanceIndustryLabel) || InArray(id, kIdcFinanceMarketLabel)) {
    dc->SetTextColor(kMedianText);
  } else if (InArray(id, kIdcFinanceRowLabel) || IsOneOf(id, {kIdcMarketStateLabel,      kIdcMarketForecastLabel,
                                                              kIdcMarketStrategyLabel,   kIdcIndustryNameLabel,
                                                              kIdcIndustryStateLabel,    kIdcIndustryForecastLabel,
                                                              kIdcIndustryStrategyLabel, kIdcMidCommentLabel,
                                                              kIdcHoldersLabel,          kIdcAverageSharesLabel,
                                                              kIdcChangeLabel,           kIdcConcentrationLabel,
                                                              kIdcStockGradeLabel,       kIdcShortStateLabel,
                                                              kIdcMidStateLabel,         kIdcShortRiskLabel,
                                                              kIdcMidRiskLabel,          kIdcIndustryGradeLabel,
                                                              kIdcShortTrendLabel,       kIdcShortCommentLabel,
                                                              kIdcMidTrendLabel,         kIdcRiskLabel})) {
    dc->SetTextColor(kLabelText);
  } else {
    dc->SetTextColor(kText);
  }
  return background_;
}

void CAnalysispersonDlg::ExportToWord() {
  auto office = std::make_unique<CWordOffice>();
  // Reads texts_ directly, since both run on the UI thread, and stamps the document with the
  // current Beijing time.
  kiv::BuildProposalDocument(texts_, kiv::BeijingNow(), office.get());
  StartExport(std::move(office));
}
