// The per-thread queues and the registry that finds them by thread id.
#include "platform/post/ThreadQueue.h"

#include <map>
#include <vector>

#include "platform/post/CrossThreadSend.h"
#include "platform/sys/Thread.h"

namespace kiv {
namespace post {

namespace {

// Maps each thread id to its queue weakly, so the registry never keeps a queue alive; CurrentQueue
// prunes expired entries only when a thread makes its queue.
Mutex g_queuesMutex;
std::map<DWORD, std::weak_ptr<ThreadQueue>> g_queues KIV_GUARDED_BY(g_queuesMutex);

// Calls every message's freePayload with its wParam, so callers collect only messages whose
// freePayload is set.
void FreePayloads(const std::vector<PostedMessage>& dropped) {
  for (const PostedMessage& p : dropped) p.freePayload(p.msg.wParam);
}

}  // namespace

ThreadQueue::ThreadQueue() : threadId(GetCurrentThreadId()), nativeId(std::this_thread::get_id()) {}

ThreadQueue::~ThreadQueue() {
  std::vector<PostedMessage> dropped;
  for (const PostedMessage& p : posted) {
    if (p.freePayload) dropped.push_back(p);
  }
  FreePayloads(dropped);
}

void ThreadQueue::Post(const MSG& msg, void (*freePayload)(WPARAM)) {
  {
    MutexLock lock(mutex);
    // Whether a post is counted is decided once, with the kind set at posting time; the stored
    // flag lets Remove undo exactly what was added.
    const bool counted = countedKind_ && countedKind_(msg.message);
    // arrivals is pre-incremented, so the first message gets 1, and after three posts the third
    // carries 3.
    posted.push_back(PostedMessage{msg, freePayload, ++arrivals, counted});
    if (counted) ++countedPosts;
  }
  // Wake takes the mutex itself, so it runs only after the lock above is released.
  Wake();
}

void ThreadQueue::Wake() {
  {
    MutexLock lock(mutex);
    woken = true;
  }
  cv.notify_all();
  // The hook is read atomically and runs on the calling thread, which may be any thread.
  if (void (*hook)() = wakeHook_.load()) hook();
}

void ThreadQueue::SetWakeHook(void (*hook)()) { wakeHook_.store(hook); }

void ThreadQueue::CountPostsOf(bool (*kind)(UINT message)) {
  MutexLock lock(mutex);
  countedKind_ = kind;
}

// Every erase from posted goes through here so countedPosts stays equal to the counted messages
// left.
std::deque<PostedMessage>::iterator ThreadQueue::Remove(std::deque<PostedMessage>::iterator at) {
  if (at->counted) --countedPosts;
  return posted.erase(at);
}

bool ThreadQueue::TakePosted(const std::function<bool(const MSG&)>& matches, bool remove, MSG* out, uint64_t* arrival) {
  std::vector<PostedMessage> dropped;  // freed outside the lock: a destructor may post
  bool found = false;
  {
    MutexLock lock(mutex);
    for (auto it = posted.begin(); it != posted.end();) {
      if (!matches(it->msg)) {
        ++it;
        continue;
      }
      // Only owned messages to a dead window are dropped and the scan goes on; plain ones to dead
      // windows are still handed out.
      if (it->freePayload && it->msg.hwnd && !::IsWindow(it->msg.hwnd)) {
        dropped.push_back(*it);
        it = Remove(it);
        continue;
      }
      *out = it->msg;
      if (arrival) *arrival = it->arrival;
      // Without remove the message stays queued as a peek, and the loop ends without using the
      // iterator.
      if (remove) Remove(it);
      found = true;
      break;
    }
  }
  FreePayloads(dropped);
  return found;
}

void ThreadQueue::DiscardOwnedPostsTo(HWND hwnd) {
  std::vector<PostedMessage> dropped;
  {
    MutexLock lock(mutex);
    for (auto it = posted.begin(); it != posted.end();) {
      // Plain messages to hwnd are kept; only owned payloads are collected.
      if (it->freePayload && it->msg.hwnd == hwnd) {
        dropped.push_back(*it);
        it = Remove(it);
      } else {
        ++it;
      }
    }
  }
  FreePayloads(dropped);
}

void ThreadQueue::ClearPostedForTesting() {
  std::vector<PostedMessage> dropped;
  {
    MutexLock lock(mutex);
    for (const PostedMessage& p : posted) {
      if (p.freePayload) dropped.push_back(p);
    }
    // clear bypasses Remove, so countedPosts is reset by hand next.
    posted.clear();
    countedPosts = 0;
    quitPosted = false;
    woken = false;
  }
  FreePayloads(dropped);
}

namespace {

// The calling thread's hold on its queue. Windows keep their thread's queue
// alive after the thread is gone; when the thread ends, the queue is marked
// ended and the sends still waiting in it are answered.
struct QueueOfThisThread {
  std::shared_ptr<ThreadQueue> queue;
  ~QueueOfThisThread() {
    // Runs at thread exit, answering the sends still waiting on this queue.
    if (queue) AbandonAllSends(*queue);
  }
};

}  // namespace

std::shared_ptr<ThreadQueue> CurrentQueue() {
  thread_local QueueOfThisThread own;
  if (!own.queue) {
    own.queue = std::make_shared<ThreadQueue>();
    MutexLock lock(g_queuesMutex);
    for (auto it = g_queues.begin(); it != g_queues.end();) {
      it = it->second.expired() ? g_queues.erase(it) : std::next(it);
    }
    // A thread id seen before replaces its old entry.
    g_queues[own.queue->threadId] = own.queue;
  }
  return own.queue;
}

std::shared_ptr<ThreadQueue> QueueOfThread(DWORD threadId) {
  MutexLock lock(g_queuesMutex);
  auto it = g_queues.find(threadId);
  // Null both when the id is unknown and when its queue has been freed.
  return it == g_queues.end() ? nullptr : it->second.lock();
}

void WakeAllQueues() {
  std::vector<std::shared_ptr<ThreadQueue>> queues;
  {
    MutexLock lock(g_queuesMutex);
    for (auto& entry : g_queues) {
      if (auto q = entry.second.lock()) queues.push_back(q);
    }
  }
  // Woken after the registry lock is released, so neither a queue's mutex nor a wake hook runs
  // under it.
  for (auto& q : queues) q->Wake();
}

}  // namespace post
}  // namespace kiv
