/*
 * Keeps one process-wide observer in a function-local static, made on first use, and calls it
 * (when one is set) on the announcing thread.
 */
#include "data/BarCacheWork.h"

#include <utility>

namespace kiv {

namespace {

BarCacheWorkObserver& Observer() {
  static BarCacheWorkObserver observer;
  return observer;
}

}  // namespace

void SetBarCacheWorkObserver(BarCacheWorkObserver observer) { Observer() = std::move(observer); }

void NoteBarCacheWork(BarCacheWork work) {
  const BarCacheWorkObserver& observer = Observer();
  if (observer) observer(work);
}

}  // namespace kiv
