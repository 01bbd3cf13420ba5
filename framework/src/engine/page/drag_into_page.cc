#include "engine/page/drag_into_page.h"

#include <windows.h>

#include "include/cef_drag_handler.h"

namespace engine {

namespace {

// The page knows copy, link and move.
constexpr int kPageOperations =
    DRAG_OPERATION_COPY | DRAG_OPERATION_LINK | DRAG_OPERATION_MOVE;

}  // namespace

std::string HostPath(const std::wstring& windows_path) {
  // Only Wine has this; on Windows itself the path is the path.
  typedef char*(__cdecl * UnixName)(const wchar_t*);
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

cdp::input::DragData ProtocolDragData(CefRefPtr<CefDragData> data,
                                      int allowed_ops) {
  cdp::input::DragData result;
  if (data->IsLink()) {
    result.items.push_back({"text/uri-list", data->GetLinkURL().ToString(),
                            data->GetLinkTitle().ToString(), std::nullopt});
  }
  if (!data->GetFragmentText().empty()) {
    result.items.push_back({"text/plain", data->GetFragmentText().ToString(),
                            std::nullopt, std::nullopt});
  }
  if (!data->GetFragmentHtml().empty()) {
    result.items.push_back({"text/html", data->GetFragmentHtml().ToString(),
                            std::nullopt,
                            data->GetFragmentBaseURL().ToString()});
  }
  result.drag_operations_mask = allowed_ops & kPageOperations;
  std::vector<CefString> names;
  if (data->GetFileNames(names)) {
    std::vector<std::string> files;
    for (const CefString& name : names)
      files.push_back(HostPath(name.ToWString()));
    result.files = files;
  }
  return result;
}

}  // namespace engine
