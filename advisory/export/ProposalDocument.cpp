#include "advisory/export/ProposalDocument.h"

#include <cstdio>
#include <cstring>

#include "platform/sys/GbkText.h"

namespace kiv {

namespace {

using office::Alignment;
using office::Cell;
using office::Table;
using office::VerticalAlignment;

// The stock's name and code in the first row stand out at 14 points.
constexpr float kStockSizePt = 14;

constexpr int kProposalRows = 12;
constexpr int kProposalColumns = 7;
// A frame of two and a quarter points.
constexpr int kProposalOutsideBorderEighthPt = 18;

// Rows by index from 0. The fundamental block's label spans its six rows;
// the finance row splits the content into three pairs of columns.
constexpr int kFundamentalFirstRow = 3;
constexpr int kFundamentalLastRow = 8;
constexpr int kFinanceRow = 6;
// Label cells whose text stands in their middle: the rows before the
// fundamental block (and its merged label), and the rows after it.
constexpr int kCentredLabelRows[] = {0, 1, 2, 3, 9, 10, 11};

// Between the pieces of a line the report puts tabs.
constexpr char kTabs[] = "\t\t";

const char* const kRowLabels[kProposalRows] = {
    "投资标的:", "大盘分析:", "行业分析:", "基本面:",       nullptr,     nullptr,
    nullptr,     nullptr,     nullptr,     "个股中线分析:", "风险控制:", "附件:"};

const char* const kStockFinanceLabels[kFinanceRows] = {
    "毛利率:", "净利率:", "主营收入增长率:", "净利润增长率:", "市盈率:", "市净率:"};
const char* const kIndustryFinanceLabels[kFinanceRows] = {
    "行业平均:", "行业平均:", "行业中位数:", "行业中位数:", "行业中位数:", "行业中位数:"};
const char* const kMarketFinanceLabels[kFinanceRows] = {
    "市场平均:", "市场平均:", "市场中位数:", "市场中位数:", "市场中位数:", "市场中位数:"};

// Types into one content cell: fixed words plain, the report's values
// underlined (the font's underline set for the value and set back after).
class CellTyper {
 public:
  explicit CellTyper(Cell* cell) : cell_(cell) { cell_->SetAlignment(Alignment::kLeft); }

  CellTyper& Text(const std::string& gbk) {
    cell_->TypeText(gbk);
    return *this;
  }
  CellTyper& Value(const std::string& gbk) {
    const bool underline = cell_->Font().underline;
    cell_->Font().underline = true;
    cell_->TypeText(gbk);
    cell_->Font().underline = underline;
    return *this;
  }
  CellTyper& BoldValue(const std::string& gbk, float sizePt = kReportBodySizePt) {
    const office::RunFormat kept = cell_->Font();
    cell_->Font().bold = true;
    cell_->Font().sizePt = sizePt;
    Value(gbk);
    cell_->Font() = kept;
    return *this;
  }
  CellTyper& SizedValue(const std::string& gbk, float sizePt) {
    const float kept = cell_->Font().sizePt;
    cell_->Font().sizePt = sizePt;
    Value(gbk);
    cell_->Font().sizePt = kept;
    return *this;
  }
  // A state text: its state name, when it ends in one, in bold.
  CellTyper& StateValue(const std::string& gbk) {
    if (!EndsInStateName(gbk)) return Value(gbk);
    Value(gbk.substr(0, gbk.size() - kStateNameBytes));
    return BoldValue(gbk.substr(gbk.size() - kStateNameBytes));
  }
  CellTyper& Paragraph() {
    cell_->TypeParagraph();
    return *this;
  }

 private:
  Cell* cell_;
};

std::string DateTitle(const std::tm& localDate) {
  char date[64];
  std::snprintf(date, sizeof date, "%d年%d月%d日", localDate.tm_year + 1900, localDate.tm_mon + 1, localDate.tm_mday);
  return date;
}

void TypeHeading(const ProposalTexts& texts, const std::tm& localDate, office::Document* document) {
  document->SetAlignment(Alignment::kCenter);
  document->Font().bold = true;
  document->Font().sizePt = kReportTitleSizePt;
  // The stock's name, as much of it as four characters take and never half
  // of one. (Taking the header's first bytes instead would put the start of
  // the code after a shorter name: "苇坤A 00".)
  const std::string name = texts.name.substr(0, GbkPrefixLength(texts.name, kProposalTitleNameBytes));
  document->TypeText(DateTitle(localDate) + " " + name + " " + kProposalTitleTail);
  document->TypeParagraph();

  // The client's name and the date, filled in by hand.
  document->Font().bold = true;
  document->Font().sizePt = kReportBodySizePt;
  for (const char* piece :
       {"贵宾客户:", "_____________", "先生/", "女士", kTabs, "制作日期:", "____", "年", "____", "月", "____", "日"}) {
    document->TypeText(piece);
  }
  document->TypeParagraph();
}

Table* AddAssessmentTable(office::Document* document) {
  Table* table = document->AddTable(kProposalRows, kProposalColumns);
  table->allowAutoFit = true;
  for (int r = 0; r < kProposalRows; ++r) {
    if (r == kFinanceRow) {
      for (int c = 1; c < kProposalColumns; c += 2) table->Merge(r, c, r, c + 1);
    } else {
      table->Merge(r, 1, r, kProposalColumns - 1);
    }
  }
  table->Merge(kFundamentalFirstRow, 0, kFundamentalLastRow, 0);
  table->preferredWidthPt = kReportTableWidthPt;
  table->alignment = Alignment::kCenter;
  table->Borders().outsideWidthEighthPt = kProposalOutsideBorderEighthPt;
  table->Borders().insideWidthEighthPt = kReportInsideBorderEighthPt;
  for (int r = 0; r < kProposalRows; ++r) {
    if (!kRowLabels[r]) continue;
    Cell* label = table->At(r, 0);
    label->SetAlignment(Alignment::kCenter);
    label->TypeText(kRowLabels[r]);
  }
  return table;
}

void FillFinanceColumn(Cell* cell, const char* const (&labels)[kFinanceRows],
                       const std::array<std::string, kFinanceRows>& values) {
  CellTyper typer(cell);
  for (int row = 0; row < kFinanceRows; ++row) {
    if (row > 0) typer.Paragraph();
    typer.Text(labels[row]).Value(values[static_cast<size_t>(row)]);
  }
}

void FillAssessments(const ProposalTexts& t, Table* table) {
  CellTyper(table->At(0, 1))
      .Text("股票名称: ")
      .BoldValue(t.name, kStockSizePt)
      .Text(kTabs)
      .Text("股票代码: ")
      .SizedValue(t.code, kStockSizePt)
      .Text(kTabs)
      .Text(" 所属行业:")
      .Text(" ")
      .Value(t.industryName)
      .Text(kTabs);

  CellTyper(table->At(1, 1))
      .Text("当前盘市: ")
      .StateValue(t.indexState)
      .Paragraph()
      .Text("后市预测: ")
      .Value(t.marketForecast)
      .Paragraph()
      .Text("投资策略: ")
      .Value(t.marketStrategy);

  CellTyper(table->At(2, 1))
      .Text("行业市道: ")
      .StateValue(t.industryState)
      .Paragraph()
      .Text("后市预测: ")
      .Value(t.industryForecast)
      .Paragraph()
      .Text("投资策略: ")
      .Value(t.industryStrategy);

  // The fundamental block: headings bold across their row.
  CellTyper(table->At(3, 1)).Text("股东最新信息");
  table->At(3, 1)->SetBoldThroughout(true);
  CellTyper(table->At(4, 1))
      .Text("股东情况: ")
      .Text("股东总户数")
      .Value(t.accounts)
      .Text("户")
      .Text(kTabs)
      .Text("人均持股数: 约")
      .Value(t.averageShares)
      .Text("股/人")
      .Paragraph()
      .Text("相对前期变动幅度: ")
      .Value(t.changeText)
      .Text(kTabs)
      .Text("筹码集中度: ")
      .Value(t.concentrationText);
  CellTyper(table->At(5, 1)).Text("个股财务指标与行业平均指标及全市场平均指标比较分析");
  table->At(5, 1)->SetBoldThroughout(true);
  FillFinanceColumn(table->At(kFinanceRow, 1), kStockFinanceLabels, t.stockFinance);
  FillFinanceColumn(table->At(kFinanceRow, 3), kIndustryFinanceLabels, t.industryFinance);
  FillFinanceColumn(table->At(kFinanceRow, 5), kMarketFinanceLabels, t.marketFinance);
  CellTyper(table->At(7, 1)).Text("比较分析后综合评价");
  table->At(7, 1)->SetBoldThroughout(true);
  CellTyper(table->At(8, 1))
      .Text("个股评价: ")
      .Value(t.stockGrade)
      .Paragraph()
      .Text("行业评价: ")
      .Value(t.industryGrade);

  CellTyper(table->At(9, 1))
      .Text("当期状态: ")
      .BoldValue(t.midSignal)
      .Paragraph()
      .Text("量价趋势: ")
      .Value(t.midVolumePrice)
      .Paragraph()
      .Text("中线点评: ")
      .Text("该板块")
      .Value(t.midComment);

  CellTyper(table->At(10, 1))
      .Text("介入后如果出现下列风险点建议获利了结或止损: ")
      .Paragraph()
      .Text("短线投资: ")
      .Value(t.shortRisk)
      .Paragraph()
      .Text("中线投资: ")
      .Value(t.midRisk);

  CellTyper attachments(table->At(11, 1));  // left empty for the adviser

  for (int r : kCentredLabelRows) table->At(r, 0)->verticalAlignment = VerticalAlignment::kCenter;
}

void TypeClosingNotes(office::Document* document) {
  document->Font().bold = true;
  document->TypeText("本投资建议书仅供贵宾客户投资参考用，请谨慎使用。");
  document->TypeParagraph();
  document->Font().bold = false;
  for (const char* piece : {"\t\t\t\t\t", "制表人:", "_________", "\t\t", "证券营业部投资顾问", "______________"}) {
    document->TypeText(piece);
  }
  document->TypeParagraph();
  for (const char* piece : {"\t\t\t\t\t", "请谨记投资有风险，风险且自负", "\t", "联系方式:", "______________"}) {
    document->TypeText(piece);
  }
}

}  // namespace

std::string ProposalHeader(const std::string& gbkName, int code) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%06d", code);
  return gbkName + " " + digits + " ";
}

std::string FinanceFigureText(int32_t thousandths, bool percent) {
  if (!percent && thousandths <= 0) return "--";
  char text[48];
  std::snprintf(text, sizeof text, percent ? "%.2f%%" : "%.2f", thousandths / 1000.0);
  return text;
}

bool EndsInStateName(const std::string& gbk) {
  if (gbk.size() < kStateNameBytes) return false;
  const size_t start = gbk.size() - kStateNameBytes;
  // The name must begin on a character boundary, not inside the character
  // before it.
  if (GbkPrefixLength(gbk, start) != start) return false;
  for (const char* name : kMarketStateNames) {
    if (std::strlen(name) == kStateNameBytes && gbk.compare(start, kStateNameBytes, name) == 0) return true;
  }
  return false;
}

void BuildProposalDocument(const ProposalTexts& texts, const std::tm& localDate, CWordOffice* office) {
  office::Document& document = office->Document();
  document.SetTitle(texts.header);
  office->KeepFont();
  TypeHeading(texts, localDate, &document);
  office->RestoreFont();
  document.TypeParagraph();
  Table* table = AddAssessmentTable(&document);
  FillAssessments(texts, table);
  TypeClosingNotes(&document);
}

}  // namespace kiv
