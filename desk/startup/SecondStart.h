// What a start does that finds another copy holding the single-instance
// lock. It asks that copy to come forward; a copy that takes the request
// is running, and this start ends. One that does not (still at its login,
// or ending: an ending copy releases the lock before it waits for
// anything) gets a brief wait for its lock, after which this start runs in
// its place; otherwise this start ends, saying why.
//
// Threads: the UI thread at start-up, before any window.
#pragma once

#include <string>

#include "platform/sys/SingleInstance.h"
#include "platform/sys/WinTypes.h"

namespace kiv {

// The name of the program's single instance: its lock and socket in the
// instance folder (SingleInstance.h).
constexpr const char* kDeskInstanceName = "KivDesk";

enum class SecondStartOutcome {
  kRaisedTheFirst,  // the running copy took the request: end
  kTookOver,        // the other copy let go: `instance` holds the lock now, run
  kRefused,         // the other copy neither answered nor let go: end
};

// The text a refused start leaves on its standard error.
constexpr const char* kSecondStartRefusedText =
    "RYKIVDesk: another copy is running (still logging in, or ending) and did not take the request; "
    "start it again once that copy is up or gone";

// instance: this start's, whose Acquire answered kSecond; name and folder
// as it was made with (empty folder: the default one).
SecondStartOutcome StartBesideAnotherCopy(kiv::SingleInstance& instance, const std::string& name,
                                          const std::string& folder, DWORD waitMs);

}  // namespace kiv
