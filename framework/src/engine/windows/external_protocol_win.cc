/*
 * Decides which URLs belong to an outside program and hands them to the shell once the client
 * agrees. IsExternalProtocolUrl takes the URL's scheme and rejects schemes the browser handles
 * itself or that are registered as custom schemes. HandleExternalProtocol, on the UI thread,
 * builds a read-only request for the client's request handler. It opens the URL only when
 * OnProtocolExecution allows it.
 */
#include "engine/windows/external_protocol_win.h"

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cctype>

#include "core/context.h"
#include "engine/browser/frame_tree.h"
#include "engine/browser/page_host.h"
#include "include/cef_request_handler.h"
#include "include/cef_resource_request_handler.h"
#include "resources/request_impl.h"

namespace engine {

namespace {

// Schemes the browser loads or refuses by itself.
const char* const kBrowserSchemes[] = {"http",
                                       "https",
                                       "ws",
                                       "wss",
                                       "file",
                                       "data",
                                       "about",
                                       "blob",
                                       "javascript",
                                       "chrome",
                                       "chrome-extension",
                                       "chrome-untrusted",
                                       "devtools",
                                       "filesystem",
                                       "view-source"};

// Returns the lower-cased scheme, or empty when there is no colon, the colon comes first, any
// character before it is not a letter, digit, '+', '-' or '.', or the first is not a letter. E.g.
// "Mailto:x" gives "mailto" and "1x:y" gives empty.
std::string SchemeOf(const std::string& url) {
  const size_t colon = url.find(':');
  if (colon == std::string::npos || colon == 0)
    return std::string();
  std::string scheme = url.substr(0, colon);
  for (char& c : scheme) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' &&
        c != '.') {
      return std::string();
    }
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return std::isalpha(static_cast<unsigned char>(scheme[0])) ? scheme
                                                             : std::string();
}

}  // namespace

bool IsExternalProtocolUrl(const std::string& url) {
  const std::string scheme = SchemeOf(url);
  if (scheme.empty())
    return false;
  for (const char* known : kBrowserSchemes) {
    if (scheme == known)
      return false;
  }
  // A scheme the application registered as custom is served inside the browser, so it is not
  // external.
  return !cef_core::FindCustomScheme(scheme, nullptr);
}

void HandleExternalProtocol(PageHost* host,
                            FrameTree* frames,
                            const std::string& frame_id,
                            const std::string& url) {
  // Runs later on the UI thread: |frame_id| and |url| are captured by value, while |host| and
  // |frames| are raw pointers that must still be live then.
  host->PostUi([host, frames, frame_id, url] {
    CefRefPtr<CefRequestHandler> request_handler = host->handlers().request();
    if (!request_handler)
      return;
    CefRefPtr<CefBrowser> browser = host->browser();
    CefRefPtr<FrameImpl> frame = frames->Find(frame_id);
    CefRefPtr<CefRequestImpl> request = new CefRequestImpl();
    request->SetURL(url);
    request->SetMethod("GET");
    // A frame id that no longer resolves is treated as the main frame, with an empty initiator.
    const bool main_frame = !frame || frame->IsMain();
    request->SetResourceType(main_frame ? RT_MAIN_FRAME : RT_SUB_FRAME);
    request->SetTransitionType(TT_LINK);
    const std::string initiator = frame ? frame->GetURL().ToString() : "";
    request->SetInitiator(initiator);
    request->SetReadOnly(true);
    bool disable_default = false;
    // The handler is asked as for a navigation (true) that is not a download (false); with no
    // handler returned, the URL is not opened.
    CefRefPtr<CefResourceRequestHandler> handler =
        request_handler->GetResourceRequestHandler(browser, frame.get(),
                                                   request.get(), true, false,
                                                   initiator, disable_default);
    if (!handler)
      return;
    bool allow = false;
    // allow starts false, so the URL opens only if the client sets it.
    handler->OnProtocolExecution(browser, frame.get(), request.get(), allow);
    if (!allow)
      return;
    const std::wstring wide = CefString(url).ToWString();
    // The shell reports failure by a value of 32 or less; nothing more can
    // be done about a protocol nobody registered.
    ::ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr,
                    SW_SHOWNORMAL);
  });
}

}  // namespace engine
