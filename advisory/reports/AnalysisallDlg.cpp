/*
 * Builds the service plan dialog's texts from one index's advice reply and shows them.
 * OnInitDialog creates the fonts and sends the request. OnPacket runs on the I/O thread: it
 * decodes the AdviceCode, turns it into trend words and CResolve texts under lock_, then posts
 * WM_KIV_PLAN_TEXTS so that OnMessage can set the state control. OnPaint draws the outlook,
 * strategy and service plan beside their labels. CurrentTexts is the one place where a copy is
 * taken under the lock, and painting, the message and ExportToWord all read through it;
 * ExportToWord hands the same texts to the document builder and then to the base's export worker.
 */
#include "advisory/reports/AnalysisallDlg.h"

#include <initializer_list>

#include "advisory/export/ServicePlanDocument.h"
#include "advisory/model/AdviceCode.h"
#include "advisory/model/AdviceReply.h"
#include "advisory/model/Resolve.h"
#include "advisory/reports/AdviceReportIds.h"
#include "advisory/reports/ReportDialogs.h"
#include "advisory/reports/WrappedText.h"
#include "net/BindAlive.h"
#include "net/DataTypes.h"
#include "platform/core/PaintBuffered.h"
#include "platform/gdi/Canvas.h"
#include "requests/RequestProcedures.h"

namespace {

// These four labels get a separator line under their band, the label font and the band colours;
// the state's own control is handled apart from them.
constexpr UINT kPlanLabels[] = {kIdcPlanStateLabel, kIdcPlanForecastLabel, kIdcPlanStrategyLabel, kIdcPlanServiceLabel};

// The long texts: a gap of 6 between lines, 11 above the first and 16 on
// either side.
constexpr kiv::WrappedTextLayout kPlanTextLayout{6, 11, 16};

// Each table is indexed by a decoded field minus one, so field 1 takes the first word, 2 the
// second and 3 the third.
const char* const kLongTrendWords[] = {"90日走多", "90日走空", "90日走平"};
const char* const kMidTrendWords[] = {"18日走多", "18日走空", "18日走平"};
const char* const kTrendCrossWords[] = {"18日 > 90日", "18日 < 90日", "18日 = 90日"};
const char* const kVolumeCrossWords[] = {"6日 > 36日", "6日 < 36日", "6日 = 36日"};

// The word of a field of 1 to 3; nothing for 0.
std::string FieldWord(const char* const (&words)[3], unsigned value) {
  // A mid-trend field of 2 gives words[1], "18日走空". A field of 0, 4 or anything larger gives an
  // empty string, so that text stays empty.
  return value >= 1 && value <= 3 ? words[value - 1] : std::string();
}

}  // namespace

// Hands the template, background, close and export controls and the export picture to the shared
// report base; service_ is kept for the request.
CAnalysisallDlg::CAnalysisallDlg(CNetService& service, CWnd* parent)
    : ReportDialogBase({kIddServicePlan, kIdbPlanBackground, kIdcPlanClose, kIdcPlanExport, kIdbReportExportWord},
                       parent),
      service_(service) {}

CAnalysisallDlg::~CAnalysisallDlg() = default;

PacketHandler CAnalysisallDlg::ReplyHandler() { return kiv::BindAlive(this, &CAnalysisallDlg::OnPacket); }

BOOL CAnalysisallDlg::OnInitDialog() {
  // The base initialisation runs first so the controls exist before InitReport and the font loops
  // look them up; if InitReport fails, the dialog is aborted with FALSE.
  CDialog::OnInitDialog();
  if (!InitReport()) return FALSE;

  labelFont_.CreateFont(14, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, FF_SWISS, "宋体");
  stateFont_.CreateFont(16, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, FF_SWISS, "宋体");
  textFont_.CreateFont(13, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, FF_SWISS, "宋体");
  // The fonts are members so they live as long as the dialog; a label missing from the template is
  // skipped.
  for (UINT id : kPlanLabels) {
    if (CWnd* label = GetDlgItem(static_cast<int>(id))) kiv::SetItemFont(label, labelFont_);
  }
  if (CWnd* state = GetDlgItem(kIdcPlanState)) kiv::SetItemFont(state, stateFont_);

  // The request goes out last, once the window and fonts exist, because the reply posts to m_hWnd
  // and repaints it.
  kiv::RequestAnalysisAll(this, service_);
  return TRUE;
}

bool CAnalysisallDlg::OnPacket(KivNetPack& reply, const uint32_t& type, const uint32_t&) {
  // Any other reply type only triggers a repaint and is reported as handled.
  if (type != DT_STOCK_ANALYSIS) {
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    return true;
  }
  int64_t code = 0;
  StockId index = 0;
  std::string name;
  // A reply that fails to decode returns false and leaves the texts as they were.
  if (!kiv::DecodeMarketAdvice(reply, &code, &index, &name)) return false;
  const AdviceCode advice = static_cast<AdviceCode>(code);
  const CResolve resolve;
  {
    // Writes happen under the write lock because OnPaint, OnMessage and ExportToWord copy texts_
    // on the UI thread at the same time.
    ScopedWriteLock write(&lock_);
    Texts& t = texts_;
    t.midTrend = FieldWord(kMidTrendWords, kiv::MidTrend(advice));
    t.longTrend = FieldWord(kLongTrendWords, kiv::LongTrend(advice));
    t.trendCross = FieldWord(kTrendCrossWords, kiv::TrendCross(advice));
    t.volumeCross = FieldWord(kVolumeCrossWords, kiv::VolumeCross(advice));
    std::string phrases;
    resolve.GetMidVolumePrice(phrases, advice);
    // Only whether 量价同步 appears among the mid phrases is kept: any other result, an empty one
    // included, reads 量价背离.
    t.volumePrice = phrases.find("量价同步") != std::string::npos ? "量价同步" : "量价背离";
    // Each lookup into a text of its own, cleared first: a code without a
    // rule shows a dash there.
    // An index outside the resolver's four says its state with its own name.
    kiv::TextOrDash(t.state, [&](std::string& out) { return resolve.GetNamedIndexState(out, advice, index, name); });
    kiv::TextOrDash(t.servicePlan, [&](std::string& out) { return resolve.GetServicePlan(out, advice); });
    kiv::TextOrDash(t.forecast, [&](std::string& out) { return resolve.GetMarketForecast(out, advice); });
    kiv::TextOrDash(t.strategy, [&](std::string& out) { return resolve.GetMarketStrategy(out, advice); });
  }
  // The state control takes its text on the UI thread.
  ::PostMessage(m_hWnd, WM_KIV_PLAN_TEXTS, 0, 0);
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
  return true;
}

LRESULT CAnalysisallDlg::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_KIV_PLAN_TEXTS) {
    // Works from a copy rather than holding the read lock while the control repaints.
    const Texts texts = CurrentTexts();
    SetDlgItemText(kIdcPlanState, texts.state.c_str());
    return 0;
  }
  return ReportDialogBase::OnMessage(msg, wParam, lParam);
}

CAnalysisallDlg::Texts CAnalysisallDlg::CurrentTexts() const {
  OldReadLock read(&lock_);
  return texts_;
}

// A label spanning client x 10 to 90 and y 40 to 60 gives a band from 90,40 to the client's right
// edge at 60.
CRect CAnalysisallDlg::TextBand(UINT labelId) const {
  CRect band;
  if (CWnd* label = GetDlgItem(static_cast<int>(labelId))) {
    label->GetWindowRect(&band);
    ScreenToClient(&band);
  }
  CRect client;
  GetClientRect(&client);
  return CRect(band.right, band.top, client.right, band.bottom);
}

void CAnalysisallDlg::OnPaint() {
  const Texts texts = CurrentTexts();
  // The texts are copied once before painting, so the whole frame draws from one set even if a
  // reply lands mid-paint.
  kiv::PaintBuffered(this, [&](CDC& dc, const CRect& client) {
    DrawBackdrop(dc, client);
    dc.SetBkMode(TRANSPARENT);
    // A line under each label's band, across the dialog.
    {
      CPen separator(PS_SOLID, 1, kSeparator);
      kiv::gdi::ScopedSelect pen(dc, &separator);
      for (UINT id : kPlanLabels) {
        const CRect band = TextBand(id);
        // Each line runs from x 0 to kSeparatorRight at the band's bottom, which may reach past
        // the client width.
        dc.MoveTo(0, band.bottom);
        dc.LineTo(kSeparatorRight, band.bottom);
      }
    }
    kiv::gdi::ScopedSelect font(dc, &textFont_);
    dc.SetTextColor(kText);
    dc.SetBkColor(kBackground);
    // The state is not painted here: it lives in its own control, coloured by OnCtlColor.
    kiv::DrawWrappedText(kPlanTextLayout, TextBand(kIdcPlanForecastLabel), texts.forecast, dc,
                         kiv::WrappedTextPlacement::kCentred);
    kiv::DrawWrappedText(kPlanTextLayout, TextBand(kIdcPlanStrategyLabel), texts.strategy, dc,
                         kiv::WrappedTextPlacement::kCentred);
    kiv::DrawWrappedText(kPlanTextLayout, TextBand(kIdcPlanServiceLabel), texts.servicePlan, dc,
                         kiv::WrappedTextPlacement::kCentred);
  });
}

HBRUSH CAnalysisallDlg::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
  // A null window maps to id 0, which matches none of the checks and falls through to the dialog
  // background.
  const UINT id = wnd != nullptr ? static_cast<UINT>(wnd->GetDlgCtrlID()) : 0;
  if (id == kIdcPlanState) {
    dc->SetTextColor(kStateColour);
    dc->SetBkColor(kBackground);
    return background_;
  }
  for (UINT label : kPlanLabels) {
    if (id == label) {
      dc->SetTextColor(kText);
      dc->SetBkColor(kLabelBackground);
      return bandBackground_;
    }
  }
  return background_;
}

void CAnalysisallDlg::ExportToWord() {
  // The texts are copied under the lock and then field by field into the document's own type, so
  // the document gets exactly what the dialog shows.
  const Texts shown = CurrentTexts();
  kiv::ServicePlanTexts texts;
  texts.state = shown.state;
  texts.longTrend = shown.longTrend;
  texts.midTrend = shown.midTrend;
  texts.trendCross = shown.trendCross;
  texts.volumeCross = shown.volumeCross;
  texts.volumePrice = shown.volumePrice;
  texts.forecast = shown.forecast;
  texts.strategy = shown.strategy;
  texts.servicePlan = shown.servicePlan;
  auto office = std::make_unique<CWordOffice>();
  kiv::BuildServicePlanDocument(texts, office.get());
  // Ownership of the document object passes to the base's export worker.
  StartExport(std::move(office));
}
