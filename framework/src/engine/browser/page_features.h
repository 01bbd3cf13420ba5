// The features every page has that are not a collaborator of their own yet:
// the protocol domains a page needs and the renderer's page script. Each
// enables itself on the session and hears its own events.

#ifndef KOVREL_FRAMEWORK_ENGINE_BROWSER_PAGE_FEATURES_H_
#define KOVREL_FRAMEWORK_ENGINE_BROWSER_PAGE_FEATURES_H_

#include <functional>
#include <memory>

#include "engine/browser/page_host.h"

namespace engine {

class RendererHost;

// Page, Runtime and Network events; lifecycle events are not used.
class ProtocolDomains : public PageFeature {
 public:
  void Subscribe(cdp::Session& session) override {}
  void Enable(cdp::Session& session) override;
};

// Native functions of the page, the query channel among them, live in the
// renderer process; every document starts with the script that reaches it.
class RendererScript : public PageFeature {
 public:
  explicit RendererScript(std::shared_ptr<RendererHost> renderer)
      : renderer_(std::move(renderer)) {}
  void Subscribe(cdp::Session& session) override {}
  void Enable(cdp::Session& session) override;

  // A page held from its start keeps its first, empty document when it
  // goes on to a page of the same origin, script context and all, so that
  // document's script is the one the page gets: it must be able to reach
  // the native side at once. Enable() then leaves the script out, and
  // AddToHeldPage adds it once the page's requests are intercepted, running
  // it in that document too, and calls |then| when it is in.
  void set_held(bool held) { held_ = held; }
  void AddToHeldPage(cdp::Session& session, std::function<void()> then);

 private:
  const std::shared_ptr<RendererHost> renderer_;
  bool held_ = false;
};

}  // namespace engine

#endif  // KOVREL_FRAMEWORK_ENGINE_BROWSER_PAGE_FEATURES_H_
