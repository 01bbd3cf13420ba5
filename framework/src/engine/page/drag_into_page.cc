/*
 * Converts drag data in both directions between the framework's CefDragData and the protocol's
 * DragData, and finds out what a drop would do by running a watcher script in the page.
 * InstallDropWatcher and AskDropOperation send the same expression. The first run in a document
 * registers capture-phase dragenter and dragover listeners that keep the last event. Each later
 * run reads what that event's handlers decided and maps it through OperationFromDropEffect. File
 * paths going into the page pass through HostPath, which under Wine turns Windows paths into the
 * host's Unix paths.
 */
#include "engine/page/drag_into_page.h"

#include <windows.h>

#include "cdp/runtime.h"
#include "include/cef_drag_handler.h"

namespace engine {

namespace {

// The page knows copy, link and move.
constexpr int kPageOperations =
    DRAG_OPERATION_COPY | DRAG_OPERATION_LINK | DRAG_OPERATION_MOVE;

// Watches drag events from the window's capture phase, so a page that stops
// their propagation is seen too; what its handlers decided is read after
// they ran. Without a handler taking the drop, only editable text takes it.
const char kDropWatcherScript[] = R"JS((function() {
  var w = window.__kovrelDropWatch;
  if (!w) {
    w = window.__kovrelDropWatch = {event: null};
    var note = function(e) { w.event = e; };
    addEventListener('dragenter', note, true);
    addEventListener('dragover', note, true);
  }
  var e = w.event;
  if (!e)
    return 'none';
  if (e.defaultPrevented)
    return e.dataTransfer ? e.dataTransfer.dropEffect : 'none';
  var t = e.target;
  var editable = t && (t.isContentEditable ||
      ((t.tagName == 'INPUT' || t.tagName == 'TEXTAREA') && !t.disabled &&
       !t.readOnly));
  return editable ? 'copy' : 'none';
})())JS";

// The expression is evaluated by value so the answer comes back as a plain string. It is evaluated
// silently so that an exception thrown in the page is not reported.
cdp::runtime::Evaluate DropWatcher() {
  cdp::runtime::Evaluate evaluate;
  evaluate.expression = kDropWatcherScript;
  evaluate.return_by_value = true;
  evaluate.silent = true;
  return evaluate;
}

}  // namespace

// Items of any MIME type other than the three below are dropped.
CefRefPtr<CefDragData> DragDataFromProtocol(const cdp::input::DragData& data) {
  CefRefPtr<CefDragData> result = CefDragData::Create();
  for (const cdp::input::DragDataItem& item : data.items) {
    if (item.mime_type == "text/uri-list") {
      // A list may name several; the framework's drag has one link.
      std::string url = item.data.substr(0, item.data.find_first_of("\r\n"));
      result->SetLinkURL(url);
      result->SetLinkTitle(item.title.value_or(std::string()));
    } else if (item.mime_type == "text/plain") {
      result->SetFragmentText(item.data);
    } else if (item.mime_type == "text/html") {
      result->SetFragmentHtml(item.data);
      result->SetFragmentBaseURL(item.base_url.value_or(std::string()));
    }
  }
  if (data.files) {
    for (const std::string& file : *data.files) {
      // With no separator, find_last_of gives npos and npos + 1 wraps to 0, so a bare name is kept
      // whole; "C:\dir\a.txt" gives "a.txt".
      std::string name = file.substr(file.find_last_of("/\\") + 1);
      result->AddFile(file, name);
    }
  }
  return result;
}

// The first evaluation in a document registers the listeners; its answer is not needed here.
void InstallDropWatcher(cdp::Session& session) {
  session.Send(DropWatcher());
}

// Evaluates the watcher again: it installs the listeners if this document lacks them and returns
// the effect the last dragenter or dragover left. A failed evaluation or a non-string result
// leaves |answer| uncalled.
void AskDropOperation(cdp::Session& session, std::function<void(int)> answer) {
  session.Send(DropWatcher(),
               [answer](const cdp::Response<cdp::runtime::EvaluateResult>& r) {
                 if (r.ok && r.result.result.value_is_string)
                   answer(OperationFromDropEffect(r.result.result.value));
               });
}

// Any other string, including the script's 'none', maps to DRAG_OPERATION_NONE.
int OperationFromDropEffect(const std::string& effect) {
  if (effect == "copy")
    return DRAG_OPERATION_COPY;
  if (effect == "link")
    return DRAG_OPERATION_LINK;
  if (effect == "move")
    return DRAG_OPERATION_MOVE;
  return DRAG_OPERATION_NONE;
}

// The lookup runs once and the function-local static keeps its result, which is null off Wine. The
// returned buffer comes from the process heap, so it is copied into a string before HeapFree. With
// no Wine, or no Unix name for the path, the wide path is converted to UTF-8 as is.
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

// Items are added in a fixed order: link, plain text, then markup, with empty text or markup left
// out. Files are listed only when GetFileNames reports some.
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
  // Operations the page does not know are masked out; COPY|MOVE|GENERIC keeps COPY|MOVE.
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
