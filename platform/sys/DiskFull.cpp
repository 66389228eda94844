/*
 * Keeps one process-wide flag so that only the first disk-full report is traced.
 */
#include "platform/sys/DiskFull.h"

#include <atomic>
#include <cerrno>

#include "platform/sys/Trace.h"

namespace kiv {

namespace {

std::atomic<bool> g_reported{false};

}  // namespace

bool IsDiskFullError(int error) { return error == ENOSPC || error == EDQUOT; }

bool ReportDiskFull(const std::string& what, int error, const char* outcome) {
  // exchange returns the old value, so among racing reports only one sees false.
  if (g_reported.exchange(true)) return false;
  KivTrace("disk full: %s (error %d), %s\n", what.c_str(), error, outcome);
  return true;
}

bool DiskFullReported() { return g_reported.load(); }

void ResetDiskFullReportForTesting() { g_reported.store(false); }

}  // namespace kiv
