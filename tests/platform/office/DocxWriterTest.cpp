/*
 * Writes Document objects as .docx files and checks the result from several sides: the text and
 * escaping of the generated XML, the zip container through python's zipfile and unzip, the content
 * read back with python-docx through ReadDocx as JSON, and a conversion by LibreOffice. Tests
 * whose tool is missing skip instead of failing. The rest cover how SaveDocxAsNewFile picks a free
 * numbered name, reports errors and sanitises file names, how a file is opened through a
 * replaceable shell opener, and how ZipWriter refuses bad members. ReportLikeDocument feeds
 * several tests, so changing it moves their expectations together.
 */
#include "platform/office/DocxWriter.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/office/ZipWriter.h"
#include "platform/sys/Shell.h"
#include "tests/platform/office/OfficeTestTools.h"
#include "tests/support/PeakMemory.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace kiv::office;
using kiv::test::ReadFileBytes;
using kiv::test::ScratchFolder;
using nlohmann::json;

using kiv::test::HavePythonDocx;
using kiv::test::kSystemPython;
using kiv::test::RunCommand;
constexpr const char* kPython = kSystemPython;

// The kind of document the advice reports make: headings, formatted body
// text with tabs, and a table with widths, heights, borders, merged cells
// and vertical alignment. GBK text throughout.
Document ReportLikeDocument() {
  Document d;
  // The title holds XML special characters, so it also tests escaping in the document properties.
  d.SetTitle("\xB1\xA8\xB8\xE6 <&>");  // 报告
  d.SetAlignment(Alignment::kCenter);
  d.Font().bold = true;
  d.Font().sizePt = 16;
  d.Font().fontName = "\xBA\xDA\xCC\xE5";          // 黑体
  d.TypeText("\xCD\xB6\xD7\xCA\xBD\xA8\xD2\xE9");  // 投资建议
  d.TypeParagraph();
  d.SetAlignment(Alignment::kLeft);
  // Resetting to a default RunFormat drops the heading's bold, size and font; the read-back shows
  // a default size of 10.5 pt.
  d.Font() = RunFormat();
  // Tab stops at 72 pt (left) and 200 pt (right), which python-docx reads back as kinds 0 and 2.
  d.SetTabs({{72, TabKind::kLeft}, {200, TabKind::kRight}});
  d.TypeText("\xB4\xFA\xC2\xEB\t600000\t");  // 代码
  d.Font().underline = true;
  d.TypeText("A&B <x> \"q\" 'a'");
  d.Font().underline = false;
  // The explicit length 7 keeps both control bytes; the writer drops them, so only "skip" remains
  // in the XML and in the read-back text.
  d.TypeText(std::string("\x01skip\x1F", 7));
  d.TypeParagraph();
  // The "\n" stays inside one paragraph and is read back as a line break, not as a second
  // paragraph.
  d.TypeText("line one\nline two");
  // This leaves an empty current paragraph that AddTable then takes, so the body reads back as
  // five blocks: heading, tab line, two-line paragraph, table and "end".
  d.TypeParagraph();

  Table* t = d.AddTable(3, 3);
  t->SetColumnWidth(0, 60);
  t->SetColumnWidth(1, 120);
  t->SetColumnWidth(2, 90);
  t->SetRowHeight(0, 24, HeightRule::kExact);
  t->SetRowHeight(1, 18, HeightRule::kAtLeast);
  t->alignment = Alignment::kCenter;
  // Only the outside borders are set to 12 eighths of a point; the inside borders keep the 4 that
  // the read-back expects.
  t->Borders().outsideWidthEighthPt = 12;
  t->At(0, 0)->Font().bold = true;
  t->At(0, 0)->TypeText("\xC3\xFB\xB3\xC6");  // 名称
  t->At(0, 0)->verticalAlignment = VerticalAlignment::kCenter;
  t->At(0, 1)->TypeText("head");
  t->At(1, 0)->TypeText("tall");
  t->At(1, 1)->TypeText("x");
  t->At(2, 2)->TypeText("last");
  t->At(2, 2)->verticalAlignment = VerticalAlignment::kBottom;
  // A merge across and a merge down; the read-back marks each covered cell with the row and column
  // of its anchor.
  EXPECT_TRUE(t->Merge(0, 1, 0, 2));  // across
  EXPECT_TRUE(t->Merge(1, 0, 2, 0));  // down
  d.TypeText("end");
  return d;
}

class DocxWriterTest : public ::testing::Test {
 protected:
  // EXPECT rather than ASSERT lets a failed save return an empty path so that the test goes on.
  std::string Save(const Document& document, const std::string& name = "report") {
    std::string path;
    EXPECT_TRUE(SaveDocxAsNewFile(document, folder_.path().string(), name, &path));
    return path;
  }
  ScratchFolder folder_;
};

// DocumentXml turns the GBK input into UTF-8 and escapes all five XML specials, including quotes
// and apostrophes; bytes XML cannot hold are dropped, and the East Asian font name becomes the
// w:eastAsia attribute.
TEST_F(DocxWriterTest, TextIsUtf8EscapedAndFreeOfWhatXmlCannotHold) {
  const std::string xml = DocumentXml(ReportLikeDocument());
  EXPECT_NE(xml.find(u8"投资建议"), std::string::npos);
  EXPECT_NE(xml.find("A&amp;B &lt;x&gt; &quot;q&quot; &apos;a&apos;"), std::string::npos);
  EXPECT_NE(xml.find(">skip<"), std::string::npos);
  EXPECT_EQ(xml.find('\x01'), std::string::npos);
  EXPECT_EQ(xml.find('\x1F'), std::string::npos);
  EXPECT_NE(xml.find("w:eastAsia=\"" + std::string(u8"黑体") + "\""), std::string::npos);
}

TEST_F(DocxWriterTest, TheArchivePassesZipIntegrityChecks) {
  const std::string path = Save(ReportLikeDocument());
  // python's zipfile -t checks each member's CRC; unzip is used as a second check only where it is
  // installed.
  EXPECT_EQ(RunCommand(std::string(kPython) + " -m zipfile -t '" + path + "' >/dev/null 2>&1"), 0);
  if (RunCommand("command -v unzip >/dev/null") == 0) {
    std::string listing;
    EXPECT_EQ(RunCommand("unzip -t '" + path + "'", &listing), 0) << listing;
    EXPECT_NE(listing.find("No errors detected"), std::string::npos) << listing;
  }
  // Comparing the in-memory bytes with the saved file shows that saving writes exactly what
  // DocxBytes builds.
  EXPECT_EQ(DocxBytes(ReportLikeDocument()), ReadFileBytes(path)) << "the same document gives the same bytes";
}

TEST_F(DocxWriterTest, PythonDocxReadsBackParagraphsRunsAndTables) {
  if (!HavePythonDocx()) GTEST_SKIP() << "python3-docx is not installed";
  const std::string path = Save(ReportLikeDocument());
  std::string error;
  const json read = kiv::test::ReadDocx(path, &error);
  ASSERT_FALSE(read.is_null() || read.is_discarded()) << error;
  EXPECT_EQ(read["title"], u8"报告 <&>");
  const json& body = read["body"];
  ASSERT_EQ(body.size(), 5u) << body.dump(1);

  const json& title = body[0];
  EXPECT_EQ(title["text"], u8"投资建议");
  EXPECT_EQ(title["alignment"], 1);  // centred
  EXPECT_EQ(title["runs"][0]["bold"], true);
  EXPECT_EQ(title["runs"][0]["size"], 16.0);
  EXPECT_EQ(title["runs"][0]["font"], u8"黑体");

  const json& line = body[1];
  EXPECT_EQ(line["text"], std::string(u8"代码\t600000\tA&B <x> \"q\" 'a'skip"));
  EXPECT_EQ(line["alignment"], 0);
  EXPECT_EQ(line["tabs"], json::parse("[[72.0, 0], [200.0, 2]]"));
  ASSERT_EQ(line["runs"].size(), 3u);
  EXPECT_EQ(line["runs"][0]["underline"], false);
  EXPECT_EQ(line["runs"][0]["size"], 10.5);
  EXPECT_EQ(line["runs"][1]["underline"], true);
  EXPECT_EQ(line["runs"][1]["bold"], false);
  EXPECT_EQ(body[2]["text"], "line one\nline two");

  const json& table = body[3];
  ASSERT_EQ(table["kind"], "table");
  EXPECT_EQ(table["widths"], json::parse("[60.0, 120.0, 90.0]"));
  // No preferred width was set, so the table width is the sum of its columns: 60 + 120 + 90 = 270.
  EXPECT_EQ(table["width"], json::parse("[270.0, \"dxa\"]")) << "the columns' sum";
  EXPECT_EQ(table["layout"], "fixed");
  EXPECT_EQ(table["alignment"], 1);  // centred
  EXPECT_EQ(table["borders"], json::parse(R"({"top": ["single", 12], "left": ["single", 12],
      "bottom": ["single", 12], "right": ["single", 12], "insideH": ["single", 4],
      "insideV": ["single", 4]})"));
  EXPECT_EQ(table["heights"][0], json::parse("[24.0, 2]"));  // exactly
  EXPECT_EQ(table["heights"][1], json::parse("[18.0, 1]"));  // at least
  // Row 2 was given no height, so no height rule is written for it.
  EXPECT_EQ(table["heights"][2][1], nullptr);
  const json& cells = table["cells"];
  EXPECT_EQ(cells[0][0]["text"], u8"名称");
  // The list holds one bold flag per run of the cell's text; here there is a single bold run.
  EXPECT_EQ(cells[0][0]["bold"], json::parse("[true]"));
  EXPECT_EQ(cells[0][0]["valign"], 1);  // centre
  EXPECT_EQ(cells[0][1]["text"], "head");
  EXPECT_EQ(cells[0][2]["anchor"], json::parse("[0, 1]")) << "merged across";
  EXPECT_EQ(cells[1][0]["text"], "tall");
  EXPECT_EQ(cells[2][0]["anchor"], json::parse("[1, 0]")) << "merged down";
  EXPECT_EQ(cells[1][1]["anchor"], json::parse("[1, 1]"));
  EXPECT_EQ(cells[2][2]["text"], "last");
  EXPECT_EQ(cells[2][2]["valign"], 3);  // bottom

  EXPECT_EQ(body[4]["text"], "end");
}

TEST_F(DocxWriterTest, PreferredWidthAutoFitAndMissingBordersReachTheFile) {
  if (!HavePythonDocx()) GTEST_SKIP() << "python3-docx is not installed";
  Document d;
  Table* t = d.AddTable(2, 2);
  // A preferred width of 500 replaces the column sum as the table width, and allowAutoFit switches
  // the layout from fixed to autofit.
  t->preferredWidthPt = 500;
  t->allowAutoFit = true;
  t->Borders().inside = false;
  // The writer caps the width at 96 eighths of a point, the value the read-back expects.
  t->Borders().outsideWidthEighthPt = 1000;  // beyond what the format holds
  t->At(0, 0)->TypeText("bold later");
  t->At(0, 0)->SetBoldThroughout(true);
  t->At(0, 0)->Font().sizePt = 14;
  // The size change starts a second run; both runs are bold because SetBoldThroughout also set the
  // current font.
  t->At(0, 0)->TypeText(" typed after");
  const std::string path = Save(d);
  std::string error;
  const json read = kiv::test::ReadDocx(path, &error);
  ASSERT_FALSE(read.is_null() || read.is_discarded()) << error;
  EXPECT_EQ(read["title"], "") << "no title property";
  const json& table = read["body"][0];
  EXPECT_EQ(table["width"], json::parse("[500.0, \"dxa\"]"));
  EXPECT_EQ(table["layout"], "autofit");
  EXPECT_EQ(table["borders"]["top"], json::parse("[\"single\", 96]"));
  EXPECT_EQ(table["borders"]["insideH"], json::parse("[\"nil\", null]"));
  EXPECT_EQ(table["cells"][0][0]["bold"], json::parse("[true, true]"))
      << "a cell made bold stays bold for text typed into it later";
}

TEST_F(DocxWriterTest, LibreOfficeConvertsTheDocumentToPdf) {
  if (RunCommand("command -v soffice >/dev/null") != 0) GTEST_SKIP() << "LibreOffice is not installed";
  // LibreOffice itself runs unsanitized: the plain build's run checks the
  // same document, at a fraction of the sanitizer trees' cost.
  if (kiv::test::kSanitized) GTEST_SKIP() << "converted in the plain build";
  const std::string path = Save(ReportLikeDocument());
  const std::string profile = folder_.File("profile");
  const std::string out = folder_.File("pdf");
  std::string log;
  // A private profile, so that no user's or other test's LibreOffice
  // interferes; a generous bound, a first start is slow.
  int status = RunCommand("HOME='" + folder_.path().string() + "' timeout 600 soffice --headless --norestore " +
                              "-env:UserInstallation=file://" + profile + " --convert-to pdf --outdir '" + out + "' '" +
                              path + "' 2>&1",
                          &log);
  ASSERT_EQ(status, 0) << log;
  // The PDF takes the input's stem, "report"; the 1000-byte floor and the "%PDF-" header only show
  // that a real PDF was written.
  const std::string pdf = ReadFileBytes(out + "/report.pdf");
  ASSERT_GT(pdf.size(), 1000u) << log;
  EXPECT_EQ(pdf.substr(0, 5), "%PDF-");

  // And it read the content, not just an empty page: as plain text.
  status = RunCommand("HOME='" + folder_.path().string() + "' timeout 600 soffice --headless --norestore " +
                          "-env:UserInstallation=file://" + profile +
                          " --convert-to 'txt:Text (encoded):UTF8' --outdir '" + out + "' '" + path + "' 2>&1",
                      &log);
  ASSERT_EQ(status, 0) << log;
  const std::string text = ReadFileBytes(out + "/report.txt");
  // The expected tab between the code and the number shows that the tab survives the conversion to
  // text.
  for (const std::string& expected : {std::string(u8"投资建议"), std::string(u8"代码\t600000"), std::string(u8"名称"),
                                      std::string("tall"), std::string("end")}) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected << " in:\n" << text;
  }
}

TEST_F(DocxWriterTest, SavingNeverReplacesAnEarlierReport) {
  Document first;
  first.TypeText("first");
  Document second;
  second.TypeText("second");
  const std::string a = Save(first);
  const std::string b = Save(second);
  const std::string c = Save(second);
  EXPECT_EQ(fs::path(a).filename(), "report.docx");
  // Saving under the same name again never overwrites: it adds "(2)", then "(3)".
  EXPECT_EQ(fs::path(b).filename(), "report(2).docx");
  EXPECT_EQ(fs::path(c).filename(), "report(3).docx");
  EXPECT_EQ(ReadFileBytes(a), DocxBytes(first));
  EXPECT_EQ(ReadFileBytes(b), DocxBytes(second));
  size_t files = 0;
  for (const auto& entry : fs::directory_iterator(folder_.path())) files += entry.is_regular_file();
  EXPECT_EQ(files, 3u) << "no temporary file left";
}

// The free name comes from the folder's listing: names taken before it,
// however many, are skipped without a write; other files do not count.
TEST_F(DocxWriterTest, SavingTakesTheFirstFreeNameOfAFolderFullOfEarlierReports) {
  struct Case {
    const char* name;
    int taken;  // report.docx and report(2) .. report(taken).docx exist
    bool saved;
    const char* file;  // the new file's name
  };
  // Since the last case is refused, kMaxDocxNameNumber is the highest number tried, and the middle
  // case shows that it is 9999.
  const Case cases[] = {
      {"a few taken", 3, true, "report(4).docx"},
      {"all but the last taken", kMaxDocxNameNumber - 1, true, "report(9999).docx"},
      {"every name taken", kMaxDocxNameNumber, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder folder;
    for (int n = 1; n <= c.taken; ++n) {
      const std::string name = n == 1 ? "report.docx" : "report(" + std::to_string(n) + ").docx";
      std::FILE* file = std::fopen((folder.path() / name).c_str(), "w");
      ASSERT_NE(file, nullptr);
      std::fclose(file);
    }
    // Names of other reports and other files, which take no name of this one.
    for (const char* other : {"reports.docx", "report(2).doc", "other(10000).docx"}) {
      std::fclose(std::fopen((folder.path() / other).c_str(), "w"));
    }
    std::string path;
    // Starting from -1 shows that a successful save sets error to 0.
    int error = -1;
    EXPECT_EQ(SaveDocxAsNewFile(Document(), folder.path().string(), "report", &path, &error), c.saved);
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(folder.path())) files += entry.is_regular_file();
    if (c.saved) {
      EXPECT_EQ(error, 0);
      EXPECT_EQ(fs::path(path).filename(), c.file);
      // The taken names plus the three other files plus the one new file: taken + 4.
      EXPECT_EQ(files, static_cast<size_t>(c.taken) + 4) << "one new file, no temporary one";
    } else {
      EXPECT_EQ(error, EEXIST);
      EXPECT_EQ(files, static_cast<size_t>(c.taken) + 3) << "nothing written, nothing left behind";
    }
  }
}

TEST_F(DocxWriterTest, AFolderThatCannotBeMadeOrReadSaysWhy) {
  const std::string file = folder_.File("plain");
  std::fclose(std::fopen(file.c_str(), "w"));
  std::string path;
  int error = 0;
  // An existing plain file where the folder should be gives ENOTDIR; a folder below that file
  // cannot be created, and any nonzero errno is accepted for it.
  EXPECT_FALSE(SaveDocxAsNewFile(Document(), file, "report", &path, &error));
  EXPECT_EQ(error, ENOTDIR) << "a file where the folder should be";
  error = 0;
  EXPECT_FALSE(SaveDocxAsNewFile(Document(), file + "/Reports", "report", &path, &error));
  EXPECT_NE(error, 0);
}

TEST_F(DocxWriterTest, FileNamesStayInTheFolderAndBecomeUtf8OnDisk) {
  Document document;
  const std::string sub = folder_.File("Data/Reports");
  std::string path;
  // Both '/' and '\' become '_', so the name cannot leave the folder; the dots stay as ordinary
  // characters, giving ".._a_b_c.docx". The missing Data/Reports folders are created.
  ASSERT_TRUE(SaveDocxAsNewFile(document, sub, "../a/b\\c", &path));
  EXPECT_EQ(path, sub + "/.._a_b_c.docx");
  EXPECT_TRUE(fs::exists(path));
  ASSERT_TRUE(SaveDocxAsNewFile(document, sub, "\xB1\xA8\xB8\xE6", &path));  // 报告
  // The GBK name is stored on disk in UTF-8.
  EXPECT_TRUE(fs::exists(sub + u8"/报告.docx"));
  // The second byte of a GBK character may equal '\' and stays with it.
  ASSERT_TRUE(SaveDocxAsNewFile(document, sub, "\xD5\x5C", &path));
  EXPECT_EQ(path, sub + "/\xD5\x5C.docx");
}

TEST_F(DocxWriterTest, OpeningReportsWhetherAnApplicationTookTheFile) {
  const std::string path = Save(Document());
  // The exit status of the configured opener decides the result, so /bin/true and /bin/false give
  // success and failure.
  kiv::SetShellWaitMsForTesting(10000);
  kiv::SetShellOpenerForTesting({"/bin/true"});
  EXPECT_TRUE(OpenWithDefaultApplication(path));
  kiv::SetShellOpenerForTesting({"/bin/false"});
  EXPECT_FALSE(OpenWithDefaultApplication(path));
  EXPECT_TRUE(fs::exists(path)) << "the file stays for the user";
  // Clearing the opener and setting the wait back to 2000 ms keeps these test settings from
  // reaching later tests.
  kiv::SetShellOpenerForTesting({});
  kiv::SetShellWaitMsForTesting(2000);
}

TEST(ZipWriterTest, RefusesMembersItCannotStore) {
  ZipWriter zip;
  // An empty member name is refused; from then on the writer stays failed, so even a valid Add
  // fails and Finish returns an empty string.
  EXPECT_FALSE(zip.Add("", "x"));
  EXPECT_FALSE(zip.Add("a", "x")) << "a failed writer stays failed";
  EXPECT_EQ(zip.Finish(), "");
  ZipWriter empty;
  // An archive with no members is only its 22-byte end-of-central-directory record.
  EXPECT_EQ(empty.Finish().size(), 22u) << "an empty archive is its end record";
}

}  // namespace
