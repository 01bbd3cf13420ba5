// Reading a socket that another thread may need to abandon.

#ifndef KOVREL_FRAMEWORK_DEVTOOLS_SOCKET_WAIT_H_
#define KOVREL_FRAMEWORK_DEVTOOLS_SOCKET_WAIT_H_

#include <winsock2.h>

#include <atomic>
#include <cstddef>

namespace devtools {

// recv() of up to |size| bytes, giving up with -1 once |aborted| is set.
// Wine does not wake a blocked recv() when another thread shuts the socket
// down, so the wait is sliced to notice |aborted|.
int RecvUnlessAborted(SOCKET socket,
                      const std::atomic<bool>& aborted,
                      char* out,
                      size_t size);

}  // namespace devtools

#endif  // KOVREL_FRAMEWORK_DEVTOOLS_SOCKET_WAIT_H_
