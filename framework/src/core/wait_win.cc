#include "core/wait_win.h"

namespace cef_core {

void WaitPumpingSentMessages(HANDLE handle) {
  for (;;) {
    const DWORD result = ::MsgWaitForMultipleObjectsEx(
        1, &handle, INFINITE, QS_SENDMESSAGE, MWMO_INPUTAVAILABLE);
    if (result != WAIT_OBJECT_0 + 1)
      return;  // signalled, or the wait itself failed
    // Peeking delivers the sent messages; posted ones stay queued.
    MSG msg;
    ::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
}

}  // namespace cef_core
