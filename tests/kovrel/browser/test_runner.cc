/*
 * Carries out the test client's menu commands and builds the pages and resources they show.
 * Browser-host work is reposted to the framework UI thread, and alerts and root-window lookups are
 * reposted to the main message loop, so any command may start on either thread. Generated text
 * such as page source goes two ways: ShowStringPage stores it in the browser's ClientHandler and
 * loads it from the test origin, and StringPageProvider serves it back from that map on the IO
 * thread. SetupTestResources installs the URL filter and the providers in order, so a generated
 * page is matched before the diagnostic pages.
 */
#include "tests/kovrel/browser/test_runner.h"

#include <windows.h>

#include <cctype>
#include <set>
#include <sstream>

#include "include/base/cef_bind.h"
#include "include/base/cef_logging.h"
#include "include/cef_browser.h"
#include "include/cef_command_line.h"
#include "include/cef_parser.h"
#include "include/cef_pdf_print_callback.h"
#include "include/cef_stream.h"
#include "include/cef_trace.h"
#include "include/wrapper/cef_closure_task.h"
#include "include/wrapper/cef_helpers.h"
#include "include/wrapper/cef_resource_manager.h"
#include "include/wrapper/cef_stream_resource_handler.h"
#include "tests/kovrel/browser/binding_query_handler.h"
#include "tests/kovrel/browser/client_handler.h"
#include "tests/kovrel/browser/client_switches.h"
#include "tests/kovrel/browser/dialogs_query_handler.h"
#include "tests/kovrel/browser/drm_query_handler.h"
#include "tests/kovrel/browser/folder_analysis_handler.h"
#include "tests/kovrel/browser/main_context.h"
#include "tests/kovrel/browser/main_message_loop.h"
#include "tests/kovrel/browser/media_router_query_handler.h"
#include "tests/kovrel/browser/preferences_query_handler.h"
#include "tests/kovrel/browser/prompt_query_handler.h"
#include "tests/kovrel/browser/response_filters.h"
#include "tests/kovrel/browser/root_window_manager.h"
#include "tests/kovrel/browser/scheme_handler.h"
#include "tests/kovrel/browser/server_query_handler.h"
#include "tests/kovrel/browser/test_pages.h"
#include "tests/kovrel/browser/urlrequest_query_handler.h"

namespace client {
namespace test_runner {

namespace {

// The prefix of all generated and diagnostic pages. sizeof(kTestOrigin) - 1 is its length without
// the terminator, which is 13.
const char kTestOrigin[] = "http://tests/";
const char kHomeUrl[] = "kovrel://index.html";
const char kDefaultPopupUrl[] = "https://www.example.com/";
// RequestDumpProvider matches the full URL kTestOrigin + this name exactly.
const char kRequestDumpPage[] = "request.html";
// These three names are the only pages StringPageProvider answers. A name with no stored text is
// served as kNoDataPage.
const char kGetSourcePage[] = "get_source.html";
const char kGetTextPage[] = "get_text.html";
const char kPluginInfoPage[] = "plugin_info.html";
const char kNoDataPage[] = "<html><body>No data available</body></html>";

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// After each replacement the search resumes past the inserted text, so that text is never scanned
// again. For example, replacing "&" with "&amp;" in "a&b" finds position 1 and resumes at 1 + 5 =
// 6. Without the advance, the "&" inside "&amp;" would be replaced again and again.
std::string ReplaceAll(std::string text,
                       const std::string& from,
                       const std::string& to) {
  size_t pos = 0;
  while ((pos = text.find(from, pos)) != std::string::npos) {
    text.replace(pos, from.size(), to);
    pos += to.size();
  }
  return text;
}

// Shows a page's source or text as a string page.
class PageTextVisitor : public CefStringVisitor {
 public:
  PageTextVisitor(CefRefPtr<CefBrowser> browser,
                  const std::string& page_name,
                  const std::string& label)
      : browser_(browser), page_name_(page_name), label_(label) {}

  // The '<' and '>' characters are turned into entities before the text is put inside pre. The
  // page is then stored and loaded under page_name_ through ShowStringPage.
  void Visit(const CefString& string) override {
    std::string text = string.ToString();
    text = ReplaceAll(text, "<", "&lt;");
    text = ReplaceAll(text, ">", "&gt;");
    ShowStringPage(browser_, page_name_,
                   "<html><body bgcolor=\"white\">" + label_ + ":<pre>" + text +
                       "</pre></body></html>");
  }

 private:
  CefRefPtr<CefBrowser> browser_;
  const std::string page_name_;
  const std::string label_;
  IMPLEMENT_REFCOUNTING(PageTextVisitor);
  DISALLOW_COPY_AND_ASSIGN(PageTextVisitor);
};

// The proposed place of a file the user saves: the documents folder, or
// the bare name when that is unknown.
std::string DefaultSavePath(const std::string& file_name) {
  MainContext* context = MainContext::Get();
  const std::string path =
      context ? context->GetDownloadPath(file_name) : std::string();
  return path.empty() ? file_name : path;
}

// Holds the whole PDF export. It is first the file dialog's callback, then it passes itself to
// PrintToPDF as the print callback. Reference counting keeps it alive until both callbacks have
// run.
class PdfExportClient : public CefRunFileDialogCallback,
                        public CefPdfPrintCallback {
 public:
  explicit PdfExportClient(CefRefPtr<CefBrowser> browser) : browser_(browser) {}

  void OnFileDialogDismissed(
      int selected_accept_filter,
      const std::vector<CefString>& file_paths) override {
    // When no path was chosen, nothing is printed and no alert is shown.
    if (file_paths.empty())
      return;
    CefPdfPrintSettings settings;
    settings.header_footer_enabled = 1;
    // The page header and footer show the main frame's current URL.
    settings.header_footer_url = browser_->GetMainFrame()->GetURL();
    // Only the first chosen path is used.
    browser_->GetHost()->PrintToPDF(file_paths[0], settings, this);
  }

  void OnPdfPrintFinished(const CefString& path, bool ok) override {
    ShowAlert(browser_, "File \"" + path.ToString() + "\" " +
                            (ok ? "saved successfully." : "failed to save."));
  }

 private:
  CefRefPtr<CefBrowser> browser_;
  IMPLEMENT_REFCOUNTING(PdfExportClient);
  DISALLOW_COPY_AND_ASSIGN(PdfExportClient);
};

// Same two-stage flow as PdfExportClient. Here, dismissing the dialog is what ends the running
// trace.
class TraceSaveClient : public CefRunFileDialogCallback,
                        public CefEndTracingCallback {
 public:
  explicit TraceSaveClient(CefRefPtr<CefBrowser> browser) : browser_(browser) {}

  void OnFileDialogDismissed(
      int selected_accept_filter,
      const std::vector<CefString>& file_paths) override {
    if (file_paths.empty()) {
      // Cancelled: the recorded trace is thrown away.
      CefEndTracing(CefString(), nullptr);
      return;
    }
    // A false return means tracing could not be ended into the file, and OnEndTracingComplete will
    // not run. The alert reports this.
    if (!CefEndTracing(file_paths[0], this)) {
      ShowAlert(browser_, "File \"" + file_paths[0].ToString() +
                              "\" failed to save: no trace is being recorded.");
    }
  }

  void OnEndTracingComplete(const CefString& tracing_file) override {
    ShowAlert(browser_,
              "File \"" + tracing_file.ToString() + "\" saved successfully.");
  }

 private:
  CefRefPtr<CefBrowser> browser_;
  IMPLEMENT_REFCOUNTING(TraceSaveClient);
  DISALLOW_COPY_AND_ASSIGN(TraceSaveClient);
};

// OR-ing two enum values yields an int, so the callers cast the result back to
// cef_file_dialog_mode_t.
const int kSaveWithOverwritePrompt =
    FILE_DIALOG_SAVE | FILE_DIALOG_OVERWRITEPROMPT_FLAG;

// Reposts itself to the UI thread when called elsewhere. It proposes output.pdf in the download
// path, limited to the .pdf filter.
void ExportPdf(CefRefPtr<CefBrowser> browser) {
  if (!CefCurrentlyOn(TID_UI)) {
    CefPostTask(TID_UI, base::Bind(&ExportPdf, browser));
    return;
  }
  std::vector<CefString> accept_filters;
  accept_filters.push_back(".pdf");
  browser->GetHost()->RunFileDialog(
      static_cast<cef_file_dialog_mode_t>(kSaveWithOverwritePrompt),
      CefString(), DefaultSavePath("output.pdf"), accept_filters, 0,
      new PdfExportClient(browser));
}

void BeginTracing(CefRefPtr<CefBrowser> browser) {
  if (!CefCurrentlyOn(TID_UI)) {
    CefPostTask(TID_UI, base::Bind(&BeginTracing, browser));
    return;
  }
  // An empty category string and a null callback are passed. Failure is reported only through the
  // alert.
  if (!CefBeginTracing(CefString(), nullptr))
    ShowAlert(browser, "Tracing could not be started.");
}

void EndTracing(CefRefPtr<CefBrowser> browser) {
  if (!CefCurrentlyOn(TID_UI)) {
    CefPostTask(TID_UI, base::Bind(&EndTracing, browser));
    return;
  }
  // Tracing goes on while this dialog is open. It ends only when the dialog is dismissed, through
  // TraceSaveClient, which ends it whether or not a file is chosen.
  browser->GetHost()->RunFileDialog(
      static_cast<cef_file_dialog_mode_t>(kSaveWithOverwritePrompt),
      CefString(), DefaultSavePath("trace.txt"), std::vector<CefString>(), 0,
      new TraceSaveClient(browser));
}

// The change is relative. Reading and writing happen together on the UI thread, so each step
// builds on the level just read. For example, level 0.5 with delta -0.5 gives 0.
void ChangeZoom(CefRefPtr<CefBrowser> browser, double delta) {
  if (!CefCurrentlyOn(TID_UI)) {
    CefPostTask(TID_UI, base::Bind(&ChangeZoom, browser, delta));
    return;
  }
  browser->GetHost()->SetZoomLevel(browser->GetHost()->GetZoomLevel() + delta);
}

void ShowPrompt(CefRefPtr<CefBrowser> browser,
                const std::string& type,
                const std::string& label,
                const std::string& default_value) {
  CefRefPtr<CefFrame> frame = browser->GetMainFrame();
  // The prompt script from PromptScript runs in the main frame, with that frame's URL given as its
  // source.
  frame->ExecuteJavaScript(PromptScript(type, label, default_value),
                           frame->GetURL(), 0);
}

void PromptFrameRate(CefRefPtr<CefBrowser> browser) {
  if (!CefCurrentlyOn(TID_UI)) {
    CefPostTask(TID_UI, base::Bind(&PromptFrameRate, browser));
    return;
  }
  // The current windowless frame rate becomes the prompt's default value.
  ShowPrompt(browser, "FPS", "Enter FPS",
             std::to_string(browser->GetHost()->GetWindowlessFrameRate()));
}

void PromptDeviceScaleFactor(CefRefPtr<CefBrowser> browser) {
  MainMessageLoop* loop = MainMessageLoop::Get();
  // This runs on the main message loop's thread instead of the UI thread, because it needs the
  // root window. Without a loop it runs on the calling thread.
  if (loop && !loop->RunsTasksOnCurrentThread()) {
    loop->PostClosure(base::Bind(&PromptDeviceScaleFactor, browser));
    return;
  }
  CefRefPtr<RootWindow> root_window =
      RootWindow::GetForBrowser(browser->GetIdentifier());
  // A browser with no root window gets no prompt.
  if (!root_window)
    return;
  std::ostringstream value;
  value << root_window->GetDeviceScaleFactor();
  ShowPrompt(browser, "DSF", "Enter Device Scale Factor", value.str());
}

void RunRequestTest(CefRefPtr<CefBrowser> browser) {
  CefRefPtr<CefFrame> frame = browser->GetMainFrame();
  // The request targets kTestOrigin, so the main frame must already be on it. The load is then
  // same-origin and the added header is allowed.
  if (!StartsWith(frame->GetURL().ToString(), kTestOrigin)) {
    ShowAlert(browser,
              "Please first navigate to a http://tests/ URL. For example, "
              "first load Tests > Other Tests.");
    return;
  }
  CefRefPtr<CefRequest> request = CefRequest::Create();
  request->SetURL(std::string(kTestOrigin) + "request");

  const std::string body = "arg1=val1&arg2=val2";
  CefRefPtr<CefPostDataElement> element = CefPostDataElement::Create();
  // The body is the 19 bytes of the form string, sent as one bytes element.
  element->SetToBytes(body.size(), body.data());
  CefRefPtr<CefPostData> post_data = CefPostData::Create();
  post_data->AddElement(element);
  request->SetPostData(post_data);

  CefRequest::HeaderMap headers;
  headers.insert(std::make_pair("X-My-Header", "My Header Value"));
  request->SetHeaderMap(headers);

  frame->LoadRequest(request);
}

void OpenNewWindow(CefRefPtr<CefBrowser> browser) {
  MainContext* context = MainContext::Get();
  RootWindowManager* manager =
      context ? context->GetRootWindowManager() : nullptr;
  if (!manager)
    return;
  std::unique_ptr<RootWindowConfig> config(new RootWindowConfig());
  config->with_controls = true;
  // The new window uses off-screen rendering exactly when the current browser does.
  config->with_osr = browser->GetHost()->IsWindowRenderingDisabled();
  // Ownership of the config passes to the manager.
  manager->CreateRootWindow(std::move(config));
}

void OpenPopup(CefRefPtr<CefBrowser> browser) {
  CefRefPtr<CefCommandLine> command_line =
      CefCommandLine::GetGlobalCommandLine();
  // The --popup-url switch, when present, overrides the default address.
  std::string url = kDefaultPopupUrl;
  if (command_line->HasSwitch(switches::kPopupUrl))
    url = command_line->GetSwitchValue(switches::kPopupUrl).ToString();
  // The address is placed in a script string; keep it from ending it.
  std::string escaped;
  for (char c : url) {
    // Each backslash and single quote gets a backslash in front. For example, it's becomes it\'s,
    // which stays inside the quoted argument of window.open.
    if (c == '\\' || c == '\'')
      escaped += '\\';
    escaped += c;
  }
  // Opening the popup from script sends it through the page's own popup path.
  browser->GetMainFrame()->ExecuteJavaScript("window.open('" + escaped + "');",
                                             "about:blank", 0);
}

// Shown on the main thread: a message box is modal to its owner window,
// which belongs to that thread.
void ShowAlertOnMainThread(CefRefPtr<CefBrowser> browser,
                           const std::string& message) {
  HWND owner = nullptr;
  if (browser && browser->GetHost()) {
    HWND window = browser->GetHost()->GetWindowHandle();
    // The owner is the top-level ancestor of the browser window. It is null when there is no
    // browser or window, and then the box has no owner.
    owner = window ? GetAncestor(window, GA_ROOT) : nullptr;
  }
  MessageBoxW(owner, CefString(message).ToWString().c_str(), L"Kovrel",
              MB_OK | MB_ICONINFORMATION);
}

// The engine offers no plug-in list, and current engines run no plug-ins;
// the user is told instead of being shown an empty list.
void ShowPluginInfo(CefRefPtr<CefBrowser> browser) {
  LOG(WARNING) << "Plug-in information is not available from this browser "
                  "engine.";
  ShowAlert(browser, "Plug-in information is not available.");
}

// Answers only the one URL given at construction with a description of the incoming request. The
// URL is the filtered one, so a query string makes it miss.
class RequestDumpProvider : public CefResourceManager::Provider {
 public:
  explicit RequestDumpProvider(const std::string& url) : url_(url) {}

  bool OnRequest(scoped_refptr<CefResourceManager::Request> request) override {
    CEF_REQUIRE_IO_THREAD();
    if (request->url() != url_)
      return false;
    CefResponse::HeaderMap response_headers;
    CefRefPtr<CefStreamReader> stream =
        RequestDumpPage(request->request(), response_headers);
    request->Continue(new CefStreamResourceHandler(200, "OK", "text/html",
                                                   response_headers, stream));
    return true;
  }

 private:
  const std::string url_;
  DISALLOW_COPY_AND_ASSIGN(RequestDumpProvider);
};

// Serves the generated string pages named in pages_ from string_resource_map_. It reads the map on
// the IO thread; the map is not owned, and the caller of SetupTestResources keeps it alive.
class StringPageProvider : public CefResourceManager::Provider {
 public:
  StringPageProvider(const std::set<std::string>& pages,
                     StringResourceMap* string_resource_map)
      : pages_(pages), string_resource_map_(string_resource_map) {}

  bool OnRequest(scoped_refptr<CefResourceManager::Request> request) override {
    CEF_REQUIRE_IO_THREAD();
    const std::string& url = request->url();
    if (!StartsWith(url, kTestOrigin))
      return false;
    const std::string page_name = url.substr(sizeof(kTestOrigin) - 1);
    if (pages_.find(page_name) == pages_.end())
      return false;

    auto it = string_resource_map_->find(page_name);
    const std::string text =
        it != string_resource_map_->end() ? it->second : kNoDataPage;
    request->Continue(new CefStreamResourceHandler(
        200, "OK", "text/html", CefResponse::HeaderMap(),
        CefStreamReader::CreateForData(const_cast<char*>(text.data()),
                                       text.size())));
    return true;
  }

 private:
  const std::set<std::string> pages_;
  StringResourceMap* string_resource_map_;
  DISALLOW_COPY_AND_ASSIGN(StringPageProvider);
};

}  // namespace

// Commands that touch the browser host go through helpers that repost to the UI thread when
// needed. Print, zoom reset and mute call the host directly. Unknown ids fall through to default
// and do nothing.
void RunCommand(CefRefPtr<CefBrowser> browser, int id) {
  if (!browser)
    return;
  switch (id) {
    case kGetSource:
      browser->GetMainFrame()->GetSource(
          new PageTextVisitor(browser, kGetSourcePage, "Source"));
      break;
    case kGetText:
      browser->GetMainFrame()->GetText(
          new PageTextVisitor(browser, kGetTextPage, "Text"));
      break;
    case kHome:
      // This loads the kovrel: index page through the custom scheme, not through the test origin.
      browser->GetMainFrame()->LoadURL(kHomeUrl);
      break;
    case kPluginInfo:
      ShowPluginInfo(browser);
      break;
    case kNewWindow:
      OpenNewWindow(browser);
      break;
    case kPopupWindow:
      OpenPopup(browser);
      break;
    case kPrint:
      browser->GetHost()->Print();
      break;
    case kRequest:
      RunRequestTest(browser);
      break;
    case kTracingBegin:
      BeginTracing(browser);
      break;
    case kTracingEnd:
      EndTracing(browser);
      break;
    case kZoomIn:
      // Zoom moves in steps of 0.5 levels, and kZoomReset returns to level 0.0.
      ChangeZoom(browser, 0.5);
      break;
    case kZoomOut:
      ChangeZoom(browser, -0.5);
      break;
    case kZoomReset:
      browser->GetHost()->SetZoomLevel(0.0);
      break;
    case kOsrFps:
      PromptFrameRate(browser);
      break;
    case kOsrDsf:
      PromptDeviceScaleFactor(browser);
      break;
    case kPrintToPdf:
      ExportPdf(browser);
      break;
    case kMuteAudio:
      browser->GetHost()->SetAudioMuted(true);
      break;
    case kUnmuteAudio:
      browser->GetHost()->SetAudioMuted(false);
      break;
    default:
      break;
  }
}

void ShowAlert(CefRefPtr<CefBrowser> browser, const std::string& message) {
  // An extension browser is swapped for the active browser. If there is none, the message is
  // dropped with no box shown.
  if (browser && browser->GetHost() && browser->GetHost()->GetExtension()) {
    // Extension windows are transient; the message belongs to the window
    // the user works in.
    MainContext* context = MainContext::Get();
    RootWindowManager* manager =
        context ? context->GetRootWindowManager() : nullptr;
    browser = manager ? manager->GetActiveBrowser() : nullptr;
    if (!browser)
      return;
  }
  MainMessageLoop* loop = MainMessageLoop::Get();
  // Off the main thread, the box is posted to the main loop together with the browser and a copy
  // of the message. With no loop, it is shown on the calling thread.
  if (loop && !loop->RunsTasksOnCurrentThread()) {
    loop->PostClosure(base::Bind(&ShowAlertOnMainThread, browser, message));
    return;
  }
  ShowAlertOnMainThread(browser, message);
}

void ShowStringPage(CefRefPtr<CefBrowser> browser,
                    const std::string& page_name,
                    const std::string& page_text) {
  CefRefPtr<CefClient> client = browser->GetHost()->GetClient();
  // The browser's client must be a ClientHandler. The static_cast does not check this.
  ClientHandler* handler = static_cast<ClientHandler*>(client.get());
  // The text is stored before the load, so StringPageProvider finds it when the request arrives.
  handler->SetStringResource(page_name, page_text);
  browser->GetMainFrame()->LoadURL(kTestOrigin + page_name);
}

void SetupTestResources(CefRefPtr<CefResourceManager> resource_manager,
                        StringResourceMap* string_resource_map) {
  if (!CefCurrentlyOn(TID_IO)) {
    CefPostTask(TID_IO, base::Bind(&SetupTestResources, resource_manager,
                                   string_resource_map));
    return;
  }
  // The filter rewrites every URL before any provider sees it. This is why providers match names
  // ending in ".html".
  resource_manager->SetUrlFilter(base::Bind(&AddHtmlExtension));
  // Providers with lower order values are asked first, and those with equal values in the order
  // added. So the request dump (0) and the string pages (0) come before the diagnostic pages
  // (100).
  resource_manager->AddProvider(
      new RequestDumpProvider(std::string(kTestOrigin) + kRequestDumpPage), 0,
      std::string());
  std::set<std::string> pages = {kGetSourcePage, kGetTextPage, kPluginInfoPage};
  resource_manager->AddProvider(
      new StringPageProvider(pages, string_resource_map), 0, std::string());
  // The diagnostic pages, after the generated ones.
  resource_manager->AddProvider(test_pages::CreateTestPageProvider(kTestOrigin),
                                100, std::string());
}

void CreateQueryHandlers(MessageHandlerSet& handlers) {
  // The handlers are offered queries in this order.
  handlers.emplace_back(new PromptQueryHandler());
  handlers.emplace_back(new BindingQueryHandler());
  handlers.emplace_back(new DialogsQueryHandler());
  handlers.emplace_back(new DrmQueryHandler());
  handlers.emplace_back(new MediaRouterQueryHandler());
  handlers.emplace_back(new PreferencesQueryHandler());
  handlers.emplace_back(new ServerQueryHandler());
  handlers.emplace_back(new UrlRequestQueryHandler());
  MainContext* context = MainContext::Get();
  handlers.emplace_back(
      new FolderAnalysisHandler(context && context->UseViews()));
}

CefRefPtr<CefStreamReader> RequestDumpPage(
    CefRefPtr<CefRequest> request,
    CefResponse::HeaderMap& response_headers) {
  CefRequest::HeaderMap request_headers;
  request->GetHeaderMap(request_headers);
  std::string origin;
  for (const auto& header : request_headers) {
    std::string name = header.first.ToString();
    // The header name is lowercased so that "Origin" and "ORIGIN" both match. The first such
    // header wins. With none, origin stays empty, IsTestOrigin rejects it, and no CORS headers are
    // added.
    for (char& c : name)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name == "origin") {
      origin = header.second.ToString();
      break;
    }
  }
  // Only a test or localhost origin gets CORS headers allowing it to read this page, including the
  // custom header name.
  if (IsTestOrigin(origin)) {
    response_headers.insert(
        std::make_pair("Access-Control-Allow-Origin", origin));
    response_headers.insert(
        std::make_pair("Access-Control-Allow-Headers", "My-Custom-Header"));
  }
  // What the request carries is shown as text: a posted form must not put
  // markup or script into a page of the test origin.
  std::string text = DescribeRequest(request);
  // The '&' is replaced first. Otherwise the '&' of the "&lt;" just produced would become
  // "&amp;lt;".
  text = ReplaceAll(text, "&", "&amp;");
  text = ReplaceAll(text, "<", "&lt;");
  text = ReplaceAll(text, ">", "&gt;");
  const std::string page =
      "<html><body bgcolor=\"white\"><pre>" + text + "</pre></body></html>";
  return CefStreamReader::CreateForData(const_cast<char*>(page.data()),
                                        page.size());
}

CefRefPtr<CefResponseFilter> GetResponseFilter(
    CefRefPtr<CefBrowser> browser,
    CefRefPtr<CefFrame> frame,
    CefRefPtr<CefRequest> request,
    CefRefPtr<CefResponse> response) {
  CefRefPtr<CefCommandLine> command_line =
      CefCommandLine::GetGlobalCommandLine();
  // The filter URL is empty when there is no command line or no --filter-url switch. The browser,
  // frame and response are not consulted.
  const std::string filter_url =
      command_line
          ? command_line->GetSwitchValue(switches::kFilterUrl).ToString()
          : std::string();
  return response_filters::FilterFor(request->GetURL(), filter_url);
}

void RegisterSchemes() {
  scheme_handler::RegisterSchemeHandlerFactory();
}

}  // namespace test_runner
}  // namespace client
