// The engine behind the framework interface: one headless browser process,
// one protocol connection to it, and the browsers created on it.

#ifndef KOVREL_FRAMEWORK_ENGINE_ENGINE_H_
#define KOVREL_FRAMEWORK_ENGINE_ENGINE_H_

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "chromium/chromium_process.h"
#include "core/context.h"
#include "devtools/devtools_connection.h"
#include "devtools/transport.h"
#include "include/cef_base.h"

namespace engine {

class BrowserImpl;

// The browser process's half of the hooks the core calls; the process entry
// (wiring/) joins it with the renderer process's half.
class Engine {
 public:
  Engine();
  ~Engine();

  // The engine between a successful Start() and Stop(); null otherwise.
  static Engine* Get();
  // The one engine of the process, whether started or not.
  static Engine* Instance();

  // See cef_core::EngineHooks.
  bool Start(std::string* error);
  void Stop();

  // With a factory set, Start() launches no browser process and speaks over
  // the transport the factory makes (a recorded conversation, in tests).
  // An empty factory restores the real browser.
  using TransportFactory =
      std::function<std::unique_ptr<devtools::Transport>()>;
  static void SetTransportFactoryForTesting(TransportFactory factory);

  devtools::DevToolsConnection* connection() { return connection_.get(); }
  const chromium::ChromiumProcess& process() const { return process_; }

  void AddBrowser(CefRefPtr<BrowserImpl> browser);
  void RemoveBrowser(int id);
  CefRefPtr<BrowserImpl> FindBrowser(int id);
  std::vector<CefRefPtr<BrowserImpl>> Browsers();
  int NextBrowserId();

 private:
  void OnDisconnected(const std::string& reason);
  // Launches Chromium and opens the channel to it: its pipe, or the
  // endpoint the user asked for when measurements want that.
  std::unique_ptr<devtools::Transport> LaunchChromium(std::string* error);

  chromium::ChromiumProcess process_;
  std::unique_ptr<devtools::DevToolsConnection> connection_;
  std::mutex mutex_;
  std::map<int, CefRefPtr<BrowserImpl>> browsers_;
  int next_browser_id_ = 1;
};

}  // namespace engine

#endif  // KOVREL_FRAMEWORK_ENGINE_ENGINE_H_
