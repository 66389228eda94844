// The file writer: writes off the caller's thread, one file's writes in
// order with the last given winning (bytes given while an older write
// waits replace it), a removal in its turn, bytes the file holds already
// not written, the bytes
// given last readable while their write waits, a failed write leaving the
// old file, and a bounded finish at exit after which writes are done at
// once, a program's write still under way at its exit ending whole.
#include "platform/sys/FileWriter.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/sys/DiskFull.h"
#include "platform/sys/Trace.h"
#include "tests/support/DiskGate.h"
#include "tests/support/PeakMemory.h"
#include "tests/support/TestSupport.h"

namespace kiv::test {
namespace {

namespace fs = std::filesystem;
constexpr std::chrono::minutes kGenerous(1);

TEST(FileWriterTest, AHeldWriteKeepsTheCallerFreeAndTheLastBytesGivenWin) {
  ScratchFolder folder;
  const std::string path = folder.File("Data/made/list.data");  // folders made on the way
  FileWriter writer;
  DiskGate gate;
  writer.Write(path, "first");
  ASSERT_TRUE(gate.WaitForHeld(1));
  // The disk holds the first write; every call below returns all the same.
  writer.Write(path, "second");
  writer.Write(path, "third");
  std::string latest;
  ASSERT_TRUE(writer.Latest(path, &latest));
  EXPECT_EQ(latest, "third");
  EXPECT_FALSE(writer.Flush(std::chrono::milliseconds(0)));
  gate.Open();
  ASSERT_TRUE(writer.Flush(kGenerous));
  EXPECT_EQ(ReadFileBytes(path), "third");
  EXPECT_FALSE(writer.Latest(path, &latest));
  const FileWriter::Counts counts = writer.GetCounts();
  EXPECT_EQ(counts.given, 3u);
  EXPECT_EQ(counts.coalesced, 1u);  // "second" never reached the disk
  EXPECT_EQ(counts.written, 2u);
  // No temporary file is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(path).parent_path()), fs::directory_iterator()), 1);
}

TEST(FileWriterTest, FilesAreWrittenInTheOrderFirstGiven) {
  ScratchFolder folder;
  FileWriter writer;
  DiskGate gate;
  writer.Write(folder.File("a"), "a1");
  ASSERT_TRUE(gate.WaitForHeld(1));
  writer.Write(folder.File("b"), "b1");
  writer.Write(folder.File("c"), "c1");
  writer.Write(folder.File("a"), "a2");  // after the one under way
  gate.Open();
  ASSERT_TRUE(writer.Flush(kGenerous));
  EXPECT_EQ(gate.Held(),
            std::vector<std::string>({folder.File("a"), folder.File("b"), folder.File("c"), folder.File("a")}));
  EXPECT_EQ(ReadFileBytes(folder.File("a")), "a2");
}

TEST(FileWriterTest, ARemovalTakesItsTurnAmongTheWrites) {
  ScratchFolder folder;
  const std::string path = folder.File("000001.day");
  FileWriter writer;
  DiskGate gate;
  writer.Write(path, "bars");
  ASSERT_TRUE(gate.WaitForHeld(1));
  writer.Remove(path);
  std::string latest = "?";
  ASSERT_TRUE(writer.Latest(path, &latest));
  EXPECT_EQ(latest, "") << "a reader finds no bars while the removal waits";
  gate.Open();
  ASSERT_TRUE(writer.Flush(kGenerous));
  EXPECT_FALSE(fs::exists(path)) << "removed after the write given before it";
  writer.Write(path, "bars");
  ASSERT_TRUE(writer.Flush(kGenerous));
  EXPECT_EQ(ReadFileBytes(path), "bars");
}

struct UnchangedCase {
  const char* name;
  // What lies at the path before the writer's second write of "rows".
  void (*before)(FileWriter& writer, const std::string& path);
  bool written;  // whether the second write reaches the disk
};

const UnchangedCase kUnchangedCases[] = {
    {"its own last write", [](FileWriter& w, const std::string& p) { w.Write(p, "rows"); }, false},
    {"the same bytes from elsewhere", [](FileWriter&, const std::string& p) { WriteFileBytes(p, "rows"); }, false},
    {"other bytes of the same size", [](FileWriter&, const std::string& p) { WriteFileBytes(p, "ROWS"); }, true},
    {"its write, then removed",
     [](FileWriter& w, const std::string& p) {
       w.Write(p, "rows");
       ASSERT_TRUE(w.Flush(kGenerous));
       fs::remove(p);
     },
     true},
    {"its write, then replaced by another",
     [](FileWriter& w, const std::string& p) {
       w.Write(p, "rows");
       ASSERT_TRUE(w.Flush(kGenerous));
       fs::remove(p);
       WriteFileBytes(p, "ROWS");
     },
     true},
};

TEST(FileWriterTest, BytesTheFileHoldsAreNotWrittenAgain) {
  for (const UnchangedCase& c : kUnchangedCases) {
    SCOPED_TRACE(c.name);
    ScratchFolder folder;
    const std::string path = folder.File("self.data");
    FileWriter writer;
    c.before(writer, path);
    ASSERT_TRUE(writer.Flush(kGenerous));
    const FileWriter::Counts before = writer.GetCounts();
    writer.Write(path, "rows");
    ASSERT_TRUE(writer.Flush(kGenerous));
    const FileWriter::Counts after = writer.GetCounts();
    EXPECT_EQ(after.written - before.written, c.written ? 1u : 0u);
    EXPECT_EQ(after.unchanged - before.unchanged, c.written ? 0u : 1u);
    EXPECT_EQ(ReadFileBytes(path), "rows");
  }
}

TEST(FileWriterTest, AFailedWriteLeavesTheOldFileAndTheNextIsTriedAfresh) {
  ScratchFolder folder;
  WriteFileBytes(folder.File("blocker"), "a file where a folder should be");
  FileWriter writer;
  writer.Write(folder.File("blocker/list.data"), "rows");
  ASSERT_TRUE(writer.Flush(kGenerous));
  EXPECT_EQ(writer.GetCounts().failed, 1u);
  EXPECT_EQ(ReadFileBytes(folder.File("blocker")), "a file where a folder should be");
  fs::remove(folder.File("blocker"));
  writer.Write(folder.File("blocker/list.data"), "rows");
  ASSERT_TRUE(writer.Flush(kGenerous));
  EXPECT_EQ(ReadFileBytes(folder.File("blocker/list.data")), "rows");
}

TEST(FileWriterTest, FinishIsBoundedAndLaterWritesAreDoneAtOnce) {
  ScratchFolder folder;
  FileWriter writer;
  {
    DiskGate gate;
    WriteFileBytes(folder.File("held"), "old");
    writer.Write(folder.File("held"), "new");
    ASSERT_TRUE(gate.WaitForHeld(1));
    // The disk never answers within the bound: the exit goes on.
    EXPECT_FALSE(writer.Finish(std::chrono::milliseconds(0)));
    EXPECT_EQ(ReadFileBytes(folder.File("held")), "old");  // whole, for the next start
  }                                                        // the gate opens: the held write ends on its own
  writer.Write(folder.File("late"), "written by the caller");
  EXPECT_EQ(ReadFileBytes(folder.File("late")), "written by the caller");
}

// The program's writer finishes at exit after the destructors of the static
// objects made after it, those its own thread made among them: a program
// whose write the disk holds until then ends whole, and so does its file.
TEST(FileWriterTest, AWriteHeldPastTheExitsStaticDestructorsEndsWhole) {
  ScratchFolder folder;
  const std::string path = folder.File("settings.data");
  std::vector<char*> argv{const_cast<char*>(KIV_EXIT_WRITE_PROBE), const_cast<char*>(path.c_str()), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // Written within the exit's grace; a slower disk leaves the last whole file.
  const std::string content = fs::exists(path) ? ReadFileBytes(path) : "(none)";
  EXPECT_TRUE(content == "second" || content == "first" || content == "(none)") << content;
}

// In a child with a full tmpfs of its own over the folder: a write that
// finds no room leaves the old file, and the disk is reported full, once.
TEST(FileWriterTest, AWriteThatFindsNoRoomLeavesTheOldFileAndSaysTheDiskIsFull) {
  ScratchFolder folder;
  const std::string small = folder.File("small");
  fs::create_directories(small);
  ResetDiskFullReportForTesting();
  const ChildRun run = RunInChild([&]() -> std::string {
    if (::unshare(CLONE_NEWNS) != 0 && ::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return "skip";
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return "skip";
    if (::mount("kivfull", small.c_str(), "tmpfs", 0, "size=64k") != 0) return "skip";
    const std::string path = small + "/list.data";
    WriteFileBytes(path, "old rows");
    WriteFileBytes(small + "/filler", std::string(1 << 20, 'x'));  // as much as fits
    int notices = 0;
    SetTraceSinkForTesting(
        [&](const std::string& line) { notices += line.find("disk full") != std::string::npos ? 1 : 0; });
    FileWriter writer;
    writer.Write(path, std::string(32768, 'n'));
    writer.Write(small + "/other.data", std::string(32768, 'o'));
    const bool flushed = writer.Flush(kGenerous);
    SetTraceSinkForTesting(nullptr);
    return std::string(flushed ? "flushed" : "held") + " " + ReadFileBytes(path) + " failed " +
           std::to_string(writer.GetCounts().failed) + " notices " + std::to_string(notices) +
           (DiskFullReported() ? " reported" : "");
  });
  ASSERT_TRUE(run.exited) << run.Describe();
  if (run.report == "skip") GTEST_SKIP() << "no file system of its own can be made here";
  EXPECT_EQ(run.report, "flushed old rows failed 2 notices 1 reported");
}

}  // namespace
}  // namespace kiv::test
