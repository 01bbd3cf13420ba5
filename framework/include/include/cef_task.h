#ifndef CEF_INCLUDE_CEF_TASK_H_
#define CEF_INCLUDE_CEF_TASK_H_

#include "include/cef_base.h"

// A unit of work posted to a framework thread. The thread holds a reference
// until Execute has returned (or until the task is dropped at shutdown).
class CefTask : public virtual CefBaseRefCounted {
 public:
  virtual void Execute() = 0;
};

// Posts tasks to one framework thread. Runners are cheap, thread-safe
// handles; a runner outlives nothing: posting after shutdown fails.
class CefTaskRunner : public virtual CefBaseRefCounted {
 public:
  // The runner of the calling thread, or null when the calling thread is not
  // a framework thread.
  static CefRefPtr<CefTaskRunner> GetForCurrentThread();

  // The runner of |thread_id|, or null when that thread does not exist in
  // this process.
  static CefRefPtr<CefTaskRunner> GetForThread(CefThreadId thread_id);

  // True when both post to the same thread.
  virtual bool IsSame(CefRefPtr<CefTaskRunner> that) = 0;
  virtual bool BelongsToCurrentThread() = 0;
  virtual bool BelongsToThread(CefThreadId thread_id) = 0;

  // Both return false when the thread no longer accepts tasks.
  virtual bool PostTask(CefRefPtr<CefTask> task) = 0;
  virtual bool PostDelayedTask(CefRefPtr<CefTask> task, int64 delay_ms) = 0;
};

// True when called on the framework thread |thread_id|.
bool CefCurrentlyOn(CefThreadId thread_id);

// Queues |task| on |thread_id|. Tasks posted to one thread run in posting
// order. Returns false (and drops the task) when the thread does not exist
// or has been stopped.
bool CefPostTask(CefThreadId thread_id, CefRefPtr<CefTask> task);

// As CefPostTask, but the task runs no earlier than |delay_ms| from now.
bool CefPostDelayedTask(CefThreadId thread_id,
                        CefRefPtr<CefTask> task,
                        int64 delay_ms);

#endif  // CEF_INCLUDE_CEF_TASK_H_
