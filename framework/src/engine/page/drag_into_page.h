// Something dragged into a browser from outside: the drag handler may
// refuse it; otherwise the page gets the drag events with the data.

#ifndef KOVREL_FRAMEWORK_ENGINE_DRAG_INTO_PAGE_H_
#define KOVREL_FRAMEWORK_ENGINE_DRAG_INTO_PAGE_H_

#include <functional>
#include <string>

#include "cdp/input.h"
#include "cdp/session.h"
#include "include/cef_drag_data.h"

namespace engine {

// The protocol's DragData for |data|. Windows paths of files become the
// host's paths, which the browser reads them from.
cdp::input::DragData ProtocolDragData(CefRefPtr<CefDragData> data,
                                      int allowed_ops);

// The framework's drag data for what the page started dragging (text,
// link, markup; files as the host names them).
CefRefPtr<CefDragData> DragDataFromProtocol(const cdp::input::DragData& data);

// The protocol does not say what the page did with a drag over it, so the
// page is watched: InstallDropWatcher before the drag enters, then
// AskDropOperation after each move hands |answer| the framework's
// operation (DRAG_OPERATION_COPY, _LINK, _MOVE or _NONE) a drop there
// would be. |answer| runs on the connection's thread, and not at all when
// the page cannot tell.
void InstallDropWatcher(cdp::Session& session);
void AskDropOperation(cdp::Session& session, std::function<void(int)> answer);
// The operation a drop effect of the page ("copy", "link", "move") names.
int OperationFromDropEffect(const std::string& effect);

// The host's path for a Windows path (as is when there is no host below).
std::string HostPath(const std::wstring& windows_path);

}  // namespace engine

#endif  // KOVREL_FRAMEWORK_ENGINE_DRAG_INTO_PAGE_H_
