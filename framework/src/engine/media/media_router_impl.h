// The media router of one storage. The engine has no sink discovery (see
// include/cef_media_router.h for why and for what a deployment with devices
// needs), so the router's work is keeping its observers, answering them with
// the current (empty) lists and failing route requests plainly. Every
// observer and callback call is made on the UI thread.

#ifndef KOVREL_FRAMEWORK_ENGINE_MEDIA_MEDIA_ROUTER_IMPL_H_
#define KOVREL_FRAMEWORK_ENGINE_MEDIA_MEDIA_ROUTER_IMPL_H_

#include <memory>
#include <mutex>
#include <vector>

#include "include/cef_media_router.h"

namespace engine {

class BrowserContext;

class MediaRouterImpl : public CefMediaRouter {
 public:
  // The router of |storage|: contexts that share a storage share its router.
  static CefRefPtr<MediaRouterImpl> ForStorage(
      const std::shared_ptr<BrowserContext>& storage);

  // CefMediaRouter:
  CefRefPtr<CefRegistration> AddObserver(
      CefRefPtr<CefMediaObserver> observer) override;
  CefRefPtr<CefMediaSource> GetSource(const CefString& urn) override;
  void NotifyCurrentSinks() override;
  void CreateRoute(CefRefPtr<CefMediaSource> source,
                   CefRefPtr<CefMediaSink> sink,
                   CefRefPtr<CefMediaRouteCreateCallback> callback) override;
  void NotifyCurrentRoutes() override;

 private:
  class Registration;
  struct Entry {
    int id;
    CefRefPtr<CefMediaObserver> observer;
  };

  MediaRouterImpl() = default;

  void RemoveObserver(int id);
  // The observers registered now; with |only_id| > 0 just that one.
  std::vector<Entry> Observers(int only_id);
  // On the UI thread, tells each of |entries| still registered then.
  void TellSinks(std::vector<Entry> entries);
  void TellRoutes(std::vector<Entry> entries);
  bool IsRegistered(int id);

  std::mutex mutex_;
  std::vector<Entry> observers_;
  int next_id_ = 1;
  IMPLEMENT_REFCOUNTING(MediaRouterImpl);
};

}  // namespace engine

#endif  // KOVREL_FRAMEWORK_ENGINE_MEDIA_MEDIA_ROUTER_IMPL_H_
