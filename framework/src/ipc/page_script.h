// The script the engine puts at the start of every document of a browser
// that has a renderer process. "%SETTINGS%" is replaced by a JSON object:
// {"exceptions": bool} (report uncaught exceptions).

#ifndef KOVREL_FRAMEWORK_IPC_PAGE_SCRIPT_H_
#define KOVREL_FRAMEWORK_IPC_PAGE_SCRIPT_H_

namespace ipc {

extern const char kPageScript[];

// Path of the requests that carry the page's native calls.
constexpr char kNativePath[] = "/__kovrel_native__";

// The protocol binding that carries the page's queries and cancellations:
// they need no answer, so they go out as events instead of requests.
constexpr char kQueryBinding[] = "__kovrelQuery";

}  // namespace ipc

#endif  // KOVREL_FRAMEWORK_IPC_PAGE_SCRIPT_H_
