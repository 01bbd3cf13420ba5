#include "engine/media/media_router_impl.h"

#include <map>

#include "core/context.h"
#include "engine/context/browser_context.h"
#include "engine/context/request_context_impl.h"
#include "engine/media/media_source.h"
#include "engine/ui_task.h"

namespace engine {

// Unregisters its observer when the application lets go of it.
class MediaRouterImpl::Registration : public CefRegistration {
 public:
  Registration(CefRefPtr<MediaRouterImpl> router, int id)
      : router_(router), id_(id) {}
  ~Registration() override { router_->RemoveObserver(id_); }

 private:
  const CefRefPtr<MediaRouterImpl> router_;
  const int id_;
  IMPLEMENT_REFCOUNTING(Registration);
};

CefRefPtr<MediaRouterImpl> MediaRouterImpl::ForStorage(
    const std::shared_ptr<BrowserContext>& storage) {
  // Keyed by the storage while it lives: a storage made later at the same
  // address must not inherit an ended one's observers.
  struct Slot {
    std::weak_ptr<BrowserContext> storage;
    CefRefPtr<MediaRouterImpl> router;
  };
  static std::mutex mutex;
  static std::map<const BrowserContext*, Slot>* routers =
      new std::map<const BrowserContext*, Slot>();
  std::lock_guard<std::mutex> lock(mutex);
  for (auto it = routers->begin(); it != routers->end();) {
    if (it->second.storage.expired())
      it = routers->erase(it);
    else
      ++it;
  }
  Slot& slot = (*routers)[storage.get()];
  if (!slot.router) {
    slot.storage = storage;
    slot.router = new MediaRouterImpl();
  }
  return slot.router;
}

CefRefPtr<CefRegistration> MediaRouterImpl::AddObserver(
    CefRefPtr<CefMediaObserver> observer) {
  if (!observer)
    return nullptr;
  int id;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    id = next_id_++;
    observers_.push_back({id, observer});
  }
  // A new observer learns the lists at once rather than on the next change,
  // which may never come.
  TellSinks(Observers(id));
  TellRoutes(Observers(id));
  return new Registration(this, id);
}

CefRefPtr<CefMediaSource> MediaRouterImpl::GetSource(const CefString& urn) {
  return MediaSourceImpl::Create(urn.ToString()).get();
}

void MediaRouterImpl::NotifyCurrentSinks() {
  TellSinks(Observers(0));
}

void MediaRouterImpl::NotifyCurrentRoutes() {
  TellRoutes(Observers(0));
}

void MediaRouterImpl::CreateRoute(
    CefRefPtr<CefMediaSource> source,
    CefRefPtr<CefMediaSink> sink,
    CefRefPtr<CefMediaRouteCreateCallback> callback) {
  cef_media_route_create_result_t result;
  std::string error;
  if (!source) {
    result = CEF_MRCR_UNKNOWN_ERROR;
    error = "Invalid source";
  } else if (!sink) {
    result = CEF_MRCR_UNKNOWN_ERROR;
    error = "Invalid sink";
  } else {
    // Only a sink that discovery reports now can be reached, and discovery
    // reports none here; a sink object from elsewhere is not one of ours.
    result = CEF_MRCR_SINK_NOT_FOUND;
    error = "Sink not found: " + sink->GetId().ToString();
  }
  if (!callback)
    return;
  PostTo(TID_UI, [callback, result, error]() {
    callback->OnMediaRouteCreateFinished(result, error, nullptr);
  });
}

void MediaRouterImpl::RemoveObserver(int id) {
  CefRefPtr<CefMediaObserver> released;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = observers_.begin(); it != observers_.end(); ++it) {
      if (it->id == id) {
        released = it->observer;
        observers_.erase(it);
        break;
      }
    }
  }
  // |released| goes here, outside the lock: its destructor is the
  // application's and may come back to the router.
}

std::vector<MediaRouterImpl::Entry> MediaRouterImpl::Observers(int only_id) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (only_id <= 0)
    return observers_;
  std::vector<Entry> one;
  for (const Entry& entry : observers_) {
    if (entry.id == only_id)
      one.push_back(entry);
  }
  return one;
}

bool MediaRouterImpl::IsRegistered(int id) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const Entry& entry : observers_) {
    if (entry.id == id)
      return true;
  }
  return false;
}

void MediaRouterImpl::TellSinks(std::vector<Entry> entries) {
  CefRefPtr<MediaRouterImpl> self = this;
  PostTo(TID_UI, [self, entries]() {
    const std::vector<CefRefPtr<CefMediaSink>> sinks;  // discovery's: none
    for (const Entry& entry : entries) {
      if (self->IsRegistered(entry.id))
        entry.observer->OnSinks(sinks);
    }
  });
}

void MediaRouterImpl::TellRoutes(std::vector<Entry> entries) {
  CefRefPtr<MediaRouterImpl> self = this;
  PostTo(TID_UI, [self, entries]() {
    const std::vector<CefRefPtr<CefMediaRoute>> routes;  // none can be made
    for (const Entry& entry : entries) {
      if (self->IsRegistered(entry.id))
        entry.observer->OnRoutes(routes);
    }
  });
}

}  // namespace engine

// ---------------------------------------------------------------------------
// The interface's static function.

CefRefPtr<CefMediaRouter> CefMediaRouter::GetGlobalMediaRouter() {
  if (!cef_core::Context::Get())
    return nullptr;
  return engine::RequestContextImpl::Global()->GetMediaRouter();
}
