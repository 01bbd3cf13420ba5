/*
 * Implements request-context and extension callbacks. When a context finishes initializing, the
 * paths in --load-extension are loaded with this object as their extension handler. Each extension
 * that loads is then handed to the root window manager. The manager is looked up through
 * MainContext at each call, so a missing context or manager turns those steps into no-ops. PDF
 * plugins are forced to the allow policy, and the remaining callbacks give fixed answers.
 */
#include "tests/kovrel/browser/client_request_context_handler.h"

#include <string>

#include "include/base/cef_logging.h"
#include "include/cef_browser.h"
#include "include/cef_command_line.h"
#include "include/cef_extension.h"
#include "include/cef_request_context.h"
#include "tests/kovrel/browser/main_context.h"
#include "tests/kovrel/browser/root_window_manager.h"
#include "tests/kovrel/browser/root_window_manager_paths.h"
#include "tests/shared/browser/extension_util.h"

namespace client {

namespace {

const char kLoadExtension[] = "load-extension";
const char kPdfMimeType[] = "application/pdf";

// Null when no MainContext exists, so every caller checks the result.
RootWindowManager* GetManager() {
  MainContext* context = MainContext::Get();
  return context ? context->GetRootWindowManager() : nullptr;
}

}  // namespace

ClientRequestContextHandler::ClientRequestContextHandler() {}

void ClientRequestContextHandler::OnRequestContextInitialized(
    CefRefPtr<CefRequestContext> request_context) {
  CefRefPtr<CefCommandLine> command_line =
      CefCommandLine::GetGlobalCommandLine();
  // Without the switch nothing is loaded; a missing global command line is treated the same way.
  if (!command_line || !command_line->HasSwitch(kLoadExtension))
    return;

  RootWindowManager* manager = GetManager();
  // With no manager this check is skipped and loading goes ahead.
  if (manager && manager->request_context_per_browser()) {
    // Extensions live in one context; with a context per browser there is
    // no single place for them.
    LOG(ERROR) << "Cannot mix --load-extension and "
                  "--request-context-per-browser";
    return;
  }

  // Each path is loaded in turn. This object is passed as the handler, so its OnExtensionLoaded
  // and OnExtensionLoadFailed methods receive the outcomes.
  const std::vector<std::string> paths = SplitExtensionPaths(
      command_line->GetSwitchValue(kLoadExtension).ToString());
  for (const auto& path : paths)
    extension_util::LoadExtensionFromPath(request_context, path, this);
}

bool ClientRequestContextHandler::OnBeforePluginLoad(
    const CefString& mime_type,
    const CefString& plugin_url,
    bool is_main_frame,
    const CefString& top_origin_url,
    CefRefPtr<CefWebPluginInfo> plugin_info,
    PluginPolicy* plugin_policy) {
  // PDF documents always open in the built-in viewer.
  if (*plugin_policy != PLUGIN_POLICY_ALLOW &&
      mime_type.ToString() == kPdfMimeType) {
    *plugin_policy = PLUGIN_POLICY_ALLOW;
    // True reports that the policy was changed; every other case returns false and leaves the
    // policy as given.
    return true;
  }
  return false;
}

CefRefPtr<CefResourceRequestHandler>
ClientRequestContextHandler::GetResourceRequestHandler(
    CefRefPtr<CefBrowser> browser,
    CefRefPtr<CefFrame> frame,
    CefRefPtr<CefRequest> request,
    bool is_navigation,
    bool is_download,
    const CefString& request_initiator,
    bool& disable_default_handling) {
  // No per-request handler is supplied, so requests get default handling.
  return nullptr;
}

// Load failures are dropped without logging.
void ClientRequestContextHandler::OnExtensionLoadFailed(
    cef_errorcode_t result) {}

void ClientRequestContextHandler::OnExtensionLoaded(
    CefRefPtr<CefExtension> extension) {
  // Without a manager the loaded extension is not recorded anywhere.
  if (RootWindowManager* manager = GetManager())
    manager->AddExtension(extension);
}

void ClientRequestContextHandler::OnExtensionUnloaded(
    CefRefPtr<CefExtension> extension) {}

bool ClientRequestContextHandler::OnBeforeBackgroundBrowser(
    CefRefPtr<CefExtension> extension,
    const CefString& url,
    CefRefPtr<CefClient>& client,
    CefBrowserSettings& settings) {
  // False leaves the client and settings unchanged.
  return false;
}

bool ClientRequestContextHandler::OnBeforeBrowser(
    CefRefPtr<CefExtension> extension,
    CefRefPtr<CefBrowser> browser,
    CefRefPtr<CefBrowser> active_browser,
    int index,
    const CefString& url,
    bool active,
    CefWindowInfo& windowInfo,
    CefRefPtr<CefClient>& client,
    CefBrowserSettings& settings) {
  return false;
}

// Returns the manager's active browser whatever extension or browser asks. When there is none, it
// logs a warning naming the asking extension and returns null. The name is empty if the browser or
// its extension is null.
CefRefPtr<CefBrowser> ClientRequestContextHandler::GetActiveBrowser(
    CefRefPtr<CefExtension> extension,
    CefRefPtr<CefBrowser> browser,
    bool include_incognito) {
  RootWindowManager* manager = GetManager();
  CefRefPtr<CefBrowser> active_browser =
      manager ? manager->GetActiveBrowser() : nullptr;
  if (!active_browser) {
    CefRefPtr<CefExtension> asking_extension =
        browser ? browser->GetHost()->GetExtension() : nullptr;
    LOG(WARNING) << "No active browser available for extension "
                 << (asking_extension
                         ? asking_extension->GetIdentifier().ToString()
                         : std::string());
  }
  return active_browser;
}

bool ClientRequestContextHandler::CanAccessBrowser(
    CefRefPtr<CefExtension> extension,
    CefRefPtr<CefBrowser> browser,
    bool include_incognito,
    CefRefPtr<CefBrowser> target_browser) {
  // Every access request is granted, whatever the extension or target.
  return true;
}

bool ClientRequestContextHandler::GetExtensionResource(
    CefRefPtr<CefExtension> extension,
    CefRefPtr<CefBrowser> browser,
    const CefString& file,
    CefRefPtr<CefGetExtensionResourceCallback> callback) {
  // False means this handler supplies no extension resources.
  return false;
}

}  // namespace client
