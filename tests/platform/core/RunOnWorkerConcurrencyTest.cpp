// A window's blocking work run on a worker: the job runs off the window's
// thread, its result reaches the window's member on the window's thread,
// and a window that went first never hears of it, its result freed. Run
// under ThreadSanitizer too, with LeakSanitizer in the ASan tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/post/RunOnWorker.h"
#include "platform/sys/KernelObjects.h"
#include "tests/platform/core/WindowTestSupport.h"

namespace kiv {
namespace test {
namespace {

constexpr DWORD kWorkerEndMs = 60000;

// A result that counts its own end, so a test sees it freed.
struct CountedResult {
  CountedResult(int v, std::atomic<int>* freed) : value(v), freed_(freed) {}
  ~CountedResult() { ++*freed_; }
  CountedResult(const CountedResult&) = delete;
  CountedResult& operator=(const CountedResult&) = delete;
  int value;
  std::atomic<int>* freed_;
};

// Holds a job until the test lets it go.
class WorkerGate {
 public:
  void Open() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
    cv_.notify_all();
  }
  void Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    cv_.wait(lock, [this] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool open_ = false;
};

class WorkerWindow : public CWnd {
 public:
  ~WorkerWindow() override {
    if (::IsWindow(m_hWnd)) DestroyWindow();
  }
  bool Open() { return CreateEx(0, "WorkerWindow", "worker", WS_POPUP, CRect(0, 0, 20, 20), nullptr, 0) != FALSE; }

  CWinThreadPtr Start(int value, std::atomic<int>* freed, WorkerGate* gate = nullptr) {
    return RunOnWorker(
        this,
        [value, freed, gate] {
          if (gate) gate->Wait();
          return std::make_unique<CountedResult>(value, freed);
        },
        &WorkerWindow::OnResult);
  }
  CWinThreadPtr StartPlain(std::atomic<bool>* ran) {
    return RunOnWorker(
        this, [ran] { *ran = true; }, &WorkerWindow::OnDone);
  }

  std::vector<int> values;       // in the order they came
  int done = 0;                  // plain jobs heard of
  bool offThread = false;        // a member ran off the window's thread
  bool destroyOnResult = false;  // the member destroys its own window

 private:
  void OnResult(std::unique_ptr<CountedResult> result) {
    offThread |= std::this_thread::get_id() != uiThread_;
    values.push_back(result ? result->value : -1);
    if (destroyOnResult) DestroyWindow();
  }
  void OnDone() {
    offThread |= std::this_thread::get_id() != uiThread_;
    ++done;
  }
  const std::thread::id uiThread_ = std::this_thread::get_id();
};

bool Ended(const CWinThreadPtr& worker) {
  return worker && ::WaitForSingleObject(worker->m_hThread, kWorkerEndMs) == WAIT_OBJECT_0;
}

class RunOnWorkerTest : public WindowTest {};

TEST_F(RunOnWorkerTest, HandsEachResultToTheMemberOnTheWindowsThread) {
  WorkerWindow window;
  ASSERT_TRUE(window.Open());
  std::atomic<int> freed{0};
  std::atomic<bool> ran{false};
  std::vector<CWinThreadPtr> workers;
  for (int k = 1; k <= 8; ++k) workers.push_back(window.Start(k, &freed));
  workers.push_back(window.StartPlain(&ran));
  for (const CWinThreadPtr& worker : workers) ASSERT_TRUE(worker);
  ASSERT_TRUE(PumpUntil([&] { return window.values.size() == 8 && window.done == 1; }));
  EXPECT_TRUE(ran.load());
  EXPECT_FALSE(window.offThread);
  std::vector<int> got = window.values;
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(freed.load(), 8);  // each freed once the member let it go
  for (const CWinThreadPtr& worker : workers) EXPECT_TRUE(Ended(worker));
}

TEST_F(RunOnWorkerTest, RunsTheJobOffTheWindowsThreadWithoutWaitingForIt) {
  WorkerWindow window;
  ASSERT_TRUE(window.Open());
  std::atomic<int> freed{0};
  WorkerGate gate;
  const CWinThreadPtr worker = window.Start(7, &freed, &gate);
  ASSERT_TRUE(worker);
  Pump();  // the window's thread goes on while the job is held
  EXPECT_TRUE(window.values.empty());
  gate.Open();
  ASSERT_TRUE(PumpUntil([&] { return !window.values.empty(); }));
  EXPECT_EQ(window.values, std::vector<int>{7});
  EXPECT_TRUE(Ended(worker));
}

// The window goes while the job runs, or after its result was posted and
// before it was handled: the member never runs, and the result is freed.
enum class WindowGoes { kWhileTheJobRuns, kWithTheResultQueued };

class RunOnWorkerWindowGoneTest : public WindowTest, public ::testing::WithParamInterface<WindowGoes> {};

TEST_P(RunOnWorkerWindowGoneTest, FreesTheResultAndCallsNothing) {
  for (int round = 0; round < 20; ++round) {
    auto window = std::make_unique<WorkerWindow>();
    ASSERT_TRUE(window->Open());
    std::atomic<int> freed{0};
    std::atomic<bool> ran{false};
    WorkerGate gate;
    const CWinThreadPtr worker = window->Start(round, &freed, &gate);
    const CWinThreadPtr plain = window->StartPlain(&ran);
    ASSERT_TRUE(worker && plain);
    if (GetParam() == WindowGoes::kWithTheResultQueued) {
      gate.Open();
      ASSERT_TRUE(Ended(worker));
      ASSERT_TRUE(Ended(plain));
    }
    window->DestroyWindow();
    gate.Open();
    ASSERT_TRUE(Ended(worker));
    ASSERT_TRUE(Ended(plain));
    Pump();
    EXPECT_TRUE(window->values.empty());
    EXPECT_EQ(window->done, 0);
    EXPECT_EQ(freed.load(), 1);
    window.reset();
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, RunOnWorkerWindowGoneTest,
                         ::testing::Values(WindowGoes::kWhileTheJobRuns, WindowGoes::kWithTheResultQueued),
                         [](const ::testing::TestParamInfo<WindowGoes>& info) {
                           return info.param == WindowGoes::kWhileTheJobRuns ? std::string("WhileTheJobRuns")
                                                                             : std::string("WithTheResultQueued");
                         });

TEST_F(RunOnWorkerTest, AMemberMayDestroyItsOwnWindowAndTheResultsAfterItAreFreed) {
  WorkerWindow window;
  ASSERT_TRUE(window.Open());
  window.destroyOnResult = true;
  std::atomic<int> freed{0};
  std::vector<CWinThreadPtr> workers;
  for (int k = 0; k < 4; ++k) workers.push_back(window.Start(k, &freed));
  for (const CWinThreadPtr& worker : workers) ASSERT_TRUE(Ended(worker));
  Pump();
  EXPECT_EQ(window.values.size(), 1u);  // the first destroyed the window
  EXPECT_FALSE(::IsWindow(window.m_hWnd));
  EXPECT_EQ(freed.load(), 4);
}

}  // namespace
}  // namespace test
}  // namespace kiv
