#ifndef FRAMEWORK_SRC_CORE_PENDING_UI_TASKS_H_
#define FRAMEWORK_SRC_CORE_PENDING_UI_TASKS_H_

#include "include/cef_task.h"

namespace cef_core {

// Posts |task| to the UI thread, or, before CefInitialize, keeps it until
// the UI thread exists (some calls are allowed before initialisation and
// answer on the UI thread).
void PostUiTaskWhenReady(CefRefPtr<CefTask> task);

}  // namespace cef_core

#endif  // FRAMEWORK_SRC_CORE_PENDING_UI_TASKS_H_
