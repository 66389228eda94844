#include "advisory/export/WordOffice.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/office/DocxWriter.h"
#include "platform/sys/BeijingTime.h"
#include "platform/sys/GbkText.h"

namespace {

// Bytes of the title kept in a file name: well within a file name's 255
// bytes once the GBK text has become UTF-8.
constexpr size_t kMaxTitleBytesInName = 100;

// Why a save failed, in the user's words where the cause is a common one.
std::string ErrorText(int error) {
  switch (error) {
    case EACCES:
    case EPERM: return "没有写入权限";
    case EROFS: return "磁盘只读";
    case ENOSPC:
    case EDQUOT: return "磁盘空间不足";
    case ENOTDIR:
    case EISDIR: return "路径不是文件夹";
    case ENOENT: return "路径不存在";
    default: {
      char text[160];
      std::snprintf(text, sizeof text, "错误 %d (%s)", error, std::strerror(error));
      return text;
    }
  }
}

}  // namespace

namespace kiv {

std::string ReportNotSavedText(const ReportExport& outcome) {
  std::string text = "报告未能保存!\n";
  if (outcome.error == EEXIST) {
    char last[32];
    std::snprintf(last, sizeof last, "(%d).docx", office::kMaxDocxNameNumber);
    text += outcome.gbkFolder + " 中的文件名 " + outcome.gbkName + ".docx 至 " + outcome.gbkName + last + " 都已被占用";
  } else {
    text += outcome.gbkFolder + ": " + ErrorText(outcome.error);
  }
  return text;
}

}  // namespace kiv

void CWordOffice::KeepFont() {
  keptSizePt_ = document_.Font().sizePt;
  keptBold_ = document_.Font().bold;
}

void CWordOffice::RestoreFont() {
  document_.Font().sizePt = keptSizePt_;
  document_.Font().bold = keptBold_;
}

std::string CWordOffice::ReportFileName(const std::string& gbkTitle, const std::tm& localNow) {
  std::string title = gbkTitle.substr(0, kiv::GbkPrefixLength(gbkTitle, kMaxTitleBytesInName));
  while (!title.empty() && title.back() == ' ') title.pop_back();
  for (size_t i = 0; i < title.size(); ++i) {
    const unsigned char byte = static_cast<unsigned char>(title[i]);
    if (kiv::IsGbkLeadByte(byte) && i + 1 < title.size() && static_cast<unsigned char>(title[i + 1]) >= 0x40) {
      ++i;  // the trail byte of a character
    } else if (byte < 0x20 || byte == 0x7F) {
      title[i] = '_';
    }
  }
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", localNow.tm_year + 1900, localNow.tm_mon + 1,
                localNow.tm_mday, localNow.tm_hour, localNow.tm_min, localNow.tm_sec);
  return title.empty() ? std::string(stamp) : title + " " + stamp;
}

kiv::ReportExport CWordOffice::SaveAndOpen(const std::string& gbkFolder, const std::tm& localNow) {
  kiv::ReportExport result;
  result.gbkFolder = gbkFolder;
  result.gbkName = ReportFileName(document_.Title(), localNow);
  result.saved = kiv::office::SaveDocxAsNewFile(document_, gbkFolder, result.gbkName, &result.gbkPath, &result.error);
  if (result.saved) result.opened = kiv::office::OpenWithDefaultApplication(result.gbkPath);
  return result;
}

kiv::ReportExport CWordOffice::SaveAndOpen() {
  // The file is named by Beijing's clock, as every time the terminal shows.
  return SaveAndOpen(kiv::office::ReportsFolder(), kiv::BeijingNow());
}
