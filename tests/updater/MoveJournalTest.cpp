// The journal of the renames that put an update in place: which journals
// are trusted, and how a start finishes the renames an interrupted run left.
#include "updater/MoveJournal.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/CaseName.h"
#include "tests/support/TestSupport.h"

namespace kiv::test {
namespace {

namespace fs = std::filesystem;

// One parse case: name labels it through CaseName, text is the journal's bytes, sound whether the
// parse must accept it.
struct JournalCase {
  std::string name;
  std::string text;
  bool sound;
};

class MoveJournalParseTest : public ::testing::TestWithParam<JournalCase> {};

TEST_P(MoveJournalParseTest, TrustsOnlyAWholeJournalOfPathsInsideTheFolder) {
  // Starts with one entry, so a rejected parse is seen to clear the vector (size 0) and an
  // accepted one to replace it (2, not 3).
  std::vector<PlannedMove> moves = {PlannedMove()};
  EXPECT_EQ(ParseMoveJournal(GetParam().text, &moves), GetParam().sound);
  EXPECT_EQ(moves.size(), GetParam().sound ? 2u : 0u);
}

// The head line the cases share; "another head" alone changes its number.
const std::string kHead = "KIVUPDATE-MOVES 1\n";
// Two entries, each a mode in octal digits, a staged path and a target, separated by tabs.
const std::string kTwo = "755\ttemp/staged/RYKIVDesk\tRYKIVDesk\n644\ttemp/kivupdate.dat\tdata.dat\n";

// Each case but "whole" changes one thing in the whole journal.
INSTANTIATE_TEST_SUITE_P(
    Journals, MoveJournalParseTest,
    ::testing::Values(JournalCase{"whole", kHead + kTwo + "END\n", true},
                      JournalCase{"without its end", kHead + kTwo, false},
                      JournalCase{"its end line cut", kHead + kTwo + "END", false},
                      JournalCase{"another head", "KIVUPDATE-MOVES 2\n" + kTwo + "END\n", false},
                      JournalCase{"bytes after the end", kHead + kTwo + "END\nx", false},
                      JournalCase{"an absolute target", kHead + kTwo + "644\ttemp/a\t/etc/passwd\nEND\n", false},
                      JournalCase{"a target climbing out", kHead + kTwo + "644\ttemp/a\tsub/../../a\nEND\n", false},
                      JournalCase{"a staged file outside temp", kHead + kTwo + "644\tother/a\ta\nEND\n", false},
                      JournalCase{"a fourth field", kHead + kTwo + "644\ttemp/a\ta\tb\nEND\n", false},
                      JournalCase{"a mode that is not octal", kHead + kTwo + "689\ttemp/a\ta\nEND\n", false},
                      JournalCase{"a mode too long", kHead + kTwo + "107777\ttemp/a\ta\nEND\n", false}),
    CaseName());

class MoveJournalFinishTest : public ::testing::Test {
 protected:
  void Write(const std::string& path, const std::string& content) {
    // Parent folders are made first, so nested paths such as temp/staged/sub can be written.
    fs::create_directories((folder_.path() / path).parent_path());
    WriteFileBytes((folder_.path() / path).string(), content);
  }
  std::string Read(const std::string& path) { return ReadFileBytes((folder_.path() / path).string()); }
  bool Exists(const std::string& path) { return fs::exists(folder_.path() / path); }
  std::string Root() { return folder_.path().string(); }

  ScratchFolder folder_{"program"};
};

TEST_F(MoveJournalFinishTest, MakesTheRenamesThatAreLeftAndRemovesTheJournal) {
  // The first rename was made before the run ended; the other two were not.
  Write("a.dll", "new a");
  Write("temp/staged/sub/b.dll", "new b");
  Write("temp/kivupdate.dat", "new list");
  Write("data.dat", "old list");
  // Modes are octal literals; the folder sub does not exist yet, so finishing has to make it
  // before the second rename.
  const std::vector<PlannedMove> moves = {{0644, "temp/staged/a.dll", "a.dll"},
                                          {0755, "temp/staged/sub/b.dll", "sub/b.dll"},
                                          {0600, "temp/kivupdate.dat", "data.dat"}};
  ASSERT_TRUE(WriteMoveJournal(Root(), moves));
  EXPECT_EQ(FinishMoveJournal(Root()), JournalOutcome::kFinished);
  EXPECT_EQ(Read("a.dll"), "new a");
  EXPECT_EQ(Read("sub/b.dll"), "new b");
  EXPECT_EQ(Read("data.dat"), "new list");
  struct stat info;
  // The permission bits must be the journal's 0755 for the moved file.
  ASSERT_EQ(::stat((folder_.path() / "sub/b.dll").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0755u);
  // With the journal removed, a second start finds nothing to finish and reports kNone.
  EXPECT_FALSE(Exists(kMoveJournalFile));
  EXPECT_EQ(FinishMoveJournal(Root()), JournalOutcome::kNone);
}

TEST_F(MoveJournalFinishTest, DropsAnUnsoundJournalWithoutMovingAnything) {
  Write("temp/staged/a.dll", "new a");
  Write("a.dll", "old a");
  // Written as raw text so it can hold a target that climbs out; the first entry is sound, yet the
  // whole journal is refused, nothing moves and the file is deleted.
  Write(kMoveJournalFile, kHead + "644\ttemp/staged/a.dll\ta.dll\n644\ttemp/x\t../outside\nEND\n");
  EXPECT_EQ(FinishMoveJournal(Root()), JournalOutcome::kUnreadable);
  EXPECT_EQ(Read("a.dll"), "old a");
  EXPECT_FALSE(Exists(kMoveJournalFile));
}

TEST_F(MoveJournalFinishTest, StopsAtARenameThatFailsSoTheListIsNotCommittedAndKeepsTheJournal) {
  Write("temp/staged/a.dll", "new a");
  Write("temp/kivupdate.dat", "new list");
  Write("data.dat", "old list");
  // A non-empty folder where a.dll goes makes the first rename fail.
  fs::create_directories(folder_.path() / "a.dll" / "in the way");  // a folder where the file goes
  ASSERT_TRUE(
      WriteMoveJournal(Root(), {{0644, "temp/staged/a.dll", "a.dll"}, {0644, "temp/kivupdate.dat", "data.dat"}}));
  // Finishing stops at that failure, so the later entry for data.dat is never made and the old
  // list stays, while the journal is kept for a later start.
  EXPECT_EQ(FinishMoveJournal(Root()), JournalOutcome::kFailed);
  EXPECT_EQ(Read("data.dat"), "old list");
  EXPECT_TRUE(Exists(kMoveJournalFile));
}

}  // namespace
}  // namespace kiv::test
