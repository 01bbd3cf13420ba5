// The features every page has that are not a collaborator of their own yet:
// the protocol domains a page needs and the renderer's page script. Each
// enables itself on the session and hears its own events.

#ifndef KOVREL_FRAMEWORK_ENGINE_BROWSER_PAGE_FEATURES_H_
#define KOVREL_FRAMEWORK_ENGINE_BROWSER_PAGE_FEATURES_H_

#include <memory>

#include "engine/browser/page_host.h"

namespace engine {

class FrameTree;
class RendererHost;

// Page, Runtime and Network events; lifecycle events are not used.
class ProtocolDomains : public PageFeature {
 public:
  void Subscribe(cdp::Session& session) override {}
  void Enable(cdp::Session& session) override;
};

// Native functions of the page, the query channel among them, live in the
// renderer process; every document starts with the script that reaches it,
// and its queries come as events of a binding.
class RendererScript : public PageFeature {
 public:
  RendererScript(std::shared_ptr<RendererHost> renderer, FrameTree* frames)
      : renderer_(std::move(renderer)), frames_(frames) {}
  void Subscribe(cdp::Session& session) override;
  void Enable(cdp::Session& session) override;

 private:
  const std::shared_ptr<RendererHost> renderer_;
  FrameTree* const frames_;
};

}  // namespace engine

#endif  // KOVREL_FRAMEWORK_ENGINE_BROWSER_PAGE_FEATURES_H_
