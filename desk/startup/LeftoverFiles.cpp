/*
 * Removes files left behind by cut-off writes in earlier runs. SweepLeftoverFiles goes through the
 * data folder and the folders below it, then through the program folder alone. Both passes share
 * one entry budget and one deadline, and their counts are added into one result.
 * StartLeftoverSweep runs the same sweep on a worker thread and hands the worker the two folder
 * names on the heap.
 */
#include "desk/startup/LeftoverFiles.h"

#include <chrono>
#include <memory>

#include "platform/sys/Trace.h"

namespace kiv {

TemporarySweep SweepLeftoverFiles(const std::string& dataFolder, const std::string& programFolder) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLeftoverSweepMs);
  TemporarySweep sweep = RemoveLeftoverTemporaryFiles(dataFolder, true, kLeftoverSweepEntries, deadline);
  if (sweep.complete) {
    // This runs only when the data-folder pass finished, and it gets what is left of the budget.
    // If that pass looked at 150000 entries, the program folder gets 50000, with the same
    // deadline.
    const TemporarySweep top =
        RemoveLeftoverTemporaryFiles(programFolder, false, kLeftoverSweepEntries - sweep.entries, deadline);
    sweep.removed += top.removed;
    sweep.owned += top.owned;
    sweep.alive += top.alive;
    sweep.entries += top.entries;
    // The data-folder pass was complete to get here, so the whole sweep is complete exactly when
    // this pass is.
    sweep.complete = top.complete;
  }
  if (sweep.removed != 0 || !sweep.complete) {
    KivTrace("leftover temporary files: %zu removed%s\n", sweep.removed,
             sweep.complete ? "" : ", the rest left to a later start");
  }
  return sweep;
}

namespace {

struct SweepFolders {
  std::string data;
  std::string program;
};

UINT SweepProc(void* param) {
  // The worker now owns the folders, and they are freed when the sweep returns.
  std::unique_ptr<SweepFolders> folders(static_cast<SweepFolders*>(param));
  SweepLeftoverFiles(folders->data, folders->program);
  return 0;
}

}  // namespace

CWinThreadPtr StartLeftoverSweep(const std::string& dataFolder, const std::string& programFolder) {
  auto folders = std::make_unique<SweepFolders>(SweepFolders{dataFolder, programFolder});
  CWinThreadPtr thread = AfxBeginThread(SweepProc, folders.get());
  // Ownership passes only to a thread that started. Otherwise `folders` deletes them, and the null
  // thread is returned.
  if (thread) folders.release();
  return thread;
}

}  // namespace kiv
