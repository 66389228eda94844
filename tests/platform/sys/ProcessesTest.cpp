/*
 * Tests process lookup by executable file, the test program's own path, and reading a version mark
 * built into a program file. Each child runs a private copy of /bin/sleep in a ScratchFolder, so
 * only the test's own processes use those paths. Sleeper spawns it and waits until
 * kiv::EnumerateProcesses reports the copy as its executable. The destructor then kills and reaps
 * the child unless EndingSignal has already reaped it.
 */
#include "platform/sys/Processes.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

KIV_PROGRAM_FILE_VERSION(3, 2, 0, 1);

// Passed to posix_spawn so that children inherit the test's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using kiv::test::ScratchFolder;
using kiv::test::WaitUntil;

// A child running a copy of sleep, so that its executable path is ours
// alone. blockTerm starts it with TERM blocked: it ignores the request to
// end and only KILL ends it.
class Sleeper {
 public:
  // Only the signal-mask attribute is set. With blockTerm the mask holds SIGTERM; otherwise it is
  // empty, so TERM ends the child. The argument 300 keeps sleep running for the whole test.
  Sleeper(const std::string& program, bool blockTerm) {
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t mask;
    sigemptyset(&mask);
    if (blockTerm) sigaddset(&mask, SIGTERM);
    posix_spawnattr_setsigmask(&attributes, &mask);
    // Without POSIX_SPAWN_SETSIGMASK the mask set above would not be applied to the child.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("300"), nullptr};
    EXPECT_EQ(::posix_spawn(&pid_, program.c_str(), nullptr, &attributes, argv, environ), 0);
    posix_spawnattr_destroy(&attributes);
    // Running the copy, not still the test program between fork and exec.
    EXPECT_TRUE(WaitUntil([&] {
      for (const auto& p : kiv::EnumerateProcesses()) {
        // The comparison uses the canonical form of program, so a different spelling of the same
        // path cannot stall the wait.
        if (p.pid == pid_) return p.executablePath == fs::canonical(program).string();
      }
      return false;
    }));
  }
  // Reaping after SIGKILL leaves no zombie behind. pid_ is -1 once EndingSignal has reaped the
  // child, so the destructor then does nothing.
  ~Sleeper() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  pid_t pid() const { return pid_; }
  // The signal that ended it, once it has ended.
  int EndingSignal() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    // Returns 0 when the child exited normally rather than by a signal. pid_ is cleared first so
    // the destructor will not kill or wait again.
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  }
  // waitpid with WNOHANG returns 0 only while the child is alive and not yet reaped.
  bool Running() { return ::waitpid(pid_, nullptr, WNOHANG) == 0; }

 private:
  pid_t pid_ = -1;
};

// Makes an executable copy of /bin/sleep and returns its canonical path, the form the lookups are
// compared against.
std::string CopyOfSleep(const ScratchFolder& folder, const std::string& name) {
  const std::string path = folder.File(name);
  fs::copy_file("/bin/sleep", path, fs::copy_options::overwrite_existing);
  // owner_all gives read, write and execute to the owner alone, which is enough to spawn the copy.
  fs::permissions(path, fs::perms::owner_all);
  return fs::canonical(path).string();
}

// Sorting lets pid lists compare equal whatever order the enumeration used.
std::vector<pid_t> Sorted(std::vector<pid_t> pids) {
  std::sort(pids.begin(), pids.end());
  return pids;
}

// Two children run kivdesk and one runs kivdesk2, and only the first two match, also when reached
// through a symbolic link. A path through the missing sub folder names no file. kivdes is a prefix
// of both names and matches neither.
TEST(ProcessesTest, FindsExactlyTheProcessesOfOneProgramFile) {
  ScratchFolder folder;
  const std::string program = CopyOfSleep(folder, "kivdesk");
  const std::string other = CopyOfSleep(folder, "kivdesk2");
  Sleeper a(program, false), b(program, false), c(other, false);
  EXPECT_EQ(Sorted(kiv::FindProcessesByExecutable(program)), Sorted({a.pid(), b.pid()}));
  // The same file reached through a symbolic link and a relative part.
  fs::create_symlink(program, folder.File("link"));
  EXPECT_EQ(Sorted(kiv::FindProcessesByExecutable(folder.File("link"))), Sorted({a.pid(), b.pid()}));
  EXPECT_EQ(kiv::FindProcessesByExecutable(folder.File("sub/../kivdesk")).size(), 0u)
      << "a path through a missing folder names no file";
  EXPECT_EQ(kiv::FindProcessesByExecutable(folder.File("kivdes")).size(), 0u) << "no prefix matches";
}

TEST(ProcessesTest, TermEndsAProgramAndNothingElse) {
  ScratchFolder folder;
  const std::string program = CopyOfSleep(folder, "kivdesk");
  const std::string other = CopyOfSleep(folder, "bystander");
  Sleeper first(program, false), second(program, false), bystander(other, false);
  // The list starts non-empty, so the empty check below shows that the call clears it rather than
  // only appending.
  std::vector<pid_t> survivors = {12345};
  // A generous grace: they end on TERM, and the call returns as they do.
  EXPECT_TRUE(kiv::TerminateProcessesByExecutable(program, /*graceMs=*/30000, &survivors));
  EXPECT_TRUE(survivors.empty());
  EXPECT_EQ(first.EndingSignal(), SIGTERM);
  EXPECT_EQ(second.EndingSignal(), SIGTERM);
  // bystander runs a different copy and must survive.
  EXPECT_TRUE(bystander.Running());
  EXPECT_TRUE(kiv::FindProcessesByExecutable(program).empty());
  // With no matching process left, the call still reports success.
  EXPECT_TRUE(kiv::TerminateProcessesByExecutable(program, 100)) << "nothing to end is no failure";
}

// TERM is blocked in the child, so after the 50 ms grace the call must fall back to KILL and still
// report success with no survivors.
TEST(ProcessesTest, KillEndsAProgramThatIgnoresTermAfterTheGracePeriod) {
  ScratchFolder folder;
  const std::string program = CopyOfSleep(folder, "kivdesk");
  Sleeper stubborn(program, true);
  std::vector<pid_t> survivors;
  EXPECT_TRUE(kiv::TerminateProcessesByExecutable(program, /*graceMs=*/50, &survivors));
  EXPECT_TRUE(survivors.empty());
  EXPECT_EQ(stubborn.EndingSignal(), SIGKILL);
}

TEST(ProcessesTest, FindsAndEndsAProgramWhoseFileWasReplaced) {
  // What the updater meets: the new program file was moved over the one a
  // running copy was started from.
  ScratchFolder folder;
  const std::string program = CopyOfSleep(folder, "kivdesk");
  Sleeper running(program, false);
  const std::string replacement = CopyOfSleep(folder, "kivdesk.new");
  // The rename unlinks the file the child was started from, while a new file takes its name.
  fs::rename(replacement, program);

  auto all = kiv::EnumerateProcesses();
  auto it = std::find_if(all.begin(), all.end(), [&](const kiv::ProcessInfo& p) { return p.pid == running.pid(); });
  ASSERT_NE(it, all.end());
  // The reported path is the plain path and the unlinking is flagged separately, so the lookup by
  // path still finds the old process.
  EXPECT_EQ(it->executablePath, program);
  EXPECT_TRUE(it->deleted);
  EXPECT_EQ(kiv::FindProcessesByExecutable(program), std::vector<pid_t>{running.pid()});
  EXPECT_TRUE(kiv::TerminateProcessesByExecutable(program, 30000));
  EXPECT_EQ(running.EndingSignal(), SIGTERM);
}

// A file whose name really ends in " (deleted)" is matched by its full name, and the shorter name
// finds nothing, so that ending is not stripped from a live file.
TEST(ProcessesTest, AFileNamedLikeTheDeletedMarkIsNotMistakenForOne) {
  ScratchFolder folder;
  const std::string program = CopyOfSleep(folder, "kivdesk (deleted)");
  Sleeper running(program, false);
  EXPECT_EQ(kiv::FindProcessesByExecutable(program), std::vector<pid_t>{running.pid()});
  EXPECT_TRUE(kiv::FindProcessesByExecutable(folder.File("kivdesk")).empty());
}

TEST(ProcessesTest, KnowsItsOwnProgramPathAndFolder) {
  // /proc/self/exe gives the path against which ProgramPath, ProgramFolder and GetModuleFileNameA
  // are compared.
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  EXPECT_EQ(kiv::ProgramPath(), self);
  EXPECT_EQ(kiv::ProgramFolder(), fs::path(self).parent_path().string());
  // Other runs of this test program may be running beside it, never itself.
  const auto same = kiv::FindProcessesByExecutable(self);
  // The lookup leaves out the calling process itself.
  EXPECT_EQ(std::find(same.begin(), same.end(), ::getpid()), same.end());

  char buffer[MAX_PATH];
  EXPECT_EQ(GetModuleFileNameA(nullptr, buffer, sizeof buffer), self.size());
  EXPECT_EQ(std::string(buffer), self);
  char tiny[5];
  // With 5 bytes, 4 characters fit plus the terminator, and the call returns the copied length of
  // 4.
  EXPECT_EQ(GetModuleFileNameA(nullptr, tiny, sizeof tiny), 4u);
  EXPECT_EQ(std::string(tiny), self.substr(0, 4));
}

TEST(ProcessesTest, ReadsTheVersionCompiledIntoAProgramFile) {
  kiv::FileVersion version;
  ASSERT_TRUE(kiv::ReadProgramFileVersion(kiv::ProgramPath(), &version));
  EXPECT_EQ(version.major, 3);
  EXPECT_EQ(version.minor, 2);
  EXPECT_EQ(version.build, 0);
  EXPECT_EQ(version.revision, 1);
  EXPECT_FALSE(kiv::ReadProgramFileVersion("/bin/sleep", &version)) << "a program without one";
  EXPECT_FALSE(kiv::ReadProgramFileVersion("/no/such/file", &version));
}

TEST(ProcessesTest, ReadsOnlyAWellFormedVersionMark) {
  // Put together at run time, so this test's own file holds no such mark.
  const std::string mark = std::string("KIV") + "FILEVERSION=";
  // A single zero byte, which must end a valid version text.
  const std::string z(1, '\0');
  struct Case {
    const char* what;
    std::string content;
    bool found;
    WORD major;
  };
  // Exactly four dot-separated numbers followed by a zero byte are accepted. 70000 does not fit in
  // a WORD, so that mark is refused. A malformed mark is skipped and a later good one is still
  // found, as the 9 in the bad-then-good case shows.
  const Case cases[] = {
      {"plain", "junk" + z + mark + "7.1.2.3" + z + "more", true, 7},
      {"three numbers", mark + "7.1.2" + z, false, 0},
      {"number too big", mark + "70000.1.2.3" + z, false, 0},
      {"not terminated", mark + "7.1.2.3x", false, 0},
      {"cut at the end", mark + "7.1.2.3", false, 0},
      {"empty number", mark + "7..2.3" + z, false, 0},
      {"bad one then a good one", mark + "1.2" + z + mark + "9.0.0.0" + z, true, 9},
      {"mark alone", mark, false, 0},
  };
  ScratchFolder folder;
  for (const Case& c : cases) {
    const std::string path = folder.File("program");
    kiv::test::WriteFileBytes(path, c.content);
    kiv::FileVersion version;
    EXPECT_EQ(kiv::ReadProgramFileVersion(path, &version), c.found) << c.what;
    if (c.found) {
      EXPECT_EQ(version.major, c.major) << c.what;
    }
  }
}

}  // namespace
