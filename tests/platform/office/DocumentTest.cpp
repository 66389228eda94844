/*
 * Checks the office document model: a Document whose body is a sequence of blocks, each holding a
 * text flow of paragraphs or a table, filled by typing into a current paragraph under a current
 * font. Consecutive text typed with an equal format joins one run, and paragraph formats carry on
 * into the next paragraph. Table cells type text the same way, and rectangles of cells can merge
 * into their top-left cell. The tests inspect the structure directly through Body(), Paragraphs(),
 * At() and SpanOf().
 */
#include "platform/office/Document.h"

#include <gtest/gtest.h>

namespace {

using namespace kiv::office;

TEST(DocumentTest, TypedTextFormsRunsByFormatAndParagraphsKeepTheirFormat) {
  Document document;
  document.SetAlignment(Alignment::kCenter);
  document.Font().bold = true;
  document.Font().sizePt = 16;
  // "Title" and " line" share one format, so they end up in a single run; "body" later gets a new
  // run because the bold flag and size changed.
  document.TypeText("Title");
  document.TypeText(" line");
  document.TypeParagraph();
  document.Font().bold = false;
  document.Font().sizePt = 10.5f;
  document.TypeText("body");
  document.TypeText("");  // nothing, not an empty run

  const auto& paragraphs = document.Body()[0].flow.Paragraphs();
  ASSERT_EQ(paragraphs.size(), 2u);
  ASSERT_EQ(paragraphs[0].runs.size(), 1u) << "same format, one run";
  EXPECT_EQ(paragraphs[0].runs[0].text, "Title line");
  EXPECT_TRUE(paragraphs[0].runs[0].format.bold);
  EXPECT_EQ(paragraphs[1].format.alignment, Alignment::kCenter) << "the next paragraph carries the format on";
  ASSERT_EQ(paragraphs[1].runs.size(), 1u);
  EXPECT_FALSE(paragraphs[1].runs[0].format.bold);
}

// SetBoldThroughout sets bold on every run already typed, in all paragraphs, and on the current
// font, so "d" is bold too; only the later Font().bold = false makes "e" plain.
TEST(DocumentTest, ACellMadeBoldIsBoldThroughoutUntilItsFontChangesAgain) {
  Cell cell;
  cell.TypeText("a");
  cell.Font().underline = true;
  cell.TypeText("b");
  cell.TypeParagraph();
  cell.TypeText("c");
  cell.SetBoldThroughout(true);
  cell.TypeText("d");
  cell.Font().bold = false;
  cell.TypeText("e");

  std::string bold, plain;
  for (const Paragraph& paragraph : cell.Paragraphs()) {
    for (const kiv::office::Run& run : paragraph.runs) (run.format.bold ? bold : plain) += run.text;
  }
  EXPECT_EQ(bold, "abcd");
  EXPECT_EQ(plain, "e");
  // Run 1 of paragraph 0 is "b", typed after underline was switched on; making the cell bold
  // leaves that underline in place.
  EXPECT_TRUE(cell.Paragraphs()[0].runs[1].format.underline) << "other formats stay";

  cell.SetBoldThroughout(false);
  EXPECT_FALSE(cell.Paragraphs()[1].runs[0].format.bold);
}

TEST(DocumentTest, ATableTakesTheEmptyCurrentParagraphAndTypingContinuesAfterIt) {
  Document document;
  document.TypeText("before");
  document.TypeParagraph();
  document.Font().underline = true;
  // The paragraph just started is empty, so the table takes its place instead of leaving an empty
  // paragraph before it; the underline set before the table still applies to "after".
  Table* table = document.AddTable(2, 3);
  ASSERT_NE(table, nullptr);
  document.TypeText("after");

  const auto& body = document.Body();
  ASSERT_EQ(body.size(), 3u);
  EXPECT_EQ(body[0].flow.Paragraphs().size(), 1u) << "the empty paragraph became the table";
  EXPECT_EQ(body[1].table.get(), table);
  EXPECT_EQ(body[2].flow.Paragraphs()[0].runs[0].text, "after");
  EXPECT_TRUE(body[2].flow.Paragraphs()[0].runs[0].format.underline);

  // At the very start, and right after a table, no empty text is left.
  Document tables;
  // Two tables in a row give no text block between them, but a text block always follows the last
  // table, as index 2 shows.
  tables.AddTable(1, 1);
  tables.AddTable(1, 1);
  ASSERT_EQ(tables.Body().size(), 3u);
  EXPECT_TRUE(tables.Body()[0].table && tables.Body()[1].table && !tables.Body()[2].table);

  // A table needs at least one row, and 64 columns is beyond what AddTable accepts; both give
  // nullptr and add nothing.
  EXPECT_EQ(document.AddTable(0, 1), nullptr);
  EXPECT_EQ(document.AddTable(1, 64), nullptr);
}

TEST(DocumentTest, TableGeometryIsCheckedAndColumnsShareTheTextWidth) {
  // The 400 pt text width is shared evenly: 400 / 4 columns = 100 pt for each column.
  Table table(2, 4, 400);
  EXPECT_FLOAT_EQ(table.ColumnWidth(3), 100);
  EXPECT_TRUE(table.SetColumnWidth(0, 50));
  // Column 4 is one past the last of 4 columns, and a width of 0 is refused just as an index out
  // of range is.
  EXPECT_FALSE(table.SetColumnWidth(4, 50));
  EXPECT_FALSE(table.SetColumnWidth(1, 0));
  EXPECT_TRUE(table.SetRowHeight(1, 20, HeightRule::kExact));
  EXPECT_FALSE(table.SetRowHeight(2, 20, HeightRule::kExact));
  EXPECT_EQ(table.RowHeightRule(1), HeightRule::kExact);
  EXPECT_EQ(table.At(2, 0), nullptr);
  EXPECT_EQ(table.At(0, -1), nullptr);
}

TEST(DocumentTest, MergesJoinRectanglesIntoTheirTopLeftCell) {
  Table table(4, 4, 400);
  table.At(0, 0)->TypeText("a");
  table.At(0, 1)->TypeText("b");
  table.At(1, 1)->TypeText("c");

  // The corners are given bottom-right first; the merged rectangle is rows 0-1, columns 0-1, and
  // every cell in it now points to the (0,0) anchor.
  EXPECT_TRUE(table.Merge(1, 1, 0, 0)) << "either corner order";
  EXPECT_EQ(table.At(1, 1), table.At(0, 0));
  const auto& paragraphs = table.At(0, 0)->Paragraphs();
  // The covered cells' text is appended as paragraphs after the anchor's, "b" from (0,1) and then
  // "c" from (1,1), giving three paragraphs that read "abc".
  ASSERT_EQ(paragraphs.size(), 3u) << "the others' text follows the anchor's";
  EXPECT_EQ(paragraphs[0].Text() + paragraphs[1].Text() + paragraphs[2].Text(), "abc");
  Table::Span span = table.SpanOf(1, 0);
  EXPECT_EQ(span.row, 0);
  EXPECT_EQ(span.rows, 2);
  EXPECT_EQ(span.columns, 2);

  struct Case {
    const char* what;
    int r1, c1, r2, c2;
    bool merges;
  };
  // A merge must contain every earlier merge it touches whole: 1,1-1,2 takes only half of the 2x2
  // block and is refused, while 0,0-3,1 contains both earlier merges and succeeds.
  const Case cases[] = {
      {"cuts through the earlier merge", 1, 1, 1, 2, false},
      {"out of range", 0, 0, 4, 0, false},
      {"negative", -1, 0, 0, 0, false},
      {"beside it", 2, 0, 3, 0, true},
      {"covers earlier merges whole", 0, 0, 3, 1, true},
      {"a single cell", 3, 3, 3, 3, true},
  };
  for (const Case& c : cases) EXPECT_EQ(table.Merge(c.r1, c.c1, c.r2, c.c2), c.merges) << c.what;
  // After the 0,0-3,1 merge the anchor's span covers all four rows, and column 2 stays outside it.
  EXPECT_EQ(table.SpanOf(3, 1).rows, 4);
  EXPECT_EQ(table.At(3, 1), table.At(0, 0));
  EXPECT_NE(table.At(0, 2), table.At(0, 0));
}

}  // namespace
