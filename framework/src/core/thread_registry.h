#ifndef FRAMEWORK_SRC_CORE_THREAD_REGISTRY_H_
#define FRAMEWORK_SRC_CORE_THREAD_REGISTRY_H_

#include <memory>

#include "include/cef_task.h"

namespace cef_core {

// Something that runs tasks on one framework thread.
class TaskTarget {
 public:
  virtual ~TaskTarget() {}
  // False when the thread no longer accepts tasks.
  virtual bool PostTask(CefRefPtr<CefTask> task, int64 delay_ms) = 0;
};

// Makes |target| the thread |id| of this process (replacing any earlier
// one); null removes it. Posting to a thread without a target fails.
void SetThreadTarget(CefThreadId id, std::shared_ptr<TaskTarget> target);
std::shared_ptr<TaskTarget> GetThreadTarget(CefThreadId id);

// Which framework thread the calling thread is (set by the thread itself).
void SetCurrentThreadId(CefThreadId id);
void ClearCurrentThreadId();
// False when the calling thread is not a framework thread.
bool GetCurrentThreadId(CefThreadId* id);

}  // namespace cef_core

#endif  // FRAMEWORK_SRC_CORE_THREAD_REGISTRY_H_
