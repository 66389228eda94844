// A program start of its own for the file writer's test of the exit:
//
//   exit_write_probe <file>
//
// Gives the program's file writer "first" for the file and holds that write
// at the disk until the exit has run the destructors of the static objects
// made after the writer (those its thread made among them), gives "second"
// meanwhile (and "side" to eight files beside it), and returns from main:
// the writer finishes them at exit.
// Freed memory is overwritten, so that a use of a destroyed object shows in
// a plain build too. Exit status 0 when the program ended whole, 1 when the
// write never reached the disk, 2 for a wrong command line.
#include <malloc.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "platform/sys/AtomicFile.h"
#include "platform/sys/FileWriter.h"

namespace {

// Opened by an exit handler registered after the writer's own and before
// the statics the writer's thread makes: it runs after their destructors,
// before the writer finishes. Never destroyed.
struct ExitGate {
  std::mutex lock;
  std::condition_variable changed;
  bool reached = false;
  bool open = false;
};

ExitGate& Gate() {
  static ExitGate* const gate = new ExitGate;
  return *gate;
}

void OpenGate() {
  std::lock_guard<std::mutex> hold(Gate().lock);
  Gate().open = true;
  Gate().changed.notify_all();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: exit_write_probe <file>\n");
    return 2;
  }
  ::mallopt(M_PERTURB, 0xa5);
  const std::string path = argv[1];
  Gate();
  kiv::FileWriter& writer = kiv::FileWriter::Shared();  // its finish at exit registered first
  std::atexit(OpenGate);
  kiv::SetDiskSeamForTesting([](const std::string&) {
    std::unique_lock<std::mutex> hold(Gate().lock);
    Gate().reached = true;
    Gate().changed.notify_all();
    Gate().changed.wait(hold, [] { return Gate().open; });
  });
  writer.Write(path, "first");
  {
    std::unique_lock<std::mutex> hold(Gate().lock);
    if (!Gate().changed.wait_for(hold, std::chrono::minutes(1), [] { return Gate().reached; })) return 1;
  }
  // Written after the gate opens, each by a temporary file of its own.
  writer.Write(path, "second");
  for (int i = 0; i < 8; ++i) writer.Write(path + ".side" + std::to_string(i), "side");
  return 0;
}
