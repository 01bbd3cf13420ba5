// The browser's title: the protocol reports no title changes, so the main
// frame's document tells through a binding whenever its title changes.

#ifndef KOVREL_FRAMEWORK_ENGINE_BROWSER_TITLE_H_
#define KOVREL_FRAMEWORK_ENGINE_BROWSER_TITLE_H_

#include <mutex>
#include <string>

#include "engine/browser/frame_tree.h"
#include "engine/browser/page_host.h"

namespace engine {

class Title : public PageFeature {
 public:
  Title(PageHost* host, FrameTree* frames) : host_(host), frames_(frames) {}

  // PageFeature:
  void Subscribe(cdp::Session& session) override;
  void Enable(cdp::Session& session) override;

 private:
  PageHost* const host_;
  FrameTree* const frames_;
  std::mutex mutex_;
  std::string title_;  // the last one reported
};

}  // namespace engine

#endif  // KOVREL_FRAMEWORK_ENGINE_BROWSER_TITLE_H_
