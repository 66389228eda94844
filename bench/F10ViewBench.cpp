// What opening the F10 page of a stock without a cache costs the UI
// thread, against the stand-in's F10 server answering 200 ms or 2 s late.
//
//   F10OpenWorker/<ms>:   the stock view's F10 viewer as it is: the load
//                         message, then the loop running until the text came
//                         and was cut; the time is the UI thread's longest
//                         single stall (one message loop turn).
//   F10OpenBlocking/<ms>: the anchor, the download done on the UI thread:
//                         the GET, the cache write and the cut there, and the
//                         thread stalls for all of it.
//
// After the runs: the worker's longest stall over the blocking download's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <thread>

#include "bench/BenchDataFolder.h"
#include "bench/ChartBenchScreen.h"
#include "bench/RatioReporter.h"
#include "net/KivMessages.h"
#include "panes/f10/Kiv_Wnd_F10View.h"
#include "panes/model/F10Texts.h"
#include "platform/core/MessageLoop.h"
#include "platform/net/HttpTransport.h"
#include "platform/sys/AtomicFile.h"
#include "platform/sys/Files.h"
#include "tools/standin/market/MarketTime.h"
#include "tools/standin/serve/HttpServer.h"
#include "tools/standin/serve/StandinServer.h"

namespace {

constexpr StockId kBenchShare = (1u << 24) | 600000;
using Clock = std::chrono::steady_clock;

// The stand-in on loopback, its F10 texts answered late.
struct F10Server {
  kiv::standin::StandinServer server{[] {
    kiv::standin::StandinOptions options;
    options.fixedNowUtc = kiv::standin::BeijingTime(2026, 3, 19, 14, 5, 0);
    return options;
  }()};
  bool ok = false;
  explicit F10Server(int latencyMs) {
    ok = server.Start();
    if (ok) server.Http().DelayEndpoint("/sh/", std::chrono::milliseconds(latencyMs));
  }
  std::string Host() const { return "127.0.0.1:" + std::to_string(server.HttpPort()); }
};

void RemoveCache() {
  std::error_code ignored;
  std::filesystem::remove(kiv::NativePath(kiv::F10CachePath(kBenchShare)), ignored);
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void F10OpenWorker(benchmark::State& state, int latencyMs) {
  F10Server f10(latencyMs);
  BenchDataFolder data("f10view");
  ChartBenchScreen screen;
  CWnd host;
  host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 900, 600), nullptr, 0);
  kiv::QuotePaneServices services;
  const std::string address = f10.Host();
  services.f10Host = [address] { return address; };
  auto viewer = std::make_unique<CKiv_Wnd_F10View>(165, 163, 164, services);
  if (!f10.ok || !viewer->CreatePane("", WS_CHILD | WS_VISIBLE, CRect(0, 0, 900, 600), &host, 70003)) {
    state.SkipWithError("no stand-in or no viewer");
    return;
  }
  viewer->SetStock(kBenchShare);
  for (auto _ : state) {
    RemoveCache();
    viewer->PostMessage(WM_KIV_F10_LOAD, 0, 0);
    Clock::duration longest{};
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(60);
    bool loaded = false;
    while (Clock::now() < deadline) {
      const Clock::time_point start = Clock::now();
      kiv::PumpPendingMessages();
      longest = std::max(longest, Clock::now() - start);
      if (viewer->DownloadsOut() == 0 && viewer->SectionCount() > 0) {
        loaded = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!loaded) state.SkipWithError("the text never came");
    state.SetIterationTime(Seconds(longest));
  }
  viewer->DestroyWindow();
  host.DestroyWindow();
}

void F10OpenBlocking(benchmark::State& state, int latencyMs) {
  F10Server f10(latencyMs);
  BenchDataFolder data("f10blocking");
  if (!f10.ok) return state.SkipWithError("no stand-in");
  const std::string url = kiv::F10Url(f10.Host(), kBenchShare);
  const std::string cache = kiv::NativePath(kiv::F10CachePath(kBenchShare));
  kiv::CreateFolders(cache.substr(0, cache.rfind('/')), 0755);
  for (auto _ : state) {
    RemoveCache();
    const Clock::time_point start = Clock::now();
    std::string text;
    const kiv::HttpTransportResult r = kiv::HttpTransportGet(url, &text);
    if (r.status != 200) state.SkipWithError("no text");
    kiv::ReplaceFileAtomically(cache, text, 0644);
    benchmark::DoNotOptimize(kiv::SplitSections(text));
    state.SetIterationTime(Seconds(Clock::now() - start));
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int latencies[] = {200, 2000};
  for (int ms : latencies) {
    const int iterations = ms >= 1000 ? 1 : 3;  // the slow server costs 4 s an iteration
    benchmark::RegisterBenchmark(("F10OpenWorker/" + std::to_string(ms)).c_str(), F10OpenWorker, ms)
        ->UseManualTime()
        ->Iterations(iterations)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("F10OpenBlocking/" + std::to_string(ms)).c_str(), F10OpenBlocking, ms)
        ->UseManualTime()
        ->Iterations(iterations)
        ->Unit(benchmark::kMillisecond);
  }
  return RunBenchmarks(argc, argv, [&](const RatioReporter& reporter) {
    for (int ms : latencies) {
      const std::string what = "ratio UI thread's longest stall opening uncached F10 at " + std::to_string(ms) +
                               " ms latency, worker / blocking download";
      reporter.PrintRatio(what.c_str(), "F10OpenWorker/" + std::to_string(ms), "F10OpenBlocking/" + std::to_string(ms));
    }
  });
}
