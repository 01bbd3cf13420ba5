// Page-side watchers: scripts the framework runs in every document of a
// browser, each reporting through a binding of its own. They carry what
// the protocol has no event for (context menus, draggable regions, icon
// links, fullscreen, preferred size).

#ifndef KOVREL_FRAMEWORK_ENGINE_PAGE_HOOKS_H_
#define KOVREL_FRAMEWORK_ENGINE_PAGE_HOOKS_H_

#include <string>

#include "engine/browser/frame_tree.h"
#include "engine/browser/hook_state.h"
#include "engine/browser/page_host.h"
#include "engine/browser/sent_keys.h"

namespace engine {

// What a hook's handler may use of its browser.
class HookHost {
 public:
  virtual PageHost& page() = 0;
  // What the hooks remember between reports.
  virtual HookState& state() = 0;
  // The keys sent to the page, to match what the page did with them.
  virtual SentKeys& sent_keys() = 0;

 protected:
  virtual ~HookHost() = default;
};

struct PageHook {
  const char* binding;  // the page function the script reports through
  const char* script;   // runs first in every new document; may be null
  // Called on the connection's reader thread with what the script sent;
  // |payload| comes from the page and is checked before use.
  void (*handle)(HookHost& host,
                 CefRefPtr<FrameImpl> frame,
                 const std::string& payload);
};

// Every hook, as one feature of the page.
class PageHooks : public PageFeature, public HookHost {
 public:
  // |host|, |frames| and |sent_keys| belong to the browser, which owns the
  // hooks.
  PageHooks(PageHost* host, FrameTree* frames, SentKeys* sent_keys);

  // PageFeature: adds every hook's binding and script to the page, and
  // hands each binding call to its hook.
  void Subscribe(cdp::Session& session) override;
  void Enable(cdp::Session& session) override;

  // Hands a binding call to its hook; false when |binding| is none of them.
  bool Dispatch(const std::string& binding,
                int context_id,
                const std::string& payload);

  // HookHost:
  PageHost& page() override { return *host_; }
  HookState& state() override { return state_; }
  SentKeys& sent_keys() override { return *sent_keys_; }

 private:
  PageHost* const host_;
  FrameTree* const frames_;
  SentKeys* const sent_keys_;
  HookState state_;
};

}  // namespace engine

#endif  // KOVREL_FRAMEWORK_ENGINE_PAGE_HOOKS_H_
