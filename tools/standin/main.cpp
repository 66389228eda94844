// kivstandin: serves the terminal's protocols on loopback with synthetic
// data until SIGINT or SIGTERM (or, with --parent, until the process that
// started it ends). The first line of standard output names the ports it
// listens on, so that a script that asked for port 0 can find them.
#include <pthread.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "tools/standin/serve/HttpServer.h"
#include "tools/standin/serve/StandinServer.h"

namespace {

// The terminal's own market, block and list ports, and 8080 for HTTP (the
// terminal's default is 80; its kivdesk.ini's HttpPort points it here). 916
// is below 1024, so that only root (or a process allowed to bind low ports)
// can take it.
constexpr uint16_t kDefaultMarketPort = 6200;
constexpr uint16_t kDefaultBlockPort = 5150;
constexpr uint16_t kDefaultListPort = 916;
constexpr uint16_t kDefaultHttpPort = 8080;

void Usage(std::FILE* out) {
  std::fprintf(out,
               "usage: kivstandin [--market-port N] [--block-port N] [--list-port N] [--http-port N]\n"
               "                  [--seed N] [--now \"YYYY-MM-DD HH:MM:SS\"] [--fixed-now \"YYYY-MM-DD HH:MM:SS\"]\n"
               "                  [--request-log N] [--account-store FILE] [--update-root DIR]\n"
               "                  [--http-delay PREFIX=MS]... [--parent PID]\n"
               "Serves the terminal's protocols on 127.0.0.1 with synthetic data until SIGINT or SIGTERM.\n"
               "  --market-port N  the market-data link (default %u)\n"
               "  --block-port N   the block data port (default %u)\n"
               "  --list-port N    the server list (default %u, which only root may take)\n"
               "  --http-port N    every HTTP service (default %u)\n"
               "  --seed N         the synthetic market's seed\n"
               "  --now TIME       the market clock starts at this Beijing time and runs from there\n"
               "                   (the lunch break and the close stop the market; default: the clock)\n"
               "  --fixed-now TIME the market clock stands still at this Beijing time (for tests)\n"
               "  --request-log N  requests each port's log keeps (default %zu)\n"
               "  --account-store FILE  keeps the accounts' watch lists and passwords in FILE\n"
               "                   across starts (default: only while it runs)\n"
               "  --update-root DIR  the update server's folder, served under /update with a\n"
               "                   package list made from it (see update-manifest.txt)\n"
               "  --http-delay PREFIX=MS  answers to HTTP paths beginning with PREFIX wait MS\n"
               "                   milliseconds (a slow server; repeatable), e.g. /data&8194&=2000\n"
               "  --parent PID     PID is the process that starts it (a script's $$): it ends with that\n"
               "                   process, however that process ends (killed too)\n"
               "Port 0 takes any free port; the first line of output names the ports taken\n"
               "(\"ports market=N block=N list=N http=N\"). Beside another stand-in, or without root:\n"
               "  kivstandin --market-port 0 --block-port 0 --list-port 0 --http-port 0\n",
               unsigned{kDefaultMarketPort}, unsigned{kDefaultBlockPort}, unsigned{kDefaultListPort},
               unsigned{kDefaultHttpPort}, kiv::standin::kDefaultLogLimit);
}

bool ParseNumber(const char* text, unsigned long long max, unsigned long long& out) {
  if (!text || !*text || *text == '-') return false;
  char* end = nullptr;
  errno = 0;
  out = std::strtoull(text, &end, 10);
  return errno == 0 && *end == '\0' && out <= max;
}

}  // namespace

int main(int argc, char** argv) {
  kiv::standin::StandinOptions options;
  options.marketPort = kDefaultMarketPort;
  options.blockPort = kDefaultBlockPort;
  options.listPort = kDefaultListPort;
  options.httpPort = kDefaultHttpPort;

  std::vector<std::pair<std::string, unsigned long long>> httpDelays;
  pid_t parent = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--help" || option == "-h") {
      Usage(stdout);
      return 0;
    }
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    unsigned long long number = 0;
    uint16_t* port = option == "--market-port"  ? &options.marketPort
                     : option == "--block-port" ? &options.blockPort
                     : option == "--list-port"  ? &options.listPort
                     : option == "--http-port"  ? &options.httpPort
                                                : nullptr;
    if (port && ParseNumber(value, 65535, number)) {
      *port = static_cast<uint16_t>(number);
    } else if (option == "--request-log" && ParseNumber(value, 100000000, number)) {
      options.requestLogLimit = static_cast<size_t>(number);
    } else if (option == "--seed" && ParseNumber(value, ~0ull, number)) {
      options.seed = number;
    } else if (option == "--parent" && ParseNumber(value, 0x7fffffff, number) && number > 1) {
      parent = static_cast<pid_t>(number);
    } else if (option == "--account-store" && value && *value) {
      options.accountStore = value;
    } else if (option == "--update-root" && value && *value) {
      options.updateRoot = value;
    } else if (option == "--http-delay" && value && std::strchr(value, '=') && *value != '=' &&
               ParseNumber(std::strrchr(value, '=') + 1, 3600000, number)) {
      const std::string text = value;
      httpDelays.emplace_back(text.substr(0, text.rfind('=')), number);
    } else if (option == "--now" && value && kiv::standin::ParseBeijingTime(value)) {
      options.startNowUtc = kiv::standin::ParseBeijingTime(value);
    } else if (option == "--fixed-now" && value && kiv::standin::ParseBeijingTime(value)) {
      options.fixedNowUtc = kiv::standin::ParseBeijingTime(value);
    } else {
      std::fprintf(stderr, "kivstandin: bad option %s %s\n", option.c_str(), value ? value : "");
      Usage(stderr);
      return 2;
    }
    ++i;
  }

  // Block the stop signals before any thread starts, so that only the wait
  // below receives them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  // Ends with its parent: the system sends SIGTERM when the parent ends,
  // which the wait below takes as any stop. A parent that ended before the
  // request was made has left it to another: it ends now.
  if (parent != 0) {
    if (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || ::getppid() != parent) {
      std::fprintf(stderr, "kivstandin: process %d, named by --parent, is not its parent (it has ended): not serving\n",
                   static_cast<int>(parent));
      return 1;
    }
  }

  kiv::standin::StandinServer server(options);
  if (server.AccountStoreInUse()) {
    std::fprintf(stderr, "kivstandin: %s\n", server.AccountStoreFault().c_str());
    return 1;
  }
  for (const auto& delay : httpDelays) {
    server.Http().DelayEndpoint(delay.first, std::chrono::milliseconds(delay.second));
  }
  if (!server.Start()) {
    std::fprintf(stderr, "kivstandin: %s\n", server.LastError().c_str());
    std::fprintf(stderr,
                 "kivstandin: choose other ports with --market-port, --block-port, --list-port and --http-port;\n"
                 "kivstandin: port 0 takes any free one, and ports below 1024 need root. For example:\n"
                 "  kivstandin --market-port 0 --block-port 0 --list-port 0 --http-port 0\n");
    return 1;
  }
  std::printf("%s\n", server.PortsLine().c_str());
  std::fflush(stdout);
  // After the ports line, which a script reads first.
  if (!server.AccountStoreFault().empty()) {
    std::fprintf(stderr, "kivstandin: %s\n", server.AccountStoreFault().c_str());
  }

  int received = 0;
  sigwait(&stopSignals, &received);
  server.Stop();
  return 0;
}
