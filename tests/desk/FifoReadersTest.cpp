// Every file the programs read is opened without blocking and refused
// unless it is a regular file: a FIFO put in place of one (by another
// process of the same user) must not hold the thread that reads it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>

#include "data/CachePath.h"
#include "data/KLineSeries.h"
#include "data/ServerConfig.h"
#include "net/StockId.h"
#include "platform/sys/AtomicFile.h"
#include "platform/sys/Files.h"
#include "platform/sys/ProfileFile.h"
#include "shell/chrome/KivDesk_Wnd_Toolbar.h"
#include "tests/support/PeakMemory.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(FifoReadersTest, AFifoInPlaceOfAFileIsRefusedAtOnce) {
  kiv::test::ScratchFolder folder;
  const std::string root = folder.path().string();
  struct Case {
    const char* what;
    std::string path;                   // where the FIFO goes
    std::function<std::string()> read;  // what the program does with it
  };
  StockId stock = MakeStockId(600000, 1);
  const Case cases[] = {
      {"Frame.dat", root + "/Frame.dat",
       [&] {
         KivNetPack pack;
         return std::string(CKivDesk_Wnd_Toolbar::LoadFrameFile(root + "/Frame.dat", &pack) ? "loaded" : "refused");
       }},
      {"system.ini", root + "/system.ini",
       [&] {
         char value[64] = {};
         GetPrivateProfileStringA("Main", "Skin", "default", value, sizeof value, (root + "/system.ini").c_str());
         return std::string(value) == "default" ? std::string("refused") : std::string(value);
       }},
      {"kivdesk.ini", root + "/kivdesk.ini",
       [&] {
         return ReadServerConfig(root).marketPort == ServerConfig().marketPort ? std::string("refused")
                                                                               : std::string("read");
       }},
      {"a .day cache", "",  // filled in below: the cache path of the stock
       [&] {
         CKLineSeries series;
         series.SetDataType(kiv::kDataTypeDay);
         series.SetStock(stock);
         return std::string(series.LoadFromFile() == 1 ? "loaded" : "refused");
       }},
      {"a whole-file read", root + "/any.txt",
       [&] {
         std::string content;
         return std::string(kiv::ReadWholeFile(root + "/any.txt", &content) ? "read" : "refused");
       }},
      {"an fopen for reading", root + "/any.bin",
       [&] {
         std::FILE* file = kiv::OpenFile(root + "/any.bin", "rb");
         if (file) std::fclose(file);
         return std::string(file ? "opened" : "refused");
       }},
  };
  kiv::SetDataFolder(root + "/Data");
  for (const Case& c : cases) {
    const std::string path = c.path.empty() ? kiv::CachePathOf(&stock, kiv::kDataTypeDay) : c.path;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << c.what;
    // Nobody ever writes to the FIFO: a blocking open would never return,
    // and the child would be killed at the bound.
    const kiv::test::ChildRun run = kiv::test::RunInChild(c.read, std::chrono::seconds(60));
    ASSERT_TRUE(run.exited) << c.what << ": " << run.Describe();
    EXPECT_EQ(run.report, "refused") << c.what;
    struct stat info;
    ASSERT_EQ(::lstat(path.c_str(), &info), 0) << c.what;
    EXPECT_TRUE(S_ISFIFO(info.st_mode)) << c.what << ": left as it was";
  }
  kiv::SetDataFolder("");
}

TEST(FifoReadersTest, OnlyARegularFileOpensForReading) {
  kiv::test::ScratchFolder folder;
  const std::string file = folder.File("file");
  kiv::test::WriteFileBytes(file, "text");
  ASSERT_EQ(::mkfifo(folder.File("fifo").c_str(), 0600), 0);
  std::filesystem::create_directory(folder.File("folder"));
  std::filesystem::create_symlink(file, folder.File("link"));
  struct Case {
    const char* what;
    std::string path;
    int error;  // 0: opens
  };
  const Case cases[] = {
      {"a regular file", file, 0},
      {"a link to one", folder.File("link"), 0},
      {"a FIFO", folder.File("fifo"), EINVAL},
      {"a folder", folder.File("folder"), EINVAL},
      {"a device", "/dev/null", EINVAL},
      {"nothing", folder.File("missing"), ENOENT},
  };
  for (const Case& c : cases) {
    errno = 0;
    const int fd = kiv::OpenForReading(c.path);
    EXPECT_EQ(fd >= 0 ? 0 : errno, c.error) << c.what;
    if (fd < 0) continue;
    // It reads blocking, as any descriptor.
    char bytes[8] = {};
    EXPECT_EQ(::read(fd, bytes, sizeof bytes), 4) << c.what;
    ::close(fd);
  }
}

}  // namespace
