/*
 * Keeps one process-wide observer in a function-local static and calls it, when set, on whichever
 * thread announces file work.
 */
#include "data/FileWork.h"

#include <utility>

namespace kiv {

namespace {

FileWorkObserver& FileWorkWatcher() {
  static FileWorkObserver observer;
  return observer;
}

}  // namespace

void SetFileWorkObserver(FileWorkObserver observer) { FileWorkWatcher() = std::move(observer); }

void NoteFileWork(FileWork work) {
  const FileWorkObserver& observer = FileWorkWatcher();
  if (observer) observer(work);
}

}  // namespace kiv
