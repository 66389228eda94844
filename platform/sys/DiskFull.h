// The one notice of a full disk. Whatever first finds the disk full (a
// table that could not reserve its blocks and is kept in memory, a write
// that found no room) reports it here; the first report of the process
// writes a trace line, later ones add nothing. The main window's status
// line asks DiskFullReported and says so once.
//
// Threads: any.
#pragma once

#include <string>

namespace kiv {

// Whether an errno says the disk (or the user's share of it) is full.
bool IsDiskFullError(int error);

// Reports that `what` (a GBK path, or a few words) met a full disk with
// errno `error`, and what was done about it (`outcome`, a few words: "kept
// in memory for this session"). True for the report that wrote the trace
// line, false for every later one.
bool ReportDiskFull(const std::string& what, int error, const char* outcome);

// Whether the disk has been reported full in this process.
bool DiskFullReported();

// Forgets the report, so that a test's next report is the first again.
void ResetDiskFullReportForTesting();

}  // namespace kiv
