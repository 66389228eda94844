// The box shown when the desktop has no application for a document the
// program saved and asked it to open (an exported report, a manual): what
// to install, by the document's kind, then where the file is kept, so
// that the user can open it by hand. GBK at run time, like every literal.
#pragma once

#include <string>

// For a document no program opened: a report (.docx).
inline constexpr char kOfficeMissingText[] = "请检查是否安装了Office!";
// For a PDF no program opened: the manuals.
inline constexpr char kPdfReaderMissingText[] = "请检查是否安装了可以打开PDF文件的程序!";

// The box's text for the kept file at gbkPath: kPdfReaderMissingText when
// its name ends in ".pdf" (any case), else kOfficeMissingText; then a line
// break and the path.
std::string NoOpenerText(const std::string& gbkPath);
