/*
 * Keeps a PageAccessibility feature's reading of the page's tree current. Install switches
 * Chromium's accessibility domain on and adds a binding together with a script, run now and in
 * every new document, that calls the binding after changes. Subscribe's handlers then start Read
 * on each such call and on each load event. Read fetches the full tree and then a DOM snapshot,
 * builds an AxPage and posts Deliver to the UI thread, which compares it with the last reading
 * told and calls the render handler's callbacks and on_change_. mutex_ guards the flags any thread
 * may touch.
 */
#include "engine/accessibility/page_accessibility.h"

#include "cdp/accessibility.h"
#include "cdp/emulation.h"
#include "cdp/page.h"
#include "cdp/runtime.h"
#include "engine/accessibility/ax_values.h"

namespace engine {

namespace {

// The script calls window.__kovrelAxChanged, so this name must stay the same as the one in
// kChangeScript.
const char kChangeBinding[] = "__kovrelAxChanged";
// Batches a burst of changes into one call; a late reading only costs a
// screen reader a moment, a reading per mutation would cost the page.
const char kChangeScript[] =
    "(function() {"
    "  if (window.__kovrelAxWatch) return;"
    "  window.__kovrelAxWatch = true;"
    "  let pending = false;"
    "  const tell = () => {"
    "    if (pending || !window.__kovrelAxChanged) return;"
    "    pending = true;"
    "    setTimeout(() => { pending = false; window.__kovrelAxChanged(''); },"
    "               50);"
    "  };"
    "  const watch = () => new MutationObserver(tell).observe(document, {"
    "      subtree: true, childList: true, characterData: true,"
    "      attributes: true});"
    "  if (document.documentElement) watch();"
    "  else document.addEventListener('DOMContentLoaded', watch);"
    "  for (const e of ['focusin', 'focusout', 'scroll', 'resize', 'load'])"
    "    window.addEventListener(e, tell, true);"
    "  tell();"
    "})();";

}  // namespace

// Both handlers check enabled() when the event arrives, so events after SetEnabled(false) start no
// reading.
void PageAccessibility::Subscribe(cdp::Session& session) {
  session.On<cdp::runtime::BindingCalled>(
      [this](const cdp::runtime::BindingCalled& e) {
        if (e.name == kChangeBinding && enabled())
          Read();
      });
  session.On<cdp::page::LoadEventFired>(
      [this](const cdp::page::LoadEventFired&) {
        if (enabled())
          Read();
      });
}

void PageAccessibility::Enable(cdp::Session& session) {
  // Read under the lock and acted on outside it: Install calls Read, which locks the same
  // non-recursive mutex.
  bool install;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    attached_ = true;
    install = enabled_;
  }
  // Switched on before the page existed: the page gets it now.
  if (install)
    Install();
}

bool PageAccessibility::enabled() {
  std::lock_guard<std::mutex> lock(mutex_);
  return enabled_;
}

void PageAccessibility::SetEnabled(bool enabled) {
  bool install;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Setting the state it already has does nothing, so repeated enabling installs nothing twice.
    if (enabled_ == enabled)
      return;
    enabled_ = enabled;
    install = attached_;
  }
  // The binding and the script stay in place; their calls are dropped by the enabled() check.
  // told_ is cleared on the UI thread, which owns it, so the next enabling sends the whole tree
  // again.
  if (!enabled) {
    host_->session().Send(cdp::accessibility::Disable{});
    host_->PostUi([this] { told_.reset(); });
    return;
  }
  if (install)
    Install();
}

void PageAccessibility::Install() {
  cdp::Session& session = host_->session();
  session.Send(cdp::accessibility::Enable{});
  // The binding is added before the script runs, so the script's first call finds its function.
  // The Evaluate covers the document already loaded, which the new-document script does not reach;
  // the script's own flag stops a second watcher.
  session.Send(cdp::runtime::AddBinding{kChangeBinding});
  session.Send(cdp::page::AddScriptToEvaluateOnNewDocument{kChangeScript});
  cdp::runtime::Evaluate watch;
  watch.expression = kChangeScript;
  watch.silent = true;
  session.Send(watch);
  Read();
}

void PageAccessibility::Read() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A reading is running: any number of requests made during it lead to just one more reading.
    if (reading_) {
      read_again_ = true;
      return;
    }
    reading_ = true;
  }
  auto finish = [this] {
    bool again;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      reading_ = false;
      again = read_again_ && enabled_;
      read_again_ = false;
    }
    if (again)
      Read();
  };
  host_->session().Send(
      cdp::accessibility::GetFullAXTree{},
      [this, finish](
          const cdp::Response<cdp::accessibility::GetFullAXTreeResult>& tree) {
        // finish must run on every path, or reading_ would stay set and no reading could start
        // again.
        if (!tree.ok) {
          finish();
          return;
        }
        // Copied into a shared_ptr so that the snapshot's callback can hold the tree.
        auto nodes = std::make_shared<cdp::accessibility::GetFullAXTreeResult>(
            tree.result);
        host_->session().Send(
            cdp::dom_snapshot::CaptureSnapshot{},
            [this, finish, nodes](
                const cdp::Response<cdp::dom_snapshot::CaptureSnapshotResult>&
                    layout) {
              // A failed snapshot, or accessibility switched off meanwhile, delivers nothing, but
              // finish still runs.
              if (layout.ok && enabled()) {
                auto page = std::make_shared<const AxPage>(
                    BuildAxPage(*nodes, layout.result));
                host_->PostUi([this, page] { Deliver(page); });
              }
              finish();
            });
      });
}

void PageAccessibility::Deliver(std::shared_ptr<const AxPage> page) {
  // A reading without a root (nothing loaded) is not told, and told_ keeps the previous reading.
  if (!enabled() || page->root_id < 0)
    return;
  const std::string tree_id = host_->target_id();
  CefRefPtr<CefValue> tree = TreeChangeValue(tree_id, told_.get(), *page);
  CefRefPtr<CefValue> locations =
      LocationChangeValue(tree_id, told_.get(), *page);
  if (!tree && !locations)
    return;
  // Set before the callbacks, so a handler that asks page() sees the new reading.
  told_ = page;
  if (CefRefPtr<CefRenderHandler> render = host_->handlers().render()) {
    if (CefRefPtr<CefAccessibilityHandler> handler =
            render->GetAccessibilityHandler()) {
      if (tree)
        handler->OnAccessibilityTreeChange(tree);
      if (locations)
        handler->OnAccessibilityLocationChange(locations);
    }
  }
  // Runs whether or not a render handler exists; the windowed browser's window gets its reading
  // this way.
  if (on_change_)
    on_change_();
}

}  // namespace engine
