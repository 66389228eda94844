// Writes a Document as an Office Open XML word-processing file (.docx), the
// form in which reports reach the user's office program.
//
// The package holds [Content_Types].xml, _rels/.rels, word/document.xml,
// word/_rels/document.xml.rels, word/styles.xml and docProps/core.xml (the
// title). Text is GBK in the
// program and UTF-8 in the file; characters XML cannot carry (control
// characters other than tab and line breaks) are left out.
#pragma once

#include <string>
#include <vector>

#include "platform/office/Document.h"

namespace kiv::office {

// The main part, word/document.xml.
std::string DocumentXml(const Document& document);

// One member of the package: its path in the archive and its content.
struct DocxPart {
  std::string name;
  std::string content;
};

// The package's parts in the order they are stored.
std::vector<DocxPart> DocxParts(const Document& document);

// The whole .docx file: the parts zipped; empty on failure.
std::string DocxBytes(const Document& document);

// The highest n of "<name>(n).docx" a save takes before giving up.
constexpr int kMaxDocxNameNumber = 9999;

// Saves the document as a new file in `gbkFolder` (created if missing):
// "<name>.docx", or "<name>(2).docx", "<name>(3).docx" ... when the name is
// taken, so an earlier file is never replaced. The file is written to a
// temporary file first and appears whole or not at all. Characters that
// cannot stand in a file name ('/', '\', zero) become '_'. True with the
// saved file's GBK path in *savedGbkPath.
//
// The free name comes from one listing of the folder, so a folder whose
// names are taken costs one read of it and one write, not a write per
// name; a name taken after the listing (another save at the same moment)
// moves on to the next, a few times at most. False with *error: the errno
// of what failed (making the folder, listing it, writing the file), or
// EEXIST when every name up to kMaxDocxNameNumber is taken.
bool SaveDocxAsNewFile(const Document& document, const std::string& gbkFolder, const std::string& gbkName,
                       std::string* savedGbkPath, int* error = nullptr);

// Opens the file with the desktop's default application (ShellExecute
// "open"). False when nothing could open it; the file stays.
bool OpenWithDefaultApplication(const std::string& gbkPath);

// Where reports are kept: <current folder>/Data/Reports, GBK.
std::string ReportsFolder();

}  // namespace kiv::office
