// One export of an advice report, in place of driving Word: the document
// the report is built into, the font state kept at the start (the size and
// bold that headings change and that are restored after them), and the
// save-and-open that ends the export where Word would have been left open
// with the document: the document is saved as a new .docx and handed to
// the desktop's default application.
//
// The object owns its document and lives for one export. It touches no
// window: the dialog that exports (UI thread) shows NoOpenerText's box when
// the result says nothing opened the file, which then stays where it was
// saved.
#pragma once

#include <ctime>
#include <string>

#include "platform/office/Document.h"

namespace kiv {

// What became of an export.
struct ReportExport {
  bool saved = false;
  std::string gbkPath;  // the saved file, when saved
  bool opened = false;  // an application took the file
  // When not saved: the folder and name it was to have, and the errno of
  // what failed (EEXIST: every name of the report's is taken there).
  std::string gbkFolder;
  std::string gbkName;
  int error = 0;
};

// The box's text for an export that saved nothing: "报告未能保存!" and, on
// the next line, why, naming the folder (and, when every name is taken,
// the names).
std::string ReportNotSavedText(const ReportExport& outcome);

}  // namespace kiv

class CWordOffice {
 public:
  CWordOffice() = default;
  virtual ~CWordOffice() = default;
  CWordOffice(const CWordOffice&) = delete;
  CWordOffice& operator=(const CWordOffice&) = delete;

  kiv::office::Document& Document() { return document_; }
  const kiv::office::Document& Document() const { return document_; }

  // Keeps the current font's size and bold; RestoreFont sets them back.
  void KeepFont();
  void RestoreFont();

  // Saves the document in `gbkFolder` under ReportFileName of its title and
  // `localNow` (never replacing an earlier file), then opens it with the
  // default application.
  kiv::ReportExport SaveAndOpen(const std::string& gbkFolder, const std::tm& localNow);
  // The same into the reports folder (Data/Reports) at the present Beijing time.
  kiv::ReportExport SaveAndOpen();

  // "<title> <yyyymmdd-hhmmss>": the title without trailing blanks, cut on
  // a character boundary to keep the name short, its control bytes (which
  // a file name should not hold) made '_'.
  static std::string ReportFileName(const std::string& gbkTitle, const std::tm& localNow);

 private:
  kiv::office::Document document_;
  float keptSizePt_ = 10.5f;
  bool keptBold_ = false;
};
