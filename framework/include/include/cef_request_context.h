// Request contexts: where browsers keep cookies, caches and local storage.
// Every browser belongs to one. Browsers created without one use the global
// context; browsers in contexts that do not share storage see nothing of each
// other's cookies or storage.

#ifndef CEF_INCLUDE_CEF_REQUEST_CONTEXT_H_
#define CEF_INCLUDE_CEF_REQUEST_CONTEXT_H_

#include <vector>

#include "include/cef_base.h"
#include "include/cef_extension.h"
#include "include/cef_extension_handler.h"
#include "include/cef_media_router.h"
#include "include/cef_values.h"

class CefRequestContextHandler;

// Settings of a request context made with CefRequestContext::CreateContext.
struct CefRequestContextSettings {
  size_t size = sizeof(CefRequestContextSettings);
  // Names the context's storage. Contexts given the same path share one
  // storage, and the process settings' cache path names the global
  // context's. Empty: a storage of its own that ends with the context.
  // Only the global context's storage is kept on disk by this framework;
  // any other lives in memory for the life of the process, whatever its path
  // (GetCachePath still reports the path given).
  CefString cache_path;
  int persist_session_cookies = 0;
  int persist_user_preferences = 0;
  int ignore_certificate_errors = 0;
  CefString accept_language_list;
};

class CefRequestContext : public virtual CefBaseRefCounted {
 public:
  // The context of browsers created without one: the storage named by the
  // process settings' cache path. Null before the framework is initialised.
  static CefRefPtr<CefRequestContext> GetGlobalContext();

  // A context with the storage |settings| names. |handler| (optional) hears
  // OnRequestContextInitialized on the UI thread once the context can be
  // used. Any thread, after the framework is initialised; null otherwise.
  static CefRefPtr<CefRequestContext> CreateContext(
      const CefRequestContextSettings& settings,
      CefRefPtr<CefRequestContextHandler> handler);

  // A context that shares |other|'s storage and has a handler of its own.
  // Null when |other| is null.
  static CefRefPtr<CefRequestContext> CreateContext(
      CefRefPtr<CefRequestContext> other,
      CefRefPtr<CefRequestContextHandler> handler);

  // The same context object (the global context is always the same).
  virtual bool IsSame(CefRefPtr<CefRequestContext> other) = 0;
  // Both use the one storage.
  virtual bool IsSharingWith(CefRefPtr<CefRequestContext> other) = 0;
  virtual bool IsGlobal() = 0;
  virtual CefRefPtr<CefRequestContextHandler> GetHandler() = 0;
  // The cache path this context's storage was named with; empty for one
  // without a path.
  virtual CefString GetCachePath() = 0;

  // Preferences of the context's storage, shared by the contexts that share
  // it and kept in its cache folder when it has one. The names the engine
  // knows are fixed: default_font_size and default_fixed_font_size (int)
  // and javascript_enabled (bool) under "webkit.webprefs.", each applied
  // to the context's pages at once. Any thread.
  virtual bool HasPreference(const CefString& name) = 0;
  // A copy of the value (its default when none was set); null for a name
  // that is not registered.
  virtual CefRefPtr<CefValue> GetPreference(const CefString& name) = 0;
  // Every value set, or with |include_defaults| every registered one,
  // nested by the dots of their names.
  virtual CefRefPtr<CefDictionaryValue> GetAllPreferences(
      bool include_defaults) = 0;
  virtual bool CanSetPreference(const CefString& name) = 0;
  // A null |value| restores the default. False with |error| saying why for
  // an unregistered name or a value of another type.
  virtual bool SetPreference(const CefString& name,
                             CefRefPtr<CefValue> value,
                             CefString& error) = 0;

  // Extensions. This framework's browser engine cannot load extensions:
  // LoadExtension logs why and answers |handler|'s OnExtensionLoadFailed
  // with ERR_NOT_IMPLEMENTED on the UI thread; the queries below report
  // that nothing is loaded. |manifest| may be null (read from
  // |root_directory|).
  virtual void LoadExtension(const CefString& root_directory,
                             CefRefPtr<CefDictionaryValue> manifest,
                             CefRefPtr<CefExtensionHandler> handler) = 0;
  virtual bool DidLoadExtension(const CefString& extension_id) = 0;
  virtual bool HasExtension(const CefString& extension_id) = 0;
  virtual bool GetExtensions(std::vector<CefString>& extension_ids) = 0;
  virtual CefRefPtr<CefExtension> GetExtension(
      const CefString& extension_id) = 0;

  // The media router of the context's storage (contexts sharing a storage
  // share it). Any thread.
  virtual CefRefPtr<CefMediaRouter> GetMediaRouter() = 0;
};

#endif  // CEF_INCLUDE_CEF_REQUEST_CONTEXT_H_
