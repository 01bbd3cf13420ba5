// New windows a page opens (window.open, links to new tabs): the browser
// process opens a page of its own, which the application may refuse or
// take as a popup browser in the window it chooses.

#ifndef KOVREL_FRAMEWORK_ENGINE_POPUPS_MANAGER_H_
#define KOVREL_FRAMEWORK_ENGINE_POPUPS_MANAGER_H_

#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "cdp/page.h"
#include "cdp/target.h"
#include "devtools/devtools_connection.h"
#include "include/internal/cef_types_browser.h"

namespace engine {

// The size and position a page asked for in its window features
// ("width=300,height=200,left=10").
CefPopupFeatures ParsePopupFeatures(const std::vector<std::string>& features);

// What kind of new window a click or a script asked for: a popup when it
// named a size or position, a background tab for a middle or control click,
// a new window for a shift click, else a foreground tab.
cef_window_open_disposition_t PopupDisposition(
    const std::vector<std::string>& features,
    const std::string& recent_button,  // empty: no recent click
    int recent_modifiers);

class PopupsManager {
 public:
  static PopupsManager* Get();

  void Attach(devtools::DevToolsConnection* connection);
  void Detach();

 private:
  struct Request {
    std::string url;
    std::string name;
    std::vector<std::string> features;
    bool user_gesture = false;
    bool load_here = false;  // the browser gave up on the address
    // The page started loading before it could be held: an address of a
    // custom scheme has failed already and must be loaded again.
    bool loaded_unheld = false;
    unsigned long long tick = 0;  // when it was seen
  };

  void OnWindowOpen(const std::string& session_id,
                    const cdp::page::WindowOpen& event);
  void OnTargetCreated(const cdp::target::TargetInfo& info);
  // With both halves known: asks the application on the UI thread.
  void Decide(int opener_id, const std::string& target_id, Request request);

  std::mutex mutex_;
  devtools::DevToolsConnection* connection_ = nullptr;
  std::vector<int> subscriptions_;
  // Keyed by the opener's browser id; the two halves of a new window
  // arrive in no fixed order.
  std::map<int, std::deque<Request>> requests_;
  std::map<int, std::deque<std::string>> targets_;
};

}  // namespace engine

#endif  // KOVREL_FRAMEWORK_ENGINE_POPUPS_MANAGER_H_
