/*
 * Serves as the client for browsers in this application: the framework calls its handler methods,
 * mostly on the UI thread, and it answers them directly or turns them into delegate notifications.
 * Each Notify method re-runs itself on the main thread through OnMainThreadOrPost, and
 * DetachDelegate uses the same route to clear delegate_, so every notification on that route
 * either reaches a live delegate or finds null. State is read from the command line in the
 * constructor: offline mode, the cursor lock and the authentication credentials. Page queries go
 * through message_router_, which is built when the first browser is created and torn down when the
 * last one closes. Every resource request is passed to resource_manager_, which holds the test
 * origin's pages, and failed loads are replaced by a generated error page.
 */
#include "tests/kovrel/browser/client_handler.h"

#include <algorithm>
#include <cctype>
#include <fstream>

#include "include/base/cef_bind.h"
#include "include/base/cef_logging.h"
#include "include/cef_auth_callback.h"
#include "include/cef_context_menu_params.h"
#include "include/cef_download_image_callback.h"
#include "include/cef_download_item.h"
#include "include/cef_drag_data.h"
#include "include/cef_extension.h"
#include "include/cef_image.h"
#include "include/cef_menu_model.h"
#include "include/cef_ssl_info.h"
#include "include/cef_x509_certificate.h"
#include "include/wrapper/cef_closure_task.h"
#include "include/wrapper/cef_helpers.h"
#include "include/wrapper/cef_resource_manager.h"
#include "tests/kovrel/browser/client_handler_pages.h"
#include "tests/kovrel/browser/client_switches.h"
#include "tests/kovrel/browser/main_context.h"
#include "tests/kovrel/browser/main_message_loop.h"
#include "tests/kovrel/browser/root_window_manager.h"
#include "tests/shared/browser/extension_util.h"

namespace client {

namespace {

// Name of the process message whose first argument says whether an editable element has focus;
// OnProcessMessageReceived stores that value for OnPreKeyEvent.
const char kFocusedNodeChangedMessage[] = "ClientRenderer.FocusedNodeChanged";
// A startup URL equal to this is never reloaded after a render process ends, so a deliberate crash
// does not restart itself in a loop.
const char kCrashUrl[] = "chrome://crash";
// Handed to the operating system instead of being loaded.
const char kExternalProtocolPrefix[] = "spotify:";
// 20 * 1024 * 1024 = 20971520 bytes; OnQuotaRequest grants requests up to and including this size.
const int64 kMaxQuotaBytes = 20 * 1024 * 1024;

// Compares only the first prefix.size() characters of text; a shorter text cannot match, and an
// empty prefix matches everything. Example: "abc" with "ab" gives true, "a" with "ab" gives false.
bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// Each char goes through unsigned char first because std::tolower is undefined for negative values
// other than EOF, which plain char can hold for bytes above 127.
std::string AsciiLower(std::string text) {
  for (char& c : text)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Runs |closure| on the main thread: now when already there, else posted.
// Returns true when it ran now.
bool OnMainThreadOrPost(const base::Closure& closure) {
  MainMessageLoop* loop = MainMessageLoop::Get();
  // Without a main message loop the closure is not posted at all; the caller runs the work on the
  // current thread instead.
  if (!loop || loop->RunsTasksOnCurrentThread())
    return true;
  loop->PostClosure(closure);
  return false;
}

}  // namespace

// Keeps a reference to the handler, so the handler stays alive until the image download reports
// back, even if every browser has closed meanwhile.
class ClientHandler::FaviconDownloadCallback : public CefDownloadImageCallback {
 public:
  explicit FaviconDownloadCallback(CefRefPtr<ClientHandler> handler)
      : handler_(handler) {}

  void OnDownloadImageFinished(const CefString& image_url,
                               int http_status_code,
                               CefRefPtr<CefImage> image) override {
    // Reported whatever the outcome: a failed download clears the icon.
    handler_->NotifyFavicon(image);
  }

 private:
  CefRefPtr<ClientHandler> handler_;
  IMPLEMENT_REFCOUNTING(FaviconDownloadCallback);
  DISALLOW_COPY_AND_ASSIGN(FaviconDownloadCallback);
};

// Delegates to the next constructor with the process-wide command line.
ClientHandler::ClientHandler(Delegate* delegate,
                             bool is_osr,
                             const std::string& startup_url)
    : ClientHandler(delegate,
                    is_osr,
                    startup_url,
                    CefCommandLine::GetGlobalCommandLine()) {}

ClientHandler::ClientHandler(Delegate* delegate,
                             bool is_osr,
                             const std::string& startup_url,
                             CefRefPtr<CefCommandLine> command_line)
    : is_osr_(is_osr),
      startup_url_(startup_url),
      command_line_(command_line),
      delegate_(delegate) {
  // Every switch lookup below, and several in later handler methods, dereference command_line_
  // without checking it.
  DCHECK(command_line_);
  resource_manager_ = new CefResourceManager();
  // The resource manager is given the address of string_resource_map_, so SetStringResource can
  // change pages after setup; the map lives as long as this handler.
  test_runner::SetupTestResources(resource_manager_, &string_resource_map_);
  mouse_cursor_change_disabled_ =
      command_line_->HasSwitch(switches::kMouseCursorChangeDisabled);
  offline_ = command_line_->HasSwitch(switches::kOffline);
  // Comes last because it reads command_line_.
  LoadAuthCredentials();
}

ClientHandler::~ClientHandler() {}

// The test host is recorded even when the credentials file is missing or unreadable;
// GetAuthCredentials ignores it then, because auth_configured_ stays false.
void ClientHandler::LoadAuthCredentials() {
  if (command_line_->HasSwitch(switches::kAuthTestHost)) {
    auth_test_host_ =
        command_line_->GetSwitchValue(switches::kAuthTestHost).ToString();
  }
  if (!command_line_->HasSwitch(switches::kAuthCredentialsFile))
    return;
  const std::wstring path =
      command_line_->GetSwitchValue(switches::kAuthCredentialsFile).ToWString();
  std::ifstream file(path.c_str());
  std::string user, password;
  // Only the first two lines are read and any further lines are ignored. An empty line still
  // counts as read, so an empty user name or password is accepted.
  if (!file || !std::getline(file, user) || !std::getline(file, password)) {
    // The path is not secret; the file's contents never reach the log.
    LOG(WARNING) << "The authentication credentials file could not be read "
                    "(it needs a user name line and a password line): "
                 << CefString(path).ToString();
    return;
  }
  // Files written on Windows end their lines with "\r\n".
  if (!user.empty() && user.back() == '\r')
    user.pop_back();
  if (!password.empty() && password.back() == '\r')
    password.pop_back();
  // Example: a file holding "user1\r\npw\r\n" yields "user1" and "pw" once the trailing carriage
  // returns are removed.
  auth_user_ = user;
  auth_password_ = password;
  auth_configured_ = true;
}

// When called off the main thread it returns at once and the clearing happens later from the
// posted task; notifications already queued ahead of that task still reach the delegate.
void ClientHandler::DetachDelegate() {
  if (!OnMainThreadOrPost(base::Bind(&ClientHandler::DetachDelegate, this)))
    return;
  delegate_ = nullptr;
}

bool ClientHandler::OnProcessMessageReceived(
    CefRefPtr<CefBrowser> browser,
    CefRefPtr<CefFrame> frame,
    CefProcessId source_process,
    CefRefPtr<CefProcessMessage> message) {
  CEF_REQUIRE_UI_THREAD();
  // The router gets the first chance at every message; only what it does not claim is checked for
  // the focus message.
  if (message_router_ && message_router_->OnProcessMessageReceived(
                             browser, frame, source_process, message)) {
    return true;
  }
  // Returning true marks the message as handled. Any other message name falls through to false.
  if (message->GetName().ToString() == kFocusedNodeChangedMessage) {
    focus_on_editable_field_ = message->GetArgumentList()->GetBool(0);
    return true;
  }
  return false;
}

void ClientHandler::OnBeforeContextMenu(CefRefPtr<CefBrowser> browser,
                                        CefRefPtr<CefFrame> frame,
                                        CefRefPtr<CefContextMenuParams> params,
                                        CefRefPtr<CefMenuModel> model) {
  CEF_REQUIRE_UI_THREAD();
  // Called straight from the UI thread, not posted like the Notify methods, because the menu model
  // is only usable during this call.
  if (delegate_)
    delegate_->OnBeforeContextMenu(model);
}

bool ClientHandler::RunContextMenu(
    CefRefPtr<CefBrowser> browser,
    CefRefPtr<CefFrame> frame,
    CefRefPtr<CefContextMenuParams> params,
    CefRefPtr<CefMenuModel> model,
    CefRefPtr<CefRunContextMenuCallback> callback) {
  // Claimed and never shown: the application has no context menus.
  return true;
}

void ClientHandler::OnAddressChange(CefRefPtr<CefBrowser> browser,
                                    CefRefPtr<CefFrame> frame,
                                    const CefString& url) {
  CEF_REQUIRE_UI_THREAD();
  // Subframe navigations are ignored, so only the main frame's URL reaches the address display.
  if (frame->IsMain())
    NotifyAddress(url);
}

void ClientHandler::OnTitleChange(CefRefPtr<CefBrowser> browser,
                                  const CefString& title) {
  CEF_REQUIRE_UI_THREAD();
  NotifyTitle(title);
}

void ClientHandler::OnFaviconURLChange(
    CefRefPtr<CefBrowser> browser,
    const std::vector<CefString>& icon_urls) {
  CEF_REQUIRE_UI_THREAD();
  // Nothing is downloaded unless the owner switched favicons on with set_download_favicon_images.
  if (!icon_urls.empty() && download_favicon_images_) {
    // Only the first icon URL is fetched, as a favicon of at most 16 pixels, without bypassing the
    // cache; the callback reports the result, or null, through NotifyFavicon.
    browser->GetHost()->DownloadImage(icon_urls[0], true, 16, false,
                                      new FaviconDownloadCallback(this));
  }
}

void ClientHandler::OnFullscreenModeChange(CefRefPtr<CefBrowser> browser,
                                           bool fullscreen) {
  CEF_REQUIRE_UI_THREAD();
  NotifyFullscreen(fullscreen);
}

bool ClientHandler::OnConsoleMessage(CefRefPtr<CefBrowser> browser,
                                     cef_log_severity_t level,
                                     const CefString& message,
                                     const CefString& source,
                                     int line) {
  CEF_REQUIRE_UI_THREAD();
  // Pages' console output is not wanted in the application's output; the
  // application writes files only when the user asks for them.
  return true;
}

bool ClientHandler::OnAutoResize(CefRefPtr<CefBrowser> browser,
                                 const CefSize& new_size) {
  CEF_REQUIRE_UI_THREAD();
  NotifyAutoResize(new_size);
  // Returning true tells the framework the new size was handled, since the owner resizes the view
  // in response to the notification.
  return true;
}

void ClientHandler::OnBeforeDownload(
    CefRefPtr<CefBrowser> browser,
    CefRefPtr<CefDownloadItem> download_item,
    const CefString& suggested_name,
    CefRefPtr<CefBeforeDownloadCallback> callback) {
  CEF_REQUIRE_UI_THREAD();
  MainContext* context = MainContext::Get();
  // Without a main context the suggested path is empty, and the save dialog picks the place alone.
  const std::string path =
      context ? context->GetDownloadPath(suggested_name.ToString())
              : std::string();
  // The user always confirms the place in the save dialog.
  callback->Continue(path, true);
}

void ClientHandler::OnDownloadUpdated(
    CefRefPtr<CefBrowser> browser,
    CefRefPtr<CefDownloadItem> download_item,
    CefRefPtr<CefDownloadItemCallback> callback) {
  CEF_REQUIRE_UI_THREAD();
  // Updates for downloads still running or cancelled produce nothing; only completion shows an
  // alert.
  if (download_item->IsComplete()) {
    test_runner::ShowAlert(browser,
                           "File \"" + download_item->GetFullPath().ToString() +
                               "\" downloaded successfully.");
  }
}

bool ClientHandler::OnDragEnter(CefRefPtr<CefBrowser> browser,
                                CefRefPtr<CefDragData> drag_data,
                                CefDragHandler::DragOperationsMask mask) {
  CEF_REQUIRE_UI_THREAD();
  // Dropping a link or file would navigate away from the page; selected
  // text may be dropped.
  return (mask & DRAG_OPERATION_LINK) && !drag_data->IsFragment();
}

void ClientHandler::OnDraggableRegionsChanged(
    CefRefPtr<CefBrowser> browser,
    CefRefPtr<CefFrame> frame,
    const std::vector<CefDraggableRegion>& regions) {
  CEF_REQUIRE_UI_THREAD();
  NotifyDraggableRegions(regions);
}

void ClientHandler::OnTakeFocus(CefRefPtr<CefBrowser> browser, bool next) {
  CEF_REQUIRE_UI_THREAD();
  NotifyTakeFocus(next);
}

bool ClientHandler::OnSetFocus(CefRefPtr<CefBrowser> browser,
                               FocusSource source) {
  CEF_REQUIRE_UI_THREAD();
  // A window started without activation keeps the focus where it is until
  // its first page has loaded.
  return initial_navigation_ && command_line_->HasSwitch(switches::kNoActivate);
}

bool ClientHandler::OnPreKeyEvent(CefRefPtr<CefBrowser> browser,
                                  const CefKeyEvent& event,
                                  CefEventHandle os_event,
                                  bool* is_keyboard_shortcut) {
  CEF_REQUIRE_UI_THREAD();
  // 0x20 is the space bar's key code. Returning true consumes both the key-down and the key-up, so
  // pages never see a space unless an editable field has focus.
  if (!focus_on_editable_field_ && event.windows_key_code == 0x20) {
    // The alert is limited to the raw key-down, so one press shows it once rather than once for
    // each event type.
    if (event.type == KEYEVENT_RAWKEYDOWN)
      test_runner::ShowAlert(browser, "You pressed the space bar!");
    return true;
  }
  return false;
}

bool ClientHandler::OnBeforePopup(
    CefRefPtr<CefBrowser> browser,
    CefRefPtr<CefFrame> frame,
    const CefString& target_url,
    const CefString& target_frame_name,
    CefLifeSpanHandler::WindowOpenDisposition target_disposition,
    bool user_gesture,
    const CefPopupFeatures& popup_features,
    CefWindowInfo& window_info,
    CefRefPtr<CefClient>& client,
    CefBrowserSettings& settings,
    CefRefPtr<CefDictionaryValue>& extra_info,
    bool* no_javascript_access) {
  CEF_REQUIRE_UI_THREAD();
  // A popup proceeds only when CreatePopupWindow has filled in window_info, client and settings;
  // without a root window manager it returns false, and the popup is cancelled.
  return !CreatePopupWindow(browser, false, popup_features, window_info, client,
                            settings);
}

void ClientHandler::OnAfterCreated(CefRefPtr<CefBrowser> browser) {
  CEF_REQUIRE_UI_THREAD();
  browser_count_++;

  // Built once for the first browser and shared by every later one, until OnBeforeClose drops it
  // when browser_count_ returns to zero.
  if (!message_router_) {
    message_router_ =
        CefMessageRouterBrowserSide::Create(CefMessageRouterConfig());
    test_runner::CreateQueryHandlers(message_handler_set_);
    for (const auto& handler : message_handler_set_)
      message_router_->AddHandler(handler.get(), false);
  }

  // Both switches were read once in the constructor, so they apply equally to every browser this
  // handler creates.
  if (mouse_cursor_change_disabled_)
    browser->GetHost()->SetMouseCursorChangeDisabled(true);
  if (offline_)
    SetOfflineState(browser, true);

  CefRefPtr<CefExtension> extension = browser->GetHost()->GetExtension();
  // Extension browsers may size themselves between 20 by 20 and 1000 by 1000.
  if (extension) {
    // Extension popups size themselves to their content, within reason.
    browser->GetHost()->SetAutoResizeEnabled(true, CefSize(20, 20),
                                             CefSize(1000, 1000));
    // Built-in extensions get their files served from resource_manager_, the same manager that
    // handles every other request of this handler.
    if (extension_util::IsBuiltInExtension(extension->GetPath().ToString())) {
      extension_util::AddBuiltInExtensionResources(extension,
                                                   resource_manager_);
    }
  }

  NotifyBrowserCreated(browser);
}

bool ClientHandler::DoClose(CefRefPtr<CefBrowser> browser) {
  CEF_REQUIRE_UI_THREAD();
  // The owner hears of the close before the window goes, with the same main-thread rule as the
  // other notifications.
  NotifyBrowserClosing(browser);
  // Let the framework close the browser window.
  return false;
}

void ClientHandler::OnBeforeClose(CefRefPtr<CefBrowser> browser) {
  CEF_REQUIRE_UI_THREAD();
  // The closing browser's own queries end with it even while other
  // browsers keep the router, so that none is left waiting.
  if (message_router_)
    message_router_->OnBeforeClose(browser);

  // Closing the last browser unhooks and drops the query handlers and the router; a later
  // OnAfterCreated builds fresh ones. browser_count_ relies on each OnAfterCreated being matched
  // by one OnBeforeClose.
  if (--browser_count_ == 0) {
    for (const auto& handler : message_handler_set_)
      message_router_->RemoveHandler(handler.get());
    message_handler_set_.clear();
    message_router_ = nullptr;
  }

  NotifyBrowserClosed(browser);
}

void ClientHandler::OnLoadingStateChange(CefRefPtr<CefBrowser> browser,
                                         bool is_loading,
                                         bool can_go_back,
                                         bool can_go_forward) {
  CEF_REQUIRE_UI_THREAD();
  // Cleared when the first load stops and never set again, so OnSetFocus blocks focus only for the
  // first page.
  if (!is_loading && initial_navigation_)
    initial_navigation_ = false;
  NotifyLoadingState(is_loading, can_go_back, can_go_forward);
}

void ClientHandler::OnLoadError(CefRefPtr<CefBrowser> browser,
                                CefRefPtr<CefFrame> frame,
                                ErrorCode error_code,
                                const CefString& error_text,
                                const CefString& failed_url) {
  CEF_REQUIRE_UI_THREAD();
  // Stopped by the user or replaced by another navigation.
  if (error_code == ERR_ABORTED)
    return;
  // The operating system took the URL instead (OnProtocolExecution).
  if (error_code == ERR_UNKNOWN_URL_SCHEME &&
      StartsWith(frame->GetURL().ToString(), kExternalProtocolPrefix)) {
    return;
  }
  // The framework's error text is passed on as the page's extra information.
  LoadErrorPage(frame, failed_url.ToString(), error_code,
                error_text.ToString());
}

void ClientHandler::LoadErrorPage(CefRefPtr<CefFrame> frame,
                                  const std::string& failed_url,
                                  cef_errorcode_t error_code,
                                  const std::string& other_info) {
  // The error page replaces the content of the frame that failed, not necessarily the main frame,
  // as a data URI built from the HTML.
  frame->LoadURL(test_runner::MakeDataUri(
      ErrorPageHtml(failed_url, error_code, other_info), "text/html"));
}

bool ClientHandler::OnBeforeBrowse(CefRefPtr<CefBrowser> browser,
                                   CefRefPtr<CefFrame> frame,
                                   CefRefPtr<CefRequest> request,
                                   bool user_gesture,
                                   bool is_redirect) {
  CEF_REQUIRE_UI_THREAD();
  // Lets the router cancel queries still pending for the frame that is navigating away. Returning
  // false never blocks a navigation.
  if (message_router_)
    message_router_->OnBeforeBrowse(browser, frame);
  return false;
}

bool ClientHandler::OnOpenURLFromTab(
    CefRefPtr<CefBrowser> browser,
    CefRefPtr<CefFrame> frame,
    const CefString& target_url,
    CefRequestHandler::WindowOpenDisposition target_disposition,
    bool user_gesture) {
  CEF_REQUIRE_UI_THREAD();
  // Other dispositions return false, leaving the framework's default handling in place.
  if (target_disposition != WOD_NEW_FOREGROUND_TAB &&
      target_disposition != WOD_NEW_BACKGROUND_TAB) {
    return false;
  }
  // A middle or modifier click on a link: a window of its own.
  MainContext* context = MainContext::Get();
  RootWindowManager* manager =
      context ? context->GetRootWindowManager() : nullptr;
  if (!manager)
    return false;
  // The new window gets the address bar and controls and the same rendering mode as this handler.
  std::unique_ptr<RootWindowConfig> config(new RootWindowConfig());
  config->with_controls = true;
  config->with_osr = is_osr_;
  config->url = target_url.ToString();
  manager->CreateRootWindow(std::move(config));
  return true;
}

CefRefPtr<CefResourceRequestHandler> ClientHandler::GetResourceRequestHandler(
    CefRefPtr<CefBrowser> browser,
    CefRefPtr<CefFrame> frame,
    CefRefPtr<CefRequest> request,
    bool is_navigation,
    bool is_download,
    const CefString& request_initiator,
    bool& disable_default_handling) {
  // Every request gets this object, so the resource loading, filter and protocol methods below see
  // all requests.
  return this;
}

bool ClientHandler::GetAuthCredentials(CefRefPtr<CefBrowser> browser,
                                       const CefString& origin_url,
                                       bool is_proxy,
                                       const CefString& host,
                                       int port,
                                       const CefString& realm,
                                       const CefString& scheme,
                                       CefRefPtr<CefAuthCallback> callback) {
  if (!auth_configured_)
    return false;
  // Proxy challenges are always answered; a server challenge only when its host equals the test
  // host exactly, case included. Example: test host "h1" answers a challenge from "h1" but not
  // from "H1" or "h2", which return false and leave the challenge unanswered.
  if (is_proxy ||
      (!auth_test_host_.empty() && host.ToString() == auth_test_host_)) {
    callback->Continue(auth_user_, auth_password_);
    return true;
  }
  return false;
}

bool ClientHandler::OnQuotaRequest(CefRefPtr<CefBrowser> browser,
                                   const CefString& origin_url,
                                   int64 new_size,
                                   CefRefPtr<CefRequestCallback> callback) {
  // Answered at once either way. Example: 10485760 bytes is granted; 20971521 bytes, one over the
  // limit, is refused.
  callback->Continue(new_size <= kMaxQuotaBytes);
  return true;
}

bool ClientHandler::OnCertificateError(CefRefPtr<CefBrowser> browser,
                                       cef_errorcode_t cert_error,
                                       const CefString& request_url,
                                       CefRefPtr<CefSSLInfo> ssl_info,
                                       CefRefPtr<CefRequestCallback> callback) {
  CEF_REQUIRE_UI_THREAD();
  CefRefPtr<CefX509Certificate> certificate =
      ssl_info ? ssl_info->GetX509Certificate() : nullptr;
  // Without certificate details no error page is shown, and the request simply fails.
  if (certificate) {
    LoadErrorPage(browser->GetMainFrame(), request_url.ToString(), cert_error,
                  CertificateTable(certificate, ssl_info->GetCertStatus()));
  }
  // Never let a request through an invalid certificate.
  return false;
}

bool ClientHandler::OnSelectClientCertificate(
    CefRefPtr<CefBrowser> browser,
    bool is_proxy,
    const CefString& host,
    int port,
    const X509CertificateList& certificates,
    CefRefPtr<CefSelectClientCertificateCallback> callback) {
  CEF_REQUIRE_UI_THREAD();
  // Without the switch the framework's default selection applies.
  if (!command_line_->HasSwitch(switches::kSslClientCertificate))
    return false;
  const std::string name =
      command_line_->GetSwitchValue(switches::kSslClientCertificate).ToString();
  // The switch given with no value means: continue without any client certificate.
  if (name.empty()) {
    callback->Select(nullptr);
    return true;
  }
  // The first certificate whose subject display name equals the switch value exactly is chosen;
  // later matches are never looked at.
  for (const auto& certificate : certificates) {
    CefRefPtr<CefX509CertPrincipal> subject = certificate->GetSubject();
    if (subject && subject->GetDisplayName().ToString() == name) {
      callback->Select(certificate);
      return true;
    }
  }
  // Returning true tells the framework the selection is handled here, even when no certificate
  // matched and Select was not called.
  return true;
}

void ClientHandler::OnRenderProcessTerminated(CefRefPtr<CefBrowser> browser,
                                              TerminationStatus status) {
  CEF_REQUIRE_UI_THREAD();
  if (message_router_)
    message_router_->OnRenderProcessTerminated(browser);

  // Skipped when there is no startup page to return to.
  if (startup_url_.empty() || startup_url_ == kCrashUrl)
    return;
  CefRefPtr<CefFrame> frame = browser->GetMainFrame();
  const std::string url = frame->GetURL().ToString();
  // An empty main-frame URL gives nothing to compare with the startup URL, so no reload happens.
  if (url.empty())
    return;
  // Reloading the page that just crashed would likely crash again.
  if (StartsWith(AsciiLower(url), AsciiLower(startup_url_)))
    return;
  // Only reached when the crashed page is not the startup page or below it. Example: startup
  // "Home/" and current URL "home/page" lower to a match and are left alone, while "other/page"
  // loads the startup URL.
  frame->LoadURL(startup_url_);
}

void ClientHandler::OnDocumentAvailableInMainFrame(
    CefRefPtr<CefBrowser> browser) {
  CEF_REQUIRE_UI_THREAD();
  // Emulation is per document, so every new document gets it again.
  if (offline_)
    SetOfflineState(browser, true);
}

cef_return_value_t ClientHandler::OnBeforeResourceLoad(
    CefRefPtr<CefBrowser> browser,
    CefRefPtr<CefFrame> frame,
    CefRefPtr<CefRequest> request,
    CefRefPtr<CefRequestCallback> callback) {
  // The resource manager decides whether to serve the request from the test resources or let it
  // continue to the network.
  return resource_manager_->OnBeforeResourceLoad(browser, frame, request,
                                                 callback);
}

CefRefPtr<CefResourceHandler> ClientHandler::GetResourceHandler(
    CefRefPtr<CefBrowser> browser,
    CefRefPtr<CefFrame> frame,
    CefRefPtr<CefRequest> request) {
  // Null from the manager leaves the request to the framework's normal loading.
  return resource_manager_->GetResourceHandler(browser, frame, request);
}

CefRefPtr<CefResponseFilter> ClientHandler::GetResourceResponseFilter(
    CefRefPtr<CefBrowser> browser,
    CefRefPtr<CefFrame> frame,
    CefRefPtr<CefRequest> request,
    CefRefPtr<CefResponse> response) {
  // The test runner chooses per request whether a response filter applies.
  return test_runner::GetResponseFilter(browser, frame, request, response);
}

void ClientHandler::OnProtocolExecution(CefRefPtr<CefBrowser> browser,
                                        CefRefPtr<CefFrame> frame,
                                        CefRefPtr<CefRequest> request,
                                        bool& allow_os_execution) {
  CEF_REQUIRE_UI_THREAD();
  // allow_os_execution is set only for the external prefix; any other unknown scheme keeps the
  // framework's value and ends in OnLoadError with the error page.
  if (StartsWith(request->GetURL().ToString(), kExternalProtocolPrefix))
    allow_os_execution = true;
}

void ClientHandler::SetStringResource(const std::string& page_name,
                                      const std::string& page_text) {
  // Calls from any other thread repost themselves with the same arguments, so every write to the
  // map happens on the IO thread.
  if (!CefCurrentlyOn(TID_IO)) {
    CefPostTask(TID_IO, base::Bind(&ClientHandler::SetStringResource, this,
                                   page_name, page_text));
    return;
  }
  string_resource_map_[page_name] = page_text;
}

bool ClientHandler::CreatePopupWindow(CefRefPtr<CefBrowser> browser,
                                      bool is_devtools,
                                      const CefPopupFeatures& popup_features,
                                      CefWindowInfo& window_info,
                                      CefRefPtr<CefClient>& client,
                                      CefBrowserSettings& settings) {
  CEF_REQUIRE_UI_THREAD();
  MainContext* context = MainContext::Get();
  RootWindowManager* manager =
      context ? context->GetRootWindowManager() : nullptr;
  if (!manager)
    return false;
  // The flag passed is the inverse of is_devtools, along with this handler's rendering mode. The
  // manager fills in window_info, client and settings for the framework to use.
  manager->CreateRootWindowAsPopup(!is_devtools, is_osr_, popup_features,
                                   window_info, client, settings);
  return true;
}

void ClientHandler::SetOfflineState(CefRefPtr<CefBrowser> browser,
                                    bool offline) {
  CefRefPtr<CefDictionaryValue> params = CefDictionaryValue::Create();
  params->SetBool("offline", offline);
  params->SetDouble("latency", 0);
  params->SetDouble("downloadThroughput", 0);
  params->SetDouble("uploadThroughput", 0);
  // Sent as a DevTools protocol command with message id 0; the protocol method takes all four
  // parameters, so latency and both throughputs are set alongside the offline flag.
  browser->GetHost()->ExecuteDevToolsMethod(
      0, "Network.emulateNetworkConditions", params);
}

void ClientHandler::NotifyBrowserCreated(CefRefPtr<CefBrowser> browser) {
  // Returns at once off the main thread and reruns from the posted task; each Notify method below
  // follows the same pattern. The delegate check happens on the main thread, so a notification
  // that was posted before DetachDelegate ran is dropped.
  if (!OnMainThreadOrPost(
          base::Bind(&ClientHandler::NotifyBrowserCreated, this, browser))) {
    return;
  }
  if (delegate_)
    delegate_->OnBrowserCreated(browser);
}

void ClientHandler::NotifyBrowserClosing(CefRefPtr<CefBrowser> browser) {
  if (!OnMainThreadOrPost(
          base::Bind(&ClientHandler::NotifyBrowserClosing, this, browser))) {
    return;
  }
  if (delegate_)
    delegate_->OnBrowserClosing(browser);
}

void ClientHandler::NotifyBrowserClosed(CefRefPtr<CefBrowser> browser) {
  if (!OnMainThreadOrPost(
          base::Bind(&ClientHandler::NotifyBrowserClosed, this, browser))) {
    return;
  }
  if (delegate_)
    delegate_->OnBrowserClosed(browser);
}

void ClientHandler::NotifyAddress(const CefString& url) {
  if (!OnMainThreadOrPost(base::Bind(&ClientHandler::NotifyAddress, this, url)))
    return;
  if (delegate_)
    delegate_->OnSetAddress(url.ToString());
}

void ClientHandler::NotifyTitle(const CefString& title) {
  if (!OnMainThreadOrPost(base::Bind(&ClientHandler::NotifyTitle, this, title)))
    return;
  if (delegate_)
    delegate_->OnSetTitle(title.ToString());
}

// A null image is passed on too, which is how a failed favicon download reaches the owner.
void ClientHandler::NotifyFavicon(CefRefPtr<CefImage> image) {
  if (!OnMainThreadOrPost(
          base::Bind(&ClientHandler::NotifyFavicon, this, image))) {
    return;
  }
  if (delegate_)
    delegate_->OnSetFavicon(image);
}

void ClientHandler::NotifyFullscreen(bool fullscreen) {
  if (!OnMainThreadOrPost(
          base::Bind(&ClientHandler::NotifyFullscreen, this, fullscreen))) {
    return;
  }
  if (delegate_)
    delegate_->OnSetFullscreen(fullscreen);
}

void ClientHandler::NotifyAutoResize(const CefSize& new_size) {
  if (!OnMainThreadOrPost(
          base::Bind(&ClientHandler::NotifyAutoResize, this, new_size))) {
    return;
  }
  if (delegate_)
    delegate_->OnAutoResize(new_size);
}

void ClientHandler::NotifyLoadingState(bool is_loading,
                                       bool can_go_back,
                                       bool can_go_forward) {
  if (!OnMainThreadOrPost(base::Bind(&ClientHandler::NotifyLoadingState, this,
                                     is_loading, can_go_back,
                                     can_go_forward))) {
    return;
  }
  if (delegate_)
    delegate_->OnSetLoadingState(is_loading, can_go_back, can_go_forward);
}

void ClientHandler::NotifyDraggableRegions(
    const std::vector<CefDraggableRegion>& regions) {
  if (!OnMainThreadOrPost(
          base::Bind(&ClientHandler::NotifyDraggableRegions, this, regions))) {
    return;
  }
  if (delegate_)
    delegate_->OnSetDraggableRegions(regions);
}

void ClientHandler::NotifyTakeFocus(bool next) {
  if (!OnMainThreadOrPost(
          base::Bind(&ClientHandler::NotifyTakeFocus, this, next))) {
    return;
  }
  if (delegate_)
    delegate_->OnTakeFocus(next);
}

}  // namespace client
