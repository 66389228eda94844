// The main of every test executable. It pins the environment the tests rely
// on before anything runs, so that a test binary behaves the same under
// ctest and when started by hand: the machine's time zone (Beijing's, unless
// KIV_TEST_TZ names another: the suites whose name ends in "AnyZone" run
// again under UTC and New York's zone, where a time read through the
// machine's zone instead of the market's clock shows), and a configuration
// folder and scratch folder inside the build tree, never the user's own.
// After each test the program's file writer has written what the test gave
// it, so that no write of one test lands in the next one's folders. Before
// the process ends, as the program does, it waits for the worker threads
// still running (a chart's last save, a table's open): their work would
// otherwise meet the static objects being destroyed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/sys/FileWriter.h"
#include "platform/sys/Thread.h"

namespace {

void MakeFolder(const std::string& path) {
  std::string partial;
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') {
      if (!partial.empty()) mkdir(partial.c_str(), 0755);
    }
    if (i < path.size()) partial.push_back(path[i]);
  }
}

class FinishFileWrites : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo&) override {
    EXPECT_TRUE(kiv::FileWriter::Shared().Flush(std::chrono::minutes(2))) << "a file write never ended";
  }
};

}  // namespace

int main(int argc, char** argv) {
  const char* zone = getenv("KIV_TEST_TZ");
  setenv("TZ", zone && *zone ? zone : "Asia/Shanghai", 1);
  tzset();
  const std::string build = KIV_TEST_BUILD_DIR;
  if (!getenv("KIV_TEST_TMP")) setenv("KIV_TEST_TMP", (build + "/test-tmp").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (build + "/test-home/config").c_str(), 1);
  MakeFolder(getenv("KIV_TEST_TMP"));
  MakeFolder(getenv("XDG_CONFIG_HOME"));
  ::testing::InitGoogleMock(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new FinishFileWrites);
  const int result = RUN_ALL_TESTS();
  if (!WaitForWorkerThreads(120000)) {
    // A worker stuck for two minutes is a fault of its own; leaving now
    // without the static destructors keeps it from ending as a crash.
    std::fprintf(stderr, "a worker thread still ran two minutes after the last test\n");
    std::fflush(nullptr);
    _exit(1);
  }
  return result;
}
