// RunOnWorker: the one way a window has blocking work done (HTTP, files, a
// synchronous service call) and gets its result back. The job runs on a
// worker thread; what it returns comes back to a member of the window, on
// the window's own thread, while the window lives, and is freed otherwise.
//
//   void CExampleWnd::StartFetch() {
//     ...
//     auto job = [url, item] { return FetchItem(url, item); };
//     if (RunOnWorker(this, job, &CExampleWnd::OnItemFetched)) fetchOut_ = item;
//   }
//   // On the window's thread, while the window lives:
//   void CExampleWnd::OnItemFetched(std::unique_ptr<ItemFetch> fetch) { ... }
//
// The job owns what it works on: values copied on the UI thread when it is
// made (a lambda's captures), never a pointer to the window. It returns a
// std::unique_ptr<R>, handed over to a member `void (std::unique_ptr<R>)`,
// or nothing, for a member without arguments that hears only that the work
// is done. The member runs on the window's thread, from its message loop
// (modal loops included), only while the window is alive and still the same
// object (its liveness token, WindowRef): a window destroyed before the
// result arrives never hears of it, and the result is freed (by the post
// that fails, or by the queue that drops it with the window). Nothing of the
// window is read off its thread; a job that must read the window again while
// it runs holds a WindowRef of its own and reads inside RunIfAlive.
//
// Returns the worker (CWinThread, waitable) so that an owner may ask whether
// it is done or wait for it at its end; null when no thread could be started
// (the job is then dropped, and the member never runs). Call on the window's
// thread, with the window created.
#pragma once

#include <memory>
#include <type_traits>
#include <utility>

#include "platform/post/Posting.h"
#include "platform/post/WindowRef.h"
#include "platform/sys/Thread.h"

namespace kiv {

// The layer's message that carries a worker's result to its window: wParam
// the owned WorkerReply, handled by the window system's dispatch before any
// window procedure sees it. In the layer's own range (WM_KIVLAYER_FIRST +
// 0x150, platform/core/WinUser.h), which program messages stay below.
constexpr UINT WM_KIV_WORKER_REPLY = 0xC000 + 0x150;

namespace post {

// A result on its way back to a member of a window.
class WorkerReply {
 public:
  virtual ~WorkerReply() = default;
  // The window's thread: hands the result to the member, if the window still
  // is the object that asked.
  virtual void Deliver() = 0;
};

// Posts reply to hwnd; false (reply freed) when the window is gone. Any
// thread.
bool PostWorkerReply(HWND hwnd, std::unique_ptr<WorkerReply> reply);
// The window system's dispatch of WM_KIV_WORKER_REPLY: adopts the reply in
// wParam and delivers it when alive is set, frees it either way. The
// window's thread.
void DeliverWorkerReply(WPARAM wParam, bool alive);

template <class Object, class Member, class Result>
class MemberReply final : public WorkerReply {
 public:
  MemberReply(WindowRef ref, Object* object, Member member, std::unique_ptr<Result> result)
      : ref_(std::move(ref)), object_(object), member_(member), result_(std::move(result)) {}
  void Deliver() override {
    // Only this thread revokes the token, so what is alive here stays alive
    // for the call; the member may destroy its own window.
    if (ref_.IsAlive()) (object_->*member_)(std::move(result_));
  }

 private:
  WindowRef ref_;
  Object* object_;
  Member member_;
  std::unique_ptr<Result> result_;
};

template <class Object, class Member>
class DoneReply final : public WorkerReply {
 public:
  DoneReply(WindowRef ref, Object* object, Member member) : ref_(std::move(ref)), object_(object), member_(member) {}
  void Deliver() override {
    if (ref_.IsAlive()) (object_->*member_)();
  }

 private:
  WindowRef ref_;
  Object* object_;
  Member member_;
};

// What the worker owns: the job and where its result goes.
template <class Object, class Member, class Result, class Job>
struct WorkerTask {
  Job job;
  HWND hwnd;
  WindowRef ref;
  Object* object;
  Member member;

  static UINT Run(void* param) {
    std::unique_ptr<WorkerTask> task(static_cast<WorkerTask*>(param));
    if constexpr (std::is_void_v<Result>) {
      task->job();
      PostWorkerReply(task->hwnd,
                      std::make_unique<DoneReply<Object, Member>>(std::move(task->ref), task->object, task->member));
    } else {
      std::unique_ptr<Result> result = task->job();
      PostWorkerReply(task->hwnd, std::make_unique<MemberReply<Object, Member, Result>>(
                                      std::move(task->ref), task->object, task->member, std::move(result)));
    }
    return 0;
  }
};

template <class Result, class Window, class Member, class Job>
CWinThreadPtr StartWorker(Window* window, Member member, Job&& job) {
  using Task = WorkerTask<Window, Member, Result, std::decay_t<Job>>;
  const HWND hwnd = window->GetSafeHwnd();
  auto task = std::unique_ptr<Task>(new Task{std::forward<Job>(job), hwnd, WindowRef::Of(hwnd), window, member});
  CWinThreadPtr thread = AfxBeginThread(&Task::Run, task.get());
  if (thread) task.release();  // the worker's now
  return thread;
}

}  // namespace post

// job() -> std::unique_ptr<Result>, handed to (window->*reply)(result).
template <class Window, class Owner, class Result, class Job>
CWinThreadPtr RunOnWorker(Window* window, Job&& job, void (Owner::*reply)(std::unique_ptr<Result>)) {
  static_assert(std::is_base_of_v<Owner, Window>, "RunOnWorker: the reply is a member of the window");
  static_assert(std::is_convertible_v<std::invoke_result_t<std::decay_t<Job>&>, std::unique_ptr<Result>>,
                "RunOnWorker: the job returns the std::unique_ptr the reply takes");
  return post::StartWorker<Result>(static_cast<Owner*>(window), reply, std::forward<Job>(job));
}

// job() returns nothing; (window->*done)() hears that it ended.
template <class Window, class Owner, class Job>
CWinThreadPtr RunOnWorker(Window* window, Job&& job, void (Owner::*done)()) {
  static_assert(std::is_base_of_v<Owner, Window>, "RunOnWorker: the reply is a member of the window");
  static_assert(std::is_void_v<std::invoke_result_t<std::decay_t<Job>&>>,
                "RunOnWorker: a reply without arguments takes a job that returns nothing");
  return post::StartWorker<void>(static_cast<Owner*>(window), done, std::forward<Job>(job));
}

}  // namespace kiv
