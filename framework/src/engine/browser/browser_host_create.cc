/*
 * Provides CefBrowserHost's two static creation calls: each makes a BrowserImpl with the next
 * browser id, registers it with the running Engine and starts its page. Neither waits for the
 * page; the synchronous form differs only in returning the object.
 */
#include <windows.h>

#include <condition_variable>
#include <mutex>

#include "engine/browser/browser_impl.h"
#include "engine/engine.h"
#include "include/base/cef_logging.h"
#include "include/cef_browser.h"
#include "include/cef_client.h"

namespace {

CefRefPtr<engine::BrowserImpl> StartBrowser(
    const CefWindowInfo& window_info,
    CefRefPtr<CefClient> client,
    const CefString& url,
    const CefBrowserSettings& settings,
    CefRefPtr<CefRequestContext> request_context) {
  engine::Engine* engine = engine::Engine::Get();
  // With no engine running nothing is made: CreateBrowser returns false and CreateBrowserSync
  // returns null.
  if (!engine) {
    LOG(ERROR) << "CreateBrowser called while the framework is not running.";
    return nullptr;
  }
  CefRefPtr<engine::BrowserImpl> browser =
      new engine::BrowserImpl(engine->NextBrowserId(), client, window_info,
                              settings, false, request_context);
  // Registered under its id before Create starts the page.
  engine->AddBrowser(browser);
  browser->Create(url.ToString());
  return browser;
}

}  // namespace

bool CefBrowserHost::CreateBrowser(
    const CefWindowInfo& windowInfo,
    CefRefPtr<CefClient> client,
    const CefString& url,
    const CefBrowserSettings& settings,
    CefRefPtr<CefDictionaryValue> extra_info,
    CefRefPtr<CefRequestContext> request_context) {
  // True whenever an engine runs; a later failure to make the page is only logged by Create, not
  // reported here.
  return StartBrowser(windowInfo, client, url, settings, request_context) !=
         nullptr;
}

CefRefPtr<CefBrowser> CefBrowserHost::CreateBrowserSync(
    const CefWindowInfo& windowInfo,
    CefRefPtr<CefClient> client,
    const CefString& url,
    const CefBrowserSettings& settings,
    CefRefPtr<CefDictionaryValue> extra_info,
    CefRefPtr<CefRequestContext> request_context) {
  // The page target is created in the background; the browser object is
  // usable at once and its calls queue behind the creation.
  return StartBrowser(windowInfo, client, url, settings, request_context).get();
}
