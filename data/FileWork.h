// File work the UI thread leaves to workers: the set-up (open, map, index)
// of a mapped Data/Pstock table. It is announced, with the thread doing
// it, to an observer a test may set (none in the program): the seam that
// shows which thread does what.
#pragma once

#include <functional>

namespace kiv {

enum class FileWork { kTableSetUp };

// Called on the thread doing the work, before it.
using FileWorkObserver = std::function<void(FileWork)>;

// Sets the observer (an empty one: none). Not while work may run.
void SetFileWorkObserver(FileWorkObserver observer);

// Announces the work on the calling thread.
void NoteFileWork(FileWork work);

}  // namespace kiv
