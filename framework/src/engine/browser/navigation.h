// A browser's navigations: starting them, the loading state and history the
// application reads, the load events and errors it hears, and the address
// of each frame.

#ifndef KOVREL_FRAMEWORK_ENGINE_BROWSER_NAVIGATION_H_
#define KOVREL_FRAMEWORK_ENGINE_BROWSER_NAVIGATION_H_

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "cdp/page.h"
#include "engine/browser/frame_tree.h"
#include "engine/browser/page_host.h"
#include "include/cef_request.h"

namespace engine {

class Navigation : public PageFeature {
 public:
  struct Hooks {
    // The application started a navigation of |frame_id|, with |request|
    // when it gave one (method, headers and body to send instead of a GET).
    std::function<void(const std::string& frame_id,
                       CefRefPtr<CefRequest> request)>
        before_navigate;
    // A page asked for |url|, of a scheme another program handles.
    std::function<void(const std::string& frame_id, const std::string& url)>
        external_protocol;
    // The main frame stopped loading.
    std::function<void()> main_frame_loaded;
  };
  Navigation(PageHost* host, FrameTree* frames, Hooks hooks);

  void Navigate(const std::string& app_url,
                const std::string& frame_id,
                CefRefPtr<CefRequest> request = nullptr);
  // Navigations the framework started so far.
  int count() const { return navigations_; }
  // The address the newest of them asked the main frame for.
  std::string last_requested();
  // The request for |engine_url| was refused over its certificate; unless
  // a navigation started after |navigations_before|, its failure is
  // reported with |code| rather than as aborted.
  void NoteRefusedCertificate(const std::string& engine_url,
                              cef_errorcode_t code,
                              const std::string& error_text,
                              int navigations_before);

  bool loading();
  bool can_go_back();
  bool can_go_forward();
  // The engine died: a load in progress ends, and the client hears that
  // the page's renderer is gone.
  void OnEngineLost();

  // PageFeature:
  void Subscribe(cdp::Session& session) override;

 private:
  void OnLoadingChanged(const std::string& frame_id, bool loading);
  void OnFrameNavigated(const cdp::page::Frame& frame);
  void RefreshHistory();
  void OnLoadFailed(const std::string& loader_id,
                    const std::string& frame_id,
                    const std::string& engine_url,
                    const std::string& error_text,
                    bool canceled);

  PageHost* const host_;
  FrameTree* const frames_;
  const Hooks hooks_;
  std::atomic<int> navigations_{0};
  std::string last_requested_;  // guarded by mutex_

  std::mutex mutex_;  // guards everything below
  bool loading_ = false;
  bool can_go_back_ = false;
  // Whether the blank page a browser is made with was looked for in the
  // history yet.
  bool initial_blank_checked_ = false;
  bool can_go_forward_ = false;
  std::map<std::string, std::pair<std::string, std::string>>
      document_requests_;  // request id -> frame id, engine URL
  std::map<std::string, int> document_status_;  // frame id -> HTTP status
  std::set<std::string> reported_failures_;     // loader ids
  struct RefusedCertificate {
    cef_errorcode_t code;
    std::string error_text;
    int navigations_before;
  };
  std::map<std::string, RefusedCertificate> refused_certificates_;  // by URL
};

}  // namespace engine

#endif  // KOVREL_FRAMEWORK_ENGINE_BROWSER_NAVIGATION_H_
