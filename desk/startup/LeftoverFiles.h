// The start's removal of the temporary files that writes cut off in earlier
// runs left behind (a kill, or an exit whose grace ran out during a sync):
// those under the data folder, and those beside system.ini and IPConfig.CSV
// in the program's folder. Only a start that holds the single instance
// removes them: no other copy of the program is writing there, and the
// writers of this process keep the names they are using (TemporaryFile),
// so the sweep may run beside them.
//
// Threads: StartLeftoverSweep returns at once; the sweep runs on a worker
// of its own, which the exit's wait for workers covers. It looks at no more
// than kLeftoverSweepEntries folder entries and stops after
// kLeftoverSweepMs; what it did not reach is removed by a later start.
#pragma once

#include <cstddef>
#include <string>

#include "platform/sys/AtomicFile.h"
#include "platform/sys/Thread.h"

namespace kiv {

constexpr size_t kLeftoverSweepEntries = 200000;
constexpr int kLeftoverSweepMs = 5000;

// Sweeps now, on the caller's thread: the data folder and the folders below
// it, then the program folder itself (not below it). Native paths. Writes
// one trace line when it removed anything or stopped at a bound.
TemporarySweep SweepLeftoverFiles(const std::string& dataFolder, const std::string& programFolder);

// The same on a worker; null when no thread could be made (nothing swept).
CWinThreadPtr StartLeftoverSweep(const std::string& dataFolder, const std::string& programFolder);

}  // namespace kiv
