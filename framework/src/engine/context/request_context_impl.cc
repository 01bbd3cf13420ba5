/*
 * Implements request contexts as handles onto a shared BrowserContext storage plus the
 * application's handler. CreateContext picks the storage by cache path or takes it from another
 * context, then asks the storage to announce readiness to the handler on the UI thread. Preference
 * calls go to the storage's PreferenceStore. Extension calls go to ExtensionImpl's process-wide
 * list, so the context asked matters only for DidLoadExtension. Global returns one lazily made
 * context over the default storage.
 */
#include "engine/context/request_context_impl.h"

#include <mutex>

#include "core/context.h"
#include "engine/context/extension_impl.h"
#include "engine/media/media_router_impl.h"
#include "engine/ui_task.h"
#include "include/base/cef_logging.h"

namespace engine {

namespace {

CefString GlobalCachePath() {
  // Outside a running framework there are no settings, and an empty path is returned.
  cef_core::Context* context = cef_core::Context::Get();
  if (!context)
    return CefString();
  const CefSettings& settings = context->settings();
  // The run's cache_path wins; root_cache_path is used only when cache_path is empty.
  return settings.cache_path.empty() ? settings.root_cache_path
                                     : settings.cache_path;
}

}  // namespace

RequestContextImpl::RequestContextImpl(
    std::shared_ptr<BrowserContext> storage,
    const CefString& cache_path,
    CefRefPtr<CefRequestContextHandler> handler,
    bool is_global)
    : storage_(std::move(storage)),
      cache_path_(cache_path),
      handler_(handler),
      is_global_(is_global) {}

CefRefPtr<RequestContextImpl> RequestContextImpl::Global() {
  static std::mutex mutex;
  // Allocated once and never freed, so the global context is never destroyed and every call
  // returns the same object.
  static CefRefPtr<RequestContextImpl>* global = nullptr;
  std::lock_guard<std::mutex> lock(mutex);
  if (!global) {
    global = new CefRefPtr<RequestContextImpl>(new RequestContextImpl(
        BrowserContext::Default(), CefString(), nullptr, true));
  }
  return *global;
}

CefRefPtr<RequestContextImpl> RequestContextImpl::From(
    CefRefPtr<CefRequestContext> context) {
  if (context) {
    // Only objects made by this framework carry a storage; any other is replaced by the global
    // context rather than rejected.
    if (auto* impl = dynamic_cast<RequestContextImpl*>(context.get()))
      return impl;
    LOG(ERROR) << "A request context not made by the framework was given; "
                  "the global context is used instead.";
  }
  return Global();
}

void RequestContextImpl::AnnounceWhenReady() {
  // Without a handler there is nobody to tell, so storage readiness is not waited for.
  if (!handler_)
    return;
  // self holds a reference until the callback runs, which may be at once or later on another
  // thread.
  CefRefPtr<RequestContextImpl> self(this);
  storage_->WhenReady([self](bool ok, const std::string& id,
                             const std::string& error) {
    // On failure the handler is never told; only the log records it.
    if (!ok) {
      LOG(ERROR) << "A request context could not be set up: " << error;
      return;
    }
    PostTo(TID_UI,
           [self] { self->handler_->OnRequestContextInitialized(self.get()); });
  });
}

CefString RequestContextImpl::GetCachePath() {
  // The global context outlives one framework run; the next run may name
  // another folder.
  return is_global_ ? GlobalCachePath() : cache_path_;
}

std::shared_ptr<PreferenceStore> RequestContextImpl::preferences() {
  // The store is made on the first preference call, with the path of the context asking; later
  // calls from any context on this storage get that same store.
  return storage_->Preferences(GetCachePath());
}

bool RequestContextImpl::HasPreference(const CefString& name) {
  return preferences()->Has(name);
}

CefRefPtr<CefValue> RequestContextImpl::GetPreference(const CefString& name) {
  return preferences()->Get(name);
}

CefRefPtr<CefDictionaryValue> RequestContextImpl::GetAllPreferences(
    bool include_defaults) {
  return preferences()->GetAll(include_defaults);
}

bool RequestContextImpl::CanSetPreference(const CefString& name) {
  return preferences()->CanSet(name);
}

bool RequestContextImpl::SetPreference(const CefString& name,
                                       CefRefPtr<CefValue> value,
                                       CefString& error) {
  std::string reason;
  if (preferences()->Set(name, value, &reason))
    return true;
  error = reason;
  return false;
}

bool RequestContextImpl::IsSame(CefRefPtr<CefRequestContext> other) {
  return other && other.get() == this;
}

bool RequestContextImpl::IsSharingWith(CefRefPtr<CefRequestContext> other) {
  // Two contexts share when they hold the same storage object: equal normalised cache paths, or
  // one made from the other. Two contexts with empty paths never share.
  auto* impl = other ? dynamic_cast<RequestContextImpl*>(other.get()) : nullptr;
  return impl && impl->storage_ == storage_;
}

void RequestContextImpl::LoadExtension(const CefString& root_directory,
                                       CefRefPtr<CefDictionaryValue> manifest,
                                       CefRefPtr<CefExtensionHandler> handler) {
  // This context becomes the extension's loader, which DidLoadExtension compares against.
  ExtensionImpl::Load(root_directory.ToWString(), manifest, handler, this);
}

bool RequestContextImpl::DidLoadExtension(const CefString& extension_id) {
  CefRefPtr<ExtensionImpl> extension =
      ExtensionImpl::Find(extension_id.ToString());
  // Only the context that loaded the extension answers true; an unloaded extension is gone from
  // the list and answers false.
  return extension && IsSame(extension->GetLoaderContext());
}

// Chromium loads extensions for the whole browser process, so every
// context has every loaded extension.
bool RequestContextImpl::HasExtension(const CefString& extension_id) {
  return ExtensionImpl::Find(extension_id.ToString()) != nullptr;
}

bool RequestContextImpl::GetExtensions(std::vector<CefString>& extension_ids) {
  // Always succeeds; the list is taken at the moment of the call and may change as loads and
  // unloads finish.
  extension_ids.clear();
  for (const std::string& id : ExtensionImpl::LoadedIds())
    extension_ids.push_back(id);
  return true;
}

CefRefPtr<CefExtension> RequestContextImpl::GetExtension(
    const CefString& extension_id) {
  return ExtensionImpl::Find(extension_id.ToString()).get();
}

CefRefPtr<CefMediaRouter> RequestContextImpl::GetMediaRouter() {
  // The router is looked up by storage, not by context.
  return MediaRouterImpl::ForStorage(storage_).get();
}

}  // namespace engine

// ---------------------------------------------------------------------------
// The interface's static functions.

CefRefPtr<CefRequestContext> CefRequestContext::GetGlobalContext() {
  // Returns null while the framework is not running, rather than making the global context then.
  if (!cef_core::Context::Get())
    return nullptr;
  return engine::RequestContextImpl::Global().get();
}

CefRefPtr<CefRequestContext> CefRequestContext::CreateContext(
    const CefRequestContextSettings& settings,
    CefRefPtr<CefRequestContextHandler> handler) {
  if (!cef_core::Context::Get()) {
    LOG(ERROR) << "CreateContext called while the framework is not running.";
    return nullptr;
  }
  // The context is held by a CefRefPtr before AnnounceWhenReady adds its own reference, so a
  // callback that runs and is dropped at once cannot release the last reference.
  CefRefPtr<engine::RequestContextImpl> context =
      new engine::RequestContextImpl(
          engine::BrowserContext::ForCachePath(settings.cache_path.ToString()),
          settings.cache_path, handler, false);
  context->AnnounceWhenReady();
  return context.get();
}

CefRefPtr<CefRequestContext> CefRequestContext::CreateContext(
    CefRefPtr<CefRequestContext> other,
    CefRefPtr<CefRequestContextHandler> handler) {
  // A null other is rejected here, whereas From would turn it into the global context.
  if (!other)
    return nullptr;
  if (!cef_core::Context::Get()) {
    LOG(ERROR) << "CreateContext called while the framework is not running.";
    return nullptr;
  }
  CefRefPtr<engine::RequestContextImpl> shared =
      engine::RequestContextImpl::From(other);
  CefRefPtr<engine::RequestContextImpl> context =
      new engine::RequestContextImpl(shared->storage(), shared->GetCachePath(),
                                     handler, false);
  context->AnnounceWhenReady();
  return context.get();
}
