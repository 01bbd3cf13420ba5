// What a browser's collaborators may ask of it: its protocol session, the UI
// thread, the public browser object they report about, and the client's
// handlers. They get this instead of the browser itself, so none of them
// can reach into another.

#ifndef KOVREL_FRAMEWORK_ENGINE_BROWSER_PAGE_HOST_H_
#define KOVREL_FRAMEWORK_ENGINE_BROWSER_PAGE_HOST_H_

#include <functional>
#include <string>

#include "cdp/session.h"
#include "include/cef_browser.h"
#include "include/cef_client.h"

namespace engine {

// The client's handlers, each null when there is no client or it has none.
class ClientHandlers {
 public:
  explicit ClientHandlers(CefRefPtr<CefClient> client) : client_(client) {}

  CefRefPtr<CefClient> client() const { return client_; }
  CefRefPtr<CefDisplayHandler> display() const {
    return client_ ? client_->GetDisplayHandler() : nullptr;
  }
  CefRefPtr<CefDragHandler> drag() const {
    return client_ ? client_->GetDragHandler() : nullptr;
  }
  CefRefPtr<CefFindHandler> find() const {
    return client_ ? client_->GetFindHandler() : nullptr;
  }
  CefRefPtr<CefJSDialogHandler> js_dialog() const {
    return client_ ? client_->GetJSDialogHandler() : nullptr;
  }
  CefRefPtr<CefLifeSpanHandler> life_span() const {
    return client_ ? client_->GetLifeSpanHandler() : nullptr;
  }
  CefRefPtr<CefLoadHandler> load() const {
    return client_ ? client_->GetLoadHandler() : nullptr;
  }
  CefRefPtr<CefRenderHandler> render() const {
    return client_ ? client_->GetRenderHandler() : nullptr;
  }
  CefRefPtr<CefRequestHandler> request() const {
    return client_ ? client_->GetRequestHandler() : nullptr;
  }

 private:
  const CefRefPtr<CefClient> client_;
};

class PageHost {
 public:
  virtual cdp::Session& session() = 0;
  // Runs |task| on the UI thread with the browser kept alive.
  virtual void PostUi(std::function<void()> task) = 0;
  // The object the application knows; holding it keeps the browser alive.
  virtual CefRefPtr<CefBrowser> browser() = 0;
  virtual const ClientHandlers& handlers() = 0;
  virtual bool closed() = 0;
  // The page's target id, which is also its main frame's; empty until the
  // page exists.
  virtual std::string target_id() = 0;

 protected:
  virtual ~PageHost() = default;
};

// One concern of a page: it registers for its own events when the browser
// is made, and sends what it needs switched on once the page exists.
class PageFeature {
 public:
  virtual ~PageFeature() = default;
  virtual void Subscribe(cdp::Session& session) = 0;
  // Runs when the page is attached, before commands that waited for it.
  virtual void Enable(cdp::Session& session) {}
};

}  // namespace engine

#endif  // KOVREL_FRAMEWORK_ENGINE_BROWSER_PAGE_HOST_H_
