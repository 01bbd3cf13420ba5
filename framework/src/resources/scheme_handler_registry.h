// Which scheme handler factory answers which scheme and host. The
// application fills it through CefRegisterSchemeHandlerFactory; the engine
// consults it, on its IO thread, for every request it intercepts.

#ifndef CEF_SRC_RESOURCES_SCHEME_HANDLER_REGISTRY_H_
#define CEF_SRC_RESOURCES_SCHEME_HANDLER_REGISTRY_H_

#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "include/cef_scheme.h"

namespace cef_resources {

class SchemeHandlerRegistry {
 public:
  SchemeHandlerRegistry() = default;

  // The registry behind the framework's public functions.
  static SchemeHandlerRegistry& Get();

  // Adds or replaces the factory for |scheme| and |domain| (an empty domain
  // covers every host); a null factory removes the entry. Scheme and domain
  // compare case-insensitively, as URLs do. False for an empty scheme.
  bool Register(const std::string& scheme,
                const std::string& domain,
                CefRefPtr<CefSchemeHandlerFactory> factory);

  void Clear();

  // The factory registered for exactly this host, else the one registered
  // for every host of the scheme, else null.
  CefRefPtr<CefSchemeHandlerFactory> Find(const std::string& scheme,
                                          const std::string& host) const;

  // True when any factory, for any host, is registered for |scheme|; lets the
  // engine decide which URLs it must intercept at all.
  bool HasScheme(const std::string& scheme) const;

 private:
  typedef std::pair<std::string, std::string> Key;

  mutable std::mutex lock_;
  std::map<Key, CefRefPtr<CefSchemeHandlerFactory>> factories_;

  SchemeHandlerRegistry(const SchemeHandlerRegistry&) = delete;
  SchemeHandlerRegistry& operator=(const SchemeHandlerRegistry&) = delete;
};

}  // namespace cef_resources

#endif  // CEF_SRC_RESOURCES_SCHEME_HANDLER_REGISTRY_H_
