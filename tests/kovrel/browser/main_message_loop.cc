/*
 * Tracks the single live main loop in one process-wide pointer: the base constructor registers
 * each loop and the destructor clears it, so Get() finds a loop only during its lifetime.
 */
#include "tests/kovrel/browser/main_message_loop.h"

#include "include/base/cef_logging.h"
#include "include/wrapper/cef_closure_task.h"

namespace client {

std::atomic<bool> quit_requested{false};

namespace {

MainMessageLoop* g_main_message_loop = nullptr;

}  // namespace

MainMessageLoop::MainMessageLoop() {
  // Only one loop may exist at a time; a second would silently replace the pointer, so debug
  // builds stop here.
  DCHECK(!g_main_message_loop);
  g_main_message_loop = this;
}

MainMessageLoop::~MainMessageLoop() {
  g_main_message_loop = nullptr;
}

// static
MainMessageLoop* MainMessageLoop::Get() {
  return g_main_message_loop;
}

void MainMessageLoop::PostClosure(const base::Closure& closure) {
  // Wraps the closure as a task so it takes the subclass's own PostTask path and ordering.
  PostTask(CefCreateClosureTask(closure));
}

}  // namespace client
