/*
 * Tests SingleInstance from both ends. The lock decides the first or second role, and
 * HeldElsewhere only probes it. Raise and copy-data messages reach the handlers, and the sender
 * learns each verdict. Malformed frames, senders that never finish or stall, stale socket files
 * and the choice of folder are refused or handled. Real processes started from the probe program
 * exercise the same paths. Frame builds the wire form: a kind byte, a little-endian 16-bit length,
 * then the data. SendRaw writes raw bytes and reads the one-byte answer, 0 for a refusal and 1 for
 * a handled message. Received records what the handlers get.
 */
#include "platform/sys/SingleInstance.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/CaseName.h"
#include "tests/support/HexText.h"
#include "tests/support/ShortFolder.h"
#include "tests/support/TestSupport.h"

// Passed to posix_spawn so the probe program runs with this process's environment.
extern char** environ;

namespace {

using kiv::CopyDataVerdict;
using kiv::InstanceSendResult;
using kiv::SingleInstance;
using kiv::test::ToHex;
using kiv::test::WaitUntil;

// How long a sender waits for the answer: generous, it comes at once.
constexpr int kAnswerMs = 30000;

// Collects what the handlers of an instance receive; the copy-data handler
// turns down the text "turned down", is not ready for "not now" and holds
// off "held off".
struct Received {
  // Guards raises and texts, which the handlers change while the test thread reads them.
  std::mutex mutex;
  int raises = 0;
  std::vector<std::string> texts;

  void Attach(SingleInstance& instance) {
    instance.SetRaiseHandler([this] {
      std::lock_guard<std::mutex> lock(mutex);
      ++raises;
    });
    // The text is recorded before a verdict is chosen, so every text that reached the handler
    // shows in Texts, whichever verdict it returns; the tests see kUnknown as kRejected, kNotReady
    // as kRefused and kBusy as kBusy.
    instance.SetCopyDataHandler([this](const std::string& text) {
      std::lock_guard<std::mutex> lock(mutex);
      texts.push_back(text);
      if (text == "turned down") return CopyDataVerdict::kUnknown;
      if (text == "held off") return CopyDataVerdict::kBusy;
      return text == "not now" ? CopyDataVerdict::kNotReady : CopyDataVerdict::kTaken;
    });
  }
  int Raises() {
    std::lock_guard<std::mutex> lock(mutex);
    return raises;
  }
  // Returns a copy made under the lock, safe to compare while further messages arrive.
  std::vector<std::string> Texts() {
    std::lock_guard<std::mutex> lock(mutex);
    return texts;
  }
};

// Sends raw bytes to the instance's socket and returns its one-byte answer,
// or -1 when there is none.
int SendRaw(const std::string& socketPath, const std::string& bytes, bool finish = true) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The address was zeroed and at most size-1 bytes are copied, so the path stays terminated; a
  // longer path is cut.
  std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  // MSG_NOSIGNAL turns a send to a peer that already closed into an error instead of SIGPIPE; the
  // result is ignored because only the answer byte is checked.
  ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  (void)sent;
  // Half-closing the write side marks the end of the message; with finish false the server sees no
  // end and can only give up by its receive timeout.
  if (finish) ::shutdown(fd, SHUT_WR);
  int answer = -1;
  pollfd p{fd, POLLIN, 0};
  unsigned char byte;
  // Waits up to 10 s for one byte; a timeout, an error or a close without an answer leaves -1.
  if (::poll(&p, 1, 10000) == 1 && ::recv(fd, &byte, 1, 0) == 1) answer = byte;
  ::close(fd);
  return answer;
}

// The length is given apart from data.size() so a test can make it lie; e.g. Frame(2, 300, ...)
// starts with the bytes 0x02, 0x2C, 0x01.
std::string Frame(uint8_t kind, uint16_t length, const std::string& data) {
  std::string frame;
  frame.push_back(static_cast<char>(kind));
  frame.push_back(static_cast<char>(length & 0xFF));
  frame.push_back(static_cast<char>(length >> 8));
  return frame + data;
}

TEST(SingleInstanceTest, OnlyOneHolderAtATimeAndTheLockIsFreedWithTheHolder) {
  ShortFolder folder;
  auto first = std::make_unique<SingleInstance>("Kiv", folder.path());
  EXPECT_EQ(first->Acquire(), SingleInstance::Role::kFirst);
  SingleInstance second("Kiv", folder.path());
  EXPECT_EQ(second.Acquire(), SingleInstance::Role::kSecond);
  // Destroying the holder frees the lock, so a third instance becomes first while the second still
  // exists.
  first.reset();
  SingleInstance third("Kiv", folder.path());
  EXPECT_EQ(third.Acquire(), SingleInstance::Role::kFirst);
}

TEST(SingleInstanceTest, AProbeTellsWhetherTheInstanceIsHeldAndTakesNothing) {
  ShortFolder folder;
  // The lock file is the folder, then "/", then the name, then ".lock", as LockPath shows below.
  const std::string lock = folder.path() + "/Kiv.lock";
  // Never held: no file is made.
  EXPECT_FALSE(SingleInstance::HeldElsewhere("Kiv", folder.path()));
  EXPECT_FALSE(std::filesystem::exists(lock));
  auto first = std::make_unique<SingleInstance>("Kiv", folder.path());
  ASSERT_EQ(first->Acquire(), SingleInstance::Role::kFirst);
  EXPECT_TRUE(SingleInstance::HeldElsewhere("Kiv", folder.path()));
  // The probe answers per name: a different name in the same folder is not held.
  EXPECT_FALSE(SingleInstance::HeldElsewhere("Other", folder.path()));
  // The probe left it held: a second start still finds the first.
  SingleInstance second("Kiv", folder.path());
  EXPECT_EQ(second.Acquire(), SingleInstance::Role::kSecond);
  first.reset();
  // Free once the holder has gone, and the probe leaves it free.
  EXPECT_FALSE(SingleInstance::HeldElsewhere("Kiv", folder.path()));
  // An instance that got kSecond can call Acquire again and become first once the lock is free.
  EXPECT_EQ(second.Acquire(), SingleInstance::Role::kFirst);
}

TEST(SingleInstanceTest, TheProbeIsNotHeldByAFifoUnderTheLocksName) {
  ShortFolder folder;
  const std::string fifo = folder.path() + "/Kiv.lock";
  // Opening a FIFO to read blocks until a writer appears, so a probe that opens the lock file
  // plainly would hang here.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::atomic<bool> done{false};
  std::atomic<bool> held{false};
  std::thread probe([&] {
    held = SingleInstance::HeldElsewhere("Kiv", folder.path());
    done = true;
  });
  const bool ended = WaitUntil([&] { return done.load(); }, std::chrono::seconds(30));
  if (!ended) {
    // A probe stuck in the FIFO's open is let go by a writer, so that the
    // test fails instead of hanging.
    const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    probe.join();
    if (writer >= 0) ::close(writer);
  } else {
    probe.join();
  }
  EXPECT_TRUE(ended) << "the probe waited on a FIFO";
  EXPECT_FALSE(held) << "a FIFO counted as a held lock";
}

TEST(SingleInstanceTest, DeliversRaiseAndCopyDataToTheHandlers) {
  ShortFolder folder;
  SingleInstance instance("Kiv", folder.path());
  ASSERT_EQ(instance.Acquire(), SingleInstance::Role::kFirst);
  Received received;

  // No handler yet: the main window does not exist, nothing is raised.
  EXPECT_EQ(kiv::SendRaiseToInstance("Kiv", folder.path(), kAnswerMs), InstanceSendResult::kRefused);
  received.Attach(instance);
  EXPECT_EQ(kiv::SendRaiseToInstance("Kiv", folder.path(), kAnswerMs), InstanceSendResult::kDelivered);
  EXPECT_EQ(received.Raises(), 1);

  // Exactly kMaxCopyDataBytes long; one byte more, sent below, is refused before any handler sees
  // it.
  const std::string longest(SingleInstance::kMaxCopyDataBytes, '7');
  const std::string gbk = "\xD6\xD0\xCE\xC4";  // two GBK characters
  EXPECT_EQ(kiv::SendCopyDataToInstance("Kiv", "16777217", folder.path(), kAnswerMs), InstanceSendResult::kDelivered);
  // The text reaches the handler as "123": only the bytes before the first zero byte are kept, as
  // Texts shows.
  EXPECT_EQ(kiv::SendCopyDataToInstance("Kiv", std::string("123\0junk", 8), folder.path(), kAnswerMs),
            InstanceSendResult::kDelivered);
  EXPECT_EQ(kiv::SendCopyDataToInstance("Kiv", longest, folder.path(), kAnswerMs), InstanceSendResult::kDelivered);
  EXPECT_EQ(kiv::SendCopyDataToInstance("Kiv", gbk, folder.path(), kAnswerMs), InstanceSendResult::kDelivered);
  // An empty text is delivered too, and recorded as "".
  EXPECT_EQ(kiv::SendCopyDataToInstance("Kiv", "", folder.path(), kAnswerMs), InstanceSendResult::kDelivered);
  EXPECT_EQ(kiv::SendCopyDataToInstance("Kiv", longest + "8", folder.path(), kAnswerMs), InstanceSendResult::kRefused);
  // Read by the handler, which did not take it: the sender hears which way.
  EXPECT_EQ(kiv::SendCopyDataToInstance("Kiv", "turned down", folder.path(), kAnswerMs), InstanceSendResult::kRejected);
  EXPECT_EQ(kiv::SendCopyDataToInstance("Kiv", "not now", folder.path(), kAnswerMs), InstanceSendResult::kRefused);
  EXPECT_EQ(kiv::SendCopyDataToInstance("Kiv", "held off", folder.path(), kAnswerMs), InstanceSendResult::kBusy);
  // The order matches the sends because each send waits for its answer before the next begins; the
  // refused over-long text is absent.
  EXPECT_EQ(received.Texts(),
            (std::vector<std::string>{"16777217", "123", longest, gbk, "", "turned down", "not now", "held off"}));
}

TEST(SingleInstanceTest, RefusesMalformedMessagesAndKeepsServing) {
  ShortFolder folder;
  SingleInstance instance("Kiv", folder.path());
  ASSERT_EQ(instance.Acquire(), SingleInstance::Role::kFirst);
  Received received;
  received.Attach(instance);

  struct Case {
    const char* what;
    std::string bytes;
  };
  // Each case must be answered 0 and reach no handler; the last claims 65535 bytes but carries
  // 4000.
  const Case cases[] = {
      {"empty connection", ""},
      {"header cut short", std::string("\x02\x05", 2)},
      {"unknown kind", Frame(9, 0, "")},
      {"raise carrying data", Frame(1, 3, "abc")},
      {"length beyond the data sent", Frame(2, 10, "12345")},
      {"length short of the data sent", Frame(2, 2, "12345")},
      {"over-long copy data", Frame(2, 300, std::string(300, '1'))},
      {"length field lying about a huge body", Frame(2, 0xFFFF, std::string(4000, '1'))},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SendRaw(instance.SocketPath(), c.bytes), 0) << c.what;
  }
  EXPECT_EQ(received.Raises(), 0);
  EXPECT_TRUE(received.Texts().empty());
  // After every refusal the instance still serves: a good frame is answered 1 and handled.
  EXPECT_EQ(SendRaw(instance.SocketPath(), Frame(2, 3, "600")), 1);
  EXPECT_EQ(received.Texts(), std::vector<std::string>{"600"});
}

TEST(SingleInstanceTest, ASenderThatNeverFinishesTimesOutAndOthersStillGetThrough) {
  ShortFolder folder;
  SingleInstance instance("Kiv", folder.path());
  ASSERT_EQ(instance.Acquire(), SingleInstance::Role::kFirst);
  // A 50 ms timeout lets the unfinished raise below be dropped quickly; its answer 0 shows it was
  // refused, not handled.
  instance.SetReceiveTimeoutMs(50);
  Received received;
  received.Attach(instance);
  EXPECT_EQ(SendRaw(instance.SocketPath(), Frame(1, 0, ""), /*finish=*/false), 0);
  // The next sender gets the usual time: on a busy machine 50 ms can pass
  // between its connect and its message.
  instance.SetReceiveTimeoutMs(kAnswerMs);
  EXPECT_EQ(kiv::SendRaiseToInstance("Kiv", folder.path(), kAnswerMs), InstanceSendResult::kDelivered);
  EXPECT_EQ(received.Raises(), 1);
}

// Senders that connect, send part of a message and stall: each holds a
// connection open until the object goes.
class StalledSenders {
 public:
  // Each connection sends only the kind byte of a raise, never the length. connected_ counts only
  // those whose connect and send both worked, while every descriptor is kept for closing.
  StalledSenders(const std::string& socketPath, int count) {
    for (int i = 0; i < count; ++i) {
      int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
      if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
          ::send(fd, "\x01", 1, MSG_NOSIGNAL) == 1) {
        ++connected_;
      }
      fds_.push_back(fd);
    }
  }
  // Closing ends each stalled connection.
  ~StalledSenders() {
    for (int fd : fds_) ::close(fd);
  }
  int Connected() const { return connected_; }

 private:
  std::vector<int> fds_;
  int connected_ = 0;
};

struct StalledCase {
  std::string name;
  int stalled;
};

// Run for 1, 8 and 100 stalled senders.
class SingleInstanceStalledTest : public ::testing::TestWithParam<StalledCase> {};

TEST_P(SingleInstanceStalledTest, SendersThatStallHoldUpNoRaise) {
  ShortFolder folder;
  SingleInstance instance("Kiv", folder.path());
  ASSERT_EQ(instance.Acquire(), SingleInstance::Role::kFirst);
  // Stalled senders are never timed out here: only serving them side by
  // side lets the raise through.
  instance.SetReceiveTimeoutMs(600000);
  Received received;
  received.Attach(instance);
  StalledSenders stalled(instance.SocketPath(), GetParam().stalled);
  EXPECT_EQ(stalled.Connected(), GetParam().stalled);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(kiv::SendRaiseToInstance("Kiv", folder.path(), kAnswerMs), InstanceSendResult::kDelivered);
  // Under 20 s shows the raise was not queued behind the stalled connections.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  EXPECT_EQ(received.Raises(), 1);
  // And a copy-data text after it.
  EXPECT_EQ(kiv::SendCopyDataToInstance("Kiv", "600000", folder.path(), kAnswerMs), InstanceSendResult::kDelivered);
  EXPECT_EQ(received.Texts(), std::vector<std::string>{"600000"});
}

INSTANTIATE_TEST_SUITE_P(Crowds, SingleInstanceStalledTest,
                         ::testing::Values(StalledCase{"one", 1}, StalledCase{"eight, the old queue's length", 8},
                                           StalledCase{"a hundred", 100}),
                         kiv::test::CaseName());

TEST(SingleInstanceTest, AStaleSocketFileDoesNotBlockANewFirstStart) {
  ShortFolder folder;
  const std::string socketPath = folder.path() + "/Kiv.sock";
  // What a killed first start leaves: a bound socket file nobody listens on.
  int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
  // bind makes the socket file; closed without listen, the file stays and connecting to it fails,
  // hence kUnreachable.
  ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(stale);
  EXPECT_EQ(kiv::SendRaiseToInstance("Kiv", folder.path(), kAnswerMs), InstanceSendResult::kUnreachable);

  SingleInstance instance("Kiv", folder.path());
  // Acquire succeeds with the old file in place, and the raise after it is delivered.
  ASSERT_EQ(instance.Acquire(), SingleInstance::Role::kFirst);
  Received received;
  received.Attach(instance);
  EXPECT_EQ(kiv::SendRaiseToInstance("Kiv", folder.path(), kAnswerMs), InstanceSendResult::kDelivered);
}

TEST(SingleInstanceTest, RemovesItsSocketFileWhenReleased) {
  ShortFolder folder;
  std::string socketPath;
  {
    SingleInstance instance("Kiv", folder.path());
    ASSERT_EQ(instance.Acquire(), SingleInstance::Role::kFirst);
    socketPath = instance.SocketPath();
    struct stat info;
    // The socket file exists while the instance lives and is gone once it is destroyed.
    EXPECT_EQ(::stat(socketPath.c_str(), &info), 0);
  }
  struct stat info;
  EXPECT_NE(::stat(socketPath.c_str(), &info), 0);
}

TEST(SingleInstanceTest, LivesInTheRuntimeFolderOrAPrivateOneUnderTmp) {
  // The variable is saved and restored at the end so later tests see it unchanged.
  const char* saved = std::getenv("XDG_RUNTIME_DIR");
  const std::string restore = saved ? saved : "";
  ShortFolder folder;
  ::setenv("XDG_RUNTIME_DIR", folder.path().c_str(), 1);
  // An absolute XDG_RUNTIME_DIR is used as is.
  EXPECT_EQ(SingleInstance::DefaultFolder(), folder.path());
  {
    SingleInstance instance("Kiv");
    EXPECT_EQ(instance.Acquire(), SingleInstance::Role::kFirst);
    EXPECT_EQ(instance.LockPath(), folder.path() + "/Kiv.lock");
  }
  // A relative runtime folder is not trusted.
  ::setenv("XDG_RUNTIME_DIR", "relative", 1);
  const std::string fallback = SingleInstance::DefaultFolder();
  // For a user with uid 1000 this is "/tmp/kivdesk-1000".
  EXPECT_EQ(fallback, "/tmp/kivdesk-" + std::to_string(::getuid()));
  struct stat info;
  ASSERT_EQ(::stat(fallback.c_str(), &info), 0);
  // No permission bits for group or others.
  EXPECT_EQ(info.st_mode & 077, 0u) << "private to the user";
  if (saved) {
    ::setenv("XDG_RUNTIME_DIR", restore.c_str(), 1);
  } else {
    ::unsetenv("XDG_RUNTIME_DIR");
  }
}

// ---- real processes ------------------------------------------------------

// One run of the probe program with its standard input and output on pipes.
class Probe {
 public:
  explicit Probe(const std::vector<std::string>& args) {
    int in[2], out[2];
    // Both pipes are close-on-exec; dup2 onto 0 and 1 gives the child copies without that flag,
    // and the parent closes the child's ends so that closing stdin_ gives the child end of input.
    EXPECT_EQ(::pipe2(in, O_CLOEXEC), 0);
    EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    // argv[0] is the probe program's path, from KIV_INSTANCE_PROBE, followed by the test's
    // arguments.
    std::vector<std::string> all = {KIV_INSTANCE_PROBE};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    EXPECT_EQ(::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    stdin_ = in[1];
    stdout_ = out[0];
  }
  // A process the test did not Wait for is killed and reaped; after Wait pid_ is -1 and nothing is
  // killed.
  ~Probe() {
    CloseInput();
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    ::close(stdout_);
  }

  // The next line of output, or "<none>" when none comes within 10 s.
  std::string NextLine() {
    for (;;) {
      // pending_ holds bytes read past the last whole line, kept for the next call.
      size_t end = pending_.find('\n');
      if (end != std::string::npos) {
        std::string line = pending_.substr(0, end);
        pending_.erase(0, end + 1);
        return line;
      }
      pollfd p{stdout_, POLLIN, 0};
      if (::poll(&p, 1, 10000) != 1) return "<none>";
      char buffer[512];
      ssize_t got = ::read(stdout_, buffer, sizeof buffer);
      if (got <= 0) return "<none>";
      pending_.append(buffer, static_cast<size_t>(got));
    }
  }
  void CloseInput() {
    if (stdin_ >= 0) ::close(stdin_);
    stdin_ = -1;
  }
  // The exit code (or 128 + signal) once the process has ended.
  int Wait() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    // E.g. a process killed by SIGKILL (9) gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  void Kill() { ::kill(pid_, SIGKILL); }

 private:
  pid_t pid_ = -1;
  int stdin_ = -1;
  int stdout_ = -1;
  std::string pending_;
};

TEST(SingleInstanceProcessTest, SecondStartRaisesTheFirstAndExits) {
  ShortFolder folder;
  Probe first({folder.path(), "KivDesk"});
  ASSERT_EQ(first.NextLine(), "first");
  Probe second({folder.path(), "KivDesk"});
  EXPECT_EQ(second.NextLine(), "second delivered");
  EXPECT_EQ(second.Wait(), 0);
  EXPECT_EQ(first.NextLine(), "raise");
  // The first start is expected to exit 0 once its standard input is closed.
  first.CloseInput();
  EXPECT_EQ(first.Wait(), 0);
}

TEST(SingleInstanceProcessTest, CopyDataArrivesIntactAndAnOverLongTextIsRefused) {
  ShortFolder folder;
  Probe first({folder.path(), "KivDesk"});
  ASSERT_EQ(first.NextLine(), "first");
  // Exactly kMaxCopyDataBytes long, beginning with two non-ASCII bytes; texts go to the probe as
  // hex on its command line.
  const std::string longest = "\xD6\xD0" + std::string(SingleInstance::kMaxCopyDataBytes - 2, '9');
  {
    Probe sender({folder.path(), "KivDesk", ToHex(longest)});
    EXPECT_EQ(sender.Wait(), 0);
  }
  EXPECT_EQ(first.NextLine(), "copy " + ToHex(longest));
  {
    Probe sender({folder.path(), "KivDesk", ToHex(longest + "9")});
    EXPECT_EQ(sender.NextLine(), "second refused");
    // The probe's exit code marks the outcome: 0 delivered, 3 refused, and 4 unreachable in the
    // last test.
    EXPECT_EQ(sender.Wait(), 3);
  }
  {
    Probe sender({folder.path(), "KivDesk", ToHex("16777217")});
    EXPECT_EQ(sender.Wait(), 0);
  }
  // The refused text never reached the handler: the next line is the
  // message after it.
  EXPECT_EQ(first.NextLine(), "copy " + ToHex("16777217"));
}

TEST(SingleInstanceProcessTest, AKilledFirstStartLeavesNothingThatBlocksTheNext) {
  ShortFolder folder;
  {
    Probe first({folder.path(), "KivDesk"});
    ASSERT_EQ(first.NextLine(), "first");
    first.Kill();
    first.Wait();
  }
  struct stat info;
  // A process killed with SIGKILL cannot remove its socket file, so the next start must cope with
  // it.
  ASSERT_EQ(::stat((folder.path() + "/KivDesk.sock").c_str(), &info), 0) << "the killed start left its socket";
  Probe again({folder.path(), "KivDesk"});
  ASSERT_EQ(again.NextLine(), "first");
  Probe second({folder.path(), "KivDesk"});
  EXPECT_EQ(second.Wait(), 0);
  EXPECT_EQ(again.NextLine(), "raise");
}

TEST(SingleInstanceProcessTest, ASecondStartBeforeTheFirstListensRaisesNothing) {
  // Two quick starts: the lock is taken but nobody serves the socket yet.
  ShortFolder folder;
  // Holding the lock with flock makes the probe take the second role, yet no socket is served, so
  // its send finds nobody.
  int lock = ::open((folder.path() + "/KivDesk.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);
  Probe second({folder.path(), "KivDesk"});
  EXPECT_EQ(second.NextLine(), "second unreachable");
  EXPECT_EQ(second.Wait(), 4);
  ::close(lock);
}

}  // namespace
