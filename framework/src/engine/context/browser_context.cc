/*
 * Gives pages a storage of their own in the browser process: ForCachePath hands out one shared
 * BrowserContext per normalized cache folder, returns the default storage when the folder is the
 * engine's own profile, or makes an unshared one for an empty path. A non-default storage asks the
 * browser for a context id through Create, and Finish records the result and releases the
 * callbacks WhenReady queued meanwhile. WhenReady starts a new Create when the engine has
 * restarted since the last one. A destroyed storage leaves the registry and has its context
 * disposed.
 */
#include "engine/context/browser_context.h"

#include "engine/context/preference_store.h"

#include <map>

#include "cdp/browser.h"
#include "cdp/target.h"
#include "core/context.h"
#include "engine/browser/engine_channel.h"
#include "engine/engine.h"
#include "engine/network/downloads_manager.h"
#include "include/base/cef_logging.h"

namespace engine {

namespace {

// Guards Registry(). The map is allocated once and never freed, so destructors that run late can
// still use it.
std::mutex g_registry_mutex;
// Storages with a cache path, so that a second context naming the same
// folder shares the first one's cookies instead of getting a blank storage.
std::map<std::string, std::weak_ptr<BrowserContext>>& Registry() {
  static auto* registry =
      new std::map<std::string, std::weak_ptr<BrowserContext>>();
  return *registry;
}

// Empty when the core context is gone; otherwise cache_path, falling back to root_cache_path.
std::string GlobalCachePath() {
  cef_core::Context* context = cef_core::Context::Get();
  if (!context)
    return std::string();
  const CefSettings& settings = context->settings();
  // The engine starts its profile from the same choice.
  return (settings.cache_path.empty() ? settings.root_cache_path
                                      : settings.cache_path)
      .ToString();
}

// An empty id means no context was ever created, so there is nothing to dispose.
void Dispose(const std::string& id) {
  if (id.empty() || !Engine::Get())
    return;
  BrowserTargetSession().SendToBrowser(cdp::target::DisposeBrowserContext{id});
}

}  // namespace

// Starts ready with an empty id and is never disposed, so its pages stay in the engine's own
// profile.
std::shared_ptr<BrowserContext> BrowserContext::Default() {
  static std::shared_ptr<BrowserContext> storage(
      new BrowserContext(true, std::string()));
  return storage;
}

// For example "C:/Data/Cache/" becomes "c:\data\cache"; only ASCII letters are lowered, and a path
// made only of separators becomes empty.
std::string BrowserContext::NormalizePath(const std::string& path) {
  std::string normal;
  for (char c : path) {
    if (c == '/')
      c = '\\';
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
    normal += c;
  }
  while (!normal.empty() && normal.back() == '\\')
    normal.pop_back();
  return normal;
}

std::shared_ptr<BrowserContext> BrowserContext::ForCachePath(
    const std::string& cache_path) {
  const std::string key = NormalizePath(cache_path);
  // Without a folder the storage is never registered, so each call gets a fresh one.
  if (key.empty()) {
    std::shared_ptr<BrowserContext> storage(
        new BrowserContext(false, std::string()));
    storage->Create();
    return storage;
  }
  if (key == NormalizePath(GlobalCachePath()))
    return Default();

  std::shared_ptr<BrowserContext> storage;
  {
    std::lock_guard<std::mutex> lock(g_registry_mutex);
    // An entry whose storage died locks to null, and the assignment below replaces it.
    storage = Registry()[key].lock();
    if (storage)
      return storage;
    storage.reset(new BrowserContext(false, key));
    Registry()[key] = storage;
  }
  // Other callers may already hold this storage while it is pending; WhenReady queues their
  // callbacks until Finish.
  storage->Create();
  return storage;
}

BrowserContext::BrowserContext(bool is_default, const std::string& registry_key)
    : is_default_(is_default),
      registry_key_(registry_key),
      state_(is_default ? State::kReady : State::kPending) {}

BrowserContext::~BrowserContext() {
  if (!registry_key_.empty()) {
    std::lock_guard<std::mutex> lock(g_registry_mutex);
    auto it = Registry().find(registry_key_);
    // A new storage for the same path may have taken the place already.
    if (it != Registry().end() && it->second.expired())
      Registry().erase(it);
  }
  if (!is_default_)
    Dispose(id_);
}

// Records the engine generation so that WhenReady can later tell that the id belongs to an engine
// that has since gone.
void BrowserContext::Create() {
  Engine* engine = Engine::Get();
  if (!engine) {
    Finish(false, std::string(), "the framework is not running");
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    generation_ = engine->generation();
  }
  // The reply holds only a weak pointer; if the storage died first, the new context is disposed
  // instead.
  std::weak_ptr<BrowserContext> weak = shared_from_this();
  BrowserTargetSession().SendToBrowser(
      cdp::target::CreateBrowserContext(),
      [weak](const cdp::Response<cdp::target::CreateBrowserContextResult>&
                 created) {
        std::shared_ptr<BrowserContext> self = weak.lock();
        if (!created.ok) {
          if (self)
            self->Finish(false, std::string(), created.error_message);
          return;
        }
        std::string id = created.result.browser_context_id;
        if (!self) {
          Dispose(id);  // nobody wants it any more
          return;
        }
        if (id.empty()) {
          self->Finish(false, id, "the browser named no context");
          return;
        }
        std::optional<cdp::browser::SetDownloadBehavior> behavior =
            DownloadsManager::Get()->BehaviorFor(id);
        if (!behavior) {
          self->Finish(true, id, std::string());
          return;
        }
        // Downloads of its pages must reach the application like any other.
        BrowserTargetSession().SendToBrowser(
            *behavior, [weak, id](const cdp::Response<cdp::Empty>& set) {
              // A refused download behavior is only logged; the context is still reported ready.
              if (!set.ok) {
                LOG(WARNING) << "Downloads of a request context will not be "
                                "reported: "
                             << set.error_message;
              }
              if (std::shared_ptr<BrowserContext> self = weak.lock())
                self->Finish(true, id, std::string());
            });
      });
}

// Callbacks run after the lock is released, so they may call WhenReady again; each queued callback
// runs once.
void BrowserContext::Finish(bool ok,
                            const std::string& id,
                            const std::string& error) {
  std::vector<ReadyCallback> waiting;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    state_ = ok ? State::kReady : State::kFailed;
    id_ = id;
    error_ = error;
    waiting.swap(waiting_);
  }
  for (ReadyCallback& ready : waiting)
    ready(ok, id, error);
}

void BrowserContext::WhenReady(ReadyCallback ready) {
  std::string id, error;
  bool ok = false;
  bool pending;
  bool create = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    Engine* engine = Engine::Get();
    // A settled storage from an earlier engine generation, failed ones included, goes back to
    // pending and is created again. Otherwise a failure is answered at once with no retry.
    if (!is_default_ && state_ != State::kPending && engine &&
        engine->generation() != generation_) {
      state_ = State::kPending;
      id_.clear();
      create = true;
    }
    pending = state_ == State::kPending;
    if (pending) {
      waiting_.push_back(std::move(ready));
    } else {
      ok = state_ == State::kReady;
      id = id_;
      error = error_;
    }
  }
  if (create)
    Create();
  if (!pending)
    ready(ok, id, error);
}

// The first call fixes the file; later calls ignore |cache_path|. For example "C:\Cache" gives
// "C:\Cache\framework_preferences.json", and an empty path gives an empty file name.
std::shared_ptr<PreferenceStore> BrowserContext::Preferences(
    const std::string& cache_path) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!preferences_) {
    std::string file;
    if (!cache_path.empty()) {
      file = cache_path;
      if (file.back() != '\\' && file.back() != '/')
        file += '\\';
      file += "framework_preferences.json";
    }
    preferences_ = std::make_shared<PreferenceStore>(file);
  }
  return preferences_;
}

}  // namespace engine
