// The box a document no program opened gets: what to install by the
// document's kind, then the kept file's path.
#include "shell/look/NoOpenerText.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/CaseName.h"

namespace {

struct NoOpenerCase {
  std::string name;
  std::string path;
  std::string asks;  // the box's first line
};

class NoOpenerTextByKind : public ::testing::TestWithParam<NoOpenerCase> {};

TEST_P(NoOpenerTextByKind, AsksForWhatOpensTheKindThenNamesTheKeptFile) {
  const NoOpenerCase& c = GetParam();
  EXPECT_EQ(NoOpenerText(c.path), c.asks + "\n" + c.path);
}

const NoOpenerCase kNoOpenerCases[] = {
    {"report", "/run/Data/Reports/当前服务计划书 20260319-140512.docx", "请检查是否安装了Office!"},
    {"manual", "/run/Data/翠溪证券投顾咨询1.1—使用手册.pdf", "请检查是否安装了可以打开PDF文件的程序!"},
    {"manualInCapitals", "/run/Data/GUIDE.PDF", "请检查是否安装了可以打开PDF文件的程序!"},
    {"pdfOnlyInTheFolder", "/run/pdf/投资建议书.docx", "请检查是否安装了Office!"},
    {"nameEndingInPdfWithoutDot", "/run/Data/notapdf", "请检查是否安装了Office!"},
};

INSTANTIATE_TEST_SUITE_P(Documents, NoOpenerTextByKind, ::testing::ValuesIn(kNoOpenerCases), kiv::test::CaseName());

}  // namespace
