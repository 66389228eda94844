// The file-writer rule (docs/house-rules.md, "Errors, ownership, threads"):
// the programs give a file's new bytes to the file writer
// (platform/sys/FileWriter.h); a file is written or created elsewhere only
// where the architecture names it. This test reads the programs' sources
// (every folder but tests/, bench/ and the build trees) for the calls that
// write or create a file, and names each file that makes one and is not on
// the list below with the reason it may. A writer a test needs lives in
// tests/support (CacheFileWriters.h), never in a program's library.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The calls that write or create a file.
const std::regex& WriterCall() {
  static const std::regex call(
      R"(\b(ReplaceFileAtomically|WriteNewFileAtomically|MoveFileReplacing)\s*\(|std::ofstream|\bfopen\s*\([^;]*"[wa]|O_CREAT)");
  return call;
}

// Source files (relative to the tree) that may, and why.
const std::map<std::string, const char*>& Allowed() {
  static const std::map<std::string, const char*> allowed = {
      {"platform/sys/AtomicFile.h", "the replacement itself"},
      {"platform/sys/AtomicFile.cpp", "the replacement itself"},
      {"platform/sys/FileWriter.cpp", "the file writer"},
      {"platform/sys/FileMapping.cpp", "the mapped bar caches, created sparse and mapped"},
      {"platform/sys/SingleInstance.cpp", "the single instance's lock file"},
      {"platform/office/DocxWriter.cpp", "an export the user names, by its worker"},
      {"data/Congfig.cpp", "IPConfig.CSV, by the server-list thread that fetched it"},
      {"panes/f10/Kiv_Wnd_F10View.cpp", "an F10 text, by its download worker"},
      {"updater/KivUpdater.cpp", "the updater's downloads, on its update thread"},
      {"updater/MoveJournal.cpp", "the updater's journal of the files it moves"},
      {"updater/UpdaterLock.cpp", "the updater's lock file"},
      {"updater/program/KivUpdateMain.cpp", "the marker of a test's hold point (KIV_UPDATE_HOLD_MARKER)"},
      {"updater/program/ScriptedPrompts.cpp", "the log of scripted answers (KIV_UPDATE_PROMPT_LOG)"},
      {"platform/net/HttpTransport.cpp", "a download into the file its caller names, on the caller's worker"},
      {"tools/standin/market/RecentDaysStore.cpp", "the stand-in's own store, not a program's"},
      {"tools/standin/market/Accounts.cpp", "the lock of the stand-in's account store, not a program's"},
  };
  return allowed;
}

bool Skipped(const fs::path& relative) {
  const std::string first = relative.begin()->string();
  return first == "tests" || first == "bench" || first == "build" || first.rfind('.', 0) == 0;
}

// The files that call a writer, relative to the tree.
std::set<std::string> FilesThatWrite(const fs::path& root) {
  std::set<std::string> found;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const fs::path relative = fs::relative(it->path(), root);
    if (it->is_directory()) {
      if (Skipped(relative)) it.disable_recursion_pending();
      continue;
    }
    const std::string ext = relative.extension().string();
    if (ext != ".cpp" && ext != ".h") continue;
    // The code without its line comments, which name the writers freely.
    std::ifstream in(it->path());
    std::string code;
    for (std::string line; std::getline(in, line);) code += line.substr(0, line.find("//")) + "\n";
    // Most files name no writer at all: those skip the slower search.
    bool named = false;
    for (const char* word : {"Atomically", "MoveFileReplacing", "ofstream", "fopen", "O_CREAT"}) {
      named = named || code.find(word) != std::string::npos;
    }
    if (named && std::regex_search(code, WriterCall())) found.insert(relative.generic_string());
  }
  return found;
}

TEST(FileWriterRuleTest, OnlyTheNamedFilesWriteOrCreateAFile) {
  const fs::path root(KIV_SOURCE_DIR);
  ASSERT_TRUE(fs::exists(root / "platform/sys/FileWriter.h")) << root;
  const std::set<std::string> found = FilesThatWrite(root);
  for (const std::string& file : found) {
    EXPECT_TRUE(Allowed().count(file) != 0)
        << file << " writes a file itself: give the bytes to the file writer, or (a test's writer) move it to "
        << "tests/support";
  }
  // The list names no file that stopped writing, so it cannot hide a new one.
  for (const auto& [file, why] : Allowed()) EXPECT_TRUE(found.count(file) != 0) << file << " (" << why << ")";
}

// The search finds each kind of call, so that a writer cannot pass by its
// spelling.
TEST(FileWriterRuleTest, TheSearchFindsEveryKindOfWriter) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"return ReplaceFileAtomically(NativePath(p), bytes, 0644);", true},
      {"kiv::WriteNewFileAtomically (path, bytes, 0644)", true},
      {"MoveFileReplacing(from, to, true);", true},
      {"std::ofstream out(path);", true},
      {"FILE* f = fopen(path.c_str(), \"wb\");", true},
      {"FILE* f = fopen(path.c_str(), \"a\");", true},
      {"int fd = ::open(path, O_WRONLY | O_CREAT, 0644);", true},
      {"FILE* f = fopen(path.c_str(), \"rb\");", false},
      {"FileWriter::Shared().Write(NativePath(path_), std::move(bytes));", false},
      {"ReadWholeFile(native, &bytes, kMaxFileBytes)", false},
  };
  for (const auto& [line, writes] : cases) EXPECT_EQ(std::regex_search(line, WriterCall()), writes) << line;
}

}  // namespace
