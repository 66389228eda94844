/*
 * Keeps a process-wide log of text and blit records. An atomic flag switches logging on and off
 * without locking, while both record lists share one mutex. Record appends without checking the
 * flag, Texts and Blits return copies, and Clear empties both lists.
 */
#include "platform/gdi/DrawingLog.h"

#include <atomic>

#include "platform/sys/ThreadSafety.h"

namespace kiv {
namespace gdi {

namespace {

std::atomic<bool> gDrawingLogOn{false};

struct DrawingLogStore {
  Mutex mutex;
  std::vector<LoggedText> texts KIV_GUARDED_BY(mutex);
  std::vector<LoggedBlit> blits KIV_GUARDED_BY(mutex);
};

// The store is built on first use, and C++ makes that static initialization thread-safe.
DrawingLogStore& Store() {
  static DrawingLogStore store;
  return store;
}

}  // namespace

// Relaxed ordering is enough because the flag publishes no data; the mutex guards the lists.
void DrawingLog::Enable(bool on) { gDrawingLogOn.store(on, std::memory_order_relaxed); }

bool DrawingLog::Enabled() { return gDrawingLogOn.load(std::memory_order_relaxed); }

void DrawingLog::Clear() {
  DrawingLogStore& s = Store();
  MutexLock lock(s.mutex);
  s.texts.clear();
  s.blits.clear();
}

// The copy is taken under the lock, so callers read it without holding the mutex.
std::vector<LoggedText> DrawingLog::Texts() {
  DrawingLogStore& s = Store();
  MutexLock lock(s.mutex);
  return s.texts;
}

std::vector<LoggedBlit> DrawingLog::Blits() {
  DrawingLogStore& s = Store();
  MutexLock lock(s.mutex);
  return s.blits;
}

void DrawingLog::Record(LoggedText text) {
  DrawingLogStore& s = Store();
  MutexLock lock(s.mutex);
  s.texts.push_back(std::move(text));
}

void DrawingLog::Record(LoggedBlit blit) {
  DrawingLogStore& s = Store();
  MutexLock lock(s.mutex);
  s.blits.push_back(blit);
}

}  // namespace gdi
}  // namespace kiv
