/*
 * Turns a drag's data into the JSON the protocol takes for drag data. It makes one item for each
 * kind of content the drag carries, cuts the allowed operations down to those the page knows, and
 * adds the dragged files' paths as the host sees them. HostPath gives each file path: under Wine
 * it asks for the Unix name, and otherwise the Windows path is used as it is.
 */
#include "engine/drag_into_page.h"

#include <windows.h>

#include "include/cef_drag_handler.h"

namespace engine {

using devtools::Json;

namespace {

// The page knows copy, link and move.
constexpr int kPageOperations =
    DRAG_OPERATION_COPY | DRAG_OPERATION_LINK | DRAG_OPERATION_MOVE;

}  // namespace

std::string HostPath(const std::wstring& windows_path) {
  // Only Wine has this; on Windows itself the path is the path.
  typedef char*(__cdecl * UnixName)(const wchar_t*);
  // Looked up once, on the first call; when the export is missing it stays null, and every call
  // falls through to the plain conversion.
  static UnixName unix_name = reinterpret_cast<UnixName>(GetProcAddress(
      GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name"));
  if (unix_name) {
    if (char* name = unix_name(windows_path.c_str())) {
      std::string path = name;
      HeapFree(GetProcessHeap(), 0, name);
      return path;
    }
  }
  return CefString(windows_path).ToString();
}

Json ProtocolDragData(CefRefPtr<CefDragData> data, int allowed_ops) {
  Json items = Json::array();
  if (data->IsLink()) {
    items.push_back({{"mimeType", "text/uri-list"},
                     {"data", data->GetLinkURL().ToString()},
                     {"title", data->GetLinkTitle().ToString()}});
  }
  if (!data->GetFragmentText().empty()) {
    items.push_back({{"mimeType", "text/plain"},
                     {"data", data->GetFragmentText().ToString()}});
  }
  if (!data->GetFragmentHtml().empty()) {
    items.push_back({{"mimeType", "text/html"},
                     {"data", data->GetFragmentHtml().ToString()},
                     {"baseURL", data->GetFragmentBaseURL().ToString()}});
  }
  Json result = {{"items", items},
                 {"dragOperationsMask", allowed_ops & kPageOperations}};
  std::vector<CefString> names;
  // The files key appears only when the drag carries file names; otherwise it is absent, not an
  // empty list.
  if (data->GetFileNames(names)) {
    Json files = Json::array();
    for (const CefString& name : names)
      files.push_back(HostPath(name.ToWString()));
    result["files"] = files;
  }
  return result;
}

}  // namespace engine
