// What a change-ranking reply costs the terminal and the stand-in, for the
// whole market (segment 53: the stand-in's A shares, and 5,000 rows made
// the same way):
//
//   OnRisePacket:  the list's reply handler as the network thread runs it:
//                  the rows' 21 cells, the grid's fill and sort, and the
//                  cache file written through a temporary file;
//                  anchor: a plain loop reading the same 20 fields of every
//                  row, plus one plain write of the reply's bytes.
//   StandinBuild:  the stand-in building that reply at a minute whose
//                  days are already cut (what every later request of the
//                  minute would cost without the reply cache), beside the
//                  client's load of it.
//
// After the runs the ratios are printed.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "bench/BenchDataFolder.h"
#include "bench/RatioReporter.h"
#include "bench/RiseReplies.h"
#include "lists/model/RankingFields.h"
#include "lists/ranking/KivDesk_List_Rise.h"
#include "net/NetService.h"
#include "platform/core/MessageLoop.h"
#include "res/ResourceTables.h"
#include "shell/look/KivUiTheme.h"

namespace {

using bench::RiseReply;

// A headless screen, a data folder and the rise list on segment 53.
struct RiseScene {
  RiseScene() {
    kiv::ResetWindowSystemForTesting();
    kiv::res::UseDeskResources();
    InitUiFontsForScreen(UiTheme().Fonts(), 1366, 768);
    kiv::ListServices services;
    services.net = &net;
    services.dataFolder = kiv::GetDataFolder();
    parent.CreateEx(0, "RankingBench", "bench", WS_POPUP | WS_VISIBLE, CRect(0, 0, 1366, 768), nullptr, 0);
    list = std::make_unique<CKivDesk_List_Rise>(services);
    list->Create(nullptr, "KIV_LIST_RISE", WS_CHILD | WS_VISIBLE, CRect(0, 0, 1366, 768), &parent, 524);
    list->SetSegment(53);
  }
  ~RiseScene() {
    net.Shutdown();
    list->DestroyWindow();
    parent.DestroyWindow();
    kiv::ResetWindowSystemForTesting();
  }
  BenchDataFolder folder{"ranking"};
  CNetService net;
  CWnd parent;
  std::unique_ptr<CKivDesk_List_Rise> list;
};

void BM_OnRisePacket(benchmark::State& state, int rows) {
  RiseScene scene;
  const KivNetPack reply = RiseReply(rows);
  // The handler a request carries: the list's reply bound to its window and
  // to the key asked.
  const PacketHandler handler = scene.list->ReplyHandler();
  for (auto _ : state) {
    KivNetPack payload(reply);
    benchmark::DoNotOptimize(handler(payload, DT_RISE, 0));
  }
  state.counters["rows"] = static_cast<double>(scene.list->GetRowCount());
}

void BM_FieldsReadAndWritten(benchmark::State& state, int rows) {
  BenchDataFolder folder("ranking-anchor");
  const KivNetPack reply = RiseReply(rows);
  const std::string path = kiv::GetDataFolder() + "/anchor.data";
  for (auto _ : state) {
    KivNetPack payload(reply);
    KivNetPack group;
    payload.GetPack(group, kiv::GROUP_RISE_ROWS, 0);
    int64_t sum = 0;
    const int n = static_cast<int>(group.GetRecordCount());
    const int32_t ints[] = {FIELD_STOCK_ID,           FIELD_LAST_PRICE,
                            kiv::FIELD_RISE_CHANGE,   kiv::FIELD_RISE_BID,
                            kiv::FIELD_RISE_ASK,      FIELD_PREV_CLOSE,
                            kiv::FIELD_RISE_OPEN,     kiv::FIELD_RISE_HIGH,
                            kiv::FIELD_RISE_LOW,      kiv::FIELD_RISE_LAST_LOTS,
                            kiv::FIELD_RISE_TURNOVER, kiv::FIELD_RISE_PB,
                            kiv::FIELD_RISE_PE,       kiv::FIELD_RISE_VOLUME_RATIO,
                            kiv::FIELD_RISE_BID_RATIO};
    const int32_t wides[] = {kiv::FIELD_RISE_VOLUME, kiv::FIELD_RISE_AMOUNT, kiv::FIELD_RISE_FLOAT_VALUE,
                             kiv::FIELD_RISE_TOTAL_VALUE};
    std::string name;
    for (int r = 0; r < n; ++r) {
      for (int32_t id : ints) sum += group.GetInt32(id, r);
      for (int32_t id : wides) sum += group.GetInt64(id, r);
      group.GetString(name, FIELD_STOCK_NAME, r);
      sum += static_cast<int64_t>(name.size());
    }
    std::string bytes;
    payload.GetAllPackData(bytes);
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out) {
      std::fwrite(bytes.data(), 1, bytes.size(), out);
      std::fclose(out);
    }
    benchmark::DoNotOptimize(sum);
  }
}

void BM_StandinBuild(benchmark::State& state) {
  RiseReply(0);  // the minute's days cut once, as the first request does
  for (auto _ : state) benchmark::DoNotOptimize(bench::StandinRiseReply());
}

std::string Sized(const char* what, int rows) {
  return std::string(what) + "_" + (rows <= 0 ? std::string("standin") : std::to_string(rows));
}

}  // namespace

int main(int argc, char** argv) {
  for (int rows : {0, 5000}) {
    benchmark::RegisterBenchmark(Sized("BM_OnRisePacket", rows).c_str(), BM_OnRisePacket, rows)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(Sized("BM_FieldsReadAndWritten", rows).c_str(), BM_FieldsReadAndWritten, rows)
        ->Unit(benchmark::kMicrosecond);
  }
  benchmark::RegisterBenchmark("BM_StandinBuild", BM_StandinBuild)->Unit(benchmark::kMicrosecond);
  return RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
    for (int rows : {0, 5000}) {
      const std::string what = "OnRisePacket / fields read and written, " + Sized("rows", rows);
      reporter.PrintRatio(what.c_str(), Sized("BM_OnRisePacket", rows), Sized("BM_FieldsReadAndWritten", rows));
    }
    reporter.PrintRatio("stand-in build / client load, segment 53", "BM_StandinBuild", "BM_OnRisePacket_standin");
  });
}
