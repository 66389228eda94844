// The stock view's 投顾 in the running program, as a user meets it: RYKIVDesk
// on a private X server against the stand-in at a trading day's 14:05, the
// demo user logged in, the main window maximised. An index opened from
// outside gives the market's service plan, a share its investment proposal;
// each shows its served texts, exports them as a document that the
// desktop's opener is handed (here a stub on the program's PATH that notes
// what it was given), and closes. Where the button and the dialogs must be
// is computed as the program computes it (the view's layout, the dialog
// templates in the template font, a dialog centred over the mask that the
// view lays over itself), and the saved document is read back with
// python-docx.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "advisory/export/ProposalDocument.h"
#include "advisory/model/AdviceReply.h"
#include "advisory/reports/AdviceReportIds.h"
#include "advisory/reports/AnalysisallDlg.h"
#include "advisory/reports/AnalysispersonDlg.h"
#include "chart/view/StockViewLayout.h"
#include "data/TGRecord.h"
#include "net/DataTypes.h"
#include "net/NetService.h"
#include "platform/gdi/Resources.h"
#include "platform/sys/SingleInstance.h"
#include "platform/ui/DialogTemplate.h"
#include "res/ResourceTables.h"
#include "shell/controls/KivDesk_Button.h"
#include "shell/look/KivUiTheme.h"
#include "tests/desk/program/DeskProgramTestSupport.h"
#include "tests/desk/program/DeskViewGeometry.h"
#include "tests/platform/office/OfficeTestTools.h"

namespace kiv::test {
namespace {

using nlohmann::json;

constexpr StockId kPlanIndex = MakeStockId(1, kMarketShanghai);  // 上证指数
constexpr StockId kProposalShare = MakeStockId(600000, kMarketShanghai);

// A report dialog where the program shows it: its window and its controls
// as its template places them, in pixels of the template's font, the dialog
// centred over the mask, which covers the view's client area while the
// dialog runs.
class ReportOnScreen {
 public:
  explicit ReportOnScreen(UINT templateId) : template_(ui::FindDialogTemplate(templateId)) {
    if (!template_) return;
    base_ = ui::DialogBaseUnits(template_->fontFace, template_->pointSize);
    const CRect size = ui::DialogUnitsToPixels(template_->rect, base_);
    const CRect over = DeskViewRect();
    const int left = over.left + (over.Width() - size.Width()) / 2;
    const int top = over.top + (over.Height() - size.Height()) / 2;
    window_ = CRect(left, top, left + size.Width(), top + size.Height());
  }
  bool Found() const { return template_ != nullptr; }
  const CRect& Window() const { return window_; }
  // A control's rectangle on the screen as the template places it.
  CRect Item(UINT id) const {
    for (const ui::DialogItem& item : template_->items) {
      if (static_cast<UINT>(item.id) != id) continue;
      CRect r = ui::DialogUnitsToPixels(item.rect, base_);
      r.OffsetRect(window_.TopLeft());
      return r;
    }
    ADD_FAILURE() << "no control " << id << " in the template";
    return CRect();
  }
  // A point inside a bitmap static: the static takes its bitmap's size at
  // the template's top-left, so a point in both.
  CPoint PictureCentre(UINT id, UINT bitmapId) const {
    const CRect item = Item(id);
    const CSize face = gdi::ResourceBitmapSize(bitmapId);
    return CPoint(item.left + std::min<int>(item.Width(), face.cx) / 2,
                  item.top + std::min<int>(item.Height(), face.cy) / 2);
  }
  // A rectangle given in the dialog's client coordinates, on the screen.
  CRect Client(const CRect& r) const {
    CRect s = r;
    s.OffsetRect(window_.TopLeft());
    return s;
  }

 private:
  std::shared_ptr<const ui::DialogTemplate> template_;
  CSize base_;
  CRect window_;
};

class DeskAdviceReportsScreenTest : public DeskDrawnTest {
 protected:
  void SetUp() override {
    DeskDrawnTest::SetUp();
    if (IsSkipped()) return;
    if (!HavePythonDocx()) GTEST_SKIP() << "python3-docx is not installed";
    // The program's resource table for the dialogs' templates and pictures.
    res::UseDeskResources();
    // The desktop's opener in the program's PATH, ahead of any real one: it
    // notes the document and succeeds, as xdg-open does once it has handed
    // the document on.
    const std::string bin = folder_.File("bin");
    ::mkdir(bin.c_str(), 0700);
    WriteFileBytes(bin + "/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + OpenerLog() + "'\n");
    ::chmod((bin + "/xdg-open").c_str(), 0700);
    const char* path = std::getenv("PATH");
    programPath_ = "PATH=" + bin + ":" + (path ? path : "/usr/bin:/bin");
  }
  void TearDown() override {
    gdi::SetResourceTable(nullptr);
    DeskProgramTest::TearDown();
  }

  std::string OpenerLog() const { return folder_.File("opened.log"); }
  // The documents the opener was handed, in order.
  std::vector<std::string> Opened() const {
    std::vector<std::string> lines;
    std::istringstream log(ReadFileBytes(OpenerLog()));
    for (std::string line; std::getline(log, line);) lines.push_back(line);
    return lines;
  }
  // Waits until the opener has been handed a new document (bounded); it
  // must be a .docx in the run folder's Data/Reports.
  std::string WaitForOpenedReport(size_t before) {
    if (!WaitUntil([&] { return Opened().size() > before; }, std::chrono::seconds(60))) {
      ADD_FAILURE() << "the opener was never handed the report\n" << Output("desk.out");
      return std::string();
    }
    const std::string opened = Opened()[before];
    const std::string reports = folder_.File("Data/Reports") + "/";
    EXPECT_EQ(opened.compare(0, reports.size(), reports), 0) << opened;
    EXPECT_EQ(opened.substr(opened.size() - 5), ".docx") << opened;
    return opened;
  }
  json ReadReport(const std::string& path) {
    std::string error;
    json read = ReadDocx(path, &error);
    EXPECT_TRUE(read.is_object()) << error;
    return read;
  }

  void OpenFromOutside(StockId stock) {
    ASSERT_EQ(SendOpen(std::to_string(stock)), InstanceSendResult::kDelivered) << Output("desk.out");
  }
  void ClickAt(CPoint p) {
    ASSERT_TRUE(Xdo("mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " click 1"));
  }
  // Opens the stock from outside and clicks 投顾 once the view shows it:
  // the button's face at its place in the stock's day-chart layout and the
  // stand-in asked about the stock.
  void OpenAndAskForAdvice(StockId stock, const std::string& shot) {
    standin_.ClearRequests();
    ASSERT_NO_FATAL_FAILURE(OpenFromOutside(stock));
    const CRect button = DeskViewOnScreen(DeskViewLayout(stock, 1).children[kViewButtonAdvice].rect);
    ASSERT_FALSE(button.IsRectEmpty());
    // The caption in the button's face at the place the stock's layout
    // gives it (the stock before had other things there).
    const std::vector<CPoint> caption = DeskTextInk(UiTheme().lfSmall, "投顾", CKivDesk_Button::kNormalCaption);
    Screenshot s;
    ASSERT_TRUE(screen_.ShootUntil(
        [&](const Screenshot& x) {
          return StockAsked(stock) && DeskTextShown(x, button, caption, CKivDesk_Button::kNormalCaption);
        },
        &s, shot))
        << "the view with its 投顾 button\n"
        << Output("desk.out");
    ClickAt(button.CenterPoint());
    ASSERT_TRUE(
        WaitUntil([&] { return !standin_.RequestsOfType(DT_STOCK_ANALYSIS).empty(); }, std::chrono::seconds(60)))
        << "the report never asked for its advice\n"
        << Output("desk.out");
  }

  // The advice record the stand-in serves for a stock, as the proposal is
  // given it.
  TGRecord ServedRecord(StockId stock) {
    CNetService net{NetTimings::Fast()};
    EXPECT_TRUE(net.AddServer("127.0.0.1", standin_.MarketPort(), "test"));
    std::atomic<bool> done{false};
    std::mutex mutex;
    TGRecord record{};
    EXPECT_TRUE(net.RequestStockAnalysis(
        [&](KivNetPack& reply, const uint32_t&, const uint32_t&) {
          std::lock_guard<std::mutex> hold(mutex);
          EXPECT_TRUE(DecodeAdviceRecord(reply, &record));
          done = true;
          return true;
        },
        stock));
    EXPECT_TRUE(WaitUntil([&] { return done.load(); }, std::chrono::seconds(60)));
    net.Shutdown();
    std::lock_guard<std::mutex> hold(mutex);
    return record;
  }

  std::string programPath_;
};

TEST_F(DeskAdviceReportsScreenTest, TheIndexsServicePlanAndTheSharesProposalShowExportAndClose) {
  const TGRecord share = ServedRecord(kProposalShare);
  const std::string header = ProposalHeader(std::string(share.name, strnlen(share.name, sizeof share.name)), 600000);
  ASSERT_NO_FATAL_FAILURE(PrefillLogin(true));
  auto desk = StartMaximised("desk.out", "advice", {programPath_});

  // 000001: the service plan, its market state in red in the state row.
  ASSERT_NO_FATAL_FAILURE(OpenAndAskForAdvice(kPlanIndex, "advice-000001"));
  const ReportOnScreen plan(kIddServicePlan);
  ASSERT_TRUE(plan.Found());
  const CRect state = plan.Item(kIdcPlanState);
  const CRect stateLabel = plan.Item(kIdcPlanStateLabel);
  Screenshot shot;
  ASSERT_TRUE(screen_.ShootUntil(
      [&](const Screenshot& s) {
        return DeskColourCount(s, state, CAnalysisallDlg::kStateColour) > 30 &&
               s.Pixel(stateLabel.left + 2, stateLabel.top + 2) == CAnalysisallDlg::kLabelBackground;
      },
      &shot, "advice-plan"))
      << "the state row's red text over the grey label band\n"
      << Output("desk.out");
  // The separator under the state row, right of its label.
  EXPECT_EQ(shot.Pixel(stateLabel.right + 20, stateLabel.bottom), CAnalysisallDlg::kSeparator);

  // The export: a document in Data/Reports, handed to the opener; no box.
  size_t opened = Opened().size();
  ClickAt(plan.PictureCentre(kIdcPlanExport, kIdbReportExportWord));
  const std::string planFile = WaitForOpenedReport(opened);
  ASSERT_FALSE(planFile.empty());
  {
    const json read = ReadReport(planFile);
    EXPECT_EQ(read["title"], u8"当前服务计划书");
    const json& body = read["body"];
    ASSERT_GE(body.size(), 4u) << body.dump(1);
    EXPECT_EQ(body[0]["text"], u8"当前服务计划书");
    ASSERT_EQ(body[3]["kind"], "table");
    const json& cells = body[3]["cells"];
    ASSERT_EQ(cells.size(), 10u);
    for (const json& row : cells) EXPECT_EQ(row.size(), 4u);
    const std::string stateText = cells[1][0]["text"];
    EXPECT_EQ(stateText.rfind(u8"目前上证指数处于", 0), 0u) << stateText;
  }
  // Closed by its close picture, which acts on the press: the view shows
  // again where it stood, and the release goes nowhere (the chart beneath
  // would toggle its crosshair, and the next click on 投顾 could be lost).
  ClickAt(plan.PictureCentre(kIdcPlanClose, kIdbReportClose));
  ASSERT_TRUE(screen_.ShootUntil(
      [&](const Screenshot& s) { return DeskColourCount(s, state, CAnalysisallDlg::kStateColour) == 0; }, &shot,
      "advice-plan-closed"))
      << Output("desk.out");

  // 600000: the proposal, its header naming the share, the market's state
  // name in bold red in the 大盘分析 band.
  ASSERT_NO_FATAL_FAILURE(OpenAndAskForAdvice(kProposalShare, "advice-600000"));
  const ReportOnScreen proposal(kIddProposal);
  ASSERT_TRUE(proposal.Found());
  LOGFONT headerFont{};
  headerFont.lfHeight = 18;
  headerFont.lfWeight = FW_BOLD;
  headerFont.lfCharSet = DEFAULT_CHARSET;
  headerFont.lfPitchAndFamily = FF_SWISS;
  std::strcpy(headerFont.lfFaceName, "宋体");
  const std::vector<CPoint> headerInk = DeskTextInk(headerFont, header.c_str(), CAnalysispersonDlg::kHeaderText);
  const CRect headerBox = proposal.Item(kIdcProposalHeader);
  const auto& market = CAnalysispersonDlg::kSections[1];
  ASSERT_EQ(market.id, kIdcSectionMarket);
  const CRect marketBand =
      proposal.Client(CRect(CAnalysispersonDlg::kSectionRight, market.top, proposal.Window().Width(), market.bottom));
  ASSERT_TRUE(screen_.ShootUntil(
      [&](const Screenshot& s) {
        return DeskTextShown(s, headerBox, headerInk, CAnalysispersonDlg::kHeaderText) &&
               DeskColourCount(s, marketBand, CAnalysispersonDlg::kRed) > 10;
      },
      &shot, "advice-proposal"))
      << "the header \"" << header << "\" and the market's state name in red\n"
      << Output("desk.out");
  // The section labels' grey column and the line under the band.
  EXPECT_EQ(shot.Pixel(proposal.Window().left + 3, marketBand.top + 3), CAnalysispersonDlg::kSectionBackground);
  EXPECT_EQ(shot.Pixel(marketBand.left + 20, proposal.Window().top + market.bottom), CAnalysispersonDlg::kSeparator);

  opened = Opened().size();
  ClickAt(proposal.PictureCentre(kIdcProposalExport, kIdbReportExportReport));
  const std::string proposalFile = WaitForOpenedReport(opened);
  ASSERT_FALSE(proposalFile.empty());
  EXPECT_NE(proposalFile, planFile);
  {
    const json read = ReadReport(proposalFile);
    const json& body = read["body"];
    ASSERT_GE(body.size(), 4u) << body.dump(1);
    const std::string heading = body[0]["text"];
    EXPECT_NE(heading.find(u8"投资建议书"), std::string::npos) << heading;
    ASSERT_EQ(body[3]["kind"], "table");
    const json& cells = body[3]["cells"];
    ASSERT_EQ(cells.size(), 12u);
    for (const json& row : cells) EXPECT_EQ(row.size(), 7u);
    const std::string stock = cells[0][1]["text"];
    EXPECT_NE(stock.find(u8"股票代码: 600000"), std::string::npos) << stock;
  }
  ASSERT_TRUE(Xdo("key Escape"));
  ASSERT_TRUE(screen_.ShootUntil(
      [&](const Screenshot& s) { return !DeskTextShown(s, headerBox, headerInk, CAnalysispersonDlg::kHeaderText); },
      &shot, "advice-proposal-closed"))
      << Output("desk.out");

  ASSERT_NO_FATAL_FAILURE(CloseMaximised(*desk, "desk.out"));
}

}  // namespace
}  // namespace kiv::test
