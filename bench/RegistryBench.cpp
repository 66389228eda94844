// Cost of the registry store on a store of kMaxStoreKeys keys (a file of
// about 300 KB, each key with three values), set against anchors doing the
// same work in the same run, and the ratios printed:
//   - parsing the file, against splitting it into lines and copying each
//     (what any reader of the file must do): the parse is linear in the
//     file, one look-up per line;
//   - the login dialog's reads (open the key, read three values, close,
//     five times over), against one parse of the file: the store is read
//     once per change of the file, not once per call;
//   - the same reads on a flood of 20,000 keys (1.3 MB), of which the
//     store reads its bound, against one parse of a store at the bound.
#include "platform/sys/Registry.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <string>

#include "bench/RatioReporter.h"
#include "platform/sys/AtomicFile.h"
#include "platform/sys/RegistryStore.h"

namespace {

std::string StoreText() {
  kiv::registry::Store store;
  for (size_t k = 0; k < kiv::registry::kMaxStoreKeys; ++k) {
    kiv::registry::StoredKey& key =
        store.FindOrAdd("Software\\Vendor" + std::to_string(k % 64) + "\\Key" + std::to_string(k));
    key.Set({"UserName", REG_SZ, "ry" + std::to_string(k)});
    key.Set({"PassWord", REG_SZ, ""});
    key.Set({"SaveKey", REG_SZ, "1"});
  }
  return kiv::registry::SerialiseStore(store);
}

const std::string& Text() {
  static const std::string text = StoreText();
  return text;
}

void BM_ParseStore(benchmark::State& state) {
  for (auto _ : state) {
    kiv::registry::Store store = kiv::registry::ParseStore(Text(), false);
    benchmark::DoNotOptimize(store.keys.data());
  }
}
BENCHMARK(BM_ParseStore)->Unit(benchmark::kMillisecond);

void BM_SplitLines(benchmark::State& state) {
  for (auto _ : state) {
    size_t lines = 0;
    std::string line;
    for (size_t start = 0; start < Text().size();) {
      size_t end = Text().find('\n', start);
      if (end == std::string::npos) end = Text().size();
      line.assign(Text(), start, end - start);
      benchmark::DoNotOptimize(line.data());
      ++lines;
      start = end + 1;
    }
    benchmark::DoNotOptimize(lines);
  }
}
BENCHMARK(BM_SplitLines)->Unit(benchmark::kMillisecond);

std::string FloodText() {
  std::string text;
  for (int k = 0; k < 20000; ++k) {
    text += "[Software\\Vendor" + std::to_string(k % 64) + "\\Key" + std::to_string(k) + "]\nUserName=1:ry" +
            std::to_string(k) + "\n";
  }
  return text;
}

void LoginReads(benchmark::State& state, const std::string& content) {
  const std::string path = "/tmp/kiv-registry-bench." + std::to_string(::getpid());
  kiv::ReplaceFileAtomically(path, content, 0600);
  // Written at an earlier start, as the login dialog finds it.
  const timespec hourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
  ::utimensat(AT_FDCWD, path.c_str(), hourAgo, 0);
  kiv::SetRegistryFileForTesting(path.c_str());
  for (auto _ : state) {
    for (int round = 0; round < 5; ++round) {
      HKEY key = nullptr;
      if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Vendor7\\Key4039", 0, KEY_READ, &key) != ERROR_SUCCESS) {
        state.SkipWithError("the key is missing");
        break;
      }
      for (const char* name : {"UserName", "PassWord", "SaveKey"}) {
        char value[64];
        DWORD size = sizeof value;
        DWORD type = 0;
        benchmark::DoNotOptimize(RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size));
      }
      RegCloseKey(key);
    }
  }
  kiv::SetRegistryFileForTesting(nullptr);
  std::remove(path.c_str());
}

void BM_LoginReads(benchmark::State& state) { LoginReads(state, Text()); }
BENCHMARK(BM_LoginReads)->Unit(benchmark::kMillisecond);

void BM_LoginReadsOnAFlood(benchmark::State& state) {
  static const std::string flood = FloodText();
  LoginReads(state, flood);
}
BENCHMARK(BM_LoginReadsOnAFlood)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarks(argc, argv, [&](const RatioReporter& reporter) {
    reporter.PrintRatio("Registry parse / line split ratio", "BM_ParseStore", "BM_SplitLines");
    reporter.PrintRatio("Registry login reads / one parse ratio", "BM_LoginReads", "BM_ParseStore");
    reporter.PrintRatio("Registry login reads on a flood / one parse ratio", "BM_LoginReadsOnAFlood", "BM_ParseStore");
  });
}
