#ifndef CEF_INCLUDE_WRAPPER_CEF_CLOSURE_TASK_H_
#define CEF_INCLUDE_WRAPPER_CEF_CLOSURE_TASK_H_

#include "include/base/cef_bind.h"
#include "include/base/cef_callback.h"
#include "include/cef_task.h"

// Posting bound callbacks instead of CefTask subclasses:
//   CefPostTask(TID_UI, base::Bind(&Foo::Bar, this, arg));

// A task that runs |closure| once.
CefRefPtr<CefTask> CefCreateClosureTask(const base::Closure& closure);

bool CefPostTask(CefThreadId thread_id, const base::Closure& closure);
bool CefPostDelayedTask(CefThreadId thread_id,
                        const base::Closure& closure,
                        int64 delay_ms);

#endif  // CEF_INCLUDE_WRAPPER_CEF_CLOSURE_TASK_H_
