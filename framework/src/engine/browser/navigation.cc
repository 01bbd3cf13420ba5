/*
 * Follows a browser's navigations through DevTools page and network events and reports them to the
 * client's display, load and request handlers, always on the UI thread. Navigate sends the page a
 * navigate command. Events update frame addresses and shared state guarded by mutex_: loading
 * flag, back/forward flags, document requests and statuses, and refused certificates. They then
 * post handler calls. Each frame navigation and each end of a main-frame load re-reads the history
 * with RefreshHistory. Load failures from the navigate reply and from network events meet in
 * OnLoadFailed, which reports each failure once and fixes its error code.
 */
#include "engine/browser/navigation.h"

#include "cdp/net_errors.h"
#include "cdp/network.h"
#include "cdp/page.h"
#include "engine/network/url_mapping.h"
#include "engine/windows/external_protocol_win.h"

namespace engine {

Navigation::Navigation(PageHost* host, FrameTree* frames, Hooks hooks)
    : host_(host), frames_(frames), hooks_(std::move(hooks)) {}

void Navigation::Navigate(const std::string& app_url,
                          const std::string& frame_id,
                          CefRefPtr<CefRequest> request) {
  std::string engine_url = ToEngineUrl(app_url);
  std::string main_id = frames_->main_id();
  // An empty frame id means the main frame. The command carries a frame id only for a sub-frame,
  // so only main-frame navigations update last_requested_.
  std::string frame = frame_id.empty() ? main_id : frame_id;
  cdp::page::Navigate navigate{engine_url, ""};
  if (!frame.empty() && frame != main_id)
    navigate.frame_id = frame;
  if (hooks_.before_navigate)
    hooks_.before_navigate(frame, request);
  if (navigate.frame_id.empty()) {
    std::lock_guard<std::mutex> lock(mutex_);
    last_requested_ = app_url;
  }
  // The counter is compared with the navigations_before that NoteRefusedCertificate stores, to
  // tell whether a newer navigation has started since.
  ++navigations_;
  CefRefPtr<CefBrowser> keep = host_->browser();
  // |keep| holds the browser, and through it this object, until the reply arrives. A reply with
  // error text is a failure of this navigation and is reported under its loader id.
  host_->session().Send(navigate,
                        [this, keep, frame, engine_url](
                            const cdp::Response<cdp::page::NavigateResult>& r) {
                          if (r.ok && !r.result.error_text.empty()) {
                            OnLoadFailed(r.result.loader_id, frame, engine_url,
                                         r.result.error_text, false);
                          }
                        });
}

void Navigation::NoteRefusedCertificate(const std::string& engine_url,
                                        cef_errorcode_t code,
                                        const std::string& error_text,
                                        int navigations_before) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Keyed by URL. A second refusal for the same URL replaces the first.
  refused_certificates_[engine_url] = {code, error_text, navigations_before};
}

std::string Navigation::last_requested() {
  std::lock_guard<std::mutex> lock(mutex_);
  return last_requested_;
}

bool Navigation::loading() {
  std::lock_guard<std::mutex> lock(mutex_);
  return loading_;
}

bool Navigation::can_go_back() {
  std::lock_guard<std::mutex> lock(mutex_);
  return can_go_back_;
}

bool Navigation::can_go_forward() {
  std::lock_guard<std::mutex> lock(mutex_);
  return can_go_forward_;
}

void Navigation::Subscribe(cdp::Session& session) {
  session.On<cdp::page::FrameStartedLoading>(
      [this](const cdp::page::FrameStartedLoading& e) {
        OnLoadingChanged(e.frame_id, true);
      });
  session.On<cdp::page::FrameStoppedLoading>(
      [this](const cdp::page::FrameStoppedLoading& e) {
        OnLoadingChanged(e.frame_id, false);
      });
  session.On<cdp::page::FrameNavigated>(
      [this](const cdp::page::FrameNavigated& e) {
        OnFrameNavigated(e.frame);
      });
  session.On<cdp::page::NavigatedWithinDocument>(
      [this](const cdp::page::NavigatedWithinDocument& e) {
        CefRefPtr<FrameImpl> frame = frames_->Find(e.frame_id);
        if (!frame)
          return;
        std::string url = ToAppUrl(e.url);
        frame->SetUrl(url);
        PageHost* host = host_;
        host_->PostUi([host, frame, url] {
          if (auto handler = host->handlers().display())
            handler->OnAddressChange(host->browser(), frame.get(), url);
        });
      });
  session.On<cdp::page::LoadEventFired>(
      [this](const cdp::page::LoadEventFired&) {
        CefRefPtr<FrameImpl> frame = frames_->main();
        int status;
        {
          std::lock_guard<std::mutex> lock(mutex_);
          // operator[] gives 0 when no document response was recorded for the main frame, and that
          // 0 is the status OnLoadEnd gets.
          status = document_status_[frames_->main_id()];
        }
        PageHost* host = host_;
        host_->PostUi([host, frame, status] {
          if (auto handler = host->handlers().load())
            handler->OnLoadEnd(host->browser(), frame.get(), status);
        });
      });
  session.On<cdp::page::FrameRequestedNavigation>(
      [this](const cdp::page::FrameRequestedNavigation& e) {
        // The browser does not know custom schemes; such navigations are
        // carried out here through the mapped origin.
        if (IsCustomStandardUrl(e.url))
          Navigate(e.url, e.frame_id);
        else if (IsExternalProtocolUrl(e.url) && hooks_.external_protocol)
          hooks_.external_protocol(e.frame_id, e.url);
      });
  session.On<cdp::network::RequestWillBeSent>(
      [this](const cdp::network::RequestWillBeSent& e) {
        // Only document requests are tracked; they are the ones that can fail a frame's load.
        if (e.type != "Document")
          return;
        std::lock_guard<std::mutex> lock(mutex_);
        document_requests_[e.request_id] = {e.frame_id, e.url};
      });
  session.On<cdp::network::ResponseReceived>(
      [this](const cdp::network::ResponseReceived& e) {
        if (e.type != "Document")
          return;
        std::lock_guard<std::mutex> lock(mutex_);
        document_status_[e.frame_id] = e.status;
      });
  session.On<cdp::network::LoadingFailed>(
      [this](const cdp::network::LoadingFailed& e) {
        std::pair<std::string, std::string> request;
        {
          std::lock_guard<std::mutex> lock(mutex_);
          auto it = document_requests_.find(e.request_id);
          // Failures of requests not recorded here are ignored. The entry is erased, so a
          // request's failure is reported at most once.
          if (it == document_requests_.end())
            return;
          request = it->second;
          document_requests_.erase(it);
        }
        OnLoadFailed(e.request_id, request.first, request.second, e.error_text,
                     e.canceled);
      });
}

void Navigation::OnLoadingChanged(const std::string& frame_id, bool loading) {
  const bool is_main = frame_id == frames_->main_id();
  bool changed = false, back, forward;
  int status = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Only the main frame drives loading_, and the client hears only real changes. Two "started"
    // events in a row give one OnLoadingStateChange.
    if (is_main && loading_ != loading) {
      loading_ = loading;
      changed = true;
    }
    back = can_go_back_;
    forward = can_go_forward_;
    if (!loading)
      status = document_status_[frame_id];
  }
  PageHost* host = host_;
  // A sub-frame gets OnLoadEnd when it stops loading, with its recorded status or 0. It never
  // changes the loading state.
  if (!loading && !is_main) {
    // A sub-frame's load ends when it stops loading.
    CefRefPtr<FrameImpl> frame = frames_->Find(frame_id);
    if (frame) {
      host_->PostUi([host, frame, status] {
        if (auto handler = host->handlers().load())
          handler->OnLoadEnd(host->browser(), frame.get(), status);
      });
    }
    return;
  }
  if (changed) {
    host_->PostUi([host, loading, back, forward] {
      if (auto handler = host->handlers().load())
        handler->OnLoadingStateChange(host->browser(), loading, back, forward);
    });
    if (!loading) {
      // The history read when the page was committed can predate its own
      // entry; read once more now that the load is over.
      RefreshHistory();
      if (hooks_.main_frame_loaded)
        hooks_.main_frame_loaded();
    }
  }
}

void Navigation::OnFrameNavigated(const cdp::page::Frame& described) {
  CefRefPtr<FrameImpl> frame =
      frames_->FrameFor(described.id, described.parent_id);
  // An error page's frame carries the address that could not be reached, and that address is
  // reported. Otherwise the fragment is appended to the URL.
  std::string engine_url = described.unreachable_url;
  if (engine_url.empty())
    engine_url = described.url + described.url_fragment;
  std::string url = ToAppUrl(engine_url);
  frame->SetUrl(url);
  frame->SetName(described.name);
  bool is_main = frame->IsMain();
  PageHost* host = host_;
  host_->PostUi([host, frame, url, is_main] {
    const ClientHandlers& handlers = host->handlers();
    // Without a client no handler is called for the navigation.
    if (!handlers.client())
      return;
    CefRefPtr<CefBrowser> browser = host->browser();
    if (auto display = handlers.display())
      display->OnAddressChange(browser, frame.get(), url);
    if (auto load = handlers.load())
      load->OnLoadStart(browser, frame.get(), TT_EXPLICIT);
    if (is_main) {
      if (auto request = handlers.request())
        request->OnDocumentAvailableInMainFrame(browser);
    }
  });
  if (is_main)
    RefreshHistory();
}

void Navigation::RefreshHistory() {
  CefRefPtr<CefBrowser> keep = host_->browser();
  host_->session().Send(
      cdp::page::GetNavigationHistory{},
      [this, keep](const cdp::Response<cdp::page::NavigationHistory>& r) {
        if (!r.ok)
          return;
        bool loading, back, forward, changed, drop_blank = false;
        {
          std::lock_guard<std::mutex> lock(mutex_);
          // Example: 3 entries at index 1 gives back and forward both true. With index 2, forward
          // is false because 2+1 is not below 3.
          back = r.result.current_index > 0;
          forward = r.result.current_index + 1 < r.result.entry_count;
          // A browser is made on a blank page and then sent to its first
          // address; that blank page is no place Back should lead to.
          if (!initial_blank_checked_ && r.result.entry_count >= 2) {
            initial_blank_checked_ = true;
            drop_blank = r.result.entry_count == 2 &&
                         r.result.current_index == 1 &&
                         r.result.first_url == "about:blank";
            if (drop_blank)
              back = false;
          }
          changed = back != can_go_back_ || forward != can_go_forward_;
          can_go_back_ = back;
          can_go_forward_ = forward;
          loading = loading_;
        }
        // The command is sent outside the lock. It runs only once, because initial_blank_checked_
        // is already set.
        if (drop_blank)
          host_->session().Send(cdp::page::ResetNavigationHistory{});
        // A quick load (a page from the history cache, a data: address) can
        // stop before its history arrives; the state the client last heard
        // would then keep Back or Forward wrong until the next load.
        if (!changed)
          return;
        PageHost* host = host_;
        host_->PostUi([host, loading, back, forward] {
          if (auto handler = host->handlers().load())
            handler->OnLoadingStateChange(host->browser(), loading, back,
                                          forward);
        });
      });
}

void Navigation::OnLoadFailed(const std::string& loader_id,
                              const std::string& frame_id,
                              const std::string& engine_url,
                              const std::string& error_text,
                              bool canceled) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The id is a loader id from Navigate's reply or a request id from LoadingFailed. A repeated
    // id is reported once; an empty id is never deduplicated.
    if (!loader_id.empty() && !reported_failures_.insert(loader_id).second)
      return;
  }
  cef_errorcode_t code =
      canceled ? ERR_ABORTED : cdp::NetErrorFromText(error_text);
  std::string text = error_text;
  // An aborted load of a URL refused over its certificate is reported with the certificate's code
  // and text. This happens only if no navigation started after the refusal. Example: stored with
  // navigations_before 4 and navigations_ still 4, the certificate error is used; at 5 it stays
  // ERR_ABORTED. The entry is erased in both cases.
  if (code == ERR_ABORTED) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto refused = refused_certificates_.find(engine_url);
    if (refused != refused_certificates_.end()) {
      if (refused->second.navigations_before == navigations_) {
        code = refused->second.code;
        text = refused->second.error_text;
      }
      refused_certificates_.erase(refused);
    }
  }
  // The browser gives up on custom-scheme URLs that it was never meant to
  // load itself; the navigation continues through the mapped origin.
  if (IsCustomStandardUrl(engine_url) &&
      (code == ERR_ABORTED || code == ERR_UNKNOWN_URL_SCHEME)) {
    return;
  }
  // A failure for a frame no longer known is reported on the main frame.
  CefRefPtr<FrameImpl> frame = frames_->Find(frame_id);
  if (!frame)
    frame = frames_->main();
  std::string url = ToAppUrl(engine_url);
  PageHost* host = host_;
  host_->PostUi([host, frame, code, text, url] {
    if (auto handler = host->handlers().load())
      handler->OnLoadError(host->browser(), frame.get(), code, text, url);
  });
}

// loading_ is cleared under the lock. Only a load that was in progress gets a final
// OnLoadingStateChange, with back and forward reported false.
void Navigation::OnEngineLost() {
  bool loading;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    loading = loading_;
    loading_ = false;
  }
  PageHost* host = host_;
  host_->PostUi([host, loading] {
    const ClientHandlers& handlers = host->handlers();
    if (!handlers.client())
      return;
    CefRefPtr<CefBrowser> browser = host->browser();
    // As for a crashed renderer: the load ends, but is not reported as
    // failed; a client would show an error page for it in place of the page
    // that is about to be shown again.
    if (loading) {
      if (auto load = handlers.load())
        load->OnLoadingStateChange(browser, false, false, false);
    }
    if (auto request = handlers.request())
      request->OnRenderProcessTerminated(browser, TS_PROCESS_CRASHED);
  });
}

}  // namespace engine
