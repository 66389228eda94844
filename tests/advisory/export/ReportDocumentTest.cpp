/*
 * Builds the advisory room's two Word reports, the market service plan and the stock proposal,
 * from fixed texts and checks them. It reads saved .docx layouts back through a python-docx helper
 * and checks the proposal heading's byte cut, finance figure text, bold state names, how names
 * reach XML and file names, numbered names on repeat exports, failure texts, opener failures and a
 * LibreOffice conversion. The fixture saves into a scratch folder. Tests needing python3-docx or
 * LibreOffice skip when those are missing.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>

#include "advisory/export/ProposalDocument.h"
#include "advisory/export/ServicePlanDocument.h"
#include "advisory/export/WordOffice.h"
#include "platform/office/DocxWriter.h"
#include "platform/sys/CodePage.h"
#include "platform/sys/Files.h"
#include "platform/sys/Shell.h"
#include "tests/platform/office/OfficeTestTools.h"
#include "tests/support/PeakMemory.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace kiv;
using kiv::office::Paragraph;
using kiv::test::ReadFileBytes;
using kiv::test::ScratchFolder;
using nlohmann::json;

// tm_year counts from 1900 and tm_mon from 0, so 4 is May. The exports' file names carry this time
// as 20240506-093005.
std::tm May6th2024() {
  std::tm date{};
  date.tm_year = 2024 - 1900;
  date.tm_mon = 4;
  date.tm_mday = 6;
  date.tm_hour = 9;
  date.tm_min = 30;
  date.tm_sec = 5;
  return date;
}

// Each field gets a distinct text, so each check can tell which cell a text landed in. The crosses
// contain < and >, which must read back unchanged.
ServicePlanTexts MarketTexts() {
  ServicePlanTexts t;
  t.state = "目前上证指数处于强牛市";
  t.longTrend = "90日走多";
  t.midTrend = "18日走空";
  t.trendCross = "18日 < 90日";
  t.volumeCross = "6日 > 36日";
  t.volumePrice = "量价同步";
  t.forecast = "后市看好";
  t.strategy = "逢低买入";
  t.servicePlan = "提醒客户加仓";
  return t;
}

ProposalTexts StockTexts(const std::string& name = "沛岸银行") {
  ProposalTexts t;
  t.name = name;
  t.code = "000001";
  t.header = ProposalHeader(name, 1);
  t.industryName = "银行";
  t.indexState = "目前上证指数处于弱猴市";
  t.marketForecast = "震荡";
  t.marketStrategy = "观望";
  t.industryState = "目前银行行业处于强熊市";
  t.industryForecast = "看淡";
  t.industryStrategy = "减仓";
  t.accounts = "123456";
  t.averageShares = "7890";
  t.changeText = "-1.23%";
  t.concentrationText = "集中";
  // The tags S<i>, I<i> and M<i> mark each figure's source and row. The checks can then find
  // stock, industry and market figures, one per line in row order, in their own merged column
  // pairs.
  for (int i = 0; i < kFinanceRows; ++i) {
    t.stockFinance[static_cast<size_t>(i)] = "S" + std::to_string(i);
    t.industryFinance[static_cast<size_t>(i)] = "I" + std::to_string(i);
    t.marketFinance[static_cast<size_t>(i)] = "M" + std::to_string(i);
  }
  t.stockGrade = "优";
  t.industryGrade = "良";
  t.midSignal = "持股";
  t.midVolumePrice = "量价同步";
  t.midComment = "走势良好";
  return t;
}

// The first paragraph of a document: its heading.
const Paragraph& Heading(const CWordOffice& office) {
  // Needs a body whose first block holds at least one paragraph.
  return office.Document().Body().front().flow.Paragraphs().front();
}

const office::Table& TableOf(const CWordOffice& office) {
  for (const auto& block : office.Document().Body()) {
    if (block.table) return *block.table;
  }
  // When no block holds a table, the test is marked failed and a static placeholder is returned,
  // so the caller still gets a reference.
  static const office::Table none(1, 1, 1);
  ADD_FAILURE() << "no table";
  return none;
}

// The bold text of a cell's runs, joined.
std::string BoldTextOf(const office::Cell& cell) {
  std::string bold;
  for (const Paragraph& p : cell.Paragraphs()) {
    for (const office::Run& run : p.runs) {
      // Runs of every paragraph join in order without separators; a cell with no bold run gives an
      // empty string.
      if (run.format.bold) bold += run.text;
    }
  }
  return bold;
}

class ReportDocumentTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // Sets an empty opener and a 2000 ms wait after every test, because several tests install
    // their own opener or wait.
    SetShellOpenerForTesting({});
    SetShellWaitMsForTesting(2000);
  }
  json Read(const std::string& path) {
    std::string error;
    // The reader's JSON is an object on success; otherwise error holds the reason, the test is
    // marked failed, and the value is still returned.
    json read = test::ReadDocx(path, &error);
    EXPECT_TRUE(read.is_object()) << error;
    return read;
  }
  std::string Save(const CWordOffice& office, const std::string& name) {
    std::string path;
    EXPECT_TRUE(office::SaveDocxAsNewFile(office.Document(), folder_.path().string(), name, &path));
    return path;
  }
  ScratchFolder folder_;
};

TEST_F(ReportDocumentTest, TheServicePlanReadsBackAsItsExportLaysItOut) {
  if (!test::HavePythonDocx()) GTEST_SKIP() << "python3-docx is not installed";
  CWordOffice office;
  BuildServicePlanDocument(MarketTexts(), &office);
  const json read = Read(Save(office, "plan"));
  EXPECT_EQ(read["title"], u8"当前服务计划书");
  const json& body = read["body"];
  // The five blocks are the heading, the signature line, an empty paragraph, the table and a
  // trailing paragraph.
  ASSERT_EQ(body.size(), 5u) << body.dump(1);

  EXPECT_EQ(body[0]["text"], u8"当前服务计划书");
  EXPECT_EQ(body[0]["alignment"], 1);
  EXPECT_EQ(body[0]["runs"][0]["bold"], true);
  EXPECT_EQ(body[0]["runs"][0]["size"], 15.0);
  EXPECT_EQ(body[1]["text"], u8"部门主管:_____________\t\t制表人:_____________\t\t日期:____年____月____日");
  EXPECT_EQ(body[1]["alignment"], 0);
  EXPECT_EQ(body[1]["runs"][0]["bold"], true);
  EXPECT_EQ(body[1]["runs"][0]["size"], 10.5);
  EXPECT_EQ(body[2]["text"], "") << "the empty paragraph before the table";
  EXPECT_EQ(body[4]["kind"], "p");

  const json& table = body[3];
  ASSERT_EQ(table["kind"], "table");
  // The column widths add up to 120 + 3 x 110 = 450, while the preferred table width says 500 dxa;
  // both are checked as they are written.
  EXPECT_EQ(table["widths"], json::parse("[120.0, 110.0, 110.0, 110.0]"));
  EXPECT_EQ(table["width"], json::parse(R"([500.0, "dxa"])"));
  EXPECT_EQ(table["layout"], "autofit");
  EXPECT_EQ(table["alignment"], 1);
  EXPECT_EQ(table["borders"]["top"], json::parse(R"(["single", 12])"));
  EXPECT_EQ(table["borders"]["right"], json::parse(R"(["single", 12])"));
  EXPECT_EQ(table["borders"]["insideH"], json::parse(R"(["single", 4])"));
  EXPECT_EQ(table["borders"]["insideV"], json::parse(R"(["single", 4])"));
  ASSERT_EQ(table["heights"].size(), 10u);
  for (int r = 0; r < 10; ++r) {
    // Row 0 holds the column heads and row 5 the bold 服务方式 / 内容设计 row; only these two are 20 high,
    // and every other row is 60.
    const double height = r == 0 || r == 5 ? 20.0 : 60.0;
    EXPECT_EQ(table["heights"][r], json::array({height, 1})) << "row " << r << ", at least";
  }

  const json& cells = table["cells"];
  ASSERT_EQ(cells.size(), 10u);
  const char* heads[] = {"", u8"均线:", u8"成交量:", u8"指标:"};
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(cells[0][c]["text"], heads[c]);
    EXPECT_EQ(cells[0][c]["valign"], 1);
    // The empty corner head may have no runs, in which case this loop checks nothing; its
    // paragraph alignment is not checked.
    for (const json& bold : cells[0][c]["bold"]) EXPECT_EQ(bold, true) << c;
    if (c > 0) {
      EXPECT_EQ(cells[0][c]["paragraphs"][0]["alignment"], 1) << c;
    }
  }
  EXPECT_EQ(cells[1][0]["text"], u8"目前上证指数处于强牛市");
  EXPECT_EQ(cells[1][0]["bold"], json::parse("[true]"));
  // The three trend texts share one cell, one per line, and the two volume texts share the next
  // cell.
  EXPECT_EQ(cells[1][1]["text"], u8"90日走多\n18日走空\n18日 < 90日");
  EXPECT_EQ(cells[1][2]["text"], u8"6日 > 36日\n量价同步");
  EXPECT_EQ(cells[1][3]["text"], "");
  EXPECT_EQ(cells[1][2]["valign"], 0) << "only the first two columns are centred";

  struct Row {
    const char* label;
    const char* content;
    bool bold;
  };
  const Row rows[] = {
      {u8"后市预测", u8"后市看好", false}, {u8"投资策略", u8"逢低买入", false}, {u8"服务策略", u8"提醒客户加仓", false},
      {u8"服务方式", u8"内容设计", true},  {u8"重仓客户-电话提醒", " ", false}, {u8"重仓客户-短信提醒", " ", false},
      {u8"轻仓客户-电话提醒", " ", false}, {u8"轻仓客户-短信提醒", " ", false},
  };
  // rows[r - 2] is the expected content of table row r, so r = 5 reads rows[3], the bold header.
  for (int r = 2; r < 10; ++r) {
    const Row& row = rows[r - 2];
    EXPECT_EQ(cells[r][0]["text"], row.label);
    EXPECT_EQ(cells[r][0]["paragraphs"][0]["alignment"], 1) << row.label;
    EXPECT_EQ(cells[r][1]["text"], row.content);
    // Column 1 spans three grid columns, so column 3 reads back anchored at (r, 1), the merged
    // cell's origin. The last four rows hold a single space as their content.
    EXPECT_EQ(cells[r][1]["span"], json::parse("[3, null]")) << row.label;
    EXPECT_EQ(cells[r][3]["anchor"], json::array({r, 1})) << row.label;
    EXPECT_EQ(cells[r][0]["bold"], json::array({row.bold})) << row.label;
    EXPECT_EQ(cells[r][1]["bold"], json::array({row.bold})) << row.label;
    EXPECT_EQ(cells[r][0]["valign"], 1);
    EXPECT_EQ(cells[r][1]["valign"], 1);
  }
}

TEST_F(ReportDocumentTest, TheProposalReadsBackAsItsExportLaysItOut) {
  if (!test::HavePythonDocx()) GTEST_SKIP() << "python3-docx is not installed";
  CWordOffice office;
  BuildProposalDocument(StockTexts(), May6th2024(), &office);
  const json read = Read(Save(office, "proposal"));
  // The title is the name and the code, each followed by a space.
  EXPECT_EQ(read["title"], u8"沛岸银行 000001 ");
  const json& body = read["body"];
  // The seven blocks are the heading, the client line, an empty paragraph, the table, the
  // disclaimer and two signature lines.
  ASSERT_EQ(body.size(), 7u) << body.dump(1);

  EXPECT_EQ(body[0]["text"], u8"2024年5月6日 沛岸银行 投资建议书");
  EXPECT_EQ(body[0]["alignment"], 1);
  EXPECT_EQ(body[0]["runs"][0]["bold"], true);
  EXPECT_EQ(body[0]["runs"][0]["size"], 15.0);
  EXPECT_EQ(body[1]["text"], u8"贵宾客户:_____________先生/女士\t\t制作日期:____年____月____日");
  EXPECT_EQ(body[1]["alignment"], 1);
  EXPECT_EQ(body[1]["runs"][0]["size"], 10.5);
  EXPECT_EQ(body[1]["runs"][0]["bold"], true);
  EXPECT_EQ(body[2]["text"], "");

  const json& table = body[3];
  ASSERT_EQ(table["kind"], "table");
  EXPECT_EQ(table["widths"].size(), 7u);
  EXPECT_EQ(table["width"], json::parse(R"([500.0, "dxa"])"));
  EXPECT_EQ(table["layout"], "autofit");
  EXPECT_EQ(table["alignment"], 1);
  EXPECT_EQ(table["borders"]["bottom"], json::parse(R"(["single", 18])"));
  EXPECT_EQ(table["borders"]["insideV"], json::parse(R"(["single", 4])"));
  EXPECT_EQ(table["heights"][0][1], nullptr) << "rows keep their natural height";

  const json& cells = table["cells"];
  ASSERT_EQ(cells.size(), 12u);
  // Merges: the content across columns 2-7, the finance row in pairs, the
  // fundamental block's label down rows 4-9.
  for (int r = 0; r < 12; ++r) {
    for (int c = 1; c < 7; ++c) {
      // Row 6 merges columns in pairs, so columns 1-2 anchor at 1, 3-4 at 3 and 5-6 at 5; c = 4
      // gives 1 + (3 / 2) x 2 = 3. Every other row merges columns 1-6 into column 1.
      const int anchorColumn = r == 6 ? 1 + (c - 1) / 2 * 2 : 1;
      EXPECT_EQ(cells[r][c]["anchor"], json::array({r, anchorColumn})) << r << "," << c;
    }
    // Column 0 is merged down rows 3 to 8, each anchored at row 3, and the restart span marks row
    // 3 as the start.
    const int anchorRow = r >= 3 && r <= 8 ? 3 : r;
    EXPECT_EQ(cells[r][0]["anchor"], json::array({anchorRow, 0})) << r;
  }
  EXPECT_EQ(cells[3][0]["span"], json::parse(R"([1, "restart"])"));
  EXPECT_EQ(cells[6][3]["span"], json::parse("[2, null]"));

  struct Label {
    int row;
    const char* text;
  };
  for (const Label& label :
       {Label{0, u8"投资标的:"}, Label{1, u8"大盘分析:"}, Label{2, u8"行业分析:"}, Label{3, u8"基本面:"},
        Label{9, u8"个股中线分析:"}, Label{10, u8"风险控制:"}, Label{11, u8"附件:"}}) {
    EXPECT_EQ(cells[label.row][0]["text"], label.text);
    EXPECT_EQ(cells[label.row][0]["paragraphs"][0]["alignment"], 1) << label.text;
    EXPECT_EQ(cells[label.row][0]["valign"], 1) << label.text;
  }

  EXPECT_EQ(cells[0][1]["text"], u8"股票名称: 沛岸银行\t\t股票代码: 000001\t\t 所属行业: 银行\t\t");
  const json& stockRuns = cells[0][1]["paragraphs"][0]["runs"];
  // Label and value runs alternate. The name is bold, underlined and 14 pt; the code is underlined
  // but not bold; the label run after it is back at 10.5 pt; the industry is underlined.
  ASSERT_EQ(stockRuns.size(), 7u) << stockRuns.dump(1);
  EXPECT_EQ(stockRuns[1],
            json::parse(u8R"({"text": "沛岸银行", "bold": true, "underline": true, "size": 14.0, "font": null})"));
  EXPECT_EQ(stockRuns[3],
            json::parse(R"({"text": "000001", "bold": false, "underline": true, "size": 14.0, "font": null})"));
  EXPECT_EQ(stockRuns[4]["size"], 10.5);
  EXPECT_EQ(stockRuns[5]["text"], u8"银行");
  EXPECT_EQ(stockRuns[5]["underline"], true);

  EXPECT_EQ(cells[1][1]["text"], u8"当前盘市: 目前上证指数处于弱猴市\n后市预测: 震荡\n投资策略: 观望");
  const json& stateRuns = cells[1][1]["paragraphs"][0]["runs"];
  // Only the trailing state name 弱猴市 is bold, in its own run after the rest of the state text; the
  // first run is the label.
  ASSERT_EQ(stateRuns.size(), 3u) << stateRuns.dump(1);
  EXPECT_EQ(stateRuns[1]["text"], u8"目前上证指数处于");
  EXPECT_EQ(stateRuns[1]["bold"], false);
  EXPECT_EQ(stateRuns[2]["text"], u8"弱猴市");
  EXPECT_EQ(stateRuns[2]["bold"], true);
  EXPECT_EQ(cells[2][1]["text"], u8"行业市道: 目前银行行业处于强熊市\n后市预测: 看淡\n投资策略: 减仓");

  EXPECT_EQ(cells[3][1]["text"], u8"股东最新信息");
  EXPECT_EQ(cells[3][1]["bold"], json::parse("[true]"));
  EXPECT_EQ(cells[4][1]["text"],
            u8"股东情况: 股东总户数123456户\t\t人均持股数: 约7890股/人\n"
            u8"相对前期变动幅度: -1.23%\t\t筹码集中度: 集中");
  EXPECT_EQ(cells[5][1]["text"], u8"个股财务指标与行业平均指标及全市场平均指标比较分析");
  EXPECT_EQ(cells[5][1]["bold"], json::parse("[true]"));
  EXPECT_EQ(cells[6][1]["text"], u8"毛利率:S0\n净利率:S1\n主营收入增长率:S2\n净利润增长率:S3\n市盈率:S4\n市净率:S5");
  EXPECT_EQ(cells[6][3]["text"],
            u8"行业平均:I0\n行业平均:I1\n行业中位数:I2\n行业中位数:I3\n行业中位数:I4\n行业中位数:I5");
  EXPECT_EQ(cells[6][5]["text"],
            u8"市场平均:M0\n市场平均:M1\n市场中位数:M2\n市场中位数:M3\n市场中位数:M4\n市场中位数:M5");
  EXPECT_EQ(cells[7][1]["text"], u8"比较分析后综合评价");
  EXPECT_EQ(cells[7][1]["bold"], json::parse("[true]"));
  EXPECT_EQ(cells[8][1]["text"], u8"个股评价: 优\n行业评价: 良");
  // 该板块 is put before midComment, and the first value run, the signal 持股, is bold.
  EXPECT_EQ(cells[9][1]["text"], u8"当期状态: 持股\n量价趋势: 量价同步\n中线点评: 该板块走势良好");
  EXPECT_EQ(cells[9][1]["paragraphs"][0]["runs"][1]["bold"], true);
  // This risk text is fixed and uses none of the proposal texts.
  EXPECT_EQ(cells[10][1]["text"],
            u8"介入后如果出现下列风险点建议获利了结或止损: \n"
            u8"短线投资: 连续二天收盘价跌破6日均价线、且6日均价线走空\n"
            u8"中线投资: 连续二天收盘价跌破18日均价线，且18日均价线走平或走空");
  EXPECT_EQ(cells[11][1]["text"], "");
  // Content in these rows is left-aligned, while the labels in column 0 are centred.
  for (int r : {0, 1, 4, 8, 10}) {
    EXPECT_EQ(cells[r][1]["paragraphs"][0]["alignment"], 0) << "content left-aligned, row " << r;
  }

  EXPECT_EQ(body[4]["text"], u8"本投资建议书仅供贵宾客户投资参考用，请谨慎使用。");
  EXPECT_EQ(body[4]["runs"][0]["bold"], true);
  EXPECT_EQ(body[5]["text"], u8"\t\t\t\t\t制表人:_________\t\t证券营业部投资顾问______________");
  EXPECT_EQ(body[5]["runs"][0]["bold"], false);
  EXPECT_EQ(body[6]["text"], u8"\t\t\t\t\t请谨记投资有风险，风险且自负\t联系方式:______________");
}

TEST_F(ReportDocumentTest, TheHeadingKeepsWholeCharactersOfTheNamesFirstEightBytes) {
  struct Case {
    const char* what;
    std::string name;
    std::string heading;
  };
  // The heading keeps at most the name's first eight bytes and drops a character cut in two. The
  // cases show two bytes per Chinese character: 雁屿沛岸银行 keeps four characters, and in ABC沛岸银行 the
  // bytes of ABC and 沛岸 fill seven, so the eighth, the first half of 银, is dropped.
  const Case cases[] = {
      {"a name of four characters", "沛岸银行", "2024年5月6日 沛岸银行 投资建议书"},
      {"a longer name is cut", "雁屿沛岸银行", "2024年5月6日 雁屿沛岸 投资建议书"},
      {"the ninth byte would be half a character", "ABC沛岸银行", "2024年5月6日 ABC沛岸 投资建议书"},
      {"a shorter name stands alone", "苇坤A", "2024年5月6日 苇坤A 投资建议书"},
  };
  for (const Case& c : cases) {
    CWordOffice office;
    BuildProposalDocument(StockTexts(c.name), May6th2024(), &office);
    EXPECT_EQ(Heading(office).Text(), c.heading) << c.what;
  }
}

// A ratio that does not exist (a loss-maker's P/E, a negative book's P/B)
// reads "--"; a percentage shows whatever sign it has.
TEST(ProposalFinanceFigureTest, ShowsPercentagesWithTheirSignAndOnlyPositiveRatios) {
  // Figures come in thousandths and print with two decimals, so 28000 is 28.00 and 10 is 0.01. A
  // percentage keeps its sign, and a ratio of 0 or below prints --.
  const struct {
    int32_t thousandths;
    bool percent;
    const char* text;
  } cases[] = {
      {28000, true, "28.00%"}, {-5230, true, "-5.23%"}, {0, true, "0.00%"},  {14750, false, "14.75"},
      {-35330, false, "--"},   {0, false, "--"},        {10, false, "0.01"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FinanceFigureText(c.thousandths, c.percent), c.text) << c.thousandths << (c.percent ? " %" : "");
  }
}

TEST_F(ReportDocumentTest, OnlyATrailingStateNameIsTypedBold) {
  struct Case {
    const char* what;
    std::string state;
    std::string bold;
  };
  // Bold goes only to a whole state name at the end of the text. In the \xC7 case the lone lead
  // byte pairs with the next byte, so the following characters no longer line up with the name.
  // That literal is split so the hex escape stays one byte.
  const Case cases[] = {
      {"ends in a state name", "目前上证指数处于强熊市", "强熊市"},
      {"the bare state name", "弱牛市", "弱牛市"},
      {"no state name at its end", "强牛市场", ""},
      {"too short", "强牛", ""},
      {"empty", "", ""},
      {"a lone lead byte swallows the name's first byte",
       "\xC7"
       "强牛市",
       ""},
      {"plain text", "unknown state", ""},
  };
  for (const Case& c : cases) {
    ProposalTexts texts = StockTexts();
    texts.indexState = c.state;
    CWordOffice office;
    BuildProposalDocument(texts, May6th2024(), &office);
    // The same case checks the bold runs of the state cell, EndsInStateName itself, and that the
    // whole state text is typed whatever part is bold.
    EXPECT_EQ(BoldTextOf(*TableOf(office).At(1, 1)), c.bold) << c.what;
    EXPECT_EQ(EndsInStateName(c.state), !c.bold.empty()) << c.what;
    EXPECT_NE(TableOf(office).At(1, 1)->Paragraphs()[0].Text().find(c.state), std::string::npos)
        << c.what << ": the whole text is typed";
  }
}

TEST_F(ReportDocumentTest, MarkupAndControlBytesInANameReachNeitherTheXmlNorTheFileName) {
  if (!test::HavePythonDocx()) GTEST_SKIP() << "python3-docx is not installed";
  // The explicit length of eight keeps both control bytes. Eight bytes also pass the heading's
  // eight-byte cut.
  const std::string name = std::string("A&B<C>\x01\x1F", 8);
  CWordOffice office;
  BuildProposalDocument(StockTexts(name), May6th2024(), &office);
  // With /bin/true as the opener, SaveAndOpen finishes without opening anything.
  SetShellOpenerForTesting({"/bin/true"});
  const ReportExport result = office.SaveAndOpen(folder_.path().string(), May6th2024());
  ASSERT_TRUE(result.saved);
  // In the file name the control bytes become underscores while &, < and > stay; the name, the
  // code and the time stamp are joined by spaces.
  EXPECT_EQ(fs::path(result.gbkPath).filename(), "A&B<C>__ 000001 20240506-093005.docx");

  const json read = Read(result.gbkPath);
  // After the XML round trip, the markup characters survive as text and the control bytes are
  // gone.
  EXPECT_EQ(read["title"], "A&B<C> 000001 ");
  EXPECT_EQ(read["body"][0]["text"], u8"2024年5月6日 A&B<C> 投资建议书");
  EXPECT_EQ(read["body"][3]["cells"][0][1]["paragraphs"][0]["runs"][1]["text"], "A&B<C>");
}

TEST_F(ReportDocumentTest, TwoExportsMakeTwoFilesAndTheOpenerGetsEachOnce) {
  const std::string log = folder_.File("opened.log");
  SetShellWaitMsForTesting(60000);
  // The shell command appends its argument, the saved path, which sh -c passes as $0, to
  // opened.log, so the log records each call of the opener.
  SetShellOpenerForTesting({"/bin/sh", "-c", "printf '%s\\n' \"$0\" >> '" + log + "'"});
  std::string expectedLog;
  std::string paths[2];
  for (std::string& path : paths) {
    CWordOffice office;
    BuildServicePlanDocument(MarketTexts(), &office);
    const ReportExport result = office.SaveAndOpen(folder_.path().string(), May6th2024());
    ASSERT_TRUE(result.saved);
    EXPECT_TRUE(result.opened);
    path = result.gbkPath;
    // Each export must be opened once, so the expected log has one line per saved path, in order.
    // The saved bytes must equal the bytes DocxBytes makes from the same document.
    expectedLog += NativePath(path) + "\n";
    EXPECT_EQ(ReadFileBytes(NativePath(path)), office::DocxBytes(office.Document()));
  }
  EXPECT_EQ(fs::path(NativePath(paths[0])).filename(), u8"当前服务计划书 20240506-093005.docx");
  // Both exports carry the same stamp, so the second takes the (2) name and the first file is
  // kept.
  EXPECT_EQ(fs::path(NativePath(paths[1])).filename(), u8"当前服务计划书 20240506-093005(2).docx")
      << "an earlier report is never replaced";
  EXPECT_EQ(ReadFileBytes(log), expectedLog);
}

// An export that saves nothing says why, naming the folder: every name of
// the report taken there, or no folder where the reports go.
TEST_F(ReportDocumentTest, AnExportThatSavesNothingSaysWhy) {
  SetShellOpenerForTesting({"/bin/true"});
  const std::string stem = Utf8ToGbk(u8"当前服务计划书 20240506-093005");
  const std::string full = folder_.File("full");
  fs::create_directories(full);
  // Prefills every name the export could take as an empty file: the bare stem, then (2) up to
  // kMaxDocxNameNumber.
  for (int n = 1; n <= office::kMaxDocxNameNumber; ++n) {
    const std::string name = stem + (n == 1 ? std::string() : "(" + std::to_string(n) + ")") + ".docx";
    std::fclose(std::fopen(NativePath(full + "/" + name).c_str(), "w"));
  }
  const std::string plain = folder_.File("plain");
  std::fclose(std::fopen(plain.c_str(), "w"));
  struct Case {
    const char* what;
    std::string folder;
    int error;
    std::string why;
  };
  // The first message names the first and the last candidate, the bare stem and (9999). The second
  // case gives a plain file as the folder, which fails with ENOTDIR.
  const Case cases[] = {
      {"every name taken", full, EEXIST,
       full + Utf8ToGbk(u8" 中的文件名 ") + stem + ".docx" + Utf8ToGbk(u8" 至 ") + stem + "(9999).docx" +
           Utf8ToGbk(u8" 都已被占用")},
      {"a file where the folder should be", plain, ENOTDIR, plain + Utf8ToGbk(u8": 路径不是文件夹")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CWordOffice office;
    BuildServicePlanDocument(MarketTexts(), &office);
    const ReportExport result = office.SaveAndOpen(c.folder, May6th2024());
    EXPECT_FALSE(result.saved);
    EXPECT_FALSE(result.opened);
    EXPECT_EQ(result.error, c.error);
    EXPECT_EQ(ReportNotSavedText(result), Utf8ToGbk(u8"报告未能保存!\n") + c.why);
  }
  size_t files = 0;
  for (const auto& entry : fs::directory_iterator(full)) files += entry.is_regular_file();
  // The full folder still holds only its prefilled files, so the failed export left no file
  // behind.
  EXPECT_EQ(files, static_cast<size_t>(office::kMaxDocxNameNumber)) << "nothing written, nothing left behind";
}

TEST_F(ReportDocumentTest, WithoutAnOpenerTheReportIsKeptAndReportedUnopened) {
  SetShellWaitMsForTesting(60000);
  // One opener exits with a failure status and the other does not exist. In both cases the report
  // stays saved and opened is false.
  const std::vector<std::string> openers[] = {{"/bin/false"}, {folder_.File("no-such-opener")}};
  for (const std::vector<std::string>& opener : openers) {
    SetShellOpenerForTesting(opener);
    CWordOffice office;
    BuildServicePlanDocument(MarketTexts(), &office);
    const ReportExport result = office.SaveAndOpen(folder_.path().string(), May6th2024());
    ASSERT_TRUE(result.saved) << opener[0];
    EXPECT_FALSE(result.opened) << opener[0];
    EXPECT_TRUE(fs::exists(NativePath(result.gbkPath))) << opener[0];
  }
}

TEST_F(ReportDocumentTest, LibreOfficeConvertsBothReportsToPdf) {
  if (!test::HaveLibreOffice()) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
  // LibreOffice itself runs unsanitized: the plain build's run checks the
  // same documents, at a fraction of the sanitizer trees' cost.
  if (test::kSanitized) GTEST_SKIP() << "converted in the plain build";
  CWordOffice plan;
  BuildServicePlanDocument(MarketTexts(), &plan);
  CWordOffice proposal;
  BuildProposalDocument(StockTexts(), May6th2024(), &proposal);
  struct Report {
    std::string path;
    std::string stem;
    std::vector<std::string> texts;
  };
  const Report reports[] = {
      {Save(plan, "plan"), "plan", {u8"当前服务计划书", u8"均线:", u8"轻仓客户-短信提醒"}},
      {Save(proposal, "proposal"),
       "proposal",
       {u8"投资建议书", u8"股票名称: 沛岸银行", u8"市场中位数:M5", u8"联系方式:"}},
  };
  const std::string home = folder_.path().string();
  const std::string out = folder_.File("out");
  // Both files go into one call per format; home is the scratch folder, and out receives
  // <stem>.pdf and <stem>.txt.
  const std::vector<std::string> paths = {reports[0].path, reports[1].path};
  std::string pdfLog, textLog;
  ASSERT_EQ(test::ConvertWithLibreOffice(paths, "pdf", home, out, &pdfLog), 0) << pdfLog;
  ASSERT_EQ(test::ConvertWithLibreOffice(paths, "txt:Text (encoded):UTF8", home, out, &textLog), 0) << textLog;
  for (const Report& report : reports) {
    const std::string pdf = ReadFileBytes(out + "/" + report.stem + ".pdf");
    // A PDF counts as converted when it is over 1000 bytes and starts with %PDF-. The UTF-8 text
    // export must contain the heading and table texts listed for each report.
    ASSERT_GT(pdf.size(), 1000u) << pdfLog;
    EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
    const std::string text = ReadFileBytes(out + "/" + report.stem + ".txt");
    for (const std::string& expected : report.texts) {
      EXPECT_NE(text.find(expected), std::string::npos) << expected << " in:\n" << text;
    }
  }
}

}  // namespace
