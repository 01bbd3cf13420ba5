#ifndef KOVREL_BROWSER_TEST_RUNNER_H_
#define KOVREL_BROWSER_TEST_RUNNER_H_

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "include/cef_base.h"
#include "include/cef_response.h"
#include "include/wrapper/cef_message_router.h"
#include "tests/kovrel/resources/resource.h"

class CefBrowser;
class CefFrame;
class CefRequest;
class CefResourceManager;
class CefResponseFilter;
class CefStreamReader;

namespace client {
namespace test_runner {

// Menu command identifiers handled by RunCommand, numbered by the resource
// header so that the window menu and the runner cannot drift apart.
enum CommandId {
  kGetSource = ID_GET_SOURCE,
  kGetText = ID_GET_TEXT,
  kHome = ID_HOME,
  kPluginInfo = ID_PLUGIN_INFO,
  kNewWindow = ID_NEW_WINDOW,
  kPopupWindow = ID_POPUP_WINDOW,
  kPrint = ID_PRINT,
  kRequest = ID_REQUEST,
  kTracingBegin = ID_TRACING_BEGIN,
  kTracingEnd = ID_TRACING_END,
  kZoomIn = ID_ZOOM_IN,
  kZoomOut = ID_ZOOM_OUT,
  kZoomReset = ID_ZOOM_RESET,
  kOsrFps = ID_OSR_FPS,
  kOsrDsf = ID_OSR_DSF,
  kPrintToPdf = ID_EXPORT_PDF,
  kMuteAudio = ID_MUTE_AUDIO,
  kUnmuteAudio = ID_UNMUTE_AUDIO,
};

// The query handlers of one client handler, owned, in the order they are
// offered queries.
typedef std::vector<std::unique_ptr<CefMessageRouterBrowserSide::Handler>>
    MessageHandlerSet;

// Page name -> page text of the string pages under the test origin.
typedef std::map<std::string, std::string> StringResourceMap;

// Runs menu command |id| for |browser|. Unknown ids and a null browser do
// nothing. Main thread.
void RunCommand(CefRefPtr<CefBrowser> browser, int id);

// Tells the user |message| in a message box owned by the browser's
// top-level window (for an extension browser, the active browser's). Safe
// to call on any thread: the box is shown from the main thread.
void ShowAlert(CefRefPtr<CefBrowser> browser, const std::string& message);

// A "data:" URL carrying |data| base64-encoded.
std::string MakeDataUri(const std::string& data, const std::string& mime_type);

// The framework's name of a network error code, or "UNKNOWN".
std::string ErrorCodeName(int code);

// Stores |page_text| as |page_name| in the browser's client and loads it
// from the test origin.
void ShowStringPage(CefRefPtr<CefBrowser> browser,
                    const std::string& page_name,
                    const std::string& page_text);

// Configures |resource_manager| for the test origin: the request dump page
// and the string pages read from |string_resource_map|, which must outlive
// the manager. Any thread; the work happens on the IO thread.
void SetupTestResources(CefRefPtr<CefResourceManager> resource_manager,
                        StringResourceMap* string_resource_map);

// URL filter of the test origin: a last path segment without a dot gets
// ".html", ahead of any query or fragment. Other URLs are returned as they
// are.
std::string AddHtmlExtension(const std::string& url);

// Fills |handlers| with the query handlers every client handler uses.
void CreateQueryHandlers(MessageHandlerSet& handlers);

// True when |url| is on the test origin or localhost and its path begins
// with |path|.
bool IsTestUrl(const std::string& url, const std::string& path);

// True when |origin| (an Origin header) is the test origin or the local
// host on any port, the pages allowed to read test-origin answers from
// script. A name that merely begins like them is another site.
bool IsTestOrigin(const std::string& origin);

// Plain-text description of |request|: URL, method, headers, upload body.
std::string DescribeRequest(CefRefPtr<CefRequest> request);

// The HTML page describing |request|, with the access-control headers a
// test-origin caller needs added to |response_headers|.
CefRefPtr<CefStreamReader> RequestDumpPage(
    CefRefPtr<CefRequest> request,
    CefResponse::HeaderMap& response_headers);

// The response filter for a resource load, or null for none.
CefRefPtr<CefResponseFilter> GetResponseFilter(CefRefPtr<CefBrowser> browser,
                                               CefRefPtr<CefFrame> frame,
                                               CefRefPtr<CefRequest> request,
                                               CefRefPtr<CefResponse> response);

// Registers the handler factory of the content scheme. Call once in the
// browser process after the framework is initialised and before the first
// window is created.
void RegisterSchemes();

}  // namespace test_runner
}  // namespace client

#endif  // KOVREL_BROWSER_TEST_RUNNER_H_
