// Posting a lambda to a framework thread.

#ifndef KOVREL_FRAMEWORK_ENGINE_UI_TASK_H_
#define KOVREL_FRAMEWORK_ENGINE_UI_TASK_H_

#include <functional>

#include "include/cef_task.h"

namespace engine {

class FunctionTask : public CefTask {
 public:
  explicit FunctionTask(std::function<void()> function)
      : function_(std::move(function)) {}
  void Execute() override {
    if (function_)
      function_();
  }

 private:
  std::function<void()> function_;
  IMPLEMENT_REFCOUNTING(FunctionTask);
};

inline bool PostTo(CefThreadId thread, std::function<void()> function) {
  return CefPostTask(thread, new FunctionTask(std::move(function)));
}

// Runs at once when already on |thread|.
inline void RunOn(CefThreadId thread, std::function<void()> function) {
  if (CefCurrentlyOn(thread))
    function();
  else
    PostTo(thread, std::move(function));
}

}  // namespace engine

#endif  // KOVREL_FRAMEWORK_ENGINE_UI_TASK_H_
