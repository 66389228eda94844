/*
 * Turns a Document into the parts of a .docx package and saves it under a free name.
 * SaveDocxAsNewFile calls DocxBytes, which zips the strings from DocxParts. The largest part comes
 * from DocumentXml, which walks the body blocks: WriteTable and WriteParagraph emit tables and
 * paragraphs, WriteRun emits runs, and all text passes through Escape after conversion from GBK.
 * The remaining parts are fixed strings, apart from the title in CorePropertiesXml. The functions
 * keep no state between calls; each builds its XML into a string it owns or is handed.
 */
#include "platform/office/DocxWriter.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_set>

#include "platform/office/ZipWriter.h"
#include "platform/sys/AtomicFile.h"
#include "platform/sys/CodePage.h"
#include "platform/sys/Files.h"
#include "platform/sys/Shell.h"

namespace kiv::office {

namespace {

constexpr char kXmlDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr char kWordNamespace[] = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
// Names found taken only when written (taken since the folder was listed)
// before a save gives up: another save racing this one, not a full folder.
constexpr int kMaxLateTakenNames = 8;

// UTF-8 text as XML character data or attribute value. Drops what XML 1.0
// cannot hold: C0 controls other than tab, line feed and carriage return.
std::string Escape(const std::string& utf8) {
  std::string out;
  // Most bytes pass through unchanged, so the output is at least the input's size.
  out.reserve(utf8.size());
  for (char ch : utf8) {
    unsigned char c = static_cast<unsigned char>(ch);
    switch (ch) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default:
        // UTF-8 lead and continuation bytes are all at or above 0x80, so multibyte characters pass
        // through this test whole.
        if (c >= 0x20 || ch == '\t' || ch == '\n' || ch == '\r') out.push_back(ch);
    }
  }
  return out;
}

// GBK program text as escaped UTF-8.
std::string Text(const std::string& gbk) { return Escape(GbkToUtf8(gbk)); }

// Lengths as the file states them, kept within what Word accepts (22
// inches); a value that is not a number counts as 0.
long Twips(float pt) {
  // Points times 20: for example, 10.5 pt gives 210 twips; 22 inches is 22 × 1440 = 31680 twips,
  // the clamp bound.
  double twips = static_cast<double>(pt) * 20.0;
  if (!std::isfinite(twips)) return 0;
  return std::lround(std::clamp(twips, -31680.0, 31680.0));
}

// Font sizes: 1 to 1638 points; not a number gives the default 10.5.
long HalfPoints(float pt) {
  // Half-points: 10.5 pt gives 21, and the clamp to 2..3276 keeps sizes within 1..1638 pt.
  double half = static_cast<double>(pt) * 2.0;
  if (!std::isfinite(half)) return 21;
  return std::lround(std::clamp(half, 2.0, 3276.0));
}

// Alignments with no listed case, kLeft included, fall through to "left"; "both" is the format's
// name for justified.
const char* AlignmentValue(Alignment alignment) {
  switch (alignment) {
    case Alignment::kCenter: return "center";
    case Alignment::kRight: return "right";
    case Alignment::kJustify: return "both";
    case Alignment::kLeft: break;
  }
  return "left";
}

const char* TabValue(TabKind kind) {
  switch (kind) {
    case TabKind::kCenter: return "center";
    case TabKind::kRight: return "right";
    case TabKind::kDecimal: return "decimal";
    case TabKind::kLeft: break;
  }
  return "left";
}

const char* VerticalValue(VerticalAlignment alignment) {
  switch (alignment) {
    case VerticalAlignment::kCenter: return "center";
    case VerticalAlignment::kBottom: return "bottom";
    case VerticalAlignment::kTop: break;
  }
  return "top";
}

void WriteRunProperties(const RunFormat& format, std::string* xml) {
  *xml += "<w:rPr>";
  // One face is set for all four scripts; with no face the style defaults in StylesXml apply.
  if (!format.fontName.empty()) {
    const std::string face = Text(format.fontName);
    *xml += "<w:rFonts w:ascii=\"" + face + "\" w:hAnsi=\"" + face + "\" w:eastAsia=\"" + face + "\" w:cs=\"" + face +
            "\"/>";
  }
  // The complex-script variants (bCs, szCs) are written alongside, so the format holds in every
  // script.
  if (format.bold) *xml += "<w:b/><w:bCs/>";
  const std::string size = std::to_string(HalfPoints(format.sizePt));
  *xml += "<w:sz w:val=\"" + size + "\"/><w:szCs w:val=\"" + size + "\"/>";
  if (format.underline) *xml += "<w:u w:val=\"single\"/>";
  *xml += "</w:rPr>";
}

// One run; tabs and line breaks within its text become their own elements.
void WriteRun(const Run& run, std::string* xml) {
  *xml += "<w:r>";
  WriteRunProperties(run.format, xml);
  // Tabs and breaks are found in the UTF-8 text, where a control byte never occurs inside a
  // multibyte character.
  const std::string utf8 = GbkToUtf8(run.text);
  std::string piece;
  auto flush = [&] {
    // xml:space="preserve" keeps leading and trailing spaces, which XML would otherwise drop.
    if (!piece.empty()) *xml += "<w:t xml:space=\"preserve\">" + Escape(piece) + "</w:t>";
    piece.clear();
  };
  for (size_t i = 0; i < utf8.size(); ++i) {
    char ch = utf8[i];
    if (ch == '\t') {
      flush();
      *xml += "<w:tab/>";
    } else if (ch == '\n' || ch == '\r') {
      flush();
      *xml += "<w:br/>";
      // A CR LF pair yields one break, not two: "a\r\nb" becomes a, <w:br/>, b.
      if (ch == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') ++i;
    } else {
      piece.push_back(ch);
    }
  }
  flush();
  *xml += "</w:r>";
}

void WriteParagraph(const Paragraph& paragraph, std::string* xml) {
  *xml += "<w:p><w:pPr>";
  // The tabs element is left out when there are no stops, but the alignment is always written.
  if (!paragraph.format.tabs.empty()) {
    *xml += "<w:tabs>";
    for (const TabStop& tab : paragraph.format.tabs) {
      *xml += "<w:tab w:val=\"" + std::string(TabValue(tab.kind)) + "\" w:pos=\"" +
              std::to_string(Twips(tab.positionPt)) + "\"/>";
    }
    *xml += "</w:tabs>";
  }
  *xml += "<w:jc w:val=\"" + std::string(AlignmentValue(paragraph.format.alignment)) + "\"/></w:pPr>";
  for (const Run& run : paragraph.runs) {
    // Runs with empty text are skipped, so a paragraph with only empty runs is written as a bare
    // <w:p> with its properties.
    if (!run.text.empty()) WriteRun(run, xml);
  }
  *xml += "</w:p>";
}

// Border widths the file format accepts: a quarter point to twelve points.
int BorderWidth(int eighthPt) { return std::clamp(eighthPt, 2, 96); }

void WriteBorder(const char* side, bool present, int widthEighthPt, std::string* xml) {
  if (present) {
    *xml += std::string("<w:") + side + " w:val=\"single\" w:sz=\"" + std::to_string(BorderWidth(widthEighthPt)) +
            "\" w:space=\"0\" w:color=\"000000\"/>";
  } else {
    *xml += std::string("<w:") + side + " w:val=\"nil\"/>";
  }
}

void WriteTable(const Table& table, std::string* xml) {
  long totalWidth = 0;
  // The table width defaults to the sum of the rounded column widths: three columns of 100 pt give
  // 6000 twips.
  for (int c = 0; c < table.Columns(); ++c) totalWidth += Twips(table.ColumnWidth(c));
  // A positive preferred width replaces the sum, even when it is smaller.
  if (table.preferredWidthPt > 0) totalWidth = Twips(table.preferredWidthPt);
  const TableBorders& borders = table.Borders();

  *xml += "<w:tbl><w:tblPr><w:tblW w:w=\"" + std::to_string(totalWidth) + "\" w:type=\"dxa\"/>";
  *xml += "<w:jc w:val=\"" + std::string(AlignmentValue(table.alignment)) + "\"/>";
  *xml += "<w:tblBorders>";
  WriteBorder("top", borders.outside, borders.outsideWidthEighthPt, xml);
  WriteBorder("left", borders.outside, borders.outsideWidthEighthPt, xml);
  WriteBorder("bottom", borders.outside, borders.outsideWidthEighthPt, xml);
  WriteBorder("right", borders.outside, borders.outsideWidthEighthPt, xml);
  WriteBorder("insideH", borders.inside, borders.insideWidthEighthPt, xml);
  WriteBorder("insideV", borders.inside, borders.insideWidthEighthPt, xml);
  *xml += std::string("</w:tblBorders><w:tblLayout w:type=\"") + (table.allowAutoFit ? "autofit" : "fixed") +
          "\"/></w:tblPr><w:tblGrid>";
  // The grid columns repeat the same rounding as the cell widths, so a spanned cell's width equals
  // the sum of its grid columns.
  for (int c = 0; c < table.Columns(); ++c) {
    *xml += "<w:gridCol w:w=\"" + std::to_string(Twips(table.ColumnWidth(c))) + "\"/>";
  }
  *xml += "</w:tblGrid>";

  for (int r = 0; r < table.Rows(); ++r) {
    *xml += "<w:tr>";
    if (table.RowHeightRule(r) != HeightRule::kAuto) {
      *xml += "<w:trPr><w:trHeight w:val=\"" + std::to_string(Twips(table.RowHeight(r))) + "\" w:hRule=\"" +
              (table.RowHeightRule(r) == HeightRule::kExact ? "exact" : "atLeast") + "\"/></w:trPr>";
    }
    // c jumps past each merge's columns, so a merge row yields one cell element. For example, with
    // rows 1..2 and columns 0..1 merged, row 1 writes one cell with gridSpan 2 and vMerge restart,
    // and row 2 writes one with gridSpan 2 and a bare vMerge.
    for (int c = 0; c < table.Columns();) {
      const Table::Span span = table.SpanOf(r, c);
      // One cell element per row of a merge, spanning its columns; the
      // rows below the first continue the first's vertical merge.
      long cellWidth = 0;
      for (int k = 0; k < span.columns; ++k) cellWidth += Twips(table.ColumnWidth(span.column + k));
      // r and c are within the grid here, so At never returns null. For a covered cell it returns
      // the anchor, whose vertical alignment is used on every row of the merge.
      const Cell& cell = *table.At(r, c);
      *xml += "<w:tc><w:tcPr><w:tcW w:w=\"" + std::to_string(cellWidth) + "\" w:type=\"dxa\"/>";
      if (span.columns > 1) *xml += "<w:gridSpan w:val=\"" + std::to_string(span.columns) + "\"/>";
      if (span.rows > 1) *xml += r == span.row ? "<w:vMerge w:val=\"restart\"/>" : "<w:vMerge/>";
      *xml += "<w:vAlign w:val=\"" + std::string(VerticalValue(cell.verticalAlignment)) + "\"/></w:tcPr>";
      // Only the merge's first row carries the anchor's text; its flow always holds at least one
      // paragraph, so the cell is never empty.
      if (r == span.row) {
        for (const Paragraph& paragraph : cell.Paragraphs()) WriteParagraph(paragraph, xml);
      } else {
        *xml += "<w:p/>";  // a cell must hold a paragraph
      }
      *xml += "</w:tc>";
      c = span.column + span.columns;
    }
    *xml += "</w:tr>";
  }
  *xml += "</w:tbl>";
}

// The two Override entries give the main document and styles their types; other .xml parts
// (core.xml) fall under Default xml... except core.xml, which has its own override too.
std::string ContentTypesXml() {
  return std::string(kXmlDeclaration) +
         "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"rels\" "
         "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Override PartName=\"/word/document.xml\" "
         "ContentType=\"application/"
         "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
         "<Override PartName=\"/word/styles.xml\" "
         "ContentType=\"application/"
         "vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"
         "<Override PartName=\"/docProps/core.xml\" "
         "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
         "</Types>";
}

// rId1 points the package at the main document; rId2 points it at the title properties.
std::string PackageRelationshipsXml() {
  return std::string(kXmlDeclaration) +
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" "
         "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
         "officeDocument\" "
         "Target=\"word/document.xml\"/>"
         "<Relationship Id=\"rId2\" "
         "Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/"
         "core-properties\" "
         "Target=\"docProps/core.xml\"/></Relationships>";
}

// The main document's only relationship is to its styles.
std::string DocumentRelationshipsXml() {
  return std::string(kXmlDeclaration) +
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" "
         "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
         "Target=\"styles.xml\"/></Relationships>";
}

// Body text defaults to the Song face at 10.5 points, as a Chinese Word
// document does.
std::string StylesXml() {
  // Size 21 is in half-points (10.5 pt). The table style's 108-twip left and right cell margins
  // apply to every table, since tables name no style of their own.
  return std::string(kXmlDeclaration) + "<w:styles xmlns:w=\"" + kWordNamespace +
         "\"><w:docDefaults><w:rPrDefault><w:rPr>"
         "<w:rFonts w:ascii=\"Times New Roman\" w:hAnsi=\"Times New Roman\" w:eastAsia=\"" +
         std::string(u8"宋体") +
         "\" w:cs=\"Times New Roman\"/>"
         "<w:sz w:val=\"21\"/><w:szCs w:val=\"21\"/><w:lang w:val=\"en-US\" w:eastAsia=\"zh-CN\"/>"
         "</w:rPr></w:rPrDefault><w:pPrDefault><w:pPr/></w:pPrDefault></w:docDefaults>"
         "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name "
         "w:val=\"Normal\"/>"
         "<w:qFormat/></w:style>"
         "<w:style w:type=\"table\" w:default=\"1\" w:styleId=\"TableNormal\"><w:name "
         "w:val=\"Normal Table\"/>"
         "<w:tblPr><w:tblInd w:w=\"0\" w:type=\"dxa\"/><w:tblCellMar>"
         "<w:top w:w=\"0\" w:type=\"dxa\"/><w:left w:w=\"108\" w:type=\"dxa\"/>"
         "<w:bottom w:w=\"0\" w:type=\"dxa\"/><w:right w:w=\"108\" w:type=\"dxa\"/>"
         "</w:tblCellMar></w:tblPr></w:style>"
         "</w:styles>";
}

// The document's properties: its title only. No dates, so that the same
// document always gives the same bytes.
std::string CorePropertiesXml(const Document& document) {
  std::string xml = std::string(kXmlDeclaration) +
                    "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/"
                    "metadata/core-properties\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
                    "xmlns:dcterms=\"http://purl.org/dc/terms/\" "
                    "xmlns:dcmitype=\"http://purl.org/dc/dcmitype/\" "
                    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">";
  // With no title, the properties element is written empty, not left out.
  if (!document.Title().empty()) xml += "<dc:title>" + Text(document.Title()) + "</dc:title>";
  return xml + "</cp:coreProperties>";
}

// The entries of the folder (native names) that begin with the name: the
// candidates a save could collide with, and no others, however full the
// folder. False with errno when the folder cannot be read.
bool ListTakenNames(const std::string& nativeFolder, const std::string& nativeName,
                    std::unordered_set<std::string>* taken) {
  // An empty folder means the current one.
  DIR* dir = ::opendir(nativeFolder.empty() ? "." : nativeFolder.c_str());
  if (!dir) return false;
  // readdir returns null both at the end and on error, so errno is cleared before each call; after
  // the loop it tells the two apart.
  errno = 0;
  while (const dirent* entry = ::readdir(dir)) {
    // A prefix match keeps extra names such as "Report.txt" for "Report". These do no harm,
    // because only exact candidate names are looked up.
    if (std::strncmp(entry->d_name, nativeName.c_str(), nativeName.size()) == 0) taken->insert(entry->d_name);
    errno = 0;
  }
  // closedir may change errno, so the read error is kept and restored for the caller.
  const int readError = errno;
  ::closedir(dir);
  errno = readError;
  return readError == 0;
}

std::string SafeName(const std::string& gbk) {
  std::string name;
  for (size_t i = 0; i < gbk.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(gbk[i]);
    // A GBK lead byte takes its second byte with it unexamined; a lead byte at the very end falls
    // through to the checks below and is kept.
    if (c >= 0x81 && c <= 0xFE && i + 1 < gbk.size()) {
      // A GBK pair: its second byte may look like '\' and is kept with it.
      name.push_back(gbk[i]);
      name.push_back(gbk[++i]);
    } else if (c == '/' || c == '\\' || c == 0) {
      // For example, "a/b" becomes "a_b", and a zero byte becomes '_' so the name is not cut
      // short.
      name.push_back('_');
    } else {
      name.push_back(gbk[i]);
    }
  }
  // An empty name becomes "_", "." becomes "_." and ".." becomes "_..", so the result never names
  // the folder itself or its parent.
  if (name.empty() || name == "." || name == "..") name = "_" + name;
  return name;
}

}  // namespace

std::string DocumentXml(const Document& document) {
  std::string xml = std::string(kXmlDeclaration) + "<w:document xmlns:w=\"" + kWordNamespace + "\"><w:body>";
  // This tracks whether the block just written was a table, so that the next table can be kept
  // apart from it.
  bool afterTable = false;
  for (const Document::Block& block : document.Body()) {
    if (block.table) {
      // Two tables in a row would run together into one.
      if (afterTable) xml += "<w:p/>";
      WriteTable(*block.table, &xml);
      afterTable = true;
    } else {
      // The body ends in a text block, so the section properties follow paragraphs; an empty final
      // flow still writes its one paragraph.
      for (const Paragraph& paragraph : block.flow.Paragraphs()) WriteParagraph(paragraph, &xml);
      afterTable = false;
    }
  }
  // A4, margins of 72 points at top and bottom and 90 at the sides.
  xml +=
      "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/>"
      "<w:pgMar w:top=\"1440\" w:right=\"1800\" w:bottom=\"1440\" w:left=\"1800\" w:header=\"851\" "
      "w:footer=\"992\" w:gutter=\"0\"/></w:sectPr></w:body></w:document>";
  return xml;
}

std::vector<DocxPart> DocxParts(const Document& document) {
  // [Content_Types].xml first, as consumers that sniff the format expect.
  return {{"[Content_Types].xml", ContentTypesXml()},
          {"_rels/.rels", PackageRelationshipsXml()},
          {"word/document.xml", DocumentXml(document)},
          {"word/_rels/document.xml.rels", DocumentRelationshipsXml()},
          {"word/styles.xml", StylesXml()},
          {"docProps/core.xml", CorePropertiesXml(document)}};
}

std::string DocxBytes(const Document& document) {
  ZipWriter zip;
  for (const DocxPart& part : DocxParts(document)) {
    // Any failed member makes the whole result empty, with no partial archive.
    if (!zip.Add(part.name, part.content)) return std::string();
  }
  return zip.Finish();
}

bool SaveDocxAsNewFile(const Document& document, const std::string& gbkFolder, const std::string& gbkName,
                       std::string* savedGbkPath, int* error) {
  const auto fail = [error](int code) {
    if (error) *error = code;
    return false;
  };
  if (error) *error = 0;
  const std::string bytes = DocxBytes(document);
  // An empty result from DocxBytes means zipping failed; it is reported as EIO.
  if (bytes.empty()) return fail(EIO);
  if (!CreateFolders(NativePath(gbkFolder), 0755)) return fail(errno);
  std::string folder = gbkFolder;
  // The slash is added only after the folder is created and before listing, so joined paths have
  // exactly one separator; an empty folder stays empty (the current one).
  if (!folder.empty() && folder.back() != '/') folder += '/';
  const std::string name = SafeName(gbkName);
  const std::string nativeName = NativePath(name);
  std::unordered_set<std::string> taken;
  // The listing holds native names, so candidates are compared with the native form of the safe
  // name below.
  if (!ListTakenNames(NativePath(folder), nativeName, &taken)) return fail(errno);
  int lateTaken = 0;
  for (int n = 1; n <= kMaxDocxNameNumber; ++n) {
    // n = 1 is the bare name; from then on "(n)" is inserted before the extension. If "R.docx" and
    // "R(2).docx" are listed, the first write tried is "R(3).docx".
    const std::string suffix = (n == 1 ? std::string() : "(" + std::to_string(n) + ")") + ".docx";
    if (taken.count(nativeName + suffix) != 0) continue;
    const std::string path = folder + name + suffix;
    if (WriteNewFileAtomically(NativePath(path), bytes, 0644)) {
      if (savedGbkPath) *savedGbkPath = path;
      return true;
    }
    // EEXIST means the name was taken after the listing; any other error ends the save with that
    // errno.
    if (errno != EEXIST) return fail(errno);
    if (++lateTaken >= kMaxLateTakenNames) return fail(EEXIST);
  }
  return fail(EEXIST);
}

bool OpenWithDefaultApplication(const std::string& gbkPath) {
  // Return codes above 32 count as success.
  return ShellResultCode(ShellExecuteA(nullptr, "open", gbkPath.c_str(), nullptr, nullptr, 5)) > 32;
}

std::string ReportsFolder() {
  char buffer[4096];
  // If the current folder cannot be read, the path is relative to it.
  if (!::getcwd(buffer, sizeof buffer)) return "Data/Reports";
  // getcwd gives UTF-8, which is converted so that the result is GBK like every path in the
  // program.
  return Utf8ToGbk(buffer) + "/Data/Reports";
}

}  // namespace kiv::office
