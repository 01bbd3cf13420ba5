// A page's accessibility tree, once the application switches accessibility
// on: read from Chromium whenever the page may have changed, and told to
// the render handler's accessibility callbacks (off-screen browsers) and to
// whoever reads the latest reading (the windowed browser's window).
//
// Chromium reports no change of its tree reliably, so the page itself tells:
// a script watches the document's mutations, focus, scrolling and size and
// calls a binding, and the tree is read again (readings never overlap; a
// change during one makes one more).

#ifndef KOVREL_FRAMEWORK_ENGINE_ACCESSIBILITY_PAGE_ACCESSIBILITY_H_
#define KOVREL_FRAMEWORK_ENGINE_ACCESSIBILITY_PAGE_ACCESSIBILITY_H_

#include <functional>
#include <memory>
#include <mutex>

#include "engine/accessibility/ax_page.h"
#include "engine/browser/page_host.h"

namespace engine {

class PageAccessibility : public PageFeature {
 public:
  explicit PageAccessibility(PageHost* host) : host_(host) {}

  // PageFeature:
  void Subscribe(cdp::Session& session) override;
  void Enable(cdp::Session& session) override;

  // Any thread.
  void SetEnabled(bool enabled);
  bool enabled();

  // The latest reading, null until the first; UI thread.
  std::shared_ptr<const AxPage> page() const { return told_; }
  // Runs on the UI thread after each reading that changed something.
  void set_on_change(std::function<void()> on_change) {
    on_change_ = std::move(on_change);
  }

 private:
  void Install();
  void Read();
  void Deliver(std::shared_ptr<const AxPage> page);

  PageHost* const host_;
  std::function<void()> on_change_;
  std::mutex mutex_;
  bool enabled_ = false;
  bool attached_ = false;
  bool reading_ = false;
  bool read_again_ = false;
  std::shared_ptr<const AxPage> told_;  // UI thread
};

}  // namespace engine

#endif  // KOVREL_FRAMEWORK_ENGINE_ACCESSIBILITY_PAGE_ACCESSIBILITY_H_
