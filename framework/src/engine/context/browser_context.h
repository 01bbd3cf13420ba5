// One storage of the browser process - cookies, caches, local and session
// storage - that request contexts point at. Chromium's default storage lives
// in the profile directory; every other one is a browser context Chromium
// keeps in memory, created here and disposed of when the last request context
// and browser using it are gone.

#ifndef KOVREL_FRAMEWORK_ENGINE_BROWSER_CONTEXT_H_
#define KOVREL_FRAMEWORK_ENGINE_BROWSER_CONTEXT_H_

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

class PreferenceStore;

class BrowserContext : public std::enable_shared_from_this<BrowserContext> {
 public:
  // |id| is the protocol's browserContextId, empty for the default storage.
  using ReadyCallback = std::function<
      void(bool ok, const std::string& id, const std::string& error)>;

  // Chromium's default storage; ready at once.
  static std::shared_ptr<BrowserContext> Default();

  // The storage a request context with |cache_path| (a Windows path) uses:
  // the default one when the path names the process settings' cache path,
  // the live one made earlier for the same path, or a new one. An empty path
  // always gets a new one, shared with nobody.
  static std::shared_ptr<BrowserContext> ForCachePath(
      const std::string& cache_path);

  // The form two cache paths are compared in: "/" as "\", ASCII letters in
  // lower case, trailing separators dropped.
  static std::string NormalizePath(const std::string& path);

  ~BrowserContext();

  bool is_default() const { return is_default_; }

  // The storage's preferences, made on first use; kept in |cache_path|
  // (a Windows folder) when it is not empty. Later calls get the same store.
  std::shared_ptr<PreferenceStore> Preferences(const std::string& cache_path);

  // Calls |ready| once the storage exists in the browser process, at once
  // when it does already; otherwise on the thread that learns it. A storage
  // made in a browser process that has since died is made again.
  void WhenReady(ReadyCallback ready);

 private:
  enum class State { kPending, kReady, kFailed };

  BrowserContext(bool is_default, const std::string& registry_key);
  // Asks the browser process for the storage.
  void Create();
  void Finish(bool ok, const std::string& id, const std::string& error);

  const bool is_default_;
  const std::string registry_key_;  // normalised cache path, or empty
  std::mutex mutex_;
  State state_;
  std::string id_;
  int generation_ = 0;  // the engine's, when the storage was asked for
  std::string error_;
  std::vector<ReadyCallback> waiting_;
  std::shared_ptr<PreferenceStore> preferences_;

  BrowserContext(const BrowserContext&) = delete;
  BrowserContext& operator=(const BrowserContext&) = delete;
};

}  // namespace engine

#endif  // KOVREL_FRAMEWORK_ENGINE_BROWSER_CONTEXT_H_
