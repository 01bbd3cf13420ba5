/*
 * Implements the echo handler and the popup opener declared in the header. EchoQueryHandler
 * answers each query at once, with the request alone or with the asking frame's URL added.
 * PopupOpenerClient gives each offered window a QueryClient of its own, and stores that client and
 * the target URL under one mutex. Test threads can then poll Popup, Offered and Popups while the
 * framework calls OnBeforePopup on its own thread.
 */
#include "query_clients.h"

#include <windows.h>

namespace enginetest {

bool EchoQueryHandler::OnQuery(CefRefPtr<CefBrowser> browser,
                               CefRefPtr<CefFrame> frame,
                               int64 query_id,
                               const CefString& request,
                               bool persistent,
                               CefRefPtr<Callback> callback) {
  if (echo_ == Echo::kRequest) {
    callback->Success(request);
  } else {
    callback->Success("echo " + request.ToString() + " from " +
                      frame->GetURL().ToString());
  }
  return true;
}

bool PopupOpenerClient::OnBeforePopup(CefRefPtr<CefBrowser> browser,
                                      CefRefPtr<CefFrame> frame,
                                      const CefString& target_url,
                                      const CefString& target_frame_name,
                                      cef_window_open_disposition_t disposition,
                                      bool user_gesture,
                                      const CefPopupFeatures& features,
                                      CefWindowInfo& window_info,
                                      CefRefPtr<CefClient>& client,
                                      CefBrowserSettings& settings,
                                      CefRefPtr<CefDictionaryValue>& extra_info,
                                      bool* no_javascript_access) {
  CefRefPtr<QueryClient> popup = new QueryClient(popups_echo_);
  // Setting |client| here makes the popup browser use the new QueryClient, and returning false
  // lets the popup open.
  client = popup;
  std::lock_guard<std::mutex> lock(mutex_);
  popups_.push_back(popup);
  offered_.push_back(target_url.ToString());
  return false;
}

bool PopupOpenerClient::OnOpenURLFromTab(
    CefRefPtr<CefBrowser> browser,
    CefRefPtr<CefFrame> frame,
    const CefString& target_url,
    cef_window_open_disposition_t disposition,
    bool user_gesture) {
  return false;  // new tabs become popups too
}

CefRefPtr<QueryClient> PopupOpenerClient::Popup(size_t n, int timeout_ms) {
  // Checks every 50 ms, so the default 20000 ms allows up to 400 checks. The lock is released
  // during each sleep so OnBeforePopup can append.
  for (int waited = 0; waited < timeout_ms; waited += 50) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (popups_.size() > n)
        return popups_[n];
    }
    Sleep(50);
  }
  return nullptr;
}

std::string PopupOpenerClient::Offered(size_t n) {
  std::lock_guard<std::mutex> lock(mutex_);
  // An index past the end gives an empty string instead of failing.
  return n < offered_.size() ? offered_[n] : std::string();
}

std::vector<CefRefPtr<QueryClient>> PopupOpenerClient::Popups() {
  std::lock_guard<std::mutex> lock(mutex_);
  return popups_;
}

}  // namespace enginetest
