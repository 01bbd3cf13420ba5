#ifndef FRAMEWORK_SRC_CORE_WAIT_WIN_H_
#define FRAMEWORK_SRC_CORE_WAIT_WIN_H_

#include <windows.h>

namespace cef_core {

// Waits for |handle| while still answering messages other threads send to
// this thread's windows. A framework thread blocked in SendMessage (or in a
// call that sends, like SetWindowText on one of our windows) must not
// deadlock a shutdown that is waiting for it.
void WaitPumpingSentMessages(HANDLE handle);

}  // namespace cef_core

#endif  // FRAMEWORK_SRC_CORE_WAIT_WIN_H_
