// scripts/updater-demo.sh as a user starts it on a machine without a
// display: KivUpdate's prompts could be seen by nobody, so the script has
// them answered by themselves, says so, updates the demo installation and
// ends, instead of waiting for ever at a prompt nobody sees.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/TestSupport.h"

namespace kiv::test {
namespace {

#if defined(KIV_UPDATER_DEMO) && defined(KIV_UPDATE_PROGRAM)

TEST(UpdaterDemoScriptTest, WithoutADisplayThePromptsAreAnsweredByThemselvesAndTheDemoEnds) {
  ScratchFolder folder("updater-demo");
  const std::string bin = std::filesystem::path(KIV_UPDATE_PROGRAM).parent_path().parent_path().string();
  ASSERT_TRUE(std::filesystem::exists(bin + "/tools/standin/kivstandin")) << bin;
  const std::string demo = folder.File("demo");
  const std::string out = folder.File("demo.out");
  // A bound far past the demo's few seconds: a script that waits at an
  // unseen prompt is ended there (timeout's status 124).
  const std::string command =
      "env -u DISPLAY -u WAYLAND_DISPLAY -u KIV_UPDATE_ANSWERS -u KIV_UPDATE_PROMPT_LOG"
      " KIV_UPDATER_DEMO_BIN='" +
      bin + "' KIV_UPDATER_DEMO_FOLDER='" + demo + "' timeout -k 10 240 bash '" + KIV_UPDATER_DEMO + "' > '" + out +
      "' 2>&1 < /dev/null";
  const int status = std::system(command.c_str());
  const std::string said = ReadFileBytes(out);
  ASSERT_TRUE(WIFEXITED(status)) << said;
  EXPECT_EQ(WEXITSTATUS(status), 0) << said;
  EXPECT_NE(said.find("no display"), std::string::npos) << said;
  // Updated, and the new version started.
  EXPECT_NE(ReadFileBytes(demo + "/installed/desk-started.txt").find("RYKIVDesk 2 started"), std::string::npos) << said;
  // What was asked is printed: the optional update's question, answered yes.
  EXPECT_NE(said.find("ask "), std::string::npos) << said;
}

#endif

}  // namespace
}  // namespace kiv::test
