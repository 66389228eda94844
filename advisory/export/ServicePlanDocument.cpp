#include "advisory/export/ServicePlanDocument.h"

#include "advisory/export/ReportTexts.h"

namespace kiv {

namespace {

using office::Alignment;
using office::Cell;
using office::HeightRule;
using office::Table;
using office::VerticalAlignment;

constexpr int kPlanRows = 10;
constexpr int kPlanColumns = 4;
constexpr float kLabelColumnWidthPt = 120;
constexpr float kColumnWidthPt = 110;
// Rows grow with their text from these heights: the header rows 20, the
// rows of text 60.
constexpr float kHeaderRowHeightPt = 20;
constexpr float kTextRowHeightPt = 60;
constexpr int kHeaderRows[] = {0, 5};
// A frame of one and a half points.
constexpr int kPlanOutsideBorderEighthPt = 12;

// The row of the service lines' header (服务方式, 内容设计).
constexpr int kServiceHeaderRow = 5;

// Rows 3 to 10: a centred label, and its content across the other columns.
struct LabelledRow {
  const char* label;
  const std::string* content;
};

void TypeParagraphs(Cell* cell, std::initializer_list<const std::string*> texts) {
  bool first = true;
  for (const std::string* text : texts) {
    if (!first) cell->TypeParagraph();
    cell->TypeText(*text);
    first = false;
  }
}

}  // namespace

void BuildServicePlanDocument(const ServicePlanTexts& texts, CWordOffice* office) {
  office::Document& document = office->Document();
  document.SetTitle(kServicePlanTitle);
  office->KeepFont();

  document.SetAlignment(Alignment::kCenter);
  document.Font().bold = true;
  document.Font().sizePt = kReportTitleSizePt;
  document.TypeText(kServicePlanTitle);
  document.TypeParagraph();

  // The lines the department head and the author sign and date by hand.
  document.SetAlignment(Alignment::kLeft);
  document.Font().bold = true;
  document.Font().sizePt = kReportBodySizePt;
  for (const char* piece : {"部门主管:", "_____________", "\t\t", "制表人:", "_____________", "\t\t", "日期:", "____",
                            "年", "____", "月", "____", "日"}) {
    document.TypeText(piece);
  }
  document.TypeParagraph();
  office->RestoreFont();
  document.TypeParagraph();

  Table* table = document.AddTable(kPlanRows, kPlanColumns);
  table->allowAutoFit = true;
  table->preferredWidthPt = kReportTableWidthPt;
  table->SetColumnWidth(0, kLabelColumnWidthPt);
  for (int c = 1; c < kPlanColumns; ++c) table->SetColumnWidth(c, kColumnWidthPt);
  for (int r = 0; r < kPlanRows; ++r) table->SetRowHeight(r, kTextRowHeightPt, HeightRule::kAtLeast);
  for (int r : kHeaderRows) table->SetRowHeight(r, kHeaderRowHeightPt, HeightRule::kAtLeast);
  table->Borders().outsideWidthEighthPt = kPlanOutsideBorderEighthPt;
  table->Borders().insideWidthEighthPt = kReportInsideBorderEighthPt;
  table->alignment = Alignment::kCenter;

  // Row 1: the column heads over an empty corner, bold and centred.
  const char* heads[kPlanColumns] = {nullptr, "均线:", "成交量:", "指标:"};
  for (int c = 0; c < kPlanColumns; ++c) {
    Cell* cell = table->At(0, c);
    cell->verticalAlignment = VerticalAlignment::kCenter;
    if (heads[c]) {
      cell->SetAlignment(Alignment::kCenter);
      cell->TypeText(heads[c]);
    }
    cell->SetBoldThroughout(true);
  }

  // Row 2: the state, the moving averages and the volume.
  table->At(1, 0)->TypeText(texts.state);
  table->At(1, 0)->SetBoldThroughout(true);
  TypeParagraphs(table->At(1, 1), {&texts.longTrend, &texts.midTrend, &texts.trendCross});
  TypeParagraphs(table->At(1, 2), {&texts.volumeCross, &texts.volumePrice});

  // The service lines' content is left for the adviser to fill in.
  static const std::string kHeader = "内容设计";
  static const std::string kBlank = " ";
  const LabelledRow rows[] = {
      {"后市预测", &texts.forecast},  {"投资策略", &texts.strategy},  {"服务策略", &texts.servicePlan},
      {"服务方式", &kHeader},         {"重仓客户-电话提醒", &kBlank}, {"重仓客户-短信提醒", &kBlank},
      {"轻仓客户-电话提醒", &kBlank}, {"轻仓客户-短信提醒", &kBlank},
  };
  for (int r = 2; r < kPlanRows; ++r) {
    const LabelledRow& row = rows[r - 2];
    table->Merge(r, 1, r, kPlanColumns - 1);
    Cell* label = table->At(r, 0);
    label->SetAlignment(Alignment::kCenter);
    label->TypeText(row.label);
    table->At(r, 1)->TypeText(*row.content);
    if (r == kServiceHeaderRow) {
      label->SetBoldThroughout(true);
      table->At(r, 1)->SetBoldThroughout(true);
    }
  }
  for (int r = 1; r < kPlanRows; ++r) {
    table->At(r, 0)->verticalAlignment = VerticalAlignment::kCenter;
    table->At(r, 1)->verticalAlignment = VerticalAlignment::kCenter;
  }
}

}  // namespace kiv
