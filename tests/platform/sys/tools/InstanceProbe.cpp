// A minimal program start for the single-instance tests, run as a real
// process:
//
//   instance_probe <folder> <name> [copy-data as hex]
//
// As the first instance it prints "first", then one line per message it
// receives ("raise" or "copy <hex>"), and ends when its standard input
// closes. As a later start it sends "raise" (or the copy-data bytes) to the
// first one, prints the outcome and exits: 0 delivered, 3 refused,
// 4 unreachable, 5 the instance could not be set up.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/sys/SingleInstance.h"
#include "tests/support/HexText.h"

namespace {

using kiv::test::FromHex;
using kiv::test::ToHex;

void Say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: instance_probe <folder> <name> [copy-data hex]\n");
    return 2;
  }
  const std::string folder = argv[1];
  const std::string name = argv[2];
  kiv::SingleInstance instance(name, folder);
  switch (instance.Acquire()) {
    case kiv::SingleInstance::Role::kFailed: Say("failed"); return 5;
    case kiv::SingleInstance::Role::kSecond: {
      kiv::InstanceSendResult result = argc > 3 ? kiv::SendCopyDataToInstance(name, FromHex(argv[3]), folder, 10000)
                                                : kiv::SendRaiseToInstance(name, folder, 10000);
      switch (result) {
        case kiv::InstanceSendResult::kDelivered: Say("second delivered"); return 0;
        case kiv::InstanceSendResult::kRefused:
        case kiv::InstanceSendResult::kRejected:
        case kiv::InstanceSendResult::kBusy: Say("second refused"); return 3;
        case kiv::InstanceSendResult::kUnreachable: Say("second unreachable"); return 4;
      }
      return 4;
    }
    case kiv::SingleInstance::Role::kFirst: break;
  }
  instance.SetRaiseHandler([] { Say("raise"); });
  instance.SetCopyDataHandler([](const std::string& text) {
    Say("copy " + ToHex(text));
    return kiv::CopyDataVerdict::kTaken;
  });
  Say("first");
  char buffer[64];
  while (::read(0, buffer, sizeof buffer) > 0) {
  }
  return 0;
}
