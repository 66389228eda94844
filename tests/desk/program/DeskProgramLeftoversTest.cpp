// The temporary files that cut-off writes left (a kill during a save) are
// gone after the next start, already while its login shows, and nothing
// else is: a start that finds another copy holding the instance removes
// nothing, since that copy may be writing them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/sys/SingleInstance.h"
#include "tests/desk/program/DeskProgramTestSupport.h"

namespace kiv::test {
namespace {

namespace fs = std::filesystem;

class DeskProgramLeftoversTest : public DeskProgramTest {
 protected:
  void Put(const std::string& name, const std::string& bytes) {
    fs::create_directories(fs::path(folder_.File(name)).parent_path());
    WriteFileBytes(folder_.File(name), bytes);
  }
  bool AllThere(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
      if (!fs::exists(folder_.File(name))) return false;
    }
    return true;
  }
  bool NoneThere(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
      if (fs::exists(folder_.File(name))) return false;
    }
    return true;
  }
};

TEST_F(DeskProgramLeftoversTest, TheStartRemovesWhatCutOffWritesLeftAndNothingElse) {
  // Left by a copy that has ended.
  const std::string ended = ".kivtmp-" + std::to_string(EndedProcessId());
  const std::vector<std::string> leftovers = {
      "Data/self.data" + ended + "-0", "Data/self.data" + ended + "-5", "Data/sh/day/600000.day" + ended + "-9",
      "Data/翠溪证券投顾咨询1.1—使用手册.pdf" + ended + "-2", "system.ini" + ended + "-1"};
  // The user's files, some holding the mark.
  const std::vector<std::string> kept = {"Data/self.data",
                                         "Data/self.data.A1b2C3",
                                         "Data/sh/day/600000.day",
                                         "Data/Reports/当前服务计划书 20260319-140512.docx",
                                         "Data/Reports/notes.kivtmp-old.docx",
                                         "Data/Reports/plan" + ended + "-3.docx"};
  for (const std::string& name : leftovers) Put(name, "cut off");
  for (const std::string& name : kept) Put(name, "keep");

  {
    // Another copy holds the instance (and takes no request): this start
    // ends, and removes nothing that copy may be writing.
    SingleInstance holder("KivDesk", Runtime());
    ASSERT_EQ(holder.Acquire(), SingleInstance::Role::kFirst);
    auto beside = StartDesk("beside.out");
    EXPECT_NE(beside->Wait(), -1) << "it did not end";
    EXPECT_TRUE(AllThere(leftovers));
  }

  auto desk = StartDesk("desk.out");
  ASSERT_TRUE(desk->Started());
  EXPECT_TRUE(WaitUntil([&] { return NoneThere(leftovers); })) << Output("desk.out");
  EXPECT_TRUE(AllThere(kept));
  for (const std::string& name : kept) EXPECT_EQ(ReadFileBytes(folder_.File(name)), "keep") << name;

  // Closed at its login: Escape in the login dialog.
  const CPoint centre(kScreenWidth / 2, kScreenHeight / 2);
  ASSERT_TRUE(WaitUntil([&] {
    Screenshot s;
    return screen_.Shoot(&s, "login") && !Black(s.Pixel(centre.x, centre.y));
  }));
  ASSERT_TRUE(Xdo("mousemove " + std::to_string(centre.x) + " " + std::to_string(centre.y - 100)));
  ASSERT_TRUE(Xdo("key Escape"));
  EXPECT_EQ(desk->Wait(), 0) << Output("desk.out");
}

}  // namespace
}  // namespace kiv::test
