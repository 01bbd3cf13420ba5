// Something dragged into a browser from outside: the drag handler may
// refuse it; otherwise the page gets the drag events with the data.

#ifndef KOVREL_FRAMEWORK_ENGINE_DRAG_INTO_PAGE_H_
#define KOVREL_FRAMEWORK_ENGINE_DRAG_INTO_PAGE_H_

#include <string>

#include "cdp/input.h"
#include "include/cef_drag_data.h"

namespace engine {

// The protocol's DragData for |data|. Windows paths of files become the
// host's paths, which the browser reads them from.
cdp::input::DragData ProtocolDragData(CefRefPtr<CefDragData> data,
                                      int allowed_ops);

// The host's path for a Windows path (as is when there is no host below).
std::string HostPath(const std::wstring& windows_path);

}  // namespace engine

#endif  // KOVREL_FRAMEWORK_ENGINE_DRAG_INTO_PAGE_H_
