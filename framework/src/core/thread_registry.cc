/*
 * Maps each CefThreadId to the TaskTarget currently serving it, in one process-wide table under
 * one mutex. A thread_local flag and id record which framework thread the calling thread is.
 * CefPostTask and CefPostDelayedTask look the target up on every post, so posting fails as soon as
 * a slot is cleared. Task runners hold only the id and resolve the target on each call. The
 * closure overloads wrap a base::Closure in a CefTask that runs it once.
 */
#include "core/thread_registry.h"

#include <mutex>

#include "include/wrapper/cef_closure_task.h"

namespace cef_core {

namespace {

// One slot for each id from 0 through TID_RENDERER; ValidId rejects everything else.
const int kThreadCount = TID_RENDERER + 1;

struct Registry {
  std::mutex mutex;
  std::shared_ptr<TaskTarget> targets[kThreadCount];
};

Registry& GetRegistry() {
  // Allocated once and never deleted, so the table and its mutex stay usable while statics are
  // torn down at exit.
  static Registry* registry = new Registry();
  return *registry;
}

thread_local bool t_is_framework_thread = false;
// The value means something only while t_is_framework_thread is true.
thread_local CefThreadId t_thread_id = TID_UI;

bool ValidId(CefThreadId id) {
  return id >= 0 && id < kThreadCount;
}

class TaskRunnerImpl : public CefTaskRunner {
 public:
  explicit TaskRunnerImpl(CefThreadId id) : id_(id) {}

  bool IsSame(CefRefPtr<CefTaskRunner> that) override {
    // Two runners count as the same when they name the same thread id.
    return that && that->BelongsToThread(id_);
  }
  bool BelongsToCurrentThread() override { return CefCurrentlyOn(id_); }
  bool BelongsToThread(CefThreadId thread_id) override {
    return thread_id == id_;
  }
  bool PostTask(CefRefPtr<CefTask> task) override {
    return CefPostTask(id_, task);
  }
  bool PostDelayedTask(CefRefPtr<CefTask> task, int64 delay_ms) override {
    return CefPostDelayedTask(id_, task, delay_ms);
  }

 private:
  const CefThreadId id_;
  IMPLEMENT_REFCOUNTING(TaskRunnerImpl);
};

}  // namespace

void SetThreadTarget(CefThreadId id, std::shared_ptr<TaskTarget> target) {
  if (!ValidId(id))
    return;
  std::shared_ptr<TaskTarget> old;
  {
    Registry& registry = GetRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    old.swap(registry.targets[id]);
    registry.targets[id] = std::move(target);
  }
  // |old| goes away outside the lock.
}

std::shared_ptr<TaskTarget> GetThreadTarget(CefThreadId id) {
  if (!ValidId(id))
    return nullptr;
  Registry& registry = GetRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  return registry.targets[id];
}

void SetCurrentThreadId(CefThreadId id) {
  t_thread_id = id;
  t_is_framework_thread = true;
}

void ClearCurrentThreadId() {
  // Only the flag is cleared; GetCurrentThreadId checks it first and fails even though the stale
  // id stays.
  t_is_framework_thread = false;
}

bool GetCurrentThreadId(CefThreadId* id) {
  if (!t_is_framework_thread)
    return false;
  *id = t_thread_id;
  return true;
}

}  // namespace cef_core

bool CefCurrentlyOn(CefThreadId thread_id) {
  CefThreadId current;
  // The target must also still be registered, so a thread whose target was removed no longer
  // counts as being on its id.
  return cef_core::GetCurrentThreadId(&current) && current == thread_id &&
         cef_core::GetThreadTarget(thread_id) != nullptr;
}

bool CefPostTask(CefThreadId thread_id, CefRefPtr<CefTask> task) {
  return CefPostDelayedTask(thread_id, task, 0);
}

bool CefPostDelayedTask(CefThreadId thread_id,
                        CefRefPtr<CefTask> task,
                        int64 delay_ms) {
  if (!task)
    return false;
  std::shared_ptr<cef_core::TaskTarget> target =
      cef_core::GetThreadTarget(thread_id);
  // The shared_ptr copy keeps the target alive through PostTask even if SetThreadTarget replaces
  // it concurrently.
  return target && target->PostTask(task, delay_ms);
}

CefRefPtr<CefTaskRunner> CefTaskRunner::GetForCurrentThread() {
  CefThreadId current;
  // Returns null on threads that are not framework threads, and on ids whose target is gone.
  if (!cef_core::GetCurrentThreadId(&current) ||
      !cef_core::GetThreadTarget(current)) {
    return nullptr;
  }
  return new cef_core::TaskRunnerImpl(current);
}

CefRefPtr<CefTaskRunner> CefTaskRunner::GetForThread(CefThreadId thread_id) {
  if (!cef_core::GetThreadTarget(thread_id))
    return nullptr;
  return new cef_core::TaskRunnerImpl(thread_id);
}

namespace {

class ClosureTask : public CefTask {
 public:
  explicit ClosureTask(const base::Closure& closure) : closure_(closure) {}

  void Execute() override {
    // Released after the single run so that bound objects do not outlive
    // the work.
    base::Closure closure;
    // Swapping empties |closure_| before the run, so a second Execute does nothing.
    std::swap(closure, closure_);
    if (!closure.is_null())
      closure.Run();
  }

 private:
  base::Closure closure_;
  IMPLEMENT_REFCOUNTING(ClosureTask);
};

}  // namespace

CefRefPtr<CefTask> CefCreateClosureTask(const base::Closure& closure) {
  return new ClosureTask(closure);
}

bool CefPostTask(CefThreadId thread_id, const base::Closure& closure) {
  // A null closure is refused before any task is allocated.
  if (closure.is_null())
    return false;
  return CefPostTask(thread_id, CefCreateClosureTask(closure));
}

bool CefPostDelayedTask(CefThreadId thread_id,
                        const base::Closure& closure,
                        int64 delay_ms) {
  if (closure.is_null())
    return false;
  return CefPostDelayedTask(thread_id, CefCreateClosureTask(closure), delay_ms);
}
