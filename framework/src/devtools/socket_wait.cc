/*
 * Waits on the socket in 50 ms select slices and checks the abort flag between them; recv runs
 * only once the socket is reported readable.
 */
#include "devtools/socket_wait.h"

namespace devtools {

int RecvUnlessAborted(SOCKET socket,
                      const std::atomic<bool>& aborted,
                      char* out,
                      size_t size) {
  for (;;) {
    if (aborted)
      return -1;
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(socket, &readable);
    timeval slice = {0, 50 * 1000};
    int ready = select(0, &readable, nullptr, nullptr, &slice);
    if (ready < 0)
      return -1;
    if (ready > 0)
      return recv(socket, out, static_cast<int>(size), 0);
  }
}

}  // namespace devtools
