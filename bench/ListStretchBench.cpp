// How long the UI thread is held at a stretch while a big list shows: the
// change ranking (21 columns) over the whole 1,366 x 768 screen, driven as
// the terminal drives it, every message the UI thread handles timed on its
// own. The longest of them is what a user feels: no key, click or paint
// gets in while one runs.
//
//   Reply:   a reply of 640 rows (one market), 5,000 (the whole market),
//            20,000 (the list's cap) or 30,000 (a server sending more than
//            the list shows) comes through the list's handler on a thread of
//            its own, as the network's I/O thread hands it over, while the
//            UI thread handles what comes; then what it left (the paint). Two replies differing in every value take turns,
//            as refreshes in a trading minute do.
//   Start:   the list made at start over a cache file of 1,000 rows, of
//            20,000 rows and of 200,000 rows (a hostile one: ten times the
//            cap), until its cached rows are painted.
//
// Each run's counter frames_held is the longest stretch against one 16 ms
// frame, frames_cpu the longest a message took of the UI thread's own
// processor time (which a loaded machine does not stretch); after the runs
// the longest of every run are printed. The anchor is the frame,
// measured in the same run by the reporter's clock.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <functional>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "bench/BenchDataFolder.h"
#include "bench/RatioReporter.h"
#include "bench/RiseReplies.h"
#include "lists/ranking/KivDesk_List_Rise.h"
#include "net/NetService.h"
#include "platform/core/MessageLoop.h"
#include "res/ResourceTables.h"
#include "shell/look/KivUiTheme.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSegment = 53;

std::string Sized(const char* what, int rows) { return std::string(what) + "_" + std::to_string(rows); }

// The longest stretch of a message: its real time (what a user waits) and
// the UI thread's own processor time in it (what the thread did, without
// the time a loaded machine gave to others), seconds.
struct Stretch {
  double wall = 0;
  double cpu = 0;
  void Keep(const Stretch& other) {
    wall = std::max(wall, other.wall);
    cpu = std::max(cpu, other.cpu);
  }
};

double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Times what runs from its making to Stop.
class StretchTimer {
 public:
  Stretch Stop() const {
    return {std::chrono::duration<double>(Clock::now() - wall_).count(), ThreadSeconds() - cpu_};
  }

 private:
  Clock::time_point wall_ = Clock::now();
  double cpu_ = ThreadSeconds();
};

// The longest stretch of each benchmark over all its runs.
std::map<std::string, Stretch>& Longest() {
  static std::map<std::string, Stretch> longest;
  return longest;
}

// Handles every message ready now, each timed; how many were handled.
int PumpTimed(Stretch* longest) {
  int handled = 0;
  MSG msg;
  while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    const StretchTimer timer;
    if (!kiv::PreTranslateMessageChain(&msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessage(&msg);
    }
    longest->Keep(timer.Stop());
    ++handled;
  }
  return handled;
}

// Pumps, timed, until done() holds and nothing is left to handle.
void PumpTimedUntil(Stretch* longest, const std::function<bool()>& done) {
  for (;;) {
    const bool finished = done();
    if (PumpTimed(longest) == 0) {
      if (finished) return;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }
}

// A headless screen, a data folder and a parent the size of the screen.
struct StretchScene {
  StretchScene() {
    kiv::ResetWindowSystemForTesting();
    kiv::res::UseDeskResources();
    InitUiFontsForScreen(UiTheme().Fonts(), 1366, 768);
    services.net = &net;
    services.dataFolder = kiv::GetDataFolder();
    parent.CreateEx(0, "StretchBench", "bench", WS_POPUP | WS_VISIBLE, CRect(0, 0, 1366, 768), nullptr, 0);
  }
  ~StretchScene() {
    net.Shutdown();
    CloseList();
    parent.DestroyWindow();
    kiv::ResetWindowSystemForTesting();
  }
  // The rise list on the segment, made (and its cache read) in one timed
  // stretch.
  void OpenList(Stretch* longest) {
    list = std::make_unique<CKivDesk_List_Rise>(services);
    list->SetSegment(kSegment);
    const StretchTimer timer;
    list->Create(nullptr, "KIV_LIST_RISE", WS_CHILD | WS_VISIBLE, CRect(0, 0, 1366, 768), &parent, 524);
    longest->Keep(timer.Stop());
  }
  void CloseList() {
    if (list) list->DestroyWindow();
    list.reset();
  }
  BenchDataFolder folder{"stretch"};
  CNetService net;
  kiv::ListServices services;
  CWnd parent;
  std::unique_ptr<CKivDesk_List_Rise> list;
};

void Report(benchmark::State& state, const std::string& name, const Stretch& longest) {
  Longest()[name].Keep(longest);
  state.counters["frames_held"] = longest.wall / RatioReporter::kFrameBudgetSeconds;
  state.counters["frames_cpu"] = longest.cpu / RatioReporter::kFrameBudgetSeconds;
}

void BM_ReplyStretch(benchmark::State& state, int rows) {
  StretchScene scene;
  Stretch ignored;
  scene.OpenList(&ignored);
  const KivNetPack replies[2] = {bench::RiseReply(rows, 0), bench::RiseReply(rows, 1)};
  const int shown = std::min(rows, 20000);
  int turn = 0;
  const auto refresh = [&](Stretch* longest) {
    const PacketHandler handler = scene.list->ReplyHandler();
    KivNetPack payload(replies[turn++ % 2]);
    std::atomic<bool> done{false};
    std::thread network([&] {
      handler(payload, DT_RISE, 0);
      done = true;
    });
    PumpTimedUntil(longest, [&] { return done.load(); });
    network.join();
    PumpTimedUntil(longest, [&] { return scene.list->GetRowCount() == shown; });
  };
  // The first paint of the process loads the fonts and the bars' arrows:
  // not what is measured.
  refresh(&ignored);
  Stretch longest;
  for (auto _ : state) refresh(&longest);
  Report(state, Sized("BM_ReplyStretch", rows), longest);
}

void BM_StartStretch(benchmark::State& state, int rows) {
  StretchScene scene;
  {
    // The process's first list loads the fonts: not what is measured.
    Stretch ignored;
    scene.OpenList(&ignored);
    scene.CloseList();
    PumpTimed(&ignored);
  }
  {
    KivNetPack reply = bench::RiseReply(rows);
    CKivDesk_List_Rise::CacheFileOf(kiv::GetDataFolder(), kSegment).Write(reply);
  }
  const std::string cacheFile = CKivDesk_List_Rise::CacheFileOf(kiv::GetDataFolder(), kSegment).Path();
  const int shown = std::min(rows, 20000);
  Stretch longest;
  for (auto _ : state) {
    scene.OpenList(&longest);
    PumpTimedUntil(&longest, [&] { return scene.list->GetRowCount() == shown; });
    state.PauseTiming();
    scene.CloseList();
    PumpTimed(&longest);
    state.ResumeTiming();
  }
  Report(state, Sized("BM_StartStretch", rows), longest);
}

}  // namespace

int main(int argc, char** argv) {
  for (int rows : {640, 5000, 20000, 30000}) {
    benchmark::RegisterBenchmark(Sized("BM_ReplyStretch", rows).c_str(), BM_ReplyStretch, rows)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
  for (int rows : {1000, 20000, 200000}) {
    benchmark::RegisterBenchmark(Sized("BM_StartStretch", rows).c_str(), BM_StartStretch, rows)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
  return RunBenchmarks(argc, argv, [](const RatioReporter&) {
    for (const auto& [name, longest] : Longest()) {
      std::printf("UI thread's longest stretch, %s / 16 ms frame: %.2f (%.1f ms; of its own processor time at most %.1f ms)\n",
                  name.c_str(), longest.wall / RatioReporter::kFrameBudgetSeconds, longest.wall * 1000,
                  longest.cpu * 1000);
    }
  });
}
