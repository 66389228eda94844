// The work on a stock's bar cache that must stay off the UI thread: reading
// the file, merging the cached bars with the bars a reply brought, and
// encoding the bars to save. Each is announced, with the thread doing it, to
// an observer a test may set (none in the program): the seam that shows
// which thread does what.
#pragma once

#include <functional>

namespace kiv {

enum class BarCacheWork { kRead, kMerge, kEncode };

// Called on the thread doing the work, before it.
using BarCacheWorkObserver = std::function<void(BarCacheWork)>;

// Sets the observer (an empty one: none). Not while work may run.
void SetBarCacheWorkObserver(BarCacheWorkObserver observer);

// Announces the work on the calling thread.
void NoteBarCacheWork(BarCacheWork work);

}  // namespace kiv
