// Sessions of new pages, attached by the browser process the moment it makes
// a page and held there before the page runs anything: a browser created
// here, or a popup the application takes, claims its page's session, sets
// the page up (interception, page scripts, bindings) and only then lets it
// run. Without that a popup's first document could run before its browser
// listens, and its first native call would find nobody to answer it.

#ifndef KOVREL_FRAMEWORK_ENGINE_PAGE_ATTACHMENTS_H_
#define KOVREL_FRAMEWORK_ENGINE_PAGE_ATTACHMENTS_H_

#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "cdp/target.h"
#include "devtools/devtools_connection.h"

namespace engine {

class PageAttachments {
 public:
  struct Attachment {
    std::string session_id;  // empty: the page could not be attached
    // The page holds until the session says it may run.
    bool waiting = false;
    std::string error;
  };
  using Claimer = std::function<void(const Attachment&)>;

  static PageAttachments* Get();

  // With |hold|, has the browser attach every new page and hold it. Without
  // it, or when the browser refuses, claims attach to their page themselves
  // and it runs unheld.
  void Attach(devtools::DevToolsConnection* connection,
              bool hold,
              int timeout_ms);
  void Detach();

  // Hands the session of |target_id| to |claimer|, at once when the page
  // is attached already, else once it is; on the connection's thread. A
  // page that ends first is reported as not attached.
  void Claim(const std::string& target_id, Claimer claimer);
  // Nobody takes this page: it runs on, without us.
  void Release(const std::string& target_id);
  // Nobody wants this page: it is closed. A held popup is let go first,
  // since its opener waits in window.open until it runs.
  void Close(const std::string& target_id);
  // A second session of |target_id| is about to be attached on purpose (a
  // DevTools front end's): it is left alone rather than detached as a
  // duplicate.
  void ExpectSecondSession(const std::string& target_id);

 private:
  void OnAttached(const cdp::target::AttachedToTarget& event);
  void OnDetached(const std::string& session_id);
  void OnDestroyed(const std::string& target_id);
  void AttachExplicitly(const std::string& target_id, Claimer claimer);
  void Let(const std::string& session_id);
  void RunAndClose(const std::string& session_id, const std::string& target_id);

  std::mutex mutex_;
  devtools::DevToolsConnection* connection_ = nullptr;
  bool holding_ = false;  // the browser attaches new pages itself
  std::map<std::string, int> second_sessions_;  // expected, by target
  std::vector<int> subscriptions_;
  // Attached, nobody's yet; by target.
  std::map<std::string, Attachment> unclaimed_;
  // Claimed before the page was attached; by target.
  std::map<std::string, Claimer> claims_;
  // Sessions handed out, by target: a second session of the same page is
  // surplus.
  std::map<std::string, std::string> claimed_;
  // Released, or to be closed, before they were attached.
  std::set<std::string> released_;
  std::set<std::string> to_close_;
};

}  // namespace engine

#endif  // KOVREL_FRAMEWORK_ENGINE_PAGE_ATTACHMENTS_H_
