// The program's temporary files: every write beside a file uses a name the
// program knows again, a sweep removes the ones cut-off writes of ended
// processes left (in subfolders too, never following links, within its
// bounds) and no user file that merely holds the mark, and a file a writer of
// this process or of another running process is still writing is never
// removed.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/sys/AtomicFile.h"
#include "platform/sys/FileWriter.h"
#include "tests/support/DiskGate.h"
#include "tests/support/TestSupport.h"

namespace kiv::test {
namespace {

namespace fs = std::filesystem;
constexpr std::chrono::minutes kSweepBound(1);

std::chrono::steady_clock::time_point Later() { return std::chrono::steady_clock::now() + kSweepBound; }

// A file with its folders made on the way.
void Put(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  WriteFileBytes(path, bytes);
}

// A leftover's name as the writer makes it, of process pid.
std::string Leftover(const std::string& file, pid_t pid, int number) {
  return file + kTemporaryFileMark + std::to_string(pid) + "-" + std::to_string(number);
}

// The names in a folder (not below it).
std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

TEST(TemporaryFilesTest, KnowsItsOwnNamesAndNoOther) {
  struct Case {
    const char* name;
    bool temporary;
  };
  const Case cases[] = {
      {"self.data.kivtmp-4711-0", true},
      {"600000.day.kivtmp-1-23", true},
      {"a.kivtmp-b.kivtmp-12-0", true},  // the last mark counts
      {"self.data", false},
      {"self.data.A1b2C3", false},   // what another program's mkstemp makes
      {"self.data.kivtmp-", false},  // nothing after the mark
      {".kivtmp-1-0", false},        // nothing before it
      {"self.data.kivtmp", false},
      {"self.data.backup", false},
      {"x.kivtmp-a", false},  // a user's names that hold the mark
      {"notes.kivtmp-old.docx", false},
      {"plan.kivtmp-12-3.docx", false},
      {"plan.kivtmp-12-3-4", false},
      {"plan.kivtmp-12", false},
      {"plan.kivtmp-12-", false},
      {"plan.kivtmp--3", false},
      {"plan.kivtmp-0-3", false},
      {"plan.kivtmp-012-3", false},
      {"plan.kivtmp-12-03", false},
      {"plan.kivtmp-+12-3", false},
      {"plan.kivtmp-99999999999-3", false},
      {"plan.kivtmp-12-99999999999999999999999", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsTemporaryFileName(c.name), c.temporary) << c.name;
}

TEST(TemporaryFilesTest, EveryWriteBesideAFileUsesTheMarkedName) {
  ScratchFolder folder;
  const std::string other = folder.File("other");
  ASSERT_TRUE(ReplaceFileAtomically(other, "moved", 0644));
  struct Case {
    const char* what;
    std::function<bool(const std::string&)> write;
  };
  const Case cases[] = {
      {"replace", [](const std::string& path) { return ReplaceFileAtomically(path, "new", 0644); }},
      {"write new", [](const std::string& path) { return WriteNewFileAtomically(path, "new", 0644); }},
  };
  for (const Case& c : cases) {
    const std::string path = folder.File(std::string("file ") + c.what);
    std::set<std::string> seen;
    SetDiskSeamForTesting([&](const std::string&) { seen = Names(folder.path().string()); });
    ASSERT_TRUE(c.write(path)) << c.what;
    SetDiskSeamForTesting(nullptr);
    // Mid-write: the temporary file beside the file, with the mark.
    size_t marked = 0;
    for (const std::string& name : seen) {
      if (IsTemporaryFileName(name)) {
        ++marked;
        EXPECT_EQ(name.rfind(std::string("file ") + c.what + kTemporaryFileMark, 0), 0u) << name;
      }
    }
    EXPECT_EQ(marked, 1u) << c.what;
    EXPECT_EQ(ReadFileBytes(path), "new") << c.what;
  }
  // Afterwards none is left.
  for (const std::string& name : Names(folder.path().string())) EXPECT_FALSE(IsTemporaryFileName(name)) << name;
}

TEST(TemporaryFilesTest, TheSweepRemovesLeftoversBelowTheFolderAndNothingElse) {
  ScratchFolder folder;
  ScratchFolder outside("outside");
  const std::string data = folder.File("Data");
  const pid_t ended = EndedProcessId();
  const std::vector<std::string> leftovers = {
      Leftover("Data/self.data", ended, 0),
      Leftover("Data/self.data", ended, 7),
      Leftover("Data/sh/day/600000.day", ended, 3),
      Leftover("Data/Pstock/tick.dat", ended, 1),
  };
  const std::vector<std::string> kept = {
      "Data/self.data",
      "Data/self.data.A1b2C3",
      "Data/self.data.backup",
      "Data/sh/day/600000.day",
      "Data/Reports/当前服务计划书 20260319-140512.docx",
  };
  for (const std::string& name : leftovers) Put(folder.File(name), "cut off");
  for (const std::string& name : kept) Put(folder.File(name), "keep");
  // A link is not followed, nor removed when it bears the mark.
  Put(outside.File(Leftover("far.data", ended, 0)), "not ours to judge");
  ASSERT_EQ(::symlink(outside.path().c_str(), folder.File("Data/link").c_str()), 0);
  ASSERT_EQ(::symlink(outside.File(Leftover("far.data", ended, 0)).c_str(),
                      folder.File(Leftover("Data/near", ended, 0)).c_str()),
            0);
  // A folder bearing the mark is a folder, not a temporary file.
  fs::create_directories(folder.File(Leftover("Data/odd", ended, 0)));

  const TemporarySweep sweep = RemoveLeftoverTemporaryFiles(data, true, 100000, Later());
  EXPECT_TRUE(sweep.complete);
  EXPECT_EQ(sweep.removed, leftovers.size());
  EXPECT_EQ(sweep.owned, 0u);
  for (const std::string& name : leftovers) EXPECT_FALSE(fs::exists(folder.File(name))) << name;
  for (const std::string& name : kept) EXPECT_EQ(ReadFileBytes(folder.File(name)), "keep") << name;
  EXPECT_TRUE(fs::exists(outside.File(Leftover("far.data", ended, 0))));
  EXPECT_TRUE(fs::is_symlink(folder.File(Leftover("Data/near", ended, 0))));
  EXPECT_TRUE(fs::is_directory(folder.File(Leftover("Data/odd", ended, 0))));
}

TEST(TemporaryFilesTest, TheSweepKeepsARunningWritersFilesAndTheUsersOwn) {
  ScratchFolder folder;
  const pid_t ended = EndedProcessId();
  // Another copy of a writer, still running: this test's parent.
  const pid_t running = ::getppid();
  ASSERT_NE(running, ::getpid());
  const std::vector<std::string> gone = {
      Leftover("Data/self.data", ended, 0),
      Leftover("Data/Reports/当前服务计划书 20260319-140512.docx", ended, 2),
  };
  const std::vector<std::string> kept = {
      Leftover("Data/self.data", running, 1),
      Leftover("system.ini", running, 0),
      "Data/Reports/notes.kivtmp-old.docx",
      "Data/Reports/" + Leftover("plan", ended, 3) + ".docx",
      "Data/Reports/" + Leftover("plan", ended, 3) + "-1",
      "Data/Reports/.kivtmp-" + std::to_string(ended) + "-0",
      "Data/mine.kivtmp-" + std::to_string(ended),
  };
  for (const std::string& name : gone) Put(folder.File(name), "cut off");
  for (const std::string& name : kept) Put(folder.File(name), "keep");
  const TemporarySweep sweep = RemoveLeftoverTemporaryFiles(folder.path().string(), true, 100000, Later());
  EXPECT_TRUE(sweep.complete);
  EXPECT_EQ(sweep.removed, gone.size());
  EXPECT_EQ(sweep.alive, 2u);
  for (const std::string& name : gone) EXPECT_FALSE(fs::exists(folder.File(name))) << name;
  for (const std::string& name : kept) EXPECT_EQ(ReadFileBytes(folder.File(name)), "keep") << name;
}

TEST(TemporaryFilesTest, TheSweepStaysInOneFolderWhenAskedAndStopsAtItsBounds) {
  ScratchFolder folder;
  const pid_t ended = EndedProcessId();
  Put(folder.File(Leftover("system.ini", ended, 0)), "cut off");
  Put(folder.File(Leftover("Data/self.data", ended, 1)), "cut off");
  TemporarySweep top = RemoveLeftoverTemporaryFiles(folder.path().string(), false, 100000, Later());
  EXPECT_EQ(top.removed, 1u);
  EXPECT_FALSE(fs::exists(folder.File(Leftover("system.ini", ended, 0))));
  EXPECT_TRUE(fs::exists(folder.File(Leftover("Data/self.data", ended, 1))));

  for (int i = 0; i < 20; ++i) Put(folder.File(Leftover("Data/f" + std::to_string(i), ended, 0)), "x");
  const TemporarySweep few = RemoveLeftoverTemporaryFiles(folder.File("Data"), true, 5, Later());
  EXPECT_FALSE(few.complete);
  EXPECT_LE(few.entries, 5u);
  EXPECT_LE(few.removed, 5u);
  const TemporarySweep late =
      RemoveLeftoverTemporaryFiles(folder.File("Data"), true, 100000, std::chrono::steady_clock::now());
  EXPECT_FALSE(late.complete);
  EXPECT_EQ(late.removed, 0u);
  // A later sweep finishes the work.
  const TemporarySweep rest = RemoveLeftoverTemporaryFiles(folder.File("Data"), true, 100000, Later());
  EXPECT_TRUE(rest.complete);
  EXPECT_EQ(few.removed + rest.removed, 21u);
}

TEST(TemporaryFilesTest, AFileMidWriteOfThisProcessIsNeverRemoved) {
  ScratchFolder folder;
  const std::string path = folder.File("Data/self.data");
  Put(path, "old");
  Put(folder.File(Leftover("Data/self.data", EndedProcessId(), 0)), "left by a kill");
  FileWriter writer;
  {
    DiskGate gate;
    writer.Write(path, "new rows");
    ASSERT_TRUE(gate.WaitForHeld(1));
    // The writer holds its temporary file, written, before its sync.
    const TemporarySweep sweep = RemoveLeftoverTemporaryFiles(folder.File("Data"), true, 100000, Later());
    EXPECT_EQ(sweep.removed, 1u);
    EXPECT_EQ(sweep.owned, 1u);
    size_t marked = 0;
    for (const std::string& name : Names(folder.File("Data"))) marked += IsTemporaryFileName(name) ? 1 : 0;
    EXPECT_EQ(marked, 1u);
    // A name chosen for a download is the process's as well.
    TemporaryFile download(folder.File("Data/manual.pdf"));
    Put(download.Choose(), "half a manual");
    EXPECT_EQ(RemoveLeftoverTemporaryFiles(folder.File("Data"), true, 100000, Later()).owned, 2u);
    EXPECT_TRUE(fs::exists(download.Path()));
    ::unlink(download.Path().c_str());
    gate.Open();
    ASSERT_TRUE(writer.Flush(kSweepBound));
  }
  EXPECT_EQ(ReadFileBytes(path), "new rows");
  EXPECT_EQ(writer.GetCounts().failed, 0u);
  EXPECT_EQ(Names(folder.File("Data")), std::set<std::string>{"self.data"});
}

TEST(TemporaryFilesTest, ANameLeftByAnEarlierProcessIsPassedOver) {
  ScratchFolder folder;
  const std::string path = folder.File("list.data");
  // Whatever number comes next, a leftover already has the name.
  TemporaryFile probe(path);
  const std::string taken = probe.Choose();
  const std::string prefix = taken.substr(0, taken.find_last_of('-') + 1);
  const unsigned long long next = std::stoull(taken.substr(prefix.size())) + 1;
  for (unsigned long long n = next; n < next + 5; ++n) Put(prefix + std::to_string(n), "leftover");
  ASSERT_TRUE(ReplaceFileAtomically(path, "bytes", 0644));
  EXPECT_EQ(ReadFileBytes(path), "bytes");
  for (unsigned long long n = next; n < next + 5; ++n) EXPECT_EQ(ReadFileBytes(prefix + std::to_string(n)), "leftover");
}

}  // namespace
}  // namespace kiv::test
