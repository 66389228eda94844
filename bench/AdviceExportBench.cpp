// Cost of exporting a stock's investment proposal: building the document
// and writing it as a .docx file in memory, against zipping the same XML
// parts alone (the deflate and checksums the file cannot do without): what
// the document model and the XML writing add to the archive.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include "advisory/export/ProposalDocument.h"
#include "advisory/export/WordOffice.h"
#include "bench/RatioReporter.h"
#include "platform/office/DocxWriter.h"
#include "platform/office/ZipWriter.h"

namespace {

// A proposal with texts as long as the resolver's longest.
kiv::ProposalTexts Texts() {
  kiv::ProposalTexts t;
  t.name = "沛岸银行";
  t.code = "000001";
  t.header = kiv::ProposalHeader(t.name, 1);
  t.industryName = "银行";
  t.indexState = "目前上证指数处于强牛市";
  t.marketForecast = "大盘中期趋势向好，短期或有震荡，成交量温和放大，后市有望继续上行。";
  t.marketStrategy = "建议投资者保持较高仓位，逢低吸纳业绩优良的蓝筹品种，回避题材炒作。";
  t.industryState = "目前银行行业处于弱猴市";
  t.industryForecast = "行业指数在区间内震荡整理，等待方向选择。";
  t.industryStrategy = "高抛低吸，控制仓位在五成以下。";
  t.accounts = "352841";
  t.averageShares = "55193";
  t.changeText = "-3.25%";
  t.concentrationText = "筹码趋于集中";
  for (size_t i = 0; i < t.stockFinance.size(); ++i) {
    t.stockFinance[i] = "12.35%";
    t.industryFinance[i] = "10.02%";
    t.marketFinance[i] = "8.76%";
  }
  t.stockGrade = "该股基本面优于行业平均水平，具有一定的投资价值。";
  t.industryGrade = "行业整体估值合理。";
  t.midSignal = "持股";
  t.midVolumePrice = "量价同步，中线趋势向上";
  t.midComment = "中线走势稳健，可继续持有，注意跌破18日均线的风险。";
  return t;
}

std::tm Date() {
  std::tm date{};
  date.tm_year = 2024 - 1900;
  date.tm_mon = 4;
  date.tm_mday = 6;
  return date;
}

void BM_ProposalBuildAndWrite(benchmark::State& state) {
  const kiv::ProposalTexts texts = Texts();
  for (auto _ : state) {
    CWordOffice office;
    kiv::BuildProposalDocument(texts, Date(), &office);
    std::string file = kiv::office::DocxBytes(office.Document());
    if (file.empty()) {
      state.SkipWithError("the document was not written");
      return;
    }
    benchmark::DoNotOptimize(file.data());
  }
}
BENCHMARK(BM_ProposalBuildAndWrite)->Unit(benchmark::kMicrosecond);

void BM_ZipPartsAlone(benchmark::State& state) {
  CWordOffice office;
  kiv::BuildProposalDocument(Texts(), Date(), &office);
  const std::vector<kiv::office::DocxPart> parts = kiv::office::DocxParts(office.Document());
  for (auto _ : state) {
    kiv::office::ZipWriter zip;
    for (const kiv::office::DocxPart& part : parts) zip.Add(part.name, part.content);
    std::string file = zip.Finish();
    benchmark::DoNotOptimize(file.data());
  }
}
BENCHMARK(BM_ZipPartsAlone)->Unit(benchmark::kMicrosecond);

// A scratch folder holding `taken` of the report's names ("report.docx",
// "report(2).docx" ...), removed with everything in it when done.
class ReportFolder {
 public:
  explicit ReportFolder(int taken) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp ? tmp : "/tmp") + "/kiv-export-bench-XXXXXX";
    if (::mkdtemp(&pattern[0])) path_ = pattern;
    for (int n = 1; n <= taken && !path_.empty(); ++n) {
      if (std::FILE* file = std::fopen(Name(n).c_str(), "w")) std::fclose(file);
    }
  }
  ~ReportFolder() {
    if (!path_.empty()) std::filesystem::remove_all(path_);
  }
  const std::string& Path() const { return path_; }
  std::string Name(int n) const {
    return path_ + (n == 1 ? std::string("/report.docx") : "/report(" + std::to_string(n) + ").docx");
  }

 private:
  std::string path_;
};

// One save into the folder, the new file removed outside the timing.
void SaveInto(benchmark::State& state, int taken) {
  ReportFolder folder(taken);
  if (folder.Path().empty()) {
    state.SkipWithError("no scratch folder");
    return;
  }
  CWordOffice office;
  kiv::BuildProposalDocument(Texts(), Date(), &office);
  for (auto _ : state) {
    std::string path;
    if (!kiv::office::SaveDocxAsNewFile(office.Document(), folder.Path(), "report", &path)) {
      state.SkipWithError("the report was not saved");
      return;
    }
    state.PauseTiming();
    std::remove(path.c_str());
    state.ResumeTiming();
  }
}

// A folder where all but the last of the report's names are taken: the
// free one comes from one listing, not a write per taken name.
void BM_SaveWithEveryNameButTheLastTaken(benchmark::State& state) {
  SaveInto(state, kiv::office::kMaxDocxNameNumber - 1);
}
BENCHMARK(BM_SaveWithEveryNameButTheLastTaken)->Unit(benchmark::kMillisecond);

void BM_SaveIntoAnEmptyFolder(benchmark::State& state) { SaveInto(state, 0); }
BENCHMARK(BM_SaveIntoAnEmptyFolder)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarks(argc, argv, [&](const RatioReporter& reporter) {
    reporter.PrintRatio("proposal built and written / its parts zipped alone ratio", "BM_ProposalBuildAndWrite",
                        "BM_ZipPartsAlone");
    reporter.PrintRatio("save beside 9998 taken names / save into an empty folder ratio",
                        "BM_SaveWithEveryNameButTheLastTaken", "BM_SaveIntoAnEmptyFolder");
  });
}
