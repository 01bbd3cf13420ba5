/*
 * Keeps the process-wide map from lower-cased (scheme, domain) pairs to scheme handler factories,
 * and backs the public CefRegisterSchemeHandlerFactory and CefClearSchemeHandlerFactories
 * functions. Register, Find and HasScheme fold case before taking the lock. Find tries the exact
 * host before the empty-domain catch-all, and HasScheme relies on the map's order, in which the
 * empty domain sorts first for its scheme.
 */
#include "resources/scheme_handler_registry.h"

#include <algorithm>
#include <cctype>

namespace cef_resources {

namespace {

// Applies std::tolower to each byte through unsigned char, so bytes with the high bit set do not
// reach tolower as negative values.
std::string AsciiLower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
    return static_cast<char>(std::tolower(c));
  });
  return text;
}

}  // namespace

// static
SchemeHandlerRegistry& SchemeHandlerRegistry::Get() {
  // Never destroyed: handlers may still be looked up by engine threads while
  // the process exits.
  static SchemeHandlerRegistry* registry = new SchemeHandlerRegistry();
  return *registry;
}

bool SchemeHandlerRegistry::Register(
    const std::string& scheme,
    const std::string& domain,
    CefRefPtr<CefSchemeHandlerFactory> factory) {
  if (scheme.empty())
    return false;
  // An empty domain becomes the catch-all key for the scheme, for example ("app", "").
  Key key(AsciiLower(scheme), AsciiLower(domain));
  std::lock_guard<std::mutex> guard(lock_);
  // A null factory is how a single registration is removed; the result is still true when nothing
  // was registered under the key.
  if (factory)
    factories_[key] = factory;
  else
    factories_.erase(key);
  return true;
}

void SchemeHandlerRegistry::Clear() {
  std::map<Key, CefRefPtr<CefSchemeHandlerFactory>> released;
  {
    std::lock_guard<std::mutex> guard(lock_);
    released.swap(factories_);
  }
  // Factories are released outside the lock, so a factory whose destructor
  // touches the registry cannot deadlock.
}

CefRefPtr<CefSchemeHandlerFactory> SchemeHandlerRegistry::Find(
    const std::string& scheme,
    const std::string& host) const {
  const std::string lower_scheme = AsciiLower(scheme);
  std::lock_guard<std::mutex> guard(lock_);
  auto it = factories_.find(Key(lower_scheme, AsciiLower(host)));
  if (it != factories_.end())
    return it->second;
  it = factories_.find(Key(lower_scheme, std::string()));
  if (it != factories_.end())
    return it->second;
  return nullptr;
}

bool SchemeHandlerRegistry::HasScheme(const std::string& scheme) const {
  const std::string lower_scheme = AsciiLower(scheme);
  std::lock_guard<std::mutex> guard(lock_);
  // The empty string sorts before every other domain, so lower_bound lands on this scheme's first
  // key if one exists; otherwise it lands on a later scheme's key, which the comparison rejects.
  auto it = factories_.lower_bound(Key(lower_scheme, std::string()));
  return it != factories_.end() && it->first.first == lower_scheme;
}

}  // namespace cef_resources

bool CefRegisterSchemeHandlerFactory(
    const CefString& scheme_name,
    const CefString& domain_name,
    CefRefPtr<CefSchemeHandlerFactory> factory) {
  return cef_resources::SchemeHandlerRegistry::Get().Register(
      scheme_name.ToString(), domain_name.ToString(), factory);
}

// Always reports success.
bool CefClearSchemeHandlerFactories() {
  cef_resources::SchemeHandlerRegistry::Get().Clear();
  return true;
}
