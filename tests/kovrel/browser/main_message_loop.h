#ifndef KOVREL_BROWSER_MAIN_MESSAGE_LOOP_H_
#define KOVREL_BROWSER_MAIN_MESSAGE_LOOP_H_

#include <atomic>

#include "include/base/cef_callback.h"
#include "include/cef_task.h"

namespace client {

// Set once the user asked the application to quit. Long-running work on other
// threads polls it so that shutdown is not held up; nothing ever clears it.
extern std::atomic<bool> quit_requested;

// The browser process's main message loop. Exactly one exists while the
// browser process runs; Get() returns it (null before and after).
class MainMessageLoop {
 public:
  // Returns the process-wide loop, or null when none exists.
  static MainMessageLoop* Get();

  // Runs the loop until Quit(); the result becomes the process exit code.
  virtual int Run() = 0;

  // Makes Run() return.
  virtual void Quit() = 0;

  // Runs |task| on the main thread, asynchronously, in posting order.
  virtual void PostTask(CefRefPtr<CefTask> task) = 0;

  // True when called on the main thread.
  virtual bool RunsTasksOnCurrentThread() const = 0;

  virtual ~MainMessageLoop();

  // Convenience for posting a bound callback instead of a task object.
  void PostClosure(const base::Closure& closure);

 protected:
  MainMessageLoop();

 private:
  MainMessageLoop(const MainMessageLoop&) = delete;
  MainMessageLoop& operator=(const MainMessageLoop&) = delete;
};

}  // namespace client

#endif  // KOVREL_BROWSER_MAIN_MESSAGE_LOOP_H_
