// The engine behind the framework interface: one headless browser process,
// one protocol connection to it, and the browsers created on it. When the
// browser process dies the engine starts it again and gives every browser a
// page back; when that fails the user is told and the process ends.

#ifndef KOVREL_FRAMEWORK_ENGINE_ENGINE_H_
#define KOVREL_FRAMEWORK_ENGINE_ENGINE_H_

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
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

  // The connection to the browser process now. While a lost one is being
  // replaced it is the lost one, which fails every command at once.
  devtools::DevToolsConnection* connection() { return current_.load(); }
  // Browser processes started so far: storages made in an earlier one are
  // gone with it.
  int generation() const { return generation_.load(); }
  const chromium::ChromiumProcess& process() const { return process_; }

  void AddBrowser(CefRefPtr<BrowserImpl> browser);
  void RemoveBrowser(int id);
  CefRefPtr<BrowserImpl> FindBrowser(int id);
  std::vector<CefRefPtr<BrowserImpl>> Browsers();
  int NextBrowserId();

 private:
  void OnDisconnected(const std::string& reason);
  // Starts the browser process again and gives every browser a page back;
  // on its own thread, as starting takes seconds.
  void Recover(std::string reason);
  // One loss: false when the browser process could not be started again.
  bool RecoverOnce(const std::string& reason, std::string* error);
  // Whether the browser process was lost so often lately that starting it
  // again only starts the next loss.
  bool LostTooOften();
  // Launches Chromium and opens the channel to it: its pipe, or the
  // endpoint the user asked for when measurements want that. |restarting|:
  // no browser waits for a prepared renderer.
  std::unique_ptr<devtools::Transport> LaunchChromium(bool restarting,
                                                      std::string* error);
  // Speaks over |transport| and sets the browser process up; on failure
  // the process is stopped and |*error| says why.
  bool Connect(std::unique_ptr<devtools::Transport> transport,
               std::string* error);
  void AttachManagers();

  chromium::ChromiumProcess process_;
  std::unique_ptr<devtools::DevToolsConnection> connection_;
  std::atomic<devtools::DevToolsConnection*> current_{nullptr};
  // Lost connections: other threads may still be inside them, so they go
  // only when the engine stops.
  std::vector<std::unique_ptr<devtools::DevToolsConnection>> retired_;
  std::atomic<int> generation_{0};
  std::atomic<bool> stopping_{false};
  std::mutex recovery_mutex_;  // guards everything below
  std::thread recovery_;
  bool recovering_ = false;
  // The connection a recovery made was lost too before it was done.
  bool lost_again_ = false;
  std::deque<DWORD> losses_;  // tick counts of recent losses
  std::mutex mutex_;
  std::map<int, CefRefPtr<BrowserImpl>> browsers_;
  int next_browser_id_ = 1;
};

}  // namespace engine

#endif  // KOVREL_FRAMEWORK_ENGINE_ENGINE_H_
